/*
 * Edits the module's parameters and, when prices depend on the change, offers to recompute them.
 * USTPAR takes the card file's field widths, remembers the values in memory, reads the parameter
 * file over them and repeats form and menu until the user saves or gives up. Form fields work on
 * named variables directly, so typed values are in effect at once and giving up means putting the
 * remembered ones back. After a save the pictures are set anew, and WKOMUNIKAT1 may run the
 * calculation with buffers that exist only for that run.
 */
#include "tary/parameters.h"

#include <string>
#include <utility>
#include <vector>

#include "db/table.h"
#include "kvor/base/current_user.h"
#include "kvor/base/data_set_descriptor.h"
#include "kvor/data/catalogue.h"
#include "kvor/data/work_area_access.h"
#include "kvor/screen/alert.h"
#include "kvor/screen/bget.h"
#include "kvor/screen/draw.h"
#include "kvor/screen/forms.h"
#include "kvor/screen/menus.h"
#include "kvor/screen/messages.h"
#include "kvor/screen/title_lines.h"
#include "kvor/start/module_files.h"
#include "kvor/start/module_parameters.h"
#include "kvor/start/var_save.h"
#include "os/files.h"
#include "rt/cp852_literal.h"
#include "rt/routines.h"
#include "rt/strings.h"
#include "rt/variables.h"
#include "tary/calculation.h"
#include "tary/currency_change.h"
#include "tary/group_operations.h"
#include "tary/pictures.h"
#include "tary/register_kit.h"
#include "tary/registers.h"
#include "tary/tables.h"
#include "term/keys.h"

using namespace rt::cp852_literals;

namespace tary {

namespace {

// Copies the bytes as they are, with no conversion; the callers pass text that is already in code
// page 852.
std::string cp(std::string_view utf8Literal) { return std::string(utf8Literal); }

// The variable is looked up by name at each call, so the block sees the value of that moment. With
// an argument it assigns first and then returns what is stored.
rt::BlockRef variableBlock(const std::string& name) {
  return rt::makeBlock([name](rt::Args& a) {
    if (a.count() > 0) rt::Variables::assign(name, a[0]);
    return rt::Variables::get(name);
  });
}

// The module parameters as they are now, to be put back when the form is left without saving.
std::vector<std::pair<std::string, rt::Value>> parameterValues() {
  std::vector<std::pair<std::string, rt::Value>> values;
  // Names that do not exist yet are left out, so restoring does not create them.
  for (const std::string& name : kvor::moduleParameterNames())
    if (rt::Variables::exists(name)) values.emplace_back(name, rt::Variables::get(name));
  return values;
}

// The display pictures follow MEMWAL, which may be among the restored values, so they are set
// again at the end.
void restoreValues(const std::vector<std::pair<std::string, rt::Value>>& values) {
  for (const auto& [name, value] : values) rt::Variables::assign(name, value);
  USTPIC();
}

// TARYMEM.MEM over the variables in memory, when it exists.
void readParameterFile() {
  if (os::exists(kvor::PATHMEM(kPriceListClass))) kvor::READCONFIG(kPriceListClass, kvor::SETDRVRTAKE());
}

// 0 stands for a missing table as well as a missing field; the form then shows an empty value in
// that place.
int fieldWidth(int area, const char* field) {
  db::Table* t = kvor::workAreas().tableIn(area);
  const int i = t ? t->fieldIndex(field) : -1;
  return i < 0 ? 0 : t->layout().fields()[size_t(i)].len;
}

std::string text(const char* name) { return rt::ALLTRIM(rt::Variables::get(name).textOr()); }

// ---- the parameter form ----

struct CardFileWidths {
  int index = 0;    // SWW
  int account = 0;  // KONTOMAT
};

// The answers of the form's letter fields, kept apart from the logical parameters they set.
struct Answers {
  std::string kind, withVat, twoCurrencies;
};

void label(int row, const std::string& caption) { kvor::scr().print(row, 10, caption); }
// Column 44 is also where formFields puts its inputs, so shown and editable values stand under
// each other. The rows of both functions have to agree with the captions.
void shown(int row, const std::string& value) {
  kvor::scr().print(row, 44, value, kvor::variablePair("C_1"));
}

void drawForm(const CardFileWidths& widths) {
  kvor::RAMA(rt::Value(cp("Ustawianie parametrów systemu "_cp852)));
  label(5, "Data cennika");
  label(6, cp("Format indeksu     (w/g MAGAZYNU)"_cp852));
  label(7, cp("Format nazwy       (w/g MAGAZYNU)"_cp852));
  label(8, cp("Konto materiałowe  (w/g MAGAZYNU)"_cp852));
  label(9, "Waluta podstawowa cennika");
  label(11, cp("Max ilość walut"_cp852));
  label(12, cp("Max ilość kodów"_cp852));
  label(14, "Cennik detaliczny czy hurtowy");
  label(15, cp("Czy zaokrąglać ceny z podatkiem "_cp852));
  label(16, cp("Czy drukować cennik w 2 walutach"_cp852));
  label(18, cp("Długość nazwy w cenniku"_cp852));
  label(19, "Lewy margines w cenniku");
  shown(6, rt::PADR(text("MKCPICIND"), size_t(widths.index)));
  // The name format is shown in words: a "!" in the picture means capital letters.
  shown(7,
        (text("MKCPICN").find('!') != std::string::npos ? cp("Duże"_cp852) : cp("Małe"_cp852)) + " litery");
  shown(8, rt::PADR(text("MKCKONMAT"), size_t(widths.account)));
  shown(9, text("MEMWAL") == "ZLS" ? cp("Złoty stary"_cp852) : cp("Złoty nowy "_cp852));
}

// The block gets the field as its argument and checks the value typed there. The length test is
// needed because find alone would accept an empty answer, and also "DH" as a whole.
rt::BlockRef oneOf(std::string allowed) {
  return rt::makeBlock([allowed](rt::Args& a) {
    rt::Value field = a.count() > 0 ? a[0] : rt::Value();
    auto get = field.isObject() ? std::dynamic_pointer_cast<ui::Get>(field.object()) : nullptr;
    const std::string answer = get ? rt::ALLTRIM(get->varGet().textOr()) : std::string();
    return rt::Value(answer.size() == 1 && allowed.find(answer) != std::string::npos);
  });
}

std::vector<ui::GetRef> formFields() {
  auto field = [](int row, const std::string& name, const char* picture, rt::BlockRef valid = nullptr) {
    kvor::BGetRef f = kvor::GETNEW(row, 44, variableBlock(name), name, picture);
    if (valid) f->postBlock = std::move(valid);
    return ui::GetRef(f);
  };
  return {field(5, "MEMDATA", "99.99.99"),
          field(11, "MEMILWAL", "999"),
          field(12, "MEMILKOD", "999"),
          field(14, "USTPAR_D", "!", oneOf("DH")),
          field(15, "USTPAR_P", "!", oneOf("TN")),
          field(16, "USTPAR_2", "!", oneOf("TN")),
          field(18, "MEMDLNAZ", "99"),
          field(19, "MEMMARG", "99")};
}

// Reads the form (again after PgUp); true when the retail/wholesale or the VAT answer changed.
bool readForm(const CardFileWidths& widths) {
  // Turns a logical parameter into the letter its field shows; the letters are turned back after
  // the form is read.
  auto flag = [](const char* name, const char* yes, const char* no) {
    return rt::Value(rt::Variables::get(name).logicalOr() ? yes : no);
  };
  // The USTPAR_ variables exist for this reading only and are gone when the function returns.
  rt::Scope scope;
  scope.declare("USTPAR_D", flag("MEMCZYD", "D", "H"));
  scope.declare("USTPAR_P", flag("MEMCZYP", "T", "N"));
  scope.declare("USTPAR_2", flag("MEM2WAL", "T", "N"));
  // The comparison starts from the values at the beginning of this reading, not from those before
  // the whole dialog; USTPAR adds up the results of several readings.
  const std::string kind = text("USTPAR_D"), vat = text("USTPAR_P");
  std::vector<ui::GetRef> fields = formFields();
  do {
    // Drawn again on each pass, with the same fields, so answers already typed are kept after
    // PgUp.
    drawForm(widths);
    kvor::READMODAL(fields);
  } while (kvor::keys().lastKey() == term::K_PGUP);
  for (const char* name : {"MKCPICIND", "MKCPICN", "MKCKONMAT"})
    rt::Variables::assign(name, rt::Value(text(name)));
  rt::Variables::assign("MEMCZYD", rt::Value(text("USTPAR_D") == "D"));
  rt::Variables::assign("MEMCZYP", rt::Value(text("USTPAR_P") == "T"));
  rt::Variables::assign("MEM2WAL", rt::Value(text("USTPAR_2") == "T"));
  // The answer about two currencies is not compared, so changing it alone asks for no
  // recalculation.
  return text("USTPAR_D") != kind || text("USTPAR_P") != vat;
}

// The card file's field widths; false (the user told) when it cannot be opened.
bool cardFileWidths(CardFileWidths& widths) {
  const bool opened = OPENKC("N");
  if (opened) {
    widths.index = fieldWidth(kCardFile, "SWW");
    widths.account = fieldWidth(kCardFile, "KONTOMAT");
  }
  // Only the widths are needed, so the card file is closed at once, also after a failed opening.
  kvor::KVORCLOSE(rt::Value(kCardFile));
  if (!opened) kvor::MYALERT(rt::Value(cp("Brak dostępu do Kartoteki Produktów"_cp852)));
  return opened;
}

bool openCurrencies() {
  if (kvor::KVOROPEN(kCurrencies)) return true;
  kvor::MYALERT(rt::Value(cp("Brak dostępu do rejestru walut"_cp852)));
  return false;
}

}  // namespace

void WKOMUNIKAT1() {
  rt::CallFrame frame("WKOMUNIKAT1");
  const rt::Value question(cp(
      "Wprowadzone modyfikacje wymagają wykonania;funkcji obliczenia cen sugerowanych.;Czy wykonać?"_cp852));
  // Esc or "Nie" leaves the prices as they are.
  if (kvor::MYALERT(question, rt::arrayOf({rt::Value("Tak"), rt::Value("Nie")})) != 1) return;
  // The calculation finds these buffers by name, so they have to be declared before it starts, and
  // they vanish with this scope.
  rt::Scope scope;
  const rt::Value codes = rt::Variables::get("MEMILKOD");
  // A missing or negative size becomes an empty array instead of wrapping to a huge size_t.
  const auto array = [](double n) { return rt::Value(rt::Array::make(n > 0 ? size_t(n) : 0)); };
  scope.declare("TABKOD", array(codes.numOr()));
  scope.declare("TABPROC", array(codes.numOr()));
  // Ten bounds for nine kinds: the codes of a kind lie between two neighbouring bounds, so the
  // last kind needs a tenth.
  scope.declare("TABPKOD", array(10));
  scope.declare("TABKKOD", array(9));
  scope.declare("TABWAL", array(0));
  scope.declare("TABKURS", array(0));
  scope.declare("FGRUPA", rt::Value(""));
  scope.declare("DSWW", rt::Value(0));
  // The first failed opening stops the rest and the calculation is skipped; the closing loop below
  // runs in either case.
  if (OPENCE() && OPENKP() && OPENWA()) {
    USTWAL();
    USTKOD();
    db::WorkAreas& areas = kvor::workAreas();
    areas.select(170);
    db::Table& prices = areas.current();
    const int sww = prices.fieldIndex("SWW");
    rt::Variables::assign("DSWW", rt::Value(LEN1(sww < 0 ? rt::Value("") : prices.get(sww))));
    // Order 0 is the natural record order, so the pass starts at the first record of the table and
    // not at the first key.
    areas.orders().setOrder(0);
    prices.goTop();
    PRZELICZGR();
  }
  for (int area : {170, 75, 15, 16}) kvor::KVORCLOSE(rt::Value(area));
}

void USTPAR() {
  rt::CallFrame frame("USTPAR");
  const rt::Value title(cp("Ustawianie parametrów systemu "_cp852));
  kvor::RAMA0(title);
  if (!kvor::USER_RIGHT(3)) {
    kvor::MYALERT(rt::Value(cp("Nie masz praw do ustawiania parametrów systemu"_cp852)));
    return;
  }
  CardFileWidths widths;
  if (!cardFileWidths(widths) || !openCurrencies()) return;
  // Taken before the file is read: giving up brings back what was in memory, even where the file
  // differs.
  const auto before = parameterValues();
  readParameterFile();
  bool changed = false;
  int choice = 1;
  while (choice == 1) {
    // readForm must stand on the left, or the form would be skipped once a change is known. A
    // change counts even if it is undone later: D to H in one reading and back to D in the next
    // still leads to the question.
    changed = readForm(widths) || changed;
    const rt::Value items = rt::arrayOf(
        {rt::Value("Ustawianie"), rt::Value("Rezygnacja"), rt::Value(cp("Zapis parametrów"_cp852))});
    // 1 edits again, 2 gives up, 3 saves and 0 is Esc.
    choice = kvor::VACHOICE(5, 53, items, rt::Value(1));
  }
  kvor::KVORCLOSE(rt::Value(kCurrencies));
  if (choice != 3 || !kvor::VARSAVE(kvor::PATHMEM(kPriceListClass), "MEM*")) {
    // Nothing was written, so nothing typed may stay in effect either.
    restoreValues(before);
    return;
  }
  kvor::KOMENT("Parametry zapisane!!", kvor::warningSeconds());
  // Reading the file may have brought another MEMWAL, so the pictures are set before any
  // recalculation.
  USTPIC();
  if (changed) WKOMUNIKAT1();
}

}  // namespace tary
