#include "tary/start.h"

#include <string>
#include <string_view>
#include <vector>

#include "kvor/base/data_set_descriptor.h"
#include "kvor/base/module_identity.h"
#include "kvor/data/catalogue.h"
#include "kvor/data/temp_stem.h"
#include "kvor/finance/rates.h"
#include "kvor/start/data_set.h"
#include "kvor/start/module_parameters.h"
#include "kvor/start/program_end.h"
#include "kvor/start/start_failure.h"
#include "kvor/start/starter.h"
#include "rt/clock_source.h"
#include "rt/cp852_literal.h"
#include "rt/dates.h"
#include "rt/routines.h"
#include "rt/sets.h"
#include "rt/variables.h"
#include "tary/calculation.h"
#include "tary/column_views.h"
#include "tary/composition_editor.h"
#include "tary/composition_journal.h"
#include "tary/currency_change.h"
#include "tary/group_operations.h"
#include "tary/help_texts.h"
#include "tary/menus.h"
#include "tary/pictures.h"
#include "tary/printouts.h"
#include "tary/registers.h"

using namespace rt::cp852_literals;

namespace tary {

namespace {
constexpr const char *kVersion = "765.003";

void fixIdentity() {
  using rt::Value;
  kvor::GCFGINTERNAL(Value(kVersion));
  kvor::GCFGNS(Value("TARY"));
  kvor::GCFGNSS(Value("TARVIK"));
  kvor::GCFGNSSS(Value(std::string("Moduł naliczania cen  wersja "_cp852) + kVersion));
  rt::sets().dateFormat = rt::sets().century ? "yyyy.mm.dd" : "yy.mm.dd";
  kvor::GCFGNSSSS(Value("\xFF" + rt::DTOC(rt::DATE())));
  kvor::GCFGINTERNAL(Value(kVersion));
  kvor::GCFGDATETIME(Value("15.02.09 15:38"));
}

void declareModuleParameters() {
  using rt::Value;
  using rt::Variables;
  const std::pair<const char *, Value> pictures[] = {{"PICPROC", Value("@E 999.9")},
                                                     {"PICPROCP", Value("@E 999.9")},
                                                     {"PICCENAS", Value("999,999,999")},
                                                     {"PICCENAN", Value("@E 9999,999.99")},
                                                     {"PICCENAWA", Value("@E 999,999.99")},
                                                     {"PICCENA", Value(false)},
                                                     {"PICKURS", Value(false)},
                                                     {"PICTRAN", Value(false)},
                                                     {"PICZAOK", Value(false)}};
  int year = 0, month = 0, day = 0;
  rt::calendarDate(rt::DATE(), year, month, day);
  const std::pair<const char *, Value> parameters[] = {{"MEMILWAL", Value(30)},
                                                       {"MEMILKOD", Value(300)},
                                                       {"MEMKART", Value(false)},
                                                       {"MEMDLNAZ", Value(60)},
                                                       {"MEMMARG", Value(3)},
                                                       {"MEMCZYD", Value(true)},
                                                       {"MEMCZYP", Value(true)},
                                                       {"MEMDATA", Value(rt::Date{})},
                                                       {"MEMWAL", Value(year > 1994 ? "ZLN" : "ZLS")},
                                                       {"MEM2WAL", Value(false)},
                                                       {"FGRUPA", Value("")}};
  for (const auto &[name, value] : pictures) Variables::assign(name, value);
  std::vector<std::string> names;
  for (const auto &[name, value] : parameters) {
    Variables::assign(name, value);
    // The parameter file holds the "MEM" names; FGRUPA is the group prompt's.
    if (std::string_view(name).starts_with("MEM")) names.emplace_back(name);
  }
  kvor::setModuleParameterNames(std::move(names));
}

void declareCardFileParameters() {
  using rt::Value;
  using rt::Variables;
  const char *names[] = {"pierwsza", "druga", "trzecia", "czwarta"};
  std::string currency = kvor::WALDOMYSLNA();
  for (int i = 1; i <= 4; ++i) {
    std::string n = std::to_string(i);
    Variables::assign("MKCCENA" + n, Value(names[i - 1]));
    Variables::assign("MKCPOBC" + n, Value("N"));
    Variables::assign("MKCWAL" + n, Value(currency));
  }
  Variables::assign("MKCPICIND", Value(std::string(13, '!')));
  Variables::assign("MKCPICN", Value("@X"));
  Variables::assign("MKCPICJM", Value("XXX"));
  Variables::assign("MKCKONMAT", Value("331"));
}

// The temporary tables a program killed during a rewrite or an index build left in the folders this
// module works in (its data classes and the installation folder) go when work starts there.
void removeAbandonedTemporaries() {
  kvor::removeAbandonedStems("\\QZ\\INSTAL\\");
  for (const char *dataClass : {kPriceListClass, "08_KPR", "05_WAL"})
    if (std::string dir = kvor::SETDRVRPATH(dataClass); !dir.empty()) kvor::removeAbandonedStems(dir);
}
}  // namespace

int TARY(const rt::Value &argument) {
  rt::CallFrame frame("TARY");
  fixIdentity();
  bool loggedIn = false, worked = false;
  while (kvor::STARTER(kModuleNumber, {}, argument)) {
    loggedIn = true;
    // The main menu returns only when its end was confirmed.
    if (WYBORZESTAWU(rt::Value(true))) {
      MAINMENU(true, -1, 0, 0);
      worked = true;
    }
  }
  DBCOMMITAL();
  kvor::DBCLOSEANY();
  // A start that never reached the main menu is a failure, and a caller must be able to tell.
  if (!loggedIn) kvor::failStart("Nie zalogowano użytkownika - program kończy pracę."_cp852);
  if (!worked)
    kvor::failStart(std::string("Nie otwarto zestawu danych cennika (dane "_cp852) + kPriceListClass +
                    ").;Program kończy pracę."_cp852);
  return kvor::kExitConfirmed;
}

bool WYBORZESTAWU(const rt::Value &firstCall) {
  rt::CallFrame frame("WYBORZESTAWU");
  if (!kvor::SETDRVRGET(kPriceListClass, firstCall)) return false;
  // A base-currency change cut short leaves a journal; until it is settled the tables may hold
  // amounts in two currencies, so nothing may work on them.
  if (!finishCurrencyChange()) return false;
  // A reordering of a group cut short would leave items twice over at one place in every printout
  // and view; it is finished before any of them runs.
  settleCompositionJournal();
  USTPIC();
  removeAbandonedTemporaries();
  return true;
}

void TARYSTART() {
  rt::CallFrame frame("TARYSTART");
  declareModuleParameters();
  USTPIC();
  declareCardFileParameters();
  rt::sets().exclusive = false;
  STARTOBL();
  USTHLP("0");
}

void registerTaryRoutines() {
  rt::defineRoutine("TARYSTART", [](rt::Args &) {
    TARYSTART();
    return rt::Value();
  });
  registerRegisterCallbacks();
  registerColumnViewRoutines();
  registerGroupOperationRoutines();
  registerCompositionRoutines();
  registerPrintoutRoutines();
}

}  // namespace tary
