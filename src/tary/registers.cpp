/*
 * Runs the price list and group registers from opening their tables to closing them. TARYEWID puts
 * the register code in ZBS, and EWIDKER declares the shared list variables, has EWIDUSE open the
 * tables, measures the columns and starts the engine. The engine works back through routines found
 * by name, so registerRegisterCallbacks must have run before. The general routines, such as WYSW
 * and WCZYT, ask which register is running and pass the call on to the routine named by its code
 * and a suffix.
 */
#include "tary/registers.h"

#include <vector>

#include "db/table.h"
#include "kvor/base/current_user.h"
#include "kvor/base/declared_variables.h"
#include "kvor/base/module_identity.h"
#include "kvor/data/catalogue.h"
#include "kvor/data/field_checks.h"
#include "kvor/data/work_area_access.h"
#include "kvor/registers/engine.h"
#include "kvor/registers/list_variables.h"
#include "kvor/screen/colours.h"
#include "kvor/screen/draw.h"
#include "kvor/screen/messages.h"
#include "kvor/screen/title_lines.h"
#include "kvor/start/module_files.h"
#include "kvor/start/samba.h"
#include "os/files.h"
#include "rt/cp852_literal.h"
#include "rt/routines.h"
#include "rt/strings.h"
#include "rt/variables.h"
#include "tary/calculation.h"
#include "tary/code_tables.h"
#include "tary/help_texts.h"
#include "tary/lookups.h"
#include "tary/price_list_register.h"
#include "tary/register_kit.h"
#include "tary/tables.h"
#include "term/keys.h"

using namespace rt::cp852_literals;

namespace tary {

namespace {

// Kept for the whole run of the program; SETOSTRZEZENIE is the way to read or change it.
bool recalculationFlag = false;

// A size that is not a number, or is zero or less, gives an empty array; a fraction is dropped.
rt::Value emptyArray(const rt::Value& size) {
  const double n = size.isNumber() ? size.num() : 0;
  return rt::Value(rt::Array::make(n > 0 ? static_cast<size_t>(n) : 0));
}

// The register's own callback (code + suffix), when the module has it.
rt::Value callOwn(const std::string& code, std::string_view suffix, const std::vector<rt::Value>& args = {}) {
  const std::string name = code + std::string(suffix);
  // A register may leave a callback out: the call then does nothing and returns nil.
  if (!rt::routineExists(name)) return {};
  rt::Args a(args);
  return rt::callRoutine(name, a);
}

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// The display widths of the price list's index and sale price, read from its fields.
void computeColumnWidths() {
  // Without an open price list or the field, an empty index and a price of 0 are measured instead,
  // so the widths then rest on the pictures alone. The index picture comes from the parameters
  // OPENKCMEM restores, so this must run after the tables are opened.
  db::Table* prices = kvor::workAreas().tableIn(kPriceList);
  rt::Value index, price;
  if (prices) {
    if (int i = prices->fieldIndex("SWW"); i >= 0) index = prices->get(i);
    if (int i = prices->fieldIndex("CENAD"); i >= 0) price = prices->get(i);
  }
  kvor::listVar("DSWW") = rt::Value(LEN1(index.isNil() ? rt::Value("") : index));
  const std::string picture = pictureVariable("PICCENA");
  kvor::listVar("DCEN") =
      rt::Value(static_cast<int>(pictured(price.isNil() ? rt::Value(0) : price, picture).size()));
}

// The variables belong to the caller's scope and last as long as it does. The arrays get their
// sizes here from MEMILWAL and MEMILKOD, so those must be set earlier. DSWW and DCEN start at 0
// and get real values from computeColumnWidths.
void declareKernelVariables(rt::Scope& s) {
  s.declare("BLAD", 0);
  s.declare("F", rt::Value());
  s.declare("GR", true);
  s.declare("SZUKEKR", true);
  const rt::Value currencies = rt::Variables::get("MEMILWAL");
  const rt::Value codes = rt::Variables::get("MEMILKOD");
  s.declare("TABWAL", emptyArray(currencies));
  s.declare("TABKURS", emptyArray(currencies));
  s.declare("TABKOD", emptyArray(codes));
  s.declare("TABPROC", emptyArray(codes));
  s.declare("TABPKOD", emptyArray(rt::Value(10)));
  s.declare("TABKKOD", emptyArray(rt::Value(9)));
  s.declare("DSWW", 0);
  s.declare("DLG", 4);
  s.declare("DCEN", 0);
  s.declare("WS_WYS", true);
  s.declare("CZY_EXCEL", false);
}

void runPriceListEngine() {
  const int dsww = kvor::listInt("DSWW");
  // The frame's left edge follows the index width, and the list starts one column inside it. With
  // DSWW = 13 the frame begins at column 64 and the list runs from 65 to 78.
  kvor::scr().box(3, 77 - dsww, 23, 79, term::kFrameDouble, kvor::variablePair("C_R1"));
  kvor::RegisterSetup setup = registerSetup(kPriceList, "CE");
  setup.helpKeys = rt::Value("_TARVIK");
  kvor::EWIDENGR(5, 78 - dsww, 22, 78, setup);
}

void runGroupsEngine(int top, int left, int bottom, int right) {
  rt::Scope scope;
  // Declared in a scope of its own, so the value holds just for this run of the engine.
  scope.declare("CZY_EKR", false);
  kvor::RegisterSetup setup = registerSetup(kGroups, "GC");
  setup.helpKeys = rt::Value("_TARVIK");
  kvor::EWIDENGR(top, left, bottom, right, setup);
}

// Switches an item of the action bar on (its text) or off.
void barItem(rt::Array& items, size_t n, const char* text, bool on) {
  items.at(n) = on ? rt::Value(std::string(text)) : rt::Value(0);
}

// Rewrites items 1 to 9 of the action bar for the record the table stands on; any place other than
// "M" is ignored. An item is switched off by the number 0 in place of its text.
rt::Value STR_FUN(const rt::Value& place) {
  rt::CallFrame frame("STR_FUN");
  if (!place.isText() || place.text() != "M") return {};
  rt::Value& bar = kvor::listVar("AM_K");
  // Item 9 is written below, so a bar that is not an array or is too short is left alone.
  if (!bar.isArray() || bar.array()->size() < 10) return {};
  rt::Array& items = *bar.array();
  const bool changes = kvor::USER_RIGHT(2);
  const std::string code = registerCode();
  db::Table& t = kvor::workAreas().current();
  // With no current record there is nothing to search, change or print, so only adding stays on,
  // and that only for a user with right 2.
  if (t.eof() || t.bof()) {
    for (size_t i = 1; i <= 9; ++i) items.at(i) = rt::Value(0);
    barItem(items, 4, "Dopisz", changes);
    return {};
  }
  barItem(items, 1, "Szukaj", true);
  items.at(2) = rt::Value(std::string("Następny"_cp852));
  barItem(items, 3, "Poprzedni", true);
  barItem(items, 4, "Dopisz", changes);
  barItem(items, 5, "Aktualizuj", changes);
  barItem(items, 6, "Kasuj", changes);
  // Item 7 belongs to the groups alone and item 9 to the price list alone; both also need the
  // right to make changes.
  barItem(items, 7, "Ustaw", changes && code == "GC");
  barItem(items, 8, "Wydrukuj", true);
  barItem(items, 9, "F-spec", changes && code == "CE");
  return {};
}

// The rates the two zloty units have against the base currency: the new one is 10,000 old ones.
void fixZlotyRate() {
  // With base ZLS, ZLS gets 1 and ZLN 10000; with any other base, ZLN gets 1 and ZLS 0.0001, which
  // is why the rate keeps four decimals. Any other currency leaves R_KURS as typed.
  rt::Value currency = buffer("R_WALUTA");
  if (!currency.isText()) return;
  const std::string unit = rt::ALLTRIM(currency.text());
  if (unit != "ZLS" && unit != "ZLN") return;
  const bool oldBase = rt::ALLTRIM(rt::Variables::get("MEMWAL").textOr()) == "ZLS";
  double rate = 1.0;
  if (unit == "ZLS" && !oldBase) rate = 0.0001;
  if (unit == "ZLN" && oldBase) rate = 10000.0;
  setBuffer("R_KURS", rt::Value(rate, 4));
}

// A new record's key is checked again when the form is confirmed: the engine holds the table's
// append lock from here until the record is written, and another workstation may have added the
// same key after the form's own check.
bool newKeyFree(const std::string& code) {
  // Pairs each register with the buffer that holds its key. A register not listed has no key to
  // check and passes.
  constexpr std::pair<const char*, const char*> kKeys[] = {
      {"CE", "R_SWW"}, {"GC", "R_GRUPA"}, {"WA", "R_WALUTA"}};
  for (const auto& [registerOfKey, name] : kKeys) {
    if (code != registerOfKey) continue;
    // The field serves only to hand the key's buffer to NKONTRD, so its place on the screen does
    // not matter.
    ui::GetRef key = bufferField(0, 0, name, "");
    return kvor::NKONTRD(*key, true, rt::Value(1));
  }
  return true;
}

// Returns false when the form was left with Esc, before any key check is made. Otherwise a changed
// record passes at once, while a new one (F holds "D") passes only if its key is still free.
rt::Value SPFUN() {
  rt::CallFrame frame("SPFUN");
  const std::string code = registerCode();
  if (code == "CE") fixZlotyRate();
  if (kvor::keys().lastKey() == term::K_ESC) return rt::Value(false);
  const bool appending = kvor::listVar("F").isText() && kvor::listVar("F").text() == "D";
  return rt::Value(!appending || newKeyFree(code));
}

// UST runs before the row is drawn, and without a mode, so whatever it sets up for the current
// record is ready for the drawing routine.
void WYSW(const rt::Value& row) {
  rt::CallFrame frame("WYSW");
  const std::string code = registerCode();
  callOwn(code, "UST");
  callOwn(code, "WYSW", {row});
}

void WCZYT(const rt::Value& row, const rt::Value& mode) {
  rt::CallFrame frame("WCZYT");
  const std::string code = registerCode();
  // Only mode "D", a new record, calls UST with the mode before the form; in other modes the form
  // starts from what the buffers already hold.
  if (mode.isText() && mode.text() == "D") callOwn(code, "UST", {mode});
  callOwn(code, "WCZYT", {row, mode});
}

void STARTEWID() {
  rt::CallFrame frame("STARTEWID");
  const std::string code = registerCode();
  rt::Value& names = kvor::listVar("AM_P");
  // The engine's routine names go by position, so their order must stay. For code "GC" the second,
  // third and fourth are "GCszuk", "grupGC" and "GCekr". START is called after the array is
  // filled, so a change it makes to the names stands.
  names = rt::Value(
      rt::Array::of({rt::Value("wysw"), rt::Value(code + "szuk"), rt::Value("grup" + code),
                     rt::Value(code + "ekr"), rt::Value("Str_fun"), rt::Value(code + "zapi"),
                     rt::Value(code + "ust"), rt::Value("wczyt"), rt::Value("Spfun"), rt::Value("nicf")}));
  callOwn(code, "START");
}

// Lets a routine be written with or without a result: a function whose result converts to
// rt::Value has it passed on, any other is called and nil is returned.
template <typename Fn>
void define(std::string_view name, Fn fn) {
  rt::defineRoutine(name, [fn](rt::Args& a) -> rt::Value {
    if constexpr (std::is_invocable_r_v<rt::Value, Fn, rt::Args&>)
      return fn(a);
    else {
      fn(a);
      return {};
    }
  });
}

}  // namespace

// Always returns true: when the file does not exist the parameters simply keep the values they
// had.
bool OPENKCMEM() {
  rt::CallFrame frame("OPENKCMEM");
  // The card file's module writes its file with everything it keeps; only the parameters this module
  // declared at its start are taken, all of them texts.
  std::vector<kvor::DeclaredVariable> declared;
  // Gives twelve numbered names, MKCCENA1 to MKCWAL4; the next loop adds four more.
  for (const char* name : {"MKCCENA", "MKCPOBC", "MKCWAL"})
    for (int k = 1; k <= 4; ++k) declared.push_back({name + std::to_string(k), 'C'});
  for (const char* name : {"MKCPICIND", "MKCPICN", "MKCPICJM", "MKCKONMAT"}) declared.push_back({name, 'C'});
  const rt::Value module = kvor::GCFGNS();
  // The path is built while the module code is "KC", so that it is the card file module's. The
  // code saved above must be put back before anything else asks for this module's own files.
  kvor::GCFGNS(rt::Value("KC"));
  const std::string path = kvor::PATHMEM("05_BA1");
  if (os::exists(path)) kvor::restoreDeclaredVariables(path, declared);
  kvor::GCFGNS(module);
  return true;
}

// The parameters are restored first, so the pictures they hold are known by the time the price
// list is open.
bool OPENCE() {
  rt::CallFrame frame("OPENCE");
  OPENKCMEM();
  return kvor::KVOROPEN(kPriceList);
}

bool OPENKC(std::string_view mode) {
  rt::CallFrame frame("OPENKC");
  OPENKCMEM();
  return kvor::KVOROPEN(kCardFile, {}, mode);
}

// The rates are not tried when the currency table fails to open.
bool OPENWA() { return kvor::KVOROPEN(kCurrencies, "WA") && kvor::KVOROPEN(kRates); }

bool OPENKP() { return kvor::KVOROPEN(kCodes, "KP"); }

bool OPENGC() { return kvor::KVOROPEN(kGroups); }

// Without a flag the current value is only read; with one it is set first, so the new value is
// returned.
bool SETOSTRZEZENIE(std::optional<bool> flag) {
  rt::CallFrame frame("OPENWA");
  if (flag) recalculationFlag = *flag;
  return recalculationFlag;
}

// Rewrites the field instead of refusing it: the check never holds the cursor, and a value that is
// not text stays as it is.
bool SPRGRUPA(ui::Get& field) {
  rt::CallFrame frame("SPRGRUPA");
  rt::Value v = field.varGet();
  if (v.isText()) field.varPut(rt::Value(cutAtFirstBlank(v.text())));
  return true;
}

// Counts the characters of the value after MKCPICIND is applied, not those of the raw value.
int LEN1(const rt::Value& value) {
  rt::CallFrame frame("LEN1");
  return static_cast<int>(pictured(value, pictureVariable("MKCPICIND")).size());
}

// Opens what the register in ZBS needs: the price list and groups for both, with currencies, rates
// and codes added for "CE". On false some tables may already be open, and closing them is left to
// the caller.
bool EWIDUSE() {
  rt::CallFrame frame("EWIDUSE");
  kvor::KOMENT(std::string("Otwieranie zbiorów..."_cp852));
  const std::string code(rt::Variables::get("ZBS").textOr());
  if (code == "CE") {
    if (!OPENCE()) return false;
    db::Table* prices = kvor::workAreas().tableIn(kPriceList);
    const int zao = prices ? prices->fieldIndex("ZAO") : -1;
    // ZAO must exist and be numeric; a price list without it is turned away before the other
    // tables are opened.
    if (zao < 0 || prices->layout().fields()[size_t(zao)].type != 'N') {
      kvor::KOMENT(std::string("Zła struktura zbioru cennika-naciśnij dowolny klawisz"_cp852), 0.0);
      return false;
    }
    if (!OPENWA() || !OPENKP() || !OPENGC()) return false;
    // These two follow the opening of the currency and code tables, and the price list is selected
    // after them so that it is the current table on return.
    USTWAL();
    USTKOD();
    kvor::workAreas().select(kPriceList);
  } else if (!OPENCE() || !OPENGC()) {
    return false;
  }
  kvor::scr().clear(kvor::scr().maxRow(), 0, kvor::scr().maxRow(), kvor::scr().maxCol());
  return true;
}

void EWIDKER() {
  rt::CallFrame frame("EWIDKER");
  rt::Scope scope;
  declareKernelVariables(scope);
  kvor::RAMA();
  kvor::DISPMEMO();
  const std::string code(rt::Variables::get("ZBS").textOr());
  kvor::listVar("BLAD") = rt::Value(0);
  callOwn(code, "START");
  // Set again after the START callback, so a value START may have given DLG does not last.
  kvor::listVar("DLG") = rt::Value(4);
  // A failed opening ends here, before the help is switched, so there is no help to restore and
  // KONEWID is not run.
  if (!EWIDUSE()) {
    kvor::DBCLOSEANY();
    return;
  }
  kvor::RAMA();
  computeColumnWidths();
  kvor::workAreas().select(code == "GC" ? kGroups : kPriceList);
  callOwn(code, "UST");
  // USTHLP returns the help that was in force; it is put back at the end, once the register has
  // closed.
  const std::string previousHelp = USTHLP(code);
  if (code == "CE")
    runPriceListEngine();
  else
    runGroupsRegister(5, 9, 22, 78);
  kvor::DBCLOSEANY();
  KONEWID();
  USTHLP(previousHelp);
}

void TARYEWID(std::string_view code) {
  rt::CallFrame frame("TARYEWID");
  rt::Scope scope;
  // ZBS lives in this scope: EWIDKER and EWIDUSE read it by name, and it is gone when the register
  // ends.
  scope.declare("ZBS", rt::Value(std::string(code)));
  kvor::SAMBA();
  EWIDKER();
}

void runGroupsRegister(int top, int left, int bottom, int right) {
  runGroupsEngine(top, left, bottom, right);
}

void registerRegisterCallbacks() {
  define("STARTEWID", [](rt::Args&) { STARTEWID(); });
  define("STARTFUN", [](rt::Args&) {});
  // Builds the action bar again, so that its items match the record the table now stands on.
  define("ENDFUN", [](rt::Args&) { STR_FUN(rt::Value("M")); });
  // This and the other empty routines do nothing in this module, but are registered so that a call
  // by name finds them.
  define("PGDN_UP", [](rt::Args&) {});
  define("SZUK_EW", [](rt::Args&) {});
  define("ENDWYDR", [](rt::Args&) {});
  define("FUNSPEC", [](rt::Args&) {
    // Tests only the beginning of the code, so a longer code starting with "CE" gets the
    // calculation as well.
    if (startsWith(registerCode(), "CE")) FUN_OBL();
  });
  define("LOCALSET", [](rt::Args&) { LOCALSET(); });
  define("LOCALUNSET", [](rt::Args&) { LOCALUNSET(); });
  define("WYSW", [](rt::Args& a) { WYSW(a[0]); });
  define("WCZYT", [](rt::Args& a) { WCZYT(a[0], a[1]); });
  define("STR_FUN", [](rt::Args& a) { return STR_FUN(a[0]); });
  define("SPFUN", [](rt::Args&) { return SPFUN(); });
  define("NICF", [](rt::Args&) { return rt::Value(true); });
  registerPriceListCallbacks();
  registerCodeRegisterCallbacks();
  registerLookupCallbacks();
}

}  // namespace tary
