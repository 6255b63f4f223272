/*
 * Starts host programs with posix_spawn in three ways: with pipes on their standard streams, in
 * the foreground on the shared terminal, or detached on the null device. Each way resolves the
 * program name and DOS folder into a Launch, prepares file actions and signal attributes, and
 * hands them to one spawn helper that turns failures into DOS codes. A ChildProcess goes from
 * start through writing, closeInput and reading to wait, and keeps the exit code once the child is
 * reaped. Detached children sit in a list under a mutex until a later detached start reaps them.
 */
#include "os/process.h"

#include <fcntl.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <mutex>

#include "os/path_mapper.h"

extern char** environ;

namespace os {

namespace {

struct Launch {
  std::string program;  // host program name or path
  bool searchPath = false;
  std::string directory;  // host folder to start in
};

Result<Launch> resolve(const std::string& program, std::string_view dosDirectory) {
  Launch out;
  // A name looked up on PATH is cut at a zero byte as well: it would start another program.
  if (program.find('\0') != std::string::npos) return {{}, dos::kInvalidParameter};
  // "C:\X\A.EXE" is mapped to a host path and started directly; "sort" has neither mark and is
  // left to the PATH search.
  if (program.find('\\') != std::string::npos || program.find(':') != std::string::npos) {
    auto mapped = hostPath(program);
    if (!mapped.ok()) return {{}, mapped.error};
    out.program = mapped.value;
  } else {
    out.program = program;
    out.searchPath = true;
  }
  // An empty folder is mapped as ".", because mapPath refuses an empty path.
  auto dir = hostPath(dosDirectory.empty() ? std::string_view(".") : dosDirectory);
  if (!dir.ok()) return {{}, dir.error};
  out.directory = dir.value;
  return {out, 0};
}

// The pointers borrow the strings of both parameters, which must stay alive and unchanged until
// the spawn returns. The closing null ends the list for posix_spawn.
std::vector<char*> argv(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<char*> out;
  out.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : arguments) out.push_back(const_cast<char*>(a.c_str()));
  out.push_back(nullptr);
  return out;
}

// A started program begins with the usual signal dispositions and no blocked signal, whatever this
// program set for itself (it ignores the terminal's keys while a child runs in the foreground).
struct DefaultSignals {
  posix_spawnattr_t attributes;
  explicit DefaultSignals(short flags = 0) {
    posix_spawnattr_init(&attributes);
    sigset_t defaults, none;
    sigemptyset(&defaults);
    // An ignored signal stays ignored across exec, so these are put back to default explicitly.
    for (int s : {SIGINT, SIGQUIT, SIGPIPE, SIGHUP, SIGTERM, SIGCHLD}) sigaddset(&defaults, s);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    // The two sets above take effect only when their flags are given here; the caller's flags are
    // added to them.
    posix_spawnattr_setflags(&attributes,
                             static_cast<short>(flags | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK));
  }
  ~DefaultSignals() { posix_spawnattr_destroy(&attributes); }
  DefaultSignals(const DefaultSignals&) = delete;
  DefaultSignals& operator=(const DefaultSignals&) = delete;
};

// Adds the folder change to the caller's actions, so they must be initialised before and destroyed
// after. posix_spawn returns its error number instead of setting errno, hence the conversion of
// rc.
int spawn(const Launch& launch, const std::vector<std::string>& arguments,
          posix_spawn_file_actions_t* actions, posix_spawnattr_t* attributes, pid_t& pid) {
  posix_spawn_file_actions_addchdir_np(actions, launch.directory.c_str());
  auto args = argv(launch.program, arguments);
  int rc = launch.searchPath
               ? posix_spawnp(&pid, launch.program.c_str(), actions, attributes, args.data(), environ)
               : posix_spawn(&pid, launch.program.c_str(), actions, attributes, args.data(), environ);
  if (rc == 0) return dos::kOk;
  int code = dosCodeFromErrno(rc);
  return code == dos::kNoPath ? dos::kNotFound : code;
}

// Reads until end of file or until the pipe is empty for now. It returns without waiting only
// because start() made the descriptor non-blocking. An empty result therefore does not show that
// the child has ended; status() does.
std::string drain(int fd) {
  std::string out;
  if (fd < 0) return out;
  char buffer[4096];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(buffer, static_cast<size_t>(n));
  }
  return out;
}

// Resetting the descriptor to -1 makes a second close do nothing, so a number reused elsewhere is
// not closed by mistake.
void closeFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Children started to open files are reaped at the next start, so that none stays a zombie for long.
std::mutex gDetachedMutex;
std::vector<pid_t> gDetached;

void reapDetached() {
  std::lock_guard lock(gDetachedMutex);
  // waitpid gives 0 while the child still runs, and that pid is kept. A reaped child, or one that
  // can no longer be waited for, is dropped.
  std::erase_if(gDetached, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

}  // namespace

ChildProcess::~ChildProcess() {
  closeFd(input_);
  closeFd(output_);
  closeFd(error_);
  // One look without waiting reaps a child that has already ended.
  if (state_ == State::Running) status();
}

int ChildProcess::start(const std::string& program, const std::vector<std::string>& arguments,
                        std::string_view dosDirectory) {
  // One object serves one child, even after that child has exited. A failed start leaves the state
  // at NotStarted, so start may be called again.
  if (state_ != State::NotStarted) return noteError(dos::kAccessDenied);
  auto launch = resolve(program, dosDirectory);
  if (!launch.ok()) return noteError(launch.error);
  int pipes[3][2];
  int made = 0;
  // Close-on-exec keeps the pipe ends out of the child, apart from the copies dup2 makes below. A
  // child holding the write end of its own input would never see its end.
  for (; made < 3; ++made)
    if (pipe2(pipes[made], O_CLOEXEC) != 0) break;
  if (made < 3) {
    // The code is taken before the closes, which may change errno.
    int code = dosCodeFromErrno(errno);
    for (int i = 0; i < made; ++i) ::close(pipes[i][0]), ::close(pipes[i][1]);
    return noteError(code);
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipes[0][0], 0);
  posix_spawn_file_actions_adddup2(&actions, pipes[1][1], 1);
  posix_spawn_file_actions_adddup2(&actions, pipes[2][1], 2);
  DefaultSignals signals;
  int code = spawn(launch.value, arguments, &actions, &signals.attributes, pid_);
  // The child's ends are closed here after the spawn, whether it worked or not: with a write end
  // still open in this process, reading the output would never reach end of file.
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipes[0][0]);
  ::close(pipes[1][1]);
  ::close(pipes[2][1]);
  input_ = pipes[0][1];
  output_ = pipes[1][0];
  error_ = pipes[2][0];
  if (code != dos::kOk) {
    closeFd(input_);
    closeFd(output_);
    closeFd(error_);
    pid_ = -1;
    return noteError(code);
  }
  // Only the two reading ends become non-blocking; writeInput still waits while the input pipe is
  // full.
  fcntl(output_, F_SETFL, fcntl(output_, F_GETFL) | O_NONBLOCK);
  fcntl(error_, F_SETFL, fcntl(error_, F_GETFL) | O_NONBLOCK);
  state_ = State::Running;
  return noteError(dos::kOk);
}

// Loops over partial writes until all bytes are taken. On failure the value still tells how many
// bytes went through before it.
Result<size_t> ChildProcess::writeInput(std::string_view bytes) {
  if (input_ < 0) return {0, noteError(dos::kInvalidHandle)};
  size_t done = 0;
  while (done < bytes.size()) {
    // A child that closed its input must not end the program: SIGPIPE is blocked for this thread during
    // the write and a signal raised by it is taken off again.
    sigset_t pipeSignal, old;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &old);
    ssize_t n = ::write(input_, bytes.data() + done, bytes.size() - done);
    int e = errno;
    // The pending SIGPIPE must be taken before the old mask returns, or it would be delivered
    // then. The zero timeout avoids waiting when none is pending, as when the signal is ignored.
    if (n < 0 && e == EPIPE) {
      timespec none{0, 0};
      sigtimedwait(&pipeSignal, nullptr, &none);
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    if (n < 0 && e == EINTR) continue;
    if (n < 0) return {done, noteError(e == EPIPE ? dos::kWriteFault : dosCodeFromErrno(e))};
    done += static_cast<size_t>(n);
  }
  return {done, noteError(dos::kOk)};
}

// Gives the child end of file on its input; a child that reads to the end does not finish before
// this.
void ChildProcess::closeInput() { closeFd(input_); }

std::string ChildProcess::readOutput() { return drain(output_); }

std::string ChildProcess::readError() { return drain(error_); }

void ChildProcess::noteExit(int waitStatus) {
  state_ = State::Exited;
  // An exit with 3 gives 3; an end by SIGKILL (9) gives 137.
  exitCode_ = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
}

ChildProcess::State ChildProcess::status() {
  // Once reaped, the pid may belong to another process, so it is not waited for again.
  if (state_ != State::Running) return state_;
  int st = 0;
  pid_t r = waitpid(pid_, &st, WNOHANG);
  if (r == pid_) noteExit(st);
  return state_;
}

// Returns the stored code at once when the child is already reaped, and 0 before any start.
int ChildProcess::wait() {
  if (state_ == State::Running) {
    int st = 0;
    pid_t r;
    do {
      r = waitpid(pid_, &st, 0);
    } while (r < 0 && errno == EINTR);
    if (r == pid_) noteExit(st);
  }
  return exitCode_;
}

Result<int> runInForeground(const std::string& program, const std::vector<std::string>& arguments,
                            std::string_view dosDirectory) {
  auto launch = resolve(program, dosDirectory);
  if (!launch.ok()) return {-1, noteError(launch.error)};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  DefaultSignals signals;
  // Set before the spawn so that no key press can end this program in between, and undone on every
  // return. The child still gets default handling through the signal attributes.
  TerminalSignalsToChild keysToChild;
  pid_t pid = -1;
  int code = spawn(launch.value, arguments, &actions, &signals.attributes, pid);
  posix_spawn_file_actions_destroy(&actions);
  if (code != dos::kOk) return {-1, noteError(code)};
  int st = 0;
  pid_t r;
  do {
    r = waitpid(pid, &st, 0);
  } while (r < 0 && errno == EINTR);
  noteError(dos::kOk);
  if (r != pid) return {-1, 0};
  return {WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st), 0};
}

// The dispositions belong to the whole process. Nested objects must end in reverse order, since
// each restores what it found.
TerminalSignalsToChild::TerminalSignalsToChild() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &interrupt_);
  sigaction(SIGQUIT, &ignore, &quit_);
}

TerminalSignalsToChild::~TerminalSignalsToChild() {
  sigaction(SIGINT, &interrupt_, nullptr);
  sigaction(SIGQUIT, &quit_, nullptr);
}

// The text a "b c" x"y z" gives the three arguments a, b c and xy z. There is no escape for a
// quote, and an unclosed one runs to the end of the text.
std::vector<std::string> splitArguments(std::string_view text) {
  std::vector<std::string> out;
  std::string current;
  bool quoted = false, inWord = false;
  for (char c : text) {
    if (c == '"') {
      quoted = !quoted;
      // A quote alone begins a word, so "" yields an empty argument.
      inWord = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (inWord) out.push_back(std::move(current));
      current.clear();
      inWord = false;
    } else {
      current += c;
      inWord = true;
    }
  }
  if (inWord) out.push_back(std::move(current));
  return out;
}

int startDetached(const std::string& program, const std::vector<std::string>& arguments) {
  reapDetached();
  auto launch = resolve(program, "");
  if (!launch.ok()) return noteError(launch.error);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int fd = 0; fd < 3; ++fd)
    posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
  // Its own session, so that the terminal's signals to the program do not reach it.
  DefaultSignals signals(POSIX_SPAWN_SETSID);
  pid_t pid = -1;
  int code = spawn(launch.value, arguments, &actions, &signals.attributes, pid);
  posix_spawn_file_actions_destroy(&actions);
  if (code == dos::kOk) {
    // Only a started child is recorded; its pid waits here for the next reapDetached().
    std::lock_guard lock(gDetachedMutex);
    gDetached.push_back(pid);
  }
  return noteError(code);
}

}  // namespace os
