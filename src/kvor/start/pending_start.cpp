/*
 * Supplies routines that the start, login and end-of-work paths call, many of them with an empty
 * body or a fixed result. H_CHECK scans the users table in work area 3 and hands the row it
 * accepts to H_SETGET. SETDRVRGET pairs the data sets in area 20 with the departments in area 23
 * and installs the first descriptor that can be read, and WALDOMYSLNA takes its currency through
 * SETDRVRPAR. The two noted times and the help dictionary are function-local statics, empty until
 * set and kept for the life of the process.
 */
#include "kvor/start/pending_start.h"

#include <map>

#include "db/table.h"
#include "kvor/data/catalogue.h"
#include "kvor/data/work_area_access.h"
#include "kvor/screen/alert_items.h"
#include "kvor/start/current_user.h"
#include "kvor/start/data_set.h"
#include "rt/dates.h"
#include "rt/strings.h"
#include "rt/text.h"

namespace kvor {

namespace {
std::string& loggedTime() {
  static std::string t;
  return t;
}
std::string& runTime() {
  static std::string t;
  return t;
}

// A column the table lacks gives an empty value instead of an error, so the caller's textOr, numOr
// or logicalOr decides the fallback.
rt::Value field(db::Table& t, std::string_view name) {
  int i = t.fieldIndex(name);
  return i < 0 ? rt::Value() : t.get(i);
}
}  // namespace

int READMSGFROMPRNT() { return 0; }
bool IAMSHELL() { return false; }
bool IS_SHELL() { return false; }
std::string REGREADUSER() { return ""; }
bool REGADDUSER(const std::string&) { return true; }
bool REGADDLOGGEDUSER(const std::string&, int) { return true; }
bool REGCLEARLOGGEDUSER(const std::string& identifier, const rt::Value& module) {
  return module.isNumber() && !identifier.empty();
}
void SETLOGGEDTIME() { loggedTime() = rt::TIME(); }
std::string GETLOGGEDTIME() { return loggedTime(); }
void SETRUNTIME() { runTime() = rt::TIME(); }
std::string GETRUNTIME() { return runTime(); }

bool H_CHECK(bool, const rt::Value&, const rt::Value& module, const rt::Value&, const rt::Value&) {
  if (module.isNumber()) USER_SYSTEM(module);
  if (!OPENUSER()) return false;
  db::Table& users = *workAreas().tableIn(3);
  for (users.goTop(); !users.eof(); users.skip(1)) {
    // The user number is compared with its leading blank, so "0" does not match " 0"; a row
    // without a logical AKTYWNY counts as inactive.
    if (field(users, "NR_UZYTK").textOr() != " 0" || !field(users, "AKTYWNY").logicalOr(false)) continue;
    // H_SETGET gets ten members by position, the record number being the eighth, so their order
    // must stay.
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

void INITDEFPRMS() {}
void INITVALPRMS(const rt::Value&) {}

bool SETDRVRGET(std::string_view dataClass, const rt::Value&) {
  const int registry[] = {20, 21, 22, 23};
  bool opened = true;
  // KVOROPEN stands before the && so that all four tables are tried even after one fails.
  for (int number : registry) opened = KVOROPEN(number) && opened;
  bool chosen = false;
  db::Table* sets = workAreas().tableIn(20);
  db::Table* departments = workAreas().tableIn(23);
  if (opened && sets && departments) {
    rt::Value module(USER_SYSTEM());
    for (sets->goTop(); !sets->eof() && !chosen; sets->skip(1)) {
      // Module number 0 switches the SYSTEMS test off, so no set is passed over by it.
      if (USER_SYSTEM() != 0 && !CHOOSED(field(*sets, "SYSTEMS"), module)) continue;
      int set = static_cast<int>(field(*sets, "SET").numOr(0));
      std::string group(field(*sets, "SETGROUP").textOr());
      int department = 0;
      // The first department with the same SETGROUP decides; if its GROUP is 0, the set is skipped
      // and later departments are not tried.
      for (departments->goTop(); !departments->eof(); departments->skip(1))
        if (field(*departments, "SETGROUP").textOr() == group) {
          department = static_cast<int>(field(*departments, "GROUP").numOr(0));
          break;
        }
      rt::ArrayRef descriptor = SETDRVRTAKE();
      if (department > 0 && SETDRVRREAD(descriptor, department, set, dataClass)) {
        // Only a descriptor that was read successfully is installed; after a failed read the next
        // set gets a new one.
        SETDRVRNEW(rt::Value(descriptor));
        chosen = true;
      }
    }
  }
  // Runs on success and failure alike, since some tables may be open even when others were not.
  for (int number : registry) KVORCLOSE(rt::Value(number));
  return chosen;
}

void CZYT_DOD_PAR() {}
void CZYT_PAR_DRUK() {}
std::string GETDEFPRINTERNAME() { return ""; }
void SETUP() {}
void SETUPN() {}
void PRNVIEWPRN(const rt::Value&) {}

void READTKLAW() {}
void DEFF() {}

namespace {
std::map<std::string, std::string>& helpDictionary() {
  static std::map<std::string, std::string> d;
  return d;
}
}  // namespace

// Names are upper-cased here and in HLPGET, so a text put under "abc" is found as "ABC"; a second
// put replaces the first.
void HLPPUT(const std::string& name, const std::string& text) {
  helpDictionary()[rt::upperAscii(name)] = text;
}
std::string HLPGET(const std::string& name) {
  auto it = helpDictionary().find(rt::upperAscii(name));
  return it == helpDictionary().end() ? "" : it->second;
}

void ABANKINIT() {}
void READMAILPARAMS() {}
void KVORSENDMAIL() {}

rt::ArrayRef CHECKMTEWID() { return rt::Array::make(); }

void MODULEARCHIVE(const rt::Value&, const rt::Value&, const rt::Value&, const rt::Value&) {}
void MODULERESTORE(const rt::Value&) {}

std::string WALDOMYSLNA() {
  // Trimming makes a member of blanks count as empty, which selects the default.
  std::string home = rt::ALLTRIM(SETDRVRPAR(21).textOr());
  return home.empty() ? "ZLN" : home;
}

}  // namespace kvor
