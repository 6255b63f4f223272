// The message line (the screen's last row) kept as it was while a wait writes its countdown on it,
// and put back when the wait ends.  Without a terminal there is nothing to keep.
#pragma once

#include "rt/value.h"

namespace kvor {

class MessageLineKeeper {
 public:
  MessageLineKeeper();
  ~MessageLineKeeper();
  MessageLineKeeper(const MessageLineKeeper&) = delete;
  MessageLineKeeper& operator=(const MessageLineKeeper&) = delete;

 private:
  rt::Value saved_;  // the row's save record, nil without a terminal
};

}  // namespace kvor
