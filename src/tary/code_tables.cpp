/*
 * Maintains percentage codes and exchange rates as two nested registers, KP and WA, driven by
 * callbacks the register engine finds under those codes. The callbacks of a register share its R_
 * buffers: one declares them, one fills them from the record, others show and edit them, and one
 * writes them back. USTKODY loops over the menu of kinds and passes the chosen kind's letter
 * through the variable WYB1. A changed percentage or rate raises a flag through SETOSTRZEZENIE,
 * which USTKODY reads at the end to offer a recalculation.
 */
#include "tary/code_tables.h"

#include <vector>

#include "db/order_list.h"
#include "db/table.h"
#include "kvor/data/field_checks.h"
#include "kvor/data/work_area_access.h"
#include "kvor/registers/engine.h"
#include "kvor/registers/list_variables.h"
#include "kvor/screen/alert.h"
#include "kvor/screen/colours.h"
#include "kvor/screen/draw.h"
#include "kvor/screen/forms.h"
#include "kvor/screen/menus.h"
#include "kvor/screen/messages.h"
#include "kvor/screen/regions.h"
#include "kvor/screen/title_lines.h"
#include "rt/codepage852.h"
#include "rt/cp852_literal.h"
#include "rt/routines.h"
#include "rt/strings.h"
#include "rt/utf8_literal.h"
#include "rt/variables.h"
#include "tary/calculation.h"
#include "tary/column_views.h"
#include "tary/group_operations.h"
#include "tary/help_texts.h"
#include "tary/register_kit.h"
#include "tary/registers.h"
#include "tary/tables.h"
#include "term/keys.h"

using namespace rt::cp852_literals;
using namespace rt::utf8_literals;

namespace tary {

namespace {

constexpr const char* kDatePicture = "99.99.99";

// Only while F holds A do KPZAPI and WAZAPI compare old and new values, so storing a record in
// another mode does not raise the recalculation flag.
bool updating() { return kvor::listText("F") == "A"; }

// --- percentage codes ---

std::string kind() { return std::string(rt::Variables::get("WYB1").textOr()); }
bool transportKind() { return kind() == "T"; }
// The heading, the rows and the input must agree on the kind; the rows and the input both take
// their picture from here.
std::string percentPicture() { return pictureVariable(transportKind() ? "PICTRAN" : "PICPROC"); }

void KPSTART() {
  rt::CallFrame frame("KPSTART");
  declareBuffer("R_KOD", rt::Value(""));
  declareBuffer("R_OPIS", rt::Value(""));
  declareBuffer("R_PROCENT", rt::Value(0.0, 2));
}

void KPUST() {
  rt::CallFrame frame("KPUST");
  // KOD holds the kind's letter followed by a two-character code. The buffer takes the code alone,
  // so a record C05 gives 05, and KPZAPI puts the letter back.
  setBuffer("R_KOD", rt::Value(rt::SUBSTR(fieldValue("KOD").textOr(), 2, 2)));
  loadBuffer("R_OPIS", "OPIS");
  loadBuffer("R_PROCENT", "PROCENT");
}

void KPEKR() {
  rt::CallFrame frame("KPEKR");
  PODTYTUL(std::string("Obsługa kodów narzutów i prowizji"_cp852));
  put(listTop() - 1, listLeft() + 1,
      "Kod Opis" + std::string(27, ' ') + (transportKind() ? " Stawka" : "Procent"));
}

void KPWYSW(int row) {
  rt::CallFrame frame("KPWYSW");
  put(row, listLeft() + 2, pictured(buffer("R_KOD"), "XX"));
  put(row, listLeft() + 5, pictured(buffer("R_OPIS"), "@X"));
  put(row, listLeft() + 36, pictured(buffer("R_PROCENT"), percentPicture()));
}

void KPWCZYT(int row, const rt::Value& mode) {
  rt::CallFrame frame("KPWCZYT");
  const bool append = isMode(mode, "D");
  // Prefixes the kind's letter as KPZAPI does when storing, so that 12 typed under kind T becomes
  // T12, the form in which KOD holds it.
  rt::Value withKind(
      rt::makeBlock([](rt::Args& a) { return rt::Value(kind() + std::string(a[0].textOr())); }));
  std::vector<ui::GetRef> fields = {
      bufferField(
          row, listLeft() + 2, "R_KOD", "!!",
          [append, withKind](ui::Get& f) { return kvor::NKONTRD(f, append, rt::Value(1), withKind); }),
      bufferField(row, listLeft() + 5, "R_OPIS", "@!"),
      bufferField(row, listLeft() + 36, "R_PROCENT", percentPicture(), fitsCheck("PROCENT"))};
  kvor::READMODAL(fields, 0, 0, {}, true);
  WYSW1(row);
}

void KPZAPI() {
  rt::CallFrame frame("KPZAPI");
  putField("KOD", rt::Value(kind() + std::string(buffer("R_KOD").textOr())));
  putField("OPIS", buffer("R_OPIS"));
  const rt::Value value = buffer("R_PROCENT");
  // A percentage that does not fit is reported and PROCENT keeps its stored value.
  if (!numberFitsField("PROCENT", value).empty()) {
    kvor::UWAGA(tooLargeMessage());
    return;
  }
  // The comparison must come before putField, which overwrites the old percentage.
  if (updating() && value.isNumber() && fieldValue("PROCENT").numOr(0) != value.num()) SETOSTRZEZENIE(true);
  putField("PROCENT", value);
}

void KPSZUK(int row) {
  rt::CallFrame frame("KPSZUK");
  rt::Scope scope;
  // The input field finds its variable by name, so the text is declared in a scope; the reference
  // then sees what was typed, and the name goes away on return.
  rt::Value& code = scope.declare("SZ_KOD", rt::Value("  "));
  kvor::READMODAL({bufferField(row, listLeft() + 2, "SZ_KOD", "!!")});
  // Trimming shortens the key to what was typed: one character 0 under kind C seeks C0, and
  // nothing typed seeks C alone.
  kvor::workAreas().orders().seek(rt::Value(rt::TRIM(kind() + std::string(code.textOr()))));
}

// --- currencies ---

const std::pair<const char*, const char*> kCurrencyBuffers[] = {
    {"R_WALUTA", "WALUTA"}, {"R_NAZWA", "NAZWA"}, {"R_KURS", "KURS"},      {"R_DATA", "DATA"},
    {"R_SKROT", "SKROT"},   {"R_KRAJ", "KRAJ"},   {"R_TYP_WAL", "TYP_WAL"}};

void WASTART() {
  rt::CallFrame frame("WASTART");
  declareBuffer("R_WALUTA", rt::Value(""));
  declareBuffer("R_NAZWA", rt::Value(""));
  declareBuffer("R_KURS", rt::Value(0.0, 4));
  declareBuffer("R_DATA", rt::Value(rt::Date{}));
  declareBuffer("R_SKROT", rt::Value(""));
  declareBuffer("R_KRAJ", rt::Value(""));
  declareBuffer("R_TYP_WAL", rt::Value(""));
}

void WAUST() {
  rt::CallFrame frame("WAUST");
  for (const auto& [name, field] : kCurrencyBuffers) loadBuffer(name, field);
}

void WAEKR() {
  rt::CallFrame frame("WAEKR");
  kvor::RAMA0(rt::Value("Obsługa rejestru walut"_cp852));
  put(listTop() - 1, listLeft() + 2,
      "Kod " + rt::PADR(std::string("Skrót"_cp852), 11) + rt::PADR("Kraj", 21) +
          rt::PADR("Nazwa waluty", 21) + rt::PADL(" Kurs", 10) + "  Data");
}

void WAWYSW(int row) {
  rt::CallFrame frame("WAWYSW");
  const int left = listLeft();
  put(row, left + 2, pictured(buffer("R_WALUTA"), "XXX"));
  put(row, left + 6, pictured(buffer("R_SKROT"), "@X"));
  put(row, left + 17, pictured(buffer("R_KRAJ"), "@X"));
  put(row, left + 38, pictured(buffer("R_NAZWA"), "@X"));
  put(row, left + 59, pictured(buffer("R_KURS"), pictureVariable("PICKURS")));
  put(row, left + 70, pictured(buffer("R_DATA"), kDatePicture));
}

// Either of two codes counts as the home currency; blanks around the code do not matter.
bool homeCurrency(const rt::Value& code) {
  const std::string c = rt::ALLTRIM(code.textOr());
  return c == "ZLS" || c == "ZLN";
}

void WAWCZYT(int row, const rt::Value& mode) {
  rt::CallFrame frame("WAWCZYT");
  const bool append = isMode(mode, "D");
  // The form has no input for the type, so a new currency gets P here, while an update writes back
  // the type WAUST loaded.
  if (append) setBuffer("R_TYP_WAL", rt::Value("P"));
  // Decided from the stored record and not from the buffer. For the home currency an update offers
  // neither the code nor the rate and its date, just the three descriptive texts.
  const bool rateEditable = append || !homeCurrency(fieldValue("WALUTA"));
  const int left = listLeft();
  std::vector<ui::GetRef> fields;
  if (rateEditable)
    fields.push_back(bufferField(row, left + 2, "R_WALUTA", "!!!", [append](ui::Get& f) {
      // The duplicate check runs only once NKONTRW has accepted the code.
      return kvor::NKONTRW(f) && kvor::NKONTRD(f, append, rt::Value(1));
    }));
  fields.push_back(bufferField(row, left + 6, "R_SKROT", "@X"));
  fields.push_back(bufferField(row, left + 17, "R_KRAJ", "@X"));
  fields.push_back(bufferField(row, left + 38, "R_NAZWA", "@X"));
  if (rateEditable) {
    fields.push_back(bufferField(row, left + 59, "R_KURS", pictureVariable("PICKURS"), fitsCheck("KURS")));
    fields.push_back(bufferField(row, left + 70, "R_DATA", kDatePicture));
  }
  kvor::READMODAL(fields, 0, 0, {}, true);
  WYSW1(row);
}

void WAZAPI() {
  rt::CallFrame frame("WAZAPI");
  putField("WALUTA", buffer("R_WALUTA"));
  putField("NAZWA", buffer("R_NAZWA"));
  putField("SKROT", buffer("R_SKROT"));
  putField("KRAJ", buffer("R_KRAJ"));
  const rt::Value rate = buffer("R_KURS");
  // The old rate has to be read before the next putField replaces it.
  if (updating() && rate.isNumber() && fieldValue("KURS").numOr(0) != rate.num()) SETOSTRZEZENIE(true);
  putField("KURS", rate);
  putField("DATA", buffer("R_DATA"));
  putField("TYP_WAL", buffer("R_TYP_WAL"));
}

void WASZUK(int row) {
  rt::CallFrame frame("WASZUK");
  rt::Scope scope;
  rt::Value& code = scope.declare("SZ_WALUTA", rt::Value("   "));
  kvor::READMODAL({bufferField(row, listLeft() + 2, "SZ_WALUTA", "!!!")});
  // Trailing blanks are cut, so a partly typed code such as US is sought as those two characters.
  kvor::workAreas().orders().seek(rt::Value(rt::TRIM(code.textOr())));
}

// --- the code-table menu ---

struct CodeKind {
  const char* item;
  // The first character of KOD for this kind, passed on as WYB1.
  const char* letter;
  // The form the box title needs after "Kody dla".
  const char* word;
};
// The order is the menu's: USTKODY takes position n to element n - 1, so position 5 is VAT, and
// position 8, after these seven, is the currencies. A new kind would also need the 7 there
// changed.
const CodeKind kKinds[] = {{"Cło"_utf8, "C", "cła"_utf8},
                           {"Podatek importowy", "G", "podatku importowego"},
                           {"Transport", "T", "transportu"},
                           {"Inne koszty", "I", "innych kosztów"_utf8},
                           {"Podatek VAT", "V", "podatku VAT"},
                           {"Prow. hurtowa", "H", "prowizji hurtowej"},
                           {"Prow. detaliczna", "D", "prowizji detalicznej"}};

void runCodesOfKind(const CodeKind& k) {
  kvor::workAreas().select(kCodes);
  kvor::scr().clear(4, 34, 23, 78);
  kvor::scr().box(3, 34, 23, 79, term::kFrameDouble, kvor::variablePair("C_R1"));
  kvor::scr().put(3, 39, std::string("Kody dla ") + rt::utf8ToCp852(k.word), kvor::variablePair("C_R1"));
  rt::Scope scope;
  // Must stay declared while the register runs, because the callbacks read the kind through it and
  // both conditions below name it.
  scope.declare("WYB1", rt::Value(k.letter));
  scope.declare("ZBS", rt::Value("KP"));
  kvor::RegisterSetup setup = registerSetup(kCodes, "KP");
  // These are expressions handed over as text. The list starts at the kind's letter and goes on
  // while KOD begins with it, so C05 belongs to kind C and G01 ends the list.
  setup.scope = rt::Value("wyb1");
  setup.endCondition = rt::Value("kod=wyb1");
  kvor::EWIDENGR(5, 35, 22, 78, setup);
}

// True for the first button alone; the second button, or leaving the question without an answer of
// 1, means no.
bool recalculationWanted() {
  kvor::AlertOptions options;
  options.fourth = rt::Value(1);
  return kvor::MYALERT(rt::Value("Wprowadzone modyfikacje wymagają wykonania;funkcji obliczenia cen "
                                 "sugerowanych.;Czy wykonać?"_cp852),
                       rt::Value(rt::Array::of({"Tak", "Nie"})), options) == 1;
}

}  // namespace

void USTKODY() {
  rt::CallFrame frame("USTKODY");
  // Called from inside the codes register itself it does nothing, so the register cannot be nested
  // in its own kind.
  if (registerCode() == "KP") return;
  // Cleared first, so that the question at the end concerns changes made during this visit.
  SETOSTRZEZENIE(false);
  const int area = kvor::workAreas().selected();
  db::Table* before = kvor::workAreas().tableIn(area);
  // The record is remembered because the recalculation at the end may leave the table elsewhere; 0
  // stands for no open table.
  const uint32_t record = before ? before->recNo() : 0;
  const rt::Value screen = kvor::SSCREEN();
  const std::string help = USTHLP("0");
  std::vector<rt::Value> items;
  for (const CodeKind& k : kKinds) items.emplace_back(rt::utf8ToCp852(k.item));
  items.emplace_back("Kursy walut");
  const rt::Value menu(std::make_shared<rt::Array>(items));
  for (int choice = 7;;) {
    choice = kvor::VACHOICE(5, 50, menu, rt::Value(choice), {}, rt::Value("_TARVIK"));
    if (choice <= 0) break;
    if (choice <= 7)
      runCodesOfKind(kKinds[choice - 1]);
    else
      USTWALUTY();
  }
  // Reloads the codes held in memory before the recalculation below, which would otherwise work
  // with the old percentages.
  USTKOD();
  kvor::RSCREEN(screen);
  USTHLP(help);
  kvor::workAreas().select(area);
  // Asked after the screen and area are back, and the area is selected again once the
  // recalculation is over.
  if (SETOSTRZEZENIE() && recalculationWanted()) {
    PRZELICZGR();
    kvor::workAreas().select(area);
    if (db::Table* t = kvor::workAreas().tableIn(area)) t->goTo(record);
  }
}

// Also usable without USTKODY. It reloads the rates itself but neither clears nor reads the
// recalculation flag, which it leaves to its caller.
void USTWALUTY() {
  rt::CallFrame frame("USTWALUTY");
  if (registerCode() == "WA") return;
  const rt::Value screen = kvor::SSCREEN();
  const int area = kvor::workAreas().selected();
  kvor::scr().clear(4, 0, 4, kvor::scr().maxCol());
  kvor::scr().box(3, 0, 23, 79, term::kFrameDouble, kvor::variablePair("C_R1"));
  {
    // The inner block ends these variables' life before the rates are reloaded.
    rt::Scope scope;
    scope.declare("ZBS", rt::Value("WA"));
    scope.declare("CZY_EKR", false);
    kvor::EWIDENGR(5, 1, 22, 78, registerSetup(kCurrencies, "WA"));
  }
  USTWAL();
  kvor::workAreas().select(area);
  kvor::RSCREEN(screen);
}

void registerCodeRegisterCallbacks() {
  defineRegisterCallbacks(
      "KP", {KPSTART, [](const rt::Value&) { KPUST(); }, KPEKR, KPWYSW, KPWCZYT, KPZAPI, KPSZUK});
  defineRegisterCallbacks(
      "WA", {WASTART, [](const rt::Value&) { WAUST(); }, WAEKR, WAWYSW, WAWCZYT, WAZAPI, WASZUK});
}

}  // namespace tary
