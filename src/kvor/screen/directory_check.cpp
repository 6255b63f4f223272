/*
 * Normalises the path in a directory field, writes it back even when it is then refused, and
 * optionally tests access.
 */
#include "kvor/screen/directory_check.h"

#include "kvor/base/paths.h"
#include "kvor/screen/alert.h"
#include "kvor/screen/forms.h"
#include "rt/strings.h"
#include "ui/get.h"

namespace kvor {

bool SPR_SC(ui::Get& field, const rt::Value& check) {
  std::string value(field.varGet().textOr());
  std::string path = PATHSLASH(value);
  // PADR also cuts, so the larger length saves the last character when the added backslash
  // outgrows the old value.
  field.varPut(rt::Value(rt::PADR(path, static_cast<long long>(std::max(value.size(), path.size())))));
  if (field.hasFocus()) field.updateBuffer();
  field.display();
  if (rt::EMPTY(check) || PATHACCESIBLE(path)) return true;
  MYALERT(rt::Value("Brak dost\xA9pu do katalogu: " + path));
  return false;
}

bool SPR_SC(const rt::Value& check) {
  ui::GetRef field = GETACTIVE();
  return field ? SPR_SC(*field, check) : true;
}

}  // namespace kvor
