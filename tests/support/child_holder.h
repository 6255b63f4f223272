// A child process standing in for another workstation or another program of the suite.
#pragma once

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "support/child_wait.h"

namespace kvor_test {

// A child process that does something, tells the parent, and holds on until the parent lets go (or
// goes away).  Every wait on it is bounded: a child that hangs fails the test.
class Holder {
 public:
  explicit Holder(const std::function<bool()>& take) {
    if (pipe(up_) != 0 || pipe(down_) != 0) ADD_FAILURE() << "pipe";
    pid_ = fork();
    if (pid_ == 0) {
      close(up_[0]);
      close(down_[1]);
      char c = take() ? 'y' : 'n';
      if (write(up_[1], &c, 1) != 1) _exit(2);
      if (read(down_[0], &c, 1) < 0) _exit(3);
      _exit(0);
    }
    close(up_[1]);
    close(down_[0]);
    char c = 0;
    pollfd answer{up_[0], POLLIN, 0};
    if (poll(&answer, 1, kChildSecondsLimit * 1000) != 1)
      ADD_FAILURE() << "the child did not answer";
    else
      taken_ = read(up_[0], &c, 1) == 1 && c == 'y';
  }
  ~Holder() { release(); }
  bool taken() const { return taken_; }
  void release() {
    if (pid_ <= 0) return;
    close(down_[1]);
    EXPECT_EQ(waitChild(pid_), 0);
    close(up_[0]);
    pid_ = -1;
  }

 private:
  int up_[2] = {-1, -1};    // child to parent
  int down_[2] = {-1, -1};  // parent to child
  pid_t pid_ = -1;
  bool taken_ = false;
};

}  // namespace kvor_test
