/*
 * Repeats a save until it succeeds or the user gives up, carrying each failure as an error object
 * from the save to the question.
 */
#include "kvor/start/var_save.h"

#include <string>

#include "kvor/base/error_texts.h"
#include "kvor/screen/alert.h"
#include "kvor/screen/common_texts.h"
#include "os/mem_file.h"
#include "rt/cp852_literal.h"
#include "rt/error.h"

using namespace rt::cp852_literals;

namespace kvor {

namespace {
void saveOnce(std::string_view fileName, std::string_view mask) {
  if (int code = os::saveMemFile(fileName, mask)) {
    auto e = rt::ErrorObject::make(rt::ErrorCode::Create, "Błąd tworzenia"_cp852, "VARSAVE");
    e->osCode = code;
    e->filename = std::string(fileName);
    rt::throwError(e);
  }
}
}  // namespace

bool VARSAVE(std::string_view fileName, std::string_view mask) {
  for (;;) {
    rt::ErrorRef error = rt::guarded([&] { saveOnce(fileName, mask); });
    if (!error) return true;
    rt::Value buttons = rt::arrayOf({kRetryButton, "Zaniechaj"});
    // Only answer 1, the first button, goes round for another save; any other answer ends with
    // false.
    if (MYALERT(rt::Value(ERRDESC(*error) + ERRDOS(*error)), buttons) != 1) return false;
  }
}

}  // namespace kvor
