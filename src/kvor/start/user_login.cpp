#include "kvor/start/user_login.h"

#include "db/table.h"
#include "kvor/base/current_user.h"
#include "kvor/data/catalogue.h"
#include "kvor/data/work_area_access.h"
#include "rt/strings.h"
#include "term/terminal.h"

namespace kvor {

namespace {
constexpr int kUsersTable = 3;

rt::Value field(db::Table& t, std::string_view name) {
  int i = t.fieldIndex(name);
  return i < 0 ? rt::Value() : t.get(i);
}
}  // namespace

bool OPENUSER() {
  if (workAreas().used(kUsersTable)) return true;
  int selected = workAreas().selected();
  bool opened = KVOROPEN(kUsersTable);
  if (selected > 0) workAreas().select(selected);
  if (!opened && term::hasTerminal()) {
    term::Screen& s = term::terminal().screen();
    s.setColour("W/N");
    s.clearAll();
  }
  return opened;
}

bool H_CHECK(bool, const rt::Value&, const rt::Value& module, const rt::Value&, const rt::Value&) {
  if (module.isNumber()) USER_SYSTEM(module);
  if (!OPENUSER()) return false;
  db::Table& users = *workAreas().tableIn(kUsersTable);
  for (users.goTop(); !users.eof(); users.skip(1)) {
    if (field(users, "NR_UZYTK").textOr() != " 0" || !field(users, "AKTYWNY").logicalOr(false)) continue;
    H_SETGET(rt::Value(rt::Array::of({rt::Value(" 0"), rt::Value(rt::ALLTRIM(field(users, "IDENT").textOr())),
                                      rt::Value(rt::ALLTRIM(field(users, "NAZWISKO").textOr())),
                                      field(users, "HASLO"), field(users, "UPR"), field(users, "KATALOG"),
                                      rt::Value(5), rt::Value(static_cast<long long>(users.recNo())),
                                      field(users, "WYDRUK"), rt::Value(true)})));
    return true;
  }
  return false;
}

bool HASLO(const rt::Value& module) { return H_CHECK(false, {}, module); }
void USTHASLO() {}
rt::ArrayRef AKTUZ(bool) { return rt::Array::make(); }

}  // namespace kvor
