/*
 * Checks one name in a fixed order: empty, wildcard, extension, then existence or a trial creation
 * as the mode asks. check does the work for both validators and rewrites the field on the way;
 * NEWVALIDFILE returns its code, while VALIDFILE turns the code into a message and a yes or no.
 */
#include "kvor/data/output_file_names.h"

#include "kvor/data/file_checks.h"
#include "kvor/screen/common_texts.h"
#include "kvor/screen/messages.h"
#include "os/file.h"
#include "os/files.h"
#include "rt/cp852_literal.h"
#include "rt/strings.h"
#include "term/terminal.h"

using namespace rt::cp852_literals;

namespace kvor {

namespace {

// Creates the missing file; erases it again unless it is to stay.
bool createProbe(const std::string &name, bool keep) {
  auto created = os::File::createNew(name);
  if (!created.ok()) return false;
  (void)created.value.close();  // empty: a failed close loses nothing
  // A probe that cannot be erased again counts as a failure, so mode 1 never reports success with
  // its empty file left behind.
  return keep || os::eraseFile(name) == 0;
}

int check(std::string &field, const rt::Value &ext, const rt::Value &required, const rt::Value &modeArg) {
  std::string name = rt::ALLTRIM(field);
  if (name.empty()) return rt::EMPTY(required) ? kNameValid : kNameEmpty;
  if (name.find_first_of("?*") != std::string::npos) return kNameWildcard;
  // PADR also cuts, so a name that outgrows the field with its extension is shortened. The name is
  // therefore read again from the field, and the file tested is the one the field shows.
  field = rt::PADR(EXTENSION(field, ext), static_cast<long long>(field.size()));
  name = rt::ALLTRIM(field);
  int mode = modeArg.isNumber() ? static_cast<int>(modeArg.num()) : 0;
  if (mode == 0 || os::exists(name)) return kNameValid;
  if (mode == 2) return kNameMissing;
  if (mode == 1 || mode == 3) return createProbe(name, mode == 3) ? kNameValid : kNameCannotCreate;
  return kNameValid;
}

}  // namespace

int NEWVALIDFILE(std::string &field, const rt::Value &ext, const rt::Value &required, const rt::Value &mode) {
  return check(field, ext, required, mode);
}

bool VALIDFILE(std::string &field, const rt::Value &ext, const rt::Value &required, const rt::Value &mode) {
  // Mode 3 belongs to NEWVALIDFILE: here it is one of the modes that pass.
  rt::Value shown = mode.isNumber() && mode.num() == 3 ? rt::Value(4) : mode;
  // check may have added the extension, so the name for the messages is taken only afterwards.
  int code = check(field, ext, required, shown);
  std::string name = rt::ALLTRIM(field);
  std::string message;
  switch (code) {
    case kNameEmpty:
      message = kEmptyFileNameText;
      break;
    case kNameWildcard:
      message = "Nazwa zbioru nie może zawierać znaków \"*\" i \"?\" !!!"_cp852;
      break;
    case kNameMissing:
      message = "Brak zbioru " + name;
      break;
    case kNameCannotCreate:
      message = "Utworzenie zbioru " + name + " nie jest możliwe!!!"_cp852;
      break;
    default:
      break;
  }
  if (term::hasTerminal()) {
    if (message.empty())
      CMT("");
    else
      KOMENT(message, std::nullopt, true);
  }
  return code == kNameValid;
}

}  // namespace kvor
