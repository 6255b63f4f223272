// A benchmark whose set-up step failed measures nothing worth reading: it stops at once, naming the
// step.
#pragma once

#include <cstdio>
#include <cstdlib>

inline void mustSucceed(bool ok, const char* step) {
  if (ok) return;
  std::fprintf(stderr, "benchmark set-up failed: %s\n", step);
  std::abort();
}
