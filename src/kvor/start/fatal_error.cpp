#include "kvor/start/fatal_error.h"

#include "kvor/base/current_user.h"
#include "kvor/base/error_texts.h"
#include "kvor/start/program_end.h"
#include "kvor/start/shell_registry.h"

namespace kvor {

namespace {
constexpr int kSharingViolation = 32;
constexpr int kFatalExitCode = 1;
}  // namespace

bool& networkError() {
  static bool flag = false;
  return flag;
}

std::string fatalErrorText(const rt::ErrorObject& e) {
  std::string text = ERRDESC(e);
  text += " (" + e.subsystem + "/" + std::to_string(e.subCode) + ", " + std::to_string(e.genCode) + ")";
  if (e.osCode != 0) text += " DOS " + std::to_string(e.osCode);
  return text;
}

rt::Value fatalErrorHandler(const rt::ErrorRef& e) {
  if (e->code() == rt::ErrorCode::ZeroDiv) return rt::Value(0);
  bool sharing = e->code() == rt::ErrorCode::Open && e->osCode == kSharingViolation;
  if ((sharing || e->code() == rt::ErrorCode::AppendLock) && e->canDefault) {
    networkError() = true;
    return rt::Value(false);
  }
  if (!USER_IDENT().empty()) REGCLEARLOGGEDUSER(USER_IDENT(), rt::Value(USER_SYSTEM()));
  throw ProgramEnd{kFatalExitCode, fatalErrorText(*e)};
}

void ERRORSYS() {
  rt::setErrorBlock(rt::Value(rt::makeBlock([](rt::Args& args) {
    rt::Value error = args[0];
    auto e = error.isObject() ? std::dynamic_pointer_cast<rt::ErrorObject>(error.object()) : nullptr;
    if (!e) throw ProgramEnd{kFatalExitCode, "unknown error"};
    return fatalErrorHandler(e);
  })));
}

}  // namespace kvor
