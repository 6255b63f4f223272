/*
 * Checks through one table that dosCodeFromErrno turns host errno values into DOS error numbers,
 * with 0 staying 0 for success.
 */
#include "os/dos_error.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace os {
namespace {

TEST(DosError, ErrnoToDosCode) {
  struct Case {
    const char* name;
    int err;
    int code;
  } cases[] = {
      {"missing file", ENOENT, 2},
      {"folder on the way is a file", ENOTDIR, 3},
      {"process out of handles", EMFILE, 4},
      {"system out of handles", ENFILE, 4},
      {"permission", EACCES, 5},
      {"read-only medium", EROFS, 5},
      {"busy", EBUSY, 32},
      {"lock held", EAGAIN, 33},
      {"exists", EEXIST, 80},
      {"disk full", ENOSPC, 39},
      {"bad handle", EBADF, 6},
      {"success", 0, 0},
  };
  // Different errno values may share one code, as EACCES and EROFS share 5, so the mapping cannot
  // be reversed.
  for (const auto& c : cases) EXPECT_EQ(dosCodeFromErrno(c.err), c.code) << c.name;
}

}  // namespace
}  // namespace os
