// What the program that started this one hands over: bytes waiting on standard input, and whether
// that program still runs.  A calling program writes its message right after starting us, so the
// reader looks at what is there (waiting a moment on a pipe) and never blocks on a terminal.
#pragma once

#include <sys/types.h>

#include <string>

#include "os/dos_error.h"

namespace os {

// Reads the waiting bytes of the descriptor when exactly `size` of them wait: on a pipe after at most
// waitMs milliseconds for the first byte, on a regular file from its position.  Anything else (a
// terminal, nothing waiting, another count) reads nothing with code 0; a failed query or read gives
// its DOS code.
Result<std::string> readWaitingInput(int descriptor, size_t size, int waitMs);

// The process that started this one (the parent), and whether a process of that number still runs.
pid_t parentProcess();
bool processAlive(pid_t pid);

}  // namespace os
