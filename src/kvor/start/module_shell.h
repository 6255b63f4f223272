// The shell's side of running programs: modules started as children with the handshake on their
// standard input (one terminal shows one program: the shell hands it over and waits), commands run
// through the command interpreter, and the built-in functions of the script menu that act on the
// children, the user and the registry.
#pragma once

#include <string>

#include "os/process.h"
#include "rt/value.h"

namespace kvor {

// --- children ---

// Starts the command (split at blanks; the arguments' words follow) as a child module: 0 started,
// 1 a child of that module and item runs already, 2 it could not be started.
int CTRLRUNPRG(int module, const std::string& ident, const std::string& command,
               const std::string& arguments = "");
// Writes the shell handshake to the child's standard input; the file error code.
int WRITEMSGTOCHLD(os::ChildProcess& child);
// Starts the ACTION item's module and hands it the terminal until it ends; a child that cannot be
// started or runs already is reported.
void SETPROGRAM(const rt::Value& item);
// The shell's key wait: a key or mouse event, removing the children that ended every 0.2 seconds.
int SHELLINKEY();
// Removes the children that ended (their output goes to the error output first); true.
bool WININTERVAL();
// The process number of the child started from the item, 0 when none runs.
long GETPROCHANDLER(const std::string& ident);
// The module names of the running children joined by ";", "" when none runs.
std::string ISACTIVEWINDOW();
void DISPMOD();
// For each running child, the entry of the list whose fourth member begins with its item
// identifier, else {"???", nothing, nothing, identifier, "produkcja_2.bmp", nothing, nothing}.
rt::ArrayRef GETACTIVEMODS(const rt::Value& list);
// How many children run.
size_t runningChildren();
// Waits, dropping every key that arrives.
void KBDSLEEP(double seconds);

// --- commands and built-in functions ---

// Runs a command through /bin/sh in the DOS directory ("X:" and a folder, either part may be
// missing) on the handed-over terminal.  message: shown first on the cleared screen (may be empty);
// extraKey: one more key is waited for (the item was chosen with Shift held).
void runCommandItem(const std::string& directory, const std::string& command, bool clearScreen, bool waitKey,
                    const std::string& message = "", bool extraKey = false);
// The user's command interpreter ($SHELL, else /bin/sh) after the message how to come back.
void DOSSHELL();
// The end question: false while children run (they are named); "Tak" removes the login record,
// lets the user's row go and clears the screen.
bool PYT_KONIEC();
// User change: refused while children run; true when another user logged in.
bool changeShellUser();
// The registry-cleaning dialog.
void REGCLEAR();
// The clock and the keyboard-and-screen standard dialogs.
void clockDialog();
void standardDialog();

// Registers the routines the lower folders reach by name (the menus' key wait in the shell).
void registerShellRoutines();
// Forgets the children (tests; their pipes close, the processes are reaped when they end).
void resetShell();

}  // namespace kvor
