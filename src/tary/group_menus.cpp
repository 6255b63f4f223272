// The dialogs of the group operations: the index-group question, the operations menu with the
// global change of codes and the assignment of price-list groups, and the function-key entries of
// the recalculation and the move of suggested prices.
#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "db/order_list.h"
#include "db/table.h"
#include "db/work_areas.h"
#include "kvor/data/work_area_access.h"
#include "kvor/registers/list_variables.h"
#include "kvor/screen/alert.h"
#include "kvor/screen/bget.h"
#include "kvor/screen/colours.h"
#include "kvor/screen/draw.h"
#include "kvor/screen/forms.h"
#include "kvor/screen/menus.h"
#include "kvor/screen/regions.h"
#include "rt/codepage852.h"
#include "rt/cp852_literal.h"
#include "rt/routines.h"
#include "rt/strings.h"
#include "rt/transform.h"
#include "rt/utf8_literal.h"
#include "rt/variables.h"
#include "tary/calculation.h"
#include "tary/column_views.h"
#include "tary/group_operations.h"
#include "tary/group_walk.h"
#include "tary/lookups.h"
#include "tary/register_kit.h"
#include "term/keys.h"

using namespace rt::cp852_literals;
using namespace rt::utf8_literals;

namespace tary {

namespace {

// Tab and Alt+F1 open the look-up of the field being read while the object lives; the keys get
// back what they did before.
class LookupKeys {
 public:
  LookupKeys() {
    rt::BlockRef lookup = rt::makeBlock([](rt::Args&) {
      TABKLAW();
      return rt::Value();
    });
    tab_ = hot().set(term::K_TAB, lookup);
    altF1_ = hot().set(term::K_ALT_F1, lookup);
  }
  ~LookupKeys() {
    hot().set(term::K_TAB, tab_);
    hot().set(term::K_ALT_F1, altF1_);
  }
  LookupKeys(const LookupKeys&) = delete;
  LookupKeys& operator=(const LookupKeys&) = delete;

 private:
  static term::HotKeys& hot() { return kvor::keys().hotKeys(); }
  rt::BlockRef tab_, altF1_;  // what the keys did before
};

bool escaped() { return kvor::keys().lastKey() == term::K_ESC; }

// The list the operation ran from shows the group it ran over.
void scopeListToGroup(const char* endCondition) {
  kvor::listVar("S_F") = rt::Value("fgrupa");
  kvor::listVar("E_F") = rt::Value(endCondition);
}

// A column view's selected field is given up while a group operation runs.
void deselectViewField() {
  if (rt::Value* selected = rt::Variables::find("WSKWYB")) *selected = rt::Value(0);
}

// The record the operation started on, gone back to at its end.
class KeptRecord {
 public:
  KeptRecord() : table_(selectPriceList()), record_(table_ ? table_->recNo() : 0) {}
  void backToIt() {
    if (table_ && selectPriceList() == table_) table_->goTo(record_);
  }

 private:
  db::Table* table_;
  uint32_t record_;
};

// ---- the global change of codes ----

// The fields the change can write, in the menu's order, with the buffers their values come from.
struct ChangedField {
  const char* item;
  const char* buffer;
  const char* field;
  char kind;  // percentage-code kind; 0 for the rounding level and the currency
};
constexpr std::array<ChangedField, 9> kChangedFields = {{
    {"1 Kod cła"_utf8, "R_K_CLO", "K_CLO", 'C'},
    {"2 Kod podatku importowego", "R_K_GPO", "K_GPO", 'G'},
    {"3 Kod transportu", "R_K_TRA", "K_TRA", 'T'},
    {"4 Kod opłat innych"_utf8, "R_K_INN", "K_INN", 'I'},
    {"5 Kod podatku VAT", "R_K_VAT", "K_VAT", 'V'},
    {"6 Kod prowizji hurtowej", "R_K_MAH", "K_MAH", 'H'},
    {"7 Kod prowizji detalicznej    ", "R_K_MAD", "K_MAD", 'D'},
    {"8 Poziom zaokragleń"_utf8, "R_ZAO", "ZAO", 0},
    {"9 Kod waluty", "R_WALUTA", "WALUTA", 0},
}};
constexpr int kWriteCodes = 10;
constexpr int kRoundingItem = 8;
constexpr int kCurrencyItem = 9;

// Reads one buffer at (row, column) with its check; true when a value was accepted.  The form lets
// a field go on its second try without its check, so the check runs once more here: what is written
// to a whole group must pass it.  After Esc or a refused value the buffer is as it was.
bool readBuffer(int row, int column, const std::string& buffer, const std::string& picture,
                const std::function<bool()>& check) {
  const rt::Value before = rt::Variables::get(buffer);
  ui::GetRef field = bufferField(row, column, buffer, picture, [check](ui::Get&) { return check(); });
  kvor::READMODAL({field});
  if (!escaped() && check()) return true;
  rt::Variables::assign(buffer, before);
  return false;
}

// A percentage code of the kind into R_K_ + part, on the menu item's row.  (CZYTKKK)
bool CZYTKKK(const std::string& part, int row, char kind) {
  rt::CallFrame frame("CZYTKKK");
  const std::string buffer = "R_K_" + part;
  return readBuffer(row, 72, buffer, "!!", [kind, buffer] { return SPRKODPR(kind, buffer); });
}

// The chosen item's text with the value it now holds.
std::string itemWithValue(const std::string& text, int item) {
  const std::string base = rt::LEFT(text, 28);
  if (item == kRoundingItem)
    return rt::PADR(base, 23) + rt::TRANSFORM(rt::Variables::get("R_ZAO"), pictureVariable("PICZAOK"));
  if (item == kCurrencyItem) return rt::PADR(base, 27) + std::string(rt::Variables::get("R_WALUTA").textOr());
  return rt::PADR(base, 28) + std::string(rt::Variables::get(kChangedFields[item - 1].buffer).textOr());
}

bool readChangedField(int item) {
  const int row = 11 + item;
  if (item == kRoundingItem)
    return readBuffer(row, 67, "R_ZAO", pictureVariable("PICZAOK"), [] { return true; });
  if (item == kCurrencyItem) {
    const int cursor = kvor::CURSOR(1);
    const bool read = readBuffer(row, 71, "R_WALUTA", "!!!", [] { return SPRWAL(); });
    kvor::CURSOR(cursor);
    return read;
  }
  const ChangedField& f = kChangedFields[static_cast<size_t>(item - 1)];
  return CZYTKKK(std::string(f.buffer).substr(4), row, f.kind);
}

void writeChangedFields(const std::array<bool, kChangedFields.size()>& flags) {
  const std::string prefix = groupPrefix();
  GroupCounts counts;
  {
    ProgressWindow window(
        {"Proszę czekać - trwa zapis kodów"_cp852, groupLine(prefix), "klawisz Esc przerywa"});
    counts = walkGroup(
        prefix,
        [&flags](db::Table& t) {
          for (size_t i = 0; i < flags.size(); ++i)
            if (const int field = t.fieldIndex(kChangedFields[i].field); flags[i] && field >= 0)
              t.put(field, rt::Variables::get(kChangedFields[i].buffer));
          return StepResult::kWritten;
        },
        [&window](const std::string& index) { window.showIndex(index); });
  }
  showCounts(std::string("Zapis kodów dla grupy"_cp852) + (counts.left ? ";Przerwano" : ";Zakończono"_cp852),
             counts, kChangeLabels);
}

// ---- the price-list groups taken from the indexes ----

int groupCodeWidth() {
  db::Table* t = selectPriceList();
  const int field = t ? t->fieldIndex("CENNIK") : -1;
  return field < 0 ? 0 : t->layout().fields()[static_cast<size_t>(field)].len;
}

// How many leading characters of the index make the group: 1 to the width of the group code.
int askGroupLength(int width) {
  rt::Scope scope;
  rt::Value& length = scope.declare("ILZNAKOW", rt::Value(2));
  const std::string range = "Podaj liczbę od 1 do "_cp852 + std::to_string(width);
  auto inRange = [&length, width] {
    const double n = length.numOr();
    return n >= 1 && n <= width;
  };
  rt::BlockRef block = rt::makeBlock([&length](rt::Args& a) {
    if (a.count() > 0) length = a[0];
    return length;
  });
  rt::BlockRef valid = rt::makeBlock([inRange, range](rt::Args&) {
    if (inRange()) return rt::Value(true);
    kvor::MYALERT(rt::Value(range));
    return rt::Value(false);
  });
  kvor::BGetRef field = kvor::ALERTGET(block, rt::Value("ILZNAKOW"), "9", nullptr, valid);
  for (;;) {
    if (kvor::MYALERT(rt::Value("Podaj ilość znaków grupy : "_cp852), rt::arrayOf({rt::Value(field)})) != 1)
      return 0;
    // The form lets a field go on its second try without its check.
    if (inRange()) return static_cast<int>(length.numOr());
    kvor::MYALERT(rt::Value(range));
  }
}

bool confirmGroupAssignment(const std::string& prefix, int length) {
  const std::string whose = prefix.empty()
                                ? std::string("Wszystkie produkty cennika")
                                : "Wszystkie produkty o indeksach zaczynających się od "_cp852 + prefix;
  const std::string text = "Uwaga!;" + whose + ";otrzymają grupę cennika z "_cp852 + std::to_string(length) +
                           " pierwszych znaków indeksu i pozycję 0000.;"_cp852 +
                           "Dotychczasowy układ cennika tych produktów zostanie utracony.;"_cp852 +
                           "Czy kontynuować?"_cp852;
  return kvor::MYALERT(rt::Value(text), rt::arrayOf({rt::Value("Tak"), rt::Value("Nie")})) == 1;
}

void assignPriceListGroups() {
  const int width = groupCodeWidth();
  if (width <= 0) return;
  const int length = askGroupLength(width);
  if (length <= 0) return;
  const std::string prefix = groupPrefix();
  if (!confirmGroupAssignment(prefix, length)) return;
  ZMGR(
      [length, width](db::Table& t) {
        const std::string index(t.get(t.fieldIndex("SWW")).textOr());
        t.put(t.fieldIndex("CENNIK"), rt::Value(rt::PADR(rt::LEFT(index, length), width)));
        t.put(t.fieldIndex("CENNIKPOZ"), rt::Value("0000"));
      },
      prefix, "Wprowadzanie grupy do cennika");
}

}  // namespace

bool USTGRUPY() {
  rt::CallFrame frame("USTGRUPY");
  db::Table* t = selectPriceList();
  if (!t) return false;
  KeptRecord kept;
  const rt::Value screen = kvor::SSCREEN();
  db::OrderList& orders = kvor::workAreas().orders();
  orders.setOrder(1);
  const int width = indexWidth();
  rt::Variables::assign("FGRUPA", rt::Value(rt::PADR(rt::Variables::get("FGRUPA").textOr(), width)));
  {
    LookupKeys lookups;
    const term::Attr a = kvor::variablePair("C_1");
    kvor::scr().clear(10, 20, 13, 50, a);
    kvor::scr().box(10, 20, 13, 50, term::kFrameDouble, a);
    kvor::scr().put(11, 22, "Podaj grupę indeksów  "_cp852, a);
    kvor::READMODAL({bufferField(12, 22, "FGRUPA", std::string(static_cast<size_t>(width), '!'))});
  }
  kvor::RSCREEN(screen);
  kvor::KOLORS();
  std::string group(rt::Variables::get("FGRUPA").textOr());
  rt::Variables::assign("FGRUPA", rt::Value(group.substr(0, group.find(' '))));
  if (escaped()) return false;
  const std::string prefix = groupPrefix();
  const std::string index = t->eof() ? std::string() : std::string(t->get(t->fieldIndex("SWW")).textOr());
  if ((t->eof() || index.compare(0, prefix.size(), prefix) != 0) && !orders.seek(rt::Value(prefix)))
    kept.backToIt();
  return true;
}

void OPER_GRUPA() {
  rt::CallFrame frame("OPER_GRUPA");
  deselectViewField();
  PODTYTUL("Operacje na grupie");
  if (!USTGRUPY()) {
    PODTYTUL("");
    return;
  }
  KeptRecord kept;
  const rt::Value screen = kvor::SSCREEN();
  const rt::Value items =
      rt::arrayOf({rt::Value("Globalna zmiana kodów"_cp852), rt::Value("Obliczenie cen sugerowanych"),
                   rt::Value("Przeniesienie cen suger. -> sprzedaży"_cp852),
                   rt::Value("Zaokrąglenie cen sprzedaży"_cp852), rt::Value("Wprowadzenie grupy do cennika"),
                   rt::Value("Powrót"_cp852)});
  {
    LookupKeys lookups;
    for (int choice = 2;;) {
      PODTYTUL("Operacje na grupie");
      scopeListToGroup("FIELD->sww=M->fgrupa");
      choice = kvor::VACHOICE(3, 39, items, rt::Value(choice), {}, rt::Value("_CEN_OPG"));
      if (choice <= 0 || choice == 6) break;
      switch (choice) {
        case 1:
          GLOB_ZMKOD();
          break;
        case 2:
          PRZELICZGR();
          break;
        case 3:
          PRZENTARYSUG();
          break;
        case 4:
          ZAOGR();
          break;
        default:
          assignPriceListGroups();
      }
      ++choice;
    }
  }
  // The kept screen holds the menu's title: it is cleared once the screen is back.
  kvor::RSCREEN(screen);
  PODTYTUL("");
  kvor::KOLORS();
  kept.backToIt();
  deselectViewField();
  UST_E_F();
}

void GLOB_ZMKOD() {
  rt::CallFrame frame("GLOB_ZMKOD");
  std::vector<std::string> texts;
  for (const ChangedField& f : kChangedFields) texts.push_back(rt::utf8ToCp852(f.item));
  texts.emplace_back("Zapis Kodów dla grupy"_cp852);
  texts.emplace_back("Rezygnacja");
  std::array<bool, kChangedFields.size()> flags{};
  for (int choice = static_cast<int>(texts.size());;) {
    std::vector<rt::Value> items(texts.begin(), texts.end());
    const rt::Value area = kvor::SSCREEN(rt::Value(10), rt::Value(40), rt::Value(23), rt::Value(79));
    choice = kvor::VACHOICE(11, 42, rt::Value(std::make_shared<rt::Array>(items)), rt::Value(choice), {},
                            rt::Value("_CEN_GZK"));
    if (choice >= 1 && choice <= static_cast<int>(flags.size())) {
      const auto i = static_cast<size_t>(choice - 1);
      texts[i] = rt::LEFT(texts[i], 28);
      flags[i] = readChangedField(choice);
      if (flags[i]) texts[i] = itemWithValue(texts[i], choice);
    }
    kvor::RSCREEN(area);
    if (choice == kWriteCodes) {
      if (std::find(flags.begin(), flags.end(), true) == flags.end()) {
        kvor::MYALERT(rt::Value("Nie wybrano kodów do zmiany"_cp852));
        continue;
      }
      writeChangedFields(flags);
      return;
    }
    if (choice < 1 || choice > kWriteCodes) return;
  }
}

void PRZELICZ_GR() {
  rt::CallFrame frame("PRZELICZ_GR");
  KeptRecord kept;
  PODTYTUL("Przelicz grupę"_cp852);
  if (USTGRUPY()) {
    scopeListToGroup("_FIELD->sww=fgrupa");
    PRZELICZGR();
    kept.backToIt();
    UST_E_F();
  }
  PODTYTUL("");
}

void PRZEN_TARYSUG() {
  rt::CallFrame frame("PRZEN_TARYSUG");
  KeptRecord kept;
  PODTYTUL("Przeniesienie cen");
  if (USTGRUPY()) {
    PRZENTARYSUG();
    kept.backToIt();
    UST_E_F();
  }
  PODTYTUL("");
}

void registerGroupOperationRoutines() {
  auto run = [](void (*fn)()) {
    return [fn](rt::Args&) {
      fn();
      return rt::Value();
    };
  };
  rt::defineRoutine("USTGRUPY", [](rt::Args&) { return rt::Value(USTGRUPY()); });
  rt::defineRoutine("OPER_GRUPA", run(OPER_GRUPA));
  rt::defineRoutine("GLOB_ZMKOD", run(GLOB_ZMKOD));
  rt::defineRoutine("PRZELICZ_GR", run(PRZELICZ_GR));
  rt::defineRoutine("PRZELICZGR", run(PRZELICZGR));
  rt::defineRoutine("PRZEN_TARYSUG", run(PRZEN_TARYSUG));
  rt::defineRoutine("PRZENTARYSUG", run(PRZENTARYSUG));
  rt::defineRoutine("ZAOGR", run(ZAOGR));
}

}  // namespace tary
