/*
 * Appends one dated line per call to a log file, which is opened, or created when opening fails,
 * and written from its end.
 */
#include "kvor/base/error_output.h"

#include <string>

#include "os/file.h"
#include "rt/dates.h"

namespace kvor {

void writeErrorOutput(std::string_view line) {
  auto f = os::File::open(kErrorOutputFile, os::Access::Write);
  if (!f.ok()) f = os::File::create(kErrorOutputFile);
  if (!f.ok()) return;
  f.value.seek(0, os::Origin::End);
  std::string text = rt::DTOS(rt::DATE()) + " " + rt::TIME() + " " + std::string(line) + "\r\n";
  f.value.write(text);
}

}  // namespace kvor
