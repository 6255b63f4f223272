// Any bytes as a table and its memo file either open and read cleanly or fail with an error object;
// nothing crashes, hangs or reads outside the files.  The first two bytes give the length of the
// .DBF part; the rest of the input is the .DBT.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "db/table.h"
#include "os/path_mapper.h"
#include "rt/error.h"

namespace {
const std::string& root() {
  static const std::string dir = [] {
    char pattern[] = "/tmp/kvor-table-fuzz-XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    os::setRoot(pattern);
    return std::string(pattern);
  }();
  return dir;
}

void put(const std::string& name, std::string_view bytes) {
  std::ofstream(root() + "/" + name, std::ios::binary | std::ios::trunc).write(bytes.data(), bytes.size());
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  size_t dbfLength = std::min<size_t>(size - 2, data[0] | (data[1] << 8));
  std::string_view bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
  put("F.DBF", bytes.substr(0, dbfLength));
  put("F.DBT", bytes.substr(dbfLength));
  rt::ErrorRef error = rt::guarded([] {
    auto table = db::Table::open("\\F.DBF", db::OpenOptions{false, true});
    if (!table) return;
    int fields = static_cast<int>(table->layout().fieldCount());
    for (table->goTop(); !table->eof(); table->skip(1))
      for (int i = 0; i < fields; ++i) table->get(i);
  });
  (void)error;
  return 0;
}
