/*
 * Shows the price list as one of four column views and lets a single field be edited in its row.
 * TARY_OBL declares the view's variables, runs its set-up and starts EWIDTAB, which calls back a
 * DS_ routine for each row it draws and OBSKLAW for keys. Drawing a row loads the record into the
 * R_ buffers and marks the field chosen by WSKWYB. An edit passes from OBSKLAW to WCZYTREK, whose
 * temporary key bindings can end the input, and then to writeTyped, which writes under the
 * record's lock.
 */
#include "tary/column_views.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "db/order_list.h"
#include "db/table.h"
#include "kvor/data/locks.h"
#include "kvor/data/work_area_access.h"
#include "kvor/registers/engine.h"
#include "kvor/registers/list_variables.h"
#include "kvor/registers/register_list.h"
#include "kvor/registers/table_list.h"
#include "kvor/screen/draw.h"
#include "kvor/screen/forms.h"
#include "kvor/screen/menus.h"
#include "kvor/screen/messages.h"
#include "kvor/screen/regions.h"
#include "kvor/screen/title_lines.h"
#include "rt/codepage852.h"
#include "rt/compare.h"
#include "rt/cp852_literal.h"
#include "rt/numbers.h"
#include "rt/routines.h"
#include "rt/strings.h"
#include "rt/utf8_literal.h"
#include "rt/variables.h"
#include "tary/calculation.h"
#include "tary/code_tables.h"
#include "tary/group_operations.h"
#include "tary/help_texts.h"
#include "tary/lookups.h"
#include "tary/pictures.h"
#include "tary/price_formulas.h"
#include "tary/register_kit.h"
#include "tary/registers.h"
#include "term/keys.h"

using namespace rt::cp852_literals;
using namespace rt::utf8_literals;

namespace tary {

namespace {

using kvor::listInt;
using kvor::listText;
using kvor::listVar;
using kvor::scr;
using kvor::setListInt;

constexpr int kPromptRow = 24;
constexpr int kShiftF8 = term::K_SH_F1 - 7;  // Shift+F1 .. Shift+F10 count down from K_SH_F1

// The views' names as the view menu offers them; the view number is the position.
const char* const kViewNames[] = {"1 Ceny zakupu", "2 Definiowanie kodów dla indeksu"_utf8,
                                  "3 Ceny sprzedaży"_utf8, "4 Definiowanie cennika", "Rezygnacja"};

rt::Value var(std::string_view name) { return rt::Variables::get(name); }
std::string picture(std::string_view name) { return pictureVariable(name); }
term::Attr colour(std::string_view name) { return kvor::variablePair(name); }

// A value at k stands at the list's right column - k.
int at(int k) { return listInt("X_KK") - k; }
// The KOL values are distances from the right edge, so a larger one lies further left: with the
// right column at 78, a KOL6 of 16 puts the value at column 62.
int kol(int n) { return listInt("KOL" + std::to_string(n)); }

std::string groupPrefix() { return rt::TRIM(var("FGRUPA").textOr()); }
int groupLength() { return static_cast<int>(groupPrefix().size()); }

// The selected field, 0 when none is, or when the number kept from another view is beyond this one's.
int selectedField() {
  const int w = listInt("WSKWYB");
  // A selection of 6 kept from view 2, which has seven fields, counts as none in view 3, which has
  // two.
  return w >= 1 && w <= listInt("MAXWYB") ? w : 0;
}

// A stem without its ending; the prompts add the ending their sentence needs.
std::string kindWord() { return retailList() ? "detaliczn" : "hurtow"; }
// ROBCC is D or H, with B added when prices are net, so the result is one of R_CENAD, R_CENADB,
// R_CENAH and R_CENAHB.
std::string salePrice() { return "R_CENA" + listText("ROBCC"); }

// ---- the editable fields ----

struct Field {
  std::string buffer;
  int col = 0;
  std::string picture;
  std::function<bool()> check;  // run when the field is left; none when empty
  std::string prompt;
  int blankCol = 0;  // the percentage shown in the field's place, blanked before the code
  int blankWidth = 0;
  std::optional<term::Attr> blankAttr;
};

std::function<bool()> codeCheck(char kind, std::string buffer) {
  return [kind, buffer] { return SPRKODPR(kind, buffer); };
}

Field plainField(std::string buffer, int col, std::string pict, std::function<bool()> check,
                 std::string prompt) {
  Field f;
  f.buffer = std::move(buffer);
  f.col = col;
  f.picture = std::move(pict);
  f.check = std::move(check);
  f.prompt = std::move(prompt);
  return f;
}

// A code is typed where the row shows its percentage, so the field also carries the place and
// width to blank before the two characters appear.
Field codeField(const std::string& buffer, char kind, int col, std::string prompt, int blankCol,
                int blankWidth, std::optional<term::Attr> blankAttr) {
  Field f = plainField(buffer, col, "!!", codeCheck(kind, buffer), std::move(prompt));
  f.blankCol = blankCol;
  f.blankWidth = blankWidth;
  f.blankAttr = blankAttr;
  return f;
}

std::string commissionPrompt() {
  return "Wprowadź kod prowizji "_cp852 + kindWord() + "ej   - Esc kończy"_cp852;
}

// The position in this vector is the field number in WSKWYB, so the count must match the 5 that
// USTOBLCE3 passes to setView; the same holds for the other views' lists. The vector is built anew
// on each call because the columns follow variables.
std::vector<Field> fieldsCE3() {
  return {
      plainField("R_CENA_WAL", at(kol(2)), picture("PICCENAWA"), {},
                 "Wprowadź cenę walutową     - Esc kończy"_cp852),
      plainField("R_WALUTA", at(kol(3)), "!!!", SPRWAL, "Wprowadź kod waluty    - Esc kończy"_cp852),
      codeField("R_K_CLO", 'C', at(kol(4)) + 2, "Wprowadź kod cła     - Esc kończy"_cp852, at(kol(4)), 5, {}),
      codeField("R_K_GPO", 'G', at(kol(5)) + 2, "Wprowadź kod podatku importowego  - Esc kończy"_cp852,
                at(kol(5)), 5, {}),
      codeField("R_K_TRA", 'T', at(kol(6)) + 3, "Wprowadź kod kosztów transportu  - Esc kończy"_cp852,
                at(kol(6)), 6, {}),
  };
}

std::vector<Field> fieldsCE4() {
  const term::Attr s = colour("C_S");
  // Six-column slots from the first percentage on: with the right column at 78, field 4 is blanked
  // from 52 to 57, while its percentage starts at 53, since the transport column before it is one
  // wider.
  auto blankAt = [](int field) { return at(44) + 6 * (field - 1); };
  return {
      codeField("R_K_CLO", 'C', at(44) + 2, "Wprowadź kod cła     - Esc kończy"_cp852, blankAt(1), 6, s),
      codeField("R_K_GPO", 'G', at(38) + 2, "Wprowadź kod podatku importowego     - Esc kończy"_cp852,
                blankAt(2), 6, s),
      codeField("R_K_TRA", 'T', at(32) + 3, "Wprowadź kod kosztów transportu  - Esc kończy"_cp852, blankAt(3),
                6, s),
      codeField("R_K_INN", 'I', at(25) + 2, "Wprowadź kod innych narzutów   - Esc kończy"_cp852, blankAt(4),
                6, s),
      codeField(commissionCode(), commissionKind(), at(19) + 2, commissionPrompt(), blankAt(5), 6, s),
      codeField("R_K_VAT", 'V', at(13) + 2, "Wprowadź kod podatku VAT   - Esc kończy"_cp852, blankAt(6), 6,
                s),
      plainField("R_ZAO", at(7), picture("PICZAOK"), {}, "Wprowadź zaokrąglenie  - Esc kończy"_cp852),
  };
}

// The commission code and price buffer depend on the retail or wholesale list. Leaving the price
// runs OBLCCC, so the other price of the pair follows what was typed.
std::vector<Field> fieldsCE5() {
  const std::string pricePrompt = "Wprowadź cenę "_cp852 + kindWord() + "ą  "_cp852 +
                                  (grossPrices() ? "z podatkiem" : "bez podatku") + "  - Esc kończy"_cp852;
  return {
      codeField(commissionCode(), commissionKind(), at(kol(6)) + 2, commissionPrompt(), at(kol(6)), 6,
                colour("C_S")),
      plainField(salePrice(), at(kol(8)), picture("PICCENA"), OBLCCC, pricePrompt),
  };
}

std::vector<Field> fieldsCE6() {
  return {
      plainField("R_CENNIK", at(10), "", {}, "Wprowadź grupę cennika   - Esc kończy"_cp852),
      plainField("R_CENNIKPOZ", at(4), "", {},
                 "Wprowadź nr pozycji w ramach grupy cennika   - Esc kończy"_cp852),
  };
}

ui::GetRef selectedFieldAt(const std::vector<Field>& fields, bool create) {
  // Returns null when no field is selected or the view has fewer fields; WCZYTREK relies on that
  // to give up the edit.
  const int n = selectedField();
  if (n == 0 || n > static_cast<int>(fields.size())) return nullptr;
  const Field& f = fields[static_cast<size_t>(n - 1)];
  const int row = listInt("ROBLINIA");
  // The percentage is wider than the code, and its remaining digits would otherwise stand beside
  // it.
  if (f.blankWidth > 0)
    scr().put(row, f.blankCol, std::string(static_cast<size_t>(f.blankWidth), ' '), f.blankAttr);
  // Without create the field is just painted in the input colour, and null is returned although a
  // field is selected.
  if (!create) {
    scr().put(row, f.col, pictured(var(f.buffer), f.picture), colour("C_I"));
    return nullptr;
  }
  std::function<bool(ui::Get&)> check;
  if (f.check) check = [test = f.check](ui::Get&) { return test(); };
  return bufferField(row, f.col, f.buffer, f.picture, check);
}

void promptOf(const std::vector<Field>& fields) {
  const int n = selectedField();
  if (n >= 1 && n <= static_cast<int>(fields.size())) KOM70(fields[static_cast<size_t>(n - 1)].prompt);
}

// ---- the rows ----

void putAt(int row, int col, const rt::Value& value, std::string_view pict) {
  scr().put(row, col, pictured(value, pict));
}

// The index, the name and the view's columns of the current record; the highlighted row also shows
// its selected field (with its prompt) or the product's whole name on the bottom row.
template <typename Columns>
void drawRow(int row, bool decode, Columns columns, ui::GetRef (*field)(bool), void (*prompt)()) {
  // Has to be set before the field is drawn, because selectedFieldAt takes its row from here.
  setListInt("ROBLINIA", row);
  // The first three views show percentages behind the codes; CE6 shows none, passes false and
  // takes the shorter load.
  if (decode)
    USTOBL();
  else
    USTOBL0();
  const int left = listInt("X_KP"), dln = std::max(listInt("DLN"), 0);
  scr().put(row, left + 1, pictured(fieldValue("SWW"), picture("MKCPICIND")));
  const std::string name = rt::TRIM(fieldValue("NAZWA").textOr());
  const std::string more(fieldValue("NAZWA1").textOr());
  // The name starts two columns past the index and is cut or padded to DLN, so it cannot run into
  // the view's columns; a negative width was raised to 0 above.
  scr().put(row, left + listInt("DLI") + 2, rt::PADR(rt::LEFT(name + " " + more, dln), dln));
  columns(row);
  if (!listVar("WS_WYS").logicalOr(false)) return;
  if (selectedField()) {
    prompt();
    field(false);
  } else {
    KOM70(name + " " + rt::TRIM(more));
  }
}

// ---- the views ----

struct View {
  const char* code;
  void (*setup)();
  void (*row)(int);
  ui::GetRef (*field)(bool);
  void (*prompt)();
};

// Ties a view's code to its functions. The code is also the end of the row routine's name, DS_CE3
// for CE3, by which the list finds it.
const View kViews[] = {{"CE3", USTOBLCE3, DS_CE3, PISZCE3, KOM_CE3},
                       {"CE4", USTOBLCE4, DS_CE4, PISZCE4, KOM_CE4},
                       {"CE5", USTOBLCE5, DS_CE5, PISZCE5, KOM_CE5},
                       {"CE6", USTOBLCE6, DS_CE6, PISZCE6, KOM_CE6}};

// Matches without regard to case and returns null for an unknown code; the callers then leave
// without changing anything.
const View* viewOf(std::string_view code) {
  const std::string wanted = rt::UPPER(code);
  for (const View& v : kViews)
    if (wanted == v.code) return &v;
  return nullptr;
}

std::string headingStart() { return " " + rt::PADR("Indeks", listInt("DLI")) + " "; }
std::string nameHeading(int width) { return rt::PADR("Nazwa", std::max(width, 0)); }

void setColumns(std::initializer_list<std::pair<int, int>> columns) {
  for (const auto& [n, k] : columns) setListInt("KOL" + std::to_string(n), k);
}

// MAXWYB bounds the stepping of PRZEL1 and PRZEL2 and must equal the number of fields the view
// builds. WSKWYB is left alone, so a selection survives a change of view when its number fits.
void setView(int number, int fields, int nameWidth, const std::string& heading) {
  setListInt("WYBMOD", number);
  setListInt("MAXWYB", fields);
  setListInt("DLN", nameWidth);
  listVar("ROBNAGL") = rt::Value(heading);
}

// The title lines name the view without its number.
void showViewTitle() {
  const int n = listInt("WYBMOD");
  // Cuts the digit and the blank, so "1 Ceny zakupu" gives "Ceny zakupu". The fifth name is the
  // menu's way out and not a view.
  if (n >= 1 && n <= 4) PODTYTUL("  " + rt::utf8ToCp852(kViewNames[n - 1]).substr(2));
}

// The page drawn again from the current record on its row.
void redrawPage() {
  term::ScreenBatch batch(scr());
  kvor::CZPOL();
  kvor::WYSCAL(-listInt("PR"), listInt("X_WP"), listInt("X_IL"));
}

// The list's window set up again after its scope changed, and its page drawn.  The clear takes the
// bottom row too, so the view's help line goes back under the highlighted product's name.
void reframe() {
  kvor::prepareListConditions();
  // The text searched so far belonged to the old scope.
  listVar("ZM_S") = rt::Value("");
  scr().clear(4, 0, scr().maxRow(), scr().maxCol());
  POKAZHELP();
  // The page is drawn only when USTAWRAMKE reports success.
  if (kvor::USTAWRAMKE()) redrawPage();
}

// Whether the list still has its current record (an index group no product has leaves none).
bool listHoldsRecord() {
  db::Table& t = kvor::workAreas().current();
  return !t.eof() && kvor::ISE_F();
}

// ---- the search text of the list ----

int searchWidth() { return std::max(listInt("LEN_S") + static_cast<int>(listText("ZM_SS").size()), 1); }

// The saved cells fit only the place and width they were taken from, so this must run before X_KI,
// LEN_S or the search suffix changes.
void putBackUnderSearchText() {
  const rt::Value& saved = listVar("EKR90");
  const int row = listInt("X_WI"), col = listInt("X_KI") + 1;
  if (saved.isText()) scr().restore(row, col, row, col + searchWidth() - 1, saved.text());
}

void saveUnderSearchText() {
  const int row = listInt("X_WI"), col = listInt("X_KI") + 1;
  listVar("EKR90") = rt::Value(scr().save(row, col, row, col + searchWidth() - 1));
}

// Shift+Tab: by name over every product, or by index over the group (emptied) again.
void changeOrder() {
  rt::Variables::assign("FGRUPA", rt::Value(""));
  // Comes first because the branches below move and resize the search text; saveUnderSearchText
  // follows them for the same reason.
  putBackUnderSearchText();
  kvor::CZPOL();
  listVar("ZM_S") = rt::Value("");
  db::OrderList& orders = kvor::workAreas().orders();
  // From index order to name order: no start value and a condition that always holds open the
  // whole table. The search takes 40 characters and moves to the name's column, which is 14 for an
  // index 12 wide.
  if (orders.order() == 1) {
    listVar("S_F") = rt::Value();
    listVar("E_F") = rt::Value(".T.");
    orders.setOrder(2);
    setListInt("LEN_S", 40);
    setListInt("X_KI", 2 + listInt("DLI"));
  } else {
    listVar("S_F") = rt::Value("fgrupa");
    listVar("E_F") = rt::Value("sww=fgrupa");
    orders.setOrder(1);
    setListInt("LEN_S", listInt("DLI"));
    setListInt("X_KI", 1);
  }
  // The conditions were replaced as text above and must be prepared again before the page is
  // drawn.
  kvor::prepareListConditions();
  saveUnderSearchText();
  redrawPage();
}

// ---- the field edit ----

// A form being read ends keeping what was typed, once the field's own check lets it go; false
// when the check keeps the user in the field.
bool endInput() {
  ui::GetRef field = kvor::GETACTIVE();
  // With no form being read there is nothing to end, so PRZEL1, PRZEL2 and PRZEL3 work both as
  // list keys and inside an edit.
  if (!field) return true;
  if (field->postBlock && !kvor::GETPOSTVALIDATE(field)) return false;
  kvor::READKILL();
  return true;
}

// The keys an edit binds, put back as they were when it ends.
class EditKeys {
 public:
  EditKeys() {
    for (int key : kKeys) saved_.emplace_back(key, kvor::keys().hotKeys().get(key));
  }
  // Runs on WCZYTREK's early return too, so the list does not keep the edit's bindings.
  ~EditKeys() {
    for (const auto& [key, handler] : saved_) kvor::keys().hotKeys().set(key, handler);
  }
  // A copy would put the saved handlers back a second time, possibly over newer ones.
  EditKeys(const EditKeys&) = delete;
  EditKeys& operator=(const EditKeys&) = delete;

 private:
  // Must include each key USTKEY binds; a key missing here would keep its edit handler after the
  // input ended.
  static constexpr int kKeys[] = {term::K_TAB,  term::K_ALT_F1, term::K_UP,  term::K_DOWN, term::K_PGUP,
                                  term::K_PGDN, term::K_HOME,   term::K_END, term::K_F2,   term::K_F3,
                                  term::K_F4,   term::K_F5,     term::K_F6};
  std::vector<std::pair<int, rt::BlockRef>> saved_;
};

rt::BlockRef handler(void (*fn)()) {
  return rt::makeBlock([fn](rt::Args&) {
    fn();
    return rt::Value();
  });
}

// Two texts must match whole, so shortening a text counts as a change, which a comparison by
// beginning could miss.
bool sameValue(const rt::Value& a, const rt::Value& b) {
  if (a.isText() && b.isText()) return a.text() == b.text();
  if (a.isNumber() && b.isNumber()) return a.num() == b.num();
  return rt::valuesEqual(a, b, true);
}

// The buffers whose change is worth a write, with the record's fields they come from.
struct Watched {
  const char* buffer;
  const char* field;
  int chars;  // texts: the characters compared (0: all)
};
constexpr Watched kWatched[] = {{"R_WALUTA", "WALUTA", 0},     {"R_CENA_WAL", "CENA_WAL", 0},
                                {"R_CENAD", "CENAD", 0},       {"R_K_MAD", "K_MAD", 0},
                                {"R_CENADB", "CENADB", 0},     {"R_CENAH", "CENAH", 0},
                                {"R_K_MAH", "K_MAH", 0},       {"R_CENAHB", "CENAHB", 0},
                                {"R_CENA_SUG", "CENA_SUG", 0}, {"R_CENAZA", "CENAZA", 0},
                                {"R_KURS", "KURS", 0},         {"R_K_INN", "K_INN", 0},
                                {"R_CENNIK", "CENNIK", 0},     {"R_CENNIKPOZ", "CENNIKPOZ", 0},
                                {"R_K_TRA", "K_TRA", 0},       {"R_K_GPO", "K_GPO", 0},
                                {"R_K_CLO", "K_CLO", 0},       {"R_K_POB", "K_POB", 2},
                                {"R_K_VAT", "K_VAT", 2},       {"R_ZAO", "ZAO", 0}};

bool buffersDifferFromRecord() {
  db::Table& t = kvor::workAreas().current();
  const auto& fields = t.layout().fields();
  for (const Watched& w : kWatched) {
    const int i = t.fieldIndex(w.field);
    // A field the table does not have is passed over.
    if (i < 0) continue;
    const rt::Value stored = t.get(i);
    const rt::Value held = var(w.buffer);
    if (stored.isNumber()) {
      const int dec = fields[static_cast<size_t>(i)].dec;
      // Compared as text with the field's own decimals, so a held 12.344 equals a stored 12.34 in
      // a field with two places and causes no write.
      if (rt::decimalText(held.numOr(), dec) != rt::decimalText(stored.num(), dec)) return true;
      continue;
    }
    std::string a(held.textOr()), b(stored.textOr());
    if (w.chars > 0) {
      a = rt::LEFT(a, w.chars);
      b = rt::LEFT(b, w.chars);
    }
    // Stored texts may be padded to the field's width, so trailing blanks do not count as a
    // difference.
    if (rt::RTRIM(a) != rt::RTRIM(b)) return true;
  }
  return false;
}

// Locked means that the record's lock was not obtained and nothing was tried; refused means that
// the lock was held but the checks or the write said no.
enum class Written { yes, locked, refused };

Written writeRecord() {
  if (!kvor::LOCKREC(false)) return Written::locked;
  const bool written = writeCalculation();
  db::Table& t = kvor::workAreas().current();
  // Released whether or not the write succeeded.
  t.unlock(t.recNo());
  return written ? Written::yes : Written::refused;
}

// The one field typed in a view, written under the record's lock.  The lock read the record again,
// and the calculation starts from it: what another workstation wrote since the row was drawn stays,
// and only the typed value (with the other price of its pair) is new.
Written writeTyped(const std::string& name, const rt::Value& typed) {
  if (!kvor::LOCKREC(false)) return Written::locked;
  db::Table& t = kvor::workAreas().current();
  // Refills the buffers from the record just read and so wipes the typed value, which is put back
  // next, before the steps that calculate from the buffers. The caller passes a copy, so the
  // refill does not touch it.
  USTOBL0();
  rt::Variables::assign(name, typed);
  USTOBL1();
  // A typed sale price needs its net or gross counterpart worked out; other fields leave the pair
  // as the record has it.
  if (name == salePrice()) OBLCCC();
  // The form lets a field go on its second try without its check, and the record may hold a
  // currency the currencies table lost: neither an unknown currency or code nor a commission of
  // 100 % or more is written.
  bool written = calculationCodesAccepted() && OBLP4();
  // When the buffers equal the record nothing is written, and the result still counts as written.
  if (written && buffersDifferFromRecord()) written = writeCalculation();
  t.unlock(t.recNo());
  return written ? Written::yes : Written::refused;
}

}  // namespace

// ---- set-ups ----

void USTOBLCE3() {
  rt::CallFrame frame("USTOBLCE3");
  const int dlc = listInt("DLC");
  // Built up from the right by the width of each column. With a price width of 9, KOL7 is 9, KOL6
  // 16, KOL5 22, KOL4 28, KOL3 32 and KOL2 43.
  setColumns({{7, dlc}, {6, dlc + 7}, {5, dlc + 13}, {4, dlc + 19}, {3, dlc + 23}, {2, dlc + 34}});
  // The name takes what is left: 76 - 43 - 12 = 21 columns for the same price width and an index
  // 12 wide.
  const int dln = 76 - kol(2) - listInt("DLI");
  setView(1, 5, dln,
          headingStart() + nameHeading(dln - 1) + " Cena wal. Wal.  Cło  PodI  Tran "_cp852 +
              rt::PADL("Cena zak", dlc));
}

void USTOBLCE4() {
  rt::CallFrame frame("USTOBLCE4");
  // The columns of this view are fixed, so the name gives way to the index alone: an index of 12
  // leaves 18.
  const int dln = 30 - listInt("DLI");
  setView(2, 7, dln,
          headingStart() + nameHeading(dln) + "  Cło   PodI   Tran  Inne  ProS  Pod    Zaokr."_cp852);
}

void USTOBLCE5() {
  rt::CallFrame frame("USTOBLCE5");
  const int dlc = listInt("DLC");
  // With a price width of 9 these are 15, 25 and 31, which leaves the name 74 - 31 - 12 = 31
  // columns beside an index 12 wide.
  setColumns({{8, 6 + dlc}, {7, 7 + 2 * dlc}, {6, 13 + 2 * dlc}});
  const int dln = 74 - kol(6) - listInt("DLI");
  setView(3, 2, dln,
          headingStart() + nameHeading(dln) + " ProS " + rt::PADL("Cena sug. ", dlc) + " " +
              rt::PADL("Cena sprz.", dlc) + " Prow.");
}

void USTOBLCE6() {
  rt::CallFrame frame("USTOBLCE6");
  const int dln = 64 - listInt("DLI");
  setView(4, 2, dln, headingStart() + nameHeading(dln) + " Grupa Poz.");
}

// ---- rows ----

void DS_CE3(int row) {
  rt::CallFrame frame("DS_CE3");
  drawRow(
      row, true,
      [](int r) {
        putAt(r, at(kol(2)), var("R_CENA_WAL"), picture("PICCENAWA"));
        putAt(r, at(kol(3)), var("R_WALUTA"), "!!!");
        putAt(r, at(kol(4)), var("P_CLO"), picture("PICPROC"));
        putAt(r, at(kol(5)), var("P_GPO"), picture("PICPROC"));
        putAt(r, at(kol(6)), var("P_TRA"), picture("PICTRAN"));
        putAt(r, at(kol(7)), var("R_CENAZA"), picture("PICCENA"));
      },
      PISZCE3, KOM_CE3);
}

void DS_CE4(int row) {
  rt::CallFrame frame("DS_CE4");
  drawRow(
      row, true,
      [](int r) {
        const std::string percent = picture("PICPROC");
        putAt(r, at(44), var("P_CLO"), percent);
        putAt(r, at(38), var("P_GPO"), percent);
        putAt(r, at(32), var("P_TRA"), picture("PICTRAN"));
        putAt(r, at(25), var("P_INN"), percent);
        putAt(r, at(19), var(commissionPercent()), percent);
        putAt(r, at(13), var("P_VAT"), percent);
        putAt(r, at(7), var("R_ZAO"), picture("PICZAOK"));
      },
      PISZCE4, KOM_CE4);
}

void DS_CE5(int row) {
  rt::CallFrame frame("DS_CE5");
  drawRow(
      row, true,
      [](int r) {
        putAt(r, at(kol(6)), var(commissionPercent()), picture("PICPROC"));
        putAt(r, at(kol(7)), var("R_CENA_SUG"), picture("PICCENA"));
        putAt(r, at(kol(8)), var(salePrice()), picture("PICCENA"));
        const double actual = OBLPMAD();
        // Beyond -99.9 to 999.9 the usual picture gives way to five places without a decimal, so
        // 1250.4 still fits the column.
        putAt(r, at(5), rt::Value(actual, 1),
              actual > 999.9 || actual < -99.9 ? "99999" : picture("PICPROCP"));
      },
      PISZCE5, KOM_CE5);
}

void DS_CE6(int row) {
  rt::CallFrame frame("DS_CE6");
  drawRow(
      row, false,
      [](int r) {
        putAt(r, at(10), var("R_CENNIK"), "");
        putAt(r, at(4), var("R_CENNIKPOZ"), "");
      },
      PISZCE6, KOM_CE6);
}

ui::GetRef PISZCE3(bool create) { return selectedFieldAt(fieldsCE3(), create); }
ui::GetRef PISZCE4(bool create) { return selectedFieldAt(fieldsCE4(), create); }
ui::GetRef PISZCE5(bool create) { return selectedFieldAt(fieldsCE5(), create); }
ui::GetRef PISZCE6(bool create) { return selectedFieldAt(fieldsCE6(), create); }

void KOM_CE3() { promptOf(fieldsCE3()); }
void KOM_CE4() { promptOf(fieldsCE4()); }
void KOM_CE5() { promptOf(fieldsCE5()); }
void KOM_CE6() { promptOf(fieldsCE6()); }

void KOM70(const std::string& text) {
  rt::CallFrame frame("KOM_CE3");
  // Cut and centred to exactly 70 columns, so a shorter text fully covers the one before it.
  scr().put(kPromptRow, 0, rt::PADC(rt::LEFT(text, 70), 70), colour("C_S"));
}

// With gross prices the gross one is taken as given and the net one derived from it, otherwise the
// reverse. It returns true in both cases, so as a field check it never holds the user back.
bool OBLCCC() {
  rt::CallFrame frame("OBLCCC");
  if (grossPrices())
    rt::Variables::assign(pairNet(), rt::Value(OBLCB(var(pairGross()).numOr()), POZZAOK()));
  else
    rt::Variables::assign(pairGross(), rt::Value(OBLCD(var(pairNet()).numOr()), POZZAOK()));
  return true;
}

// ---- keys ----

int OBSKLAW() {
  rt::CallFrame frame("OBSKLAW");
  const int key = listInt("ZN");
  // 2 keeps the list running and 0 ends it; the default branch may take another answer from
  // SZUKLIT.
  int result = 2;
  bool scopeMayChange = false;
  // With a field selected, Enter, Tab and codes from 31 up, which include the printable
  // characters, open the edit. Other keys keep their list meaning below.
  if (selectedField() && (key >= 31 || key == term::K_ENTER || key == term::K_TAB)) {
    WCZYTREK(listInt("ROBLINIA"));
    // The key that ended the edit is the list's: an arrow moves it, Esc drops the field.
    if (listInt("ZN") > 0) kvor::keys().stuff(term::keyEvent(listInt("ZN")));
  } else {
    switch (key) {
      case term::K_LEFT:
        PRZEL1();
        break;
      case term::K_RIGHT:
      // Enter gets here only with no field selected, so it steps from 0 to the first field.
      case term::K_ENTER:
        PRZEL2();
        break;
      case term::K_F2:
      case term::K_F3:
      case term::K_F4:
        PRZEL5_A();
        break;
      case term::K_F5:
        USTKODY();
        redrawPage();
        // This and the cases below that set the flag may change the group or the records in it, so
        // the list is tested for a current record afterwards.
        scopeMayChange = true;
        break;
      case term::K_F6:
        OPER_GRUPA();
        scopeMayChange = true;
        break;
      case term::K_F7:
        USTAW_GR();
        scopeMayChange = true;
        break;
      case term::K_F8:
        PRZELICZ_GR();
        scopeMayChange = true;
        break;
      case kShiftF8:
        PRZEN_TARYSUG();
        scopeMayChange = true;
        break;
      case term::K_SH_TAB:
        changeOrder();
        break;
      default:
        // The first Esc just drops the selected field; with none selected, Esc goes to SZUKLIT
        // like other unhandled keys.
        if (key == term::K_ESC && selectedField())
          PRZEL3();
        else
          result = kvor::SZUKLIT();
        break;
    }
    // An index group no product has ends the view.
    if (scopeMayChange && !listHoldsRecord()) result = 0;
  }
  scr().setCursorShape(0);
  return result;
}

void WCZYTREK(int row) {
  rt::CallFrame frame("WCZYTREK");
  const View* view = viewOf(listText("WSKOBL"));
  if (!view) return;
  setListInt("ROBLINIA", row);
  // Taken before the input starts, so that the key which opened the edit can be replayed into it.
  const term::Event started = kvor::keys().lastEvent();
  scr().setCursorShape(1);
  ui::GetRef field;
  rt::Value before;
  int ended = 0;  // the key that ended the input (the messages below wait for keys of their own)
  {
    // Lives in this inner block so that the list's own bindings are back before the record is
    // written or a message waits for a key.
    EditKeys keys;
    USTKEY();
    field = view->field(true);
    if (!field) {
      // Tells OBSKLAW that there is no key to hand back to the list.
      listVar("ZN") = rt::Value(0);
      return;
    }
    // The opening key becomes the first thing typed: pressing 5 on a price opens the field and
    // enters the 5. Enter just opens it.
    if (listInt("ZN") != term::K_ENTER) kvor::keys().stuff(started);
    // Read before the input, since the field writes straight into its buffer; the comparison below
    // needs the old value.
    before = var(field->name);
    kvor::READMODAL({field});
    ended = kvor::keys().lastKey();
    scr().setCursorShape(0);
  }
  // Passing through a field writes nothing, so costs typed on the calculation sheet stay.
  if (!sameValue(before, var(field->name)) && writeTyped(field->name, var(field->name)) == Written::locked)
    kvor::KOMENT("Rekord zajęty przez inne stanowisko - zmiana nie została zapisana"_cp852,
                 kvor::warningSeconds(), true);
  // Enter turns into a right arrow, which OBSKLAW feeds back to the list, so the selection moves
  // on to the next field.
  listVar("ZN") = rt::Value(ended == term::K_ENTER ? term::K_RIGHT : ended);
}

void USTKEY() {
  rt::CallFrame frame("USTKEY");
  term::HotKeys& hot = kvor::keys().hotKeys();
  hot.set(term::K_TAB, handler(TABKLAW));
  hot.set(term::K_ALT_F1, handler(TABKLAW));
  // These keys end the input through KLAW2 if the field's check allows it; OBSKLAW then passes the
  // key on, and the list moves.
  for (int key : {term::K_UP, term::K_DOWN, term::K_PGUP, term::K_PGDN, term::K_HOME, term::K_END})
    hot.set(key, handler(KLAW2));
  // Inside an edit F2, F3 and F4 step back, step on and drop the selection, while in the list the
  // same keys switch views.
  hot.set(term::K_F2, handler(PRZEL1));
  hot.set(term::K_F3, handler(PRZEL2));
  hot.set(term::K_F4, handler(PRZEL3));
}

// The register's keys are not bound here: the list reads its keys itself, and the register's
// function keys would reach the register's own handler from inside a view's field.
void KLAW2() { endInput(); }

void PRZEL1() {
  rt::CallFrame frame("KLAW2");
  if (!endInput()) return;
  // Steps back through 0, which means no field: with five fields the order is 2, 1, 0, 5, 4.
  const int w = listInt("WSKWYB") - 1;
  setListInt("WSKWYB", w < 0 ? listInt("MAXWYB") : w);
}

void PRZEL2() {
  rt::CallFrame frame("PRZEL2");
  if (!endInput()) return;
  // Steps on through 0 as well: with five fields the order is 4, 5, 0, 1.
  const int w = listInt("WSKWYB") + 1;
  setListInt("WSKWYB", w > listInt("MAXWYB") ? 0 : w);
}

void PRZEL3() {
  rt::CallFrame frame("PRZEL3");
  if (!endInput()) return;
  setListInt("WSKWYB", 0);
}

void PRZEL5_A() {
  rt::CallFrame frame("PRZEL5_A");
  // The keys do not follow the view numbers: F3 opens view 3 and F4 view 2.
  switch (kvor::keys().lastKey()) {
    case term::K_F2:
      PRZEL5_B(1);
      break;
    case term::K_F3:
      PRZEL5_B(3);
      break;
    case term::K_F4:
      PRZEL5_B(2);
      break;
    default:
      break;
  }
}

void PRZEL5_B(int number) {
  rt::CallFrame frame("PRZEL5_B");
  if (number < 1 || number > 9) return;
  // View 1 is CE3 and view 4 is CE6; numbers from 5 to 9 pass the range test but match no view, so
  // nothing changes.
  const std::string code = "CE" + std::to_string(number + 2);
  const View* view = viewOf(code);
  if (!view) return;
  // Both names must change together: WCZYTREK finds the view through WSKOBL, and UST_E_F tells a
  // view from the plain register through NT.
  listVar("NT") = rt::Value(code);
  listVar("WSKOBL") = rt::Value(code);
  // The set-up writes ROBNAGL, so the heading can be read only after it.
  view->setup();
  const int top = listInt("X_WP"), left = listInt("X_KP"), right = listInt("X_KK");
  scr().clear(top - 1, left, listInt("X_WK"), right);
  const std::string heading = listText("ROBNAGL");
  scr().put(top - 1, left, heading);
  listVar("NAGL") = rt::Value(heading);
  // The first element names the list's row routine. Without this change redrawPage would paint the
  // new view's heading over the old view's columns.
  if (rt::Value& names = listVar("AM_P"); names.isArray() && names.array()->size() >= 1)
    names.array()->at(1) = rt::Value("ds_" + code);
  showViewTitle();
  redrawPage();
}

void PRZEL5() {
  rt::CallFrame frame("PRZEL5");
  const int chosen = kvor::VACHOICE(5, 41, listVar("TABLMOD"), listVar("WYBMOD"), {}, rt::Value("_CEN"));
  // The fifth item and leaving the menu change nothing.
  if (chosen >= 1 && chosen <= 4) PRZEL5_B(chosen);
}

void USTAW_GR() {
  rt::CallFrame frame("USTAW_GR");
  // When no group is set, the list keeps its scope.
  if (!USTGRUPY()) return;
  listVar("S_F") = rt::Value("fgrupa");
  listVar("E_F") = rt::Value("_FIELD->sww=fgrupa");
  // The search covers the rest of the index after the group: with an index 12 wide and the group
  // AB1 it takes 9 characters and starts at position 4.
  setListInt("LEN_S", listInt("DLI") - groupLength());
  setListInt("X_KI", groupLength() + 1);
  setListInt("X_WK", 22);
  // The current record becomes the first row of the redrawn page.
  setListInt("PR", 0);
  reframe();
}

void UST_E_F() {
  rt::CallFrame frame("UST_E_F");
  // Run from outside a list (a group operation called on its own) there is no list to set up.
  if (!rt::Variables::exists("NT")) return;
  // CE is the plain register, whose list goes over the whole table and needs no new frame;
  // otherwise a view is running and its window is set up again.
  if (listText("NT") == "CE") {
    listVar("S_F") = rt::Value();
    listVar("E_F") = rt::Value(".T.");
    kvor::prepareListConditions();
    return;
  }
  setListInt("X_KI", groupLength() + 1);
  setListInt("X_WK", 22);
  reframe();
}

void PODTYTUL(const std::string& text) {
  rt::CallFrame frame("PODTYTUL");
  // The text is centred in 33 columns, so titles of different lengths take the same room.
  kvor::RAMA0(rt::Value(std::string("Obsługa cennika  "_cp852) + rt::PADC(text, 33)));
}

// A locked record and a refused write both give false; a caller that must tell them apart needs
// writeRecord.
bool ZAPISREK() { return writeRecord() == Written::yes; }

// ---- the view run ----

void TARY_OBL(const std::string& code) {
  rt::CallFrame frame("ZAPISREK");
  const View* view = viewOf(code);
  db::WorkAreas& areas = kvor::workAreas();
  // An unknown code or a price list that is not open ends the call before anything is saved or
  // drawn.
  if (!view || areas.aliasArea("CE") <= 0) return;
  areas.select("CE");
  // Prompts and product names are written over this row while the view runs, so it is saved here
  // and put back at the end.
  const rt::Value bottomRow =
      kvor::SSCREEN(rt::Value(kPromptRow), rt::Value(0), rt::Value(kPromptRow), rt::Value(scr().maxCol()));
  const std::string help = USTHLP("OBL");
  {
    // The variables declared here last until the inner block ends, and the list runs inside it,
    // because its callbacks find them by name.
    rt::Scope scope;
    std::vector<rt::Value> names;
    for (const char* name : kViewNames) names.emplace_back(rt::utf8ToCp852(name));
    scope.declare("TABLMOD", rt::Value(std::make_shared<rt::Array>(names)));
    scope.declare("WSKOBL", rt::Value(view->code));
    for (const char* name : {"WSKWYB", "MAXWYB", "WYBMOD", "DLN", "ROBLINIA"}) scope.declare(name, 0);
    for (int n = 1; n <= 8; ++n) scope.declare("KOL" + std::to_string(n), 0);
    scope.declare("ROBNAGL", rt::Value(""));
    scope.declare("ROBCC", rt::Value(std::string(retailList() ? "D" : "H") + (grossPrices() ? "" : "B")));
    const int dsww = listInt("DSWW");
    // Without a width set beforehand, the current record's index decides it; the price width below
    // falls back on the length of a pictured zero.
    const int indexWidth = dsww > 0 ? dsww : LEN1(fieldValue("SWW"));
    const int dcen = listInt("DCEN");
    scope.declare("DLI", indexWidth);
    scope.declare("DLC",
                  dcen > 0 ? dcen : static_cast<int>(pictured(rt::Value(0.0, 2), picture("PICCENA")).size()));
    // Needs DLI and DLC from above and fills the heading and the column positions that the list
    // uses below.
    view->setup();
    showViewTitle();
    STARTOBL();
    POKAZHELP();
    areas.orders().setOrder(1);
    if (USTGRUPY()) {
      // The list shrinks to its records: what the register showed below it would pass for theirs.
      scr().clear(4, 0, kPromptRow - 1, scr().maxCol());
      const std::string group = groupPrefix();
      kvor::ListOptions o;
      o.userRoutine = rt::Value("obsklaw");
      o.firstRow = rt::Value(0);
      o.frame = rt::Value(true);
      o.heading = listVar("ROBNAGL");
      o.hint = rt::Value(true);
      o.letterSearch = rt::Value(true);
      o.searchLength = rt::Value(indexWidth - groupLength());
      o.searchColumn = rt::Value(groupLength() + 1);
      o.helpKey = rt::Value("_TARVIK");
      // An empty group gives no start value and a condition that always holds, so the list covers
      // the whole table in index order.
      kvor::EWIDTAB(5, 1, 22, 78, group.empty() ? rt::Value() : rt::Value("fgrupa"),
                    rt::Value(group.empty() ? ".t." : "CE->sww=fgrupa"), view->code, o);
    }
  }
  // The register draws itself again when control comes back to it.
  if (rt::Variables::exists("WSK_KON")) {
    rt::Variables::assign("WSK_KON", rt::Value(false));
    kvor::keys().stuff(term::K_ENTER);
  }
  kvor::RSCREEN(bottomRow);
  areas.select("CE");
  // The user may have left the list in name order, so index order is set again.
  areas.orders().setOrder(1);
  kvor::SETT();
  USTHLP(help);
}

void registerColumnViewRoutines() {
  rt::defineRoutine("TARY_OBL", [](rt::Args& a) {
    TARY_OBL(a.count() > 0 ? std::string(a[0].textOr()) : std::string());
    return rt::Value();
  });
  // One row routine is registered for each entry of kViews, so a new view added there is found by
  // name without further changes here.
  for (const View& v : kViews) {
    rt::defineRoutine(std::string("DS_") + v.code, [row = v.row](rt::Args& a) {
      row(a.count() > 0 ? static_cast<int>(a[0].numOr(0)) : 0);
      return rt::Value();
    });
  }
  rt::defineRoutine("OBSKLAW", [](rt::Args&) { return rt::Value(OBSKLAW()); });
}

}  // namespace tary
