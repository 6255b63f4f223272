// Child processes, started directly (no shell between) with pipes for their standard input, output
// and error, and programs started to open a produced file.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "os/dos_error.h"

namespace os {

// A program started with pipes.  The pipes close with the object; the process is not stopped.
class ChildProcess {
 public:
  enum class State { NotStarted, Running, Exited };

  ChildProcess() = default;
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts the program with the arguments in the DOS folder (empty: the current one).  A program name
  // holding "\" or a drive letter is a DOS path; any other name is a host command looked up on PATH.
  // dos::kNotFound when the program cannot be started.
  int start(const std::string& program, const std::vector<std::string>& arguments,
            std::string_view dosDirectory = "");

  // Writes to the child's standard input; the value is the count written.
  Result<size_t> writeInput(std::string_view bytes);
  void closeInput();
  // What the child has written so far to its standard output or error, without waiting.
  std::string readOutput();
  std::string readError();

  // The state without waiting for the child.
  State status();
  // Waits for the child to end and gives its exit code (128 + signal when a signal ended it).
  int wait();
  int exitCode() const { return exitCode_; }
  pid_t pid() const { return pid_; }

 private:
  void noteExit(int waitStatus);

  pid_t pid_ = -1;   // the child, -1 before start
  int input_ = -1;   // our end of its standard input
  int output_ = -1;  // our end of its standard output
  int error_ = -1;   // our end of its standard error
  State state_ = State::NotStarted;
  int exitCode_ = 0;  // valid once state_ is Exited
};

// Runs a program in the foreground on the program's own terminal (its standard streams are ours) in
// the DOS folder (empty: the current one) and waits for it.  While it runs the terminal's interrupt
// and quit keys reach only that program.  Its exit code (128 + signal when a signal ended it), or
// the DOS error when it could not be started.
Result<int> runInForeground(const std::string& program, const std::vector<std::string>& arguments,
                            std::string_view dosDirectory = "");

// While one lives, the terminal's interrupt and quit keys do not end this program (a child in the
// foreground gets them); they act as before afterwards.
class TerminalSignalsToChild {
 public:
  TerminalSignalsToChild();
  ~TerminalSignalsToChild();
  TerminalSignalsToChild(const TerminalSignalsToChild&) = delete;
  TerminalSignalsToChild& operator=(const TerminalSignalsToChild&) = delete;

 private:
  struct sigaction interrupt_ {};
  struct sigaction quit_ {};
};

// Splits a parameter text into arguments: blanks separate, double quotes group (and are dropped).
std::vector<std::string> splitArguments(std::string_view text);

// Starts a program to open a produced file and does not wait for it; its standard streams go to the
// null device so that it cannot write over the screen.  0 or dos::kNotFound.
int startDetached(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace os
