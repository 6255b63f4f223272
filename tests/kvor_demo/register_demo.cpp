// A register over a small price table on the real terminal, for the tmux test that drives it as a
// user would: the table (code, name) is laid out in the directory given as the argument when it is
// missing; "Szukaj" opens a pick list with letter search; append and update edit the record in a
// form on its row; "Zakończ" or Esc ends the program.  With "marks FILE" after the directory the
// multi-select pick list runs over the table instead, then the text viewer shows the file.
#include <stdexcept>
#include <string>

#include "db/index_create.h"
#include "db/order_list.h"
#include "db/table.h"
#include "kvor/base/current_user.h"
#include "kvor/data/work_area_access.h"
#include "kvor/registers/engine.h"
#include "kvor/registers/list_variables.h"
#include "kvor/registers/pick_lists.h"
#include "kvor/registers/register_list.h"
#include "kvor/registers/register_routines.h"
#include "kvor/registers/table_list.h"
#include "kvor/registers/text_viewer.h"
#include "kvor/screen/colours.h"
#include "kvor/screen/draw.h"
#include "kvor/screen/forms.h"
#include "kvor/start/help.h"
#include "os/files.h"
#include "os/path_mapper.h"
#include "rt/codepage852.h"
#include "rt/routines.h"
#include "rt/strings.h"
#include "term/terminal.h"
#include "term/tty/tty_backend.h"
#include "ui/get.h"

namespace {

db::Table& prices() { return kvor::workAreas().current(); }

void layOutTable() {
  if (os::exists("\\CE.DBF")) return;
  db::Table::create("\\CE.DBF", {{"SWW", 'C', 6, 0}, {"NAZWA", 'C', 20, 0}});
  auto t = db::Table::open("\\CE.DBF", {.shared = false});
  const char* rows[][2] = {{"A01", "Jabłka"}, {"A02", "Gruszki"}, {"B01", "Buraki"},  {"B02", "Brukselka"},
                           {"B03", "Bób"},    {"C01", "Cebula"},  {"C02", "Czosnek"}, {"D01", "Daktyle"}};
  for (auto& r : rows) {
    if (!t->appendBlank()) throw std::runtime_error("the demo table refused a record");
    t->put(0, rt::Value(r[0]));
    t->put(1, rt::Value(rt::utf8ToCp852(r[1])));
  }
  t->commit();
}

ui::GetRef field(int row, int col, const std::string& name, const std::string& picture) {
  auto block = std::make_shared<rt::NativeBlock>([name](rt::Args& a) {
    if (a.count() > 0) rt::Variables::assign(name, a[0]);
    return rt::Variables::get(name);
  });
  return std::make_shared<ui::Get>(row, col, block, name, picture);
}

void defineCallbacks() {
  rt::defineRoutine("DS_T", [](rt::Args& a) {
    kvor::scr().put(static_cast<int>(a[0].num()), kvor::listInt("X_KP") + 1,
                    prices().get(0).text() + " " + prices().get(1).text());
    return rt::Value();
  });
  rt::defineRoutine("NAGT", [](rt::Args&) {
    kvor::scr().put(4, 3, "Kod    Nazwa");
    return rt::Value();
  });
  rt::defineRoutine("STR_T", [](rt::Args&) { return rt::Value(); });
  rt::defineRoutine("US_T", [](rt::Args&) {
    rt::Variables::assign("mSWW", prices().get(0));
    rt::Variables::assign("mNAZWA", prices().get(1));
    return rt::Value();
  });
  rt::defineRoutine("GT_T", [](rt::Args& a) {
    const int row = static_cast<int>(a[0].num());
    std::vector<ui::GetRef> fields;
    if (a[1].textOr() == "D") fields.push_back(field(row, 3, "mSWW", "@!"));
    fields.push_back(field(row, 10, "mNAZWA", "@X"));
    kvor::READMODAL(fields);
    return rt::Value();
  });
  rt::defineRoutine(
      "SP_T", [](rt::Args&) { return rt::Value(!rt::TRIM(rt::Variables::get("mSWW").textOr()).empty()); });
  rt::defineRoutine("RP_T", [](rt::Args&) {
    prices().put(0, rt::Variables::get("mSWW"));
    prices().put(1, rt::Variables::get("mNAZWA"));
    return rt::Value();
  });
  rt::defineRoutine("KAS_T", [](rt::Args&) { return rt::Value(true); });
  // The search: a framed pick list of the table with letter search; the chosen record becomes current.
  rt::defineRoutine("DS_W", [](rt::Args& a) {
    kvor::scr().put(static_cast<int>(a[0].num()), kvor::listInt("X_KP"),
                    rt::PADR(prices().get(0).text() + " " + prices().get(1).text(), 27));
    return rt::Value();
  });
  rt::defineRoutine("SZUKT", [](rt::Args&) {
    const uint32_t before = prices().recNo();
    kvor::ListOptions o;
    o.letterSearch = rt::Value(true);
    o.searchLength = rt::Value(6);
    o.heading = rt::Value("Wybierz towar");
    if (kvor::EWIDTAB(8, 40, 15, 66, rt::Value(""), {}, "W", o) != 1) prices().goTo(before);
    return rt::Value();
  });
}

// The marked records' codes on row 0, then the viewer over the file after a key.
int marksAndViewer(const std::string& file) {
  const rt::Value columns(rt::Array::of(
      {rt::Value(rt::Array::of({"Kod", "SWW", ""})), rt::Value(rt::Array::of({"Nazwa", "NAZWA", ""}))}));
  rt::ArrayRef marked = kvor::MYLISTCHOOSE({}, {}, {}, {}, columns, {}, rt::Value("Towary"));
  std::string codes = "Zaznaczone:";
  for (const rt::Value& r : marked->items()) {
    prices().goTo(static_cast<uint32_t>(r.num()));
    codes += " " + rt::TRIM(prices().get(0).text());
  }
  kvor::scr().put(0, 0, rt::PADR(codes, 80));
  kvor::keys().waitEvent(0);
  kvor::VIEWFILE(file);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  os::setRoot(argv[1]);
  term::installTerminal(std::make_unique<term::TtyBackend>());
  kvor::colourRoles() = kvor::defaultColourRoles();
  kvor::composeColourVariables(kvor::colourRoles());
  kvor::KOLORS();
  kvor::scr().clearAll();
  kvor::registerRegisterRoutines();
  rt::ArrayRef user = kvor::noUserRecord();
  user->at(5) = rt::Value(std::string(25, '0'));
  kvor::H_SETGET(rt::Value(user));
  kvor::USER_SYSTEM(rt::Value(1));
  rt::Variables::assign("mSWW", rt::Value(""));
  rt::Variables::assign("mNAZWA", rt::Value(""));
  layOutTable();
  if (!kvor::workAreas().use(1, "\\CE.DBF", "CE", {.shared = true})) return 1;
  db::IndexSpec request;
  request.path = "\\CE.NTX";
  request.keyText = "SWW";
  db::createIndex(kvor::workAreas().orders(1), request);
  defineCallbacks();
  kvor::MW_LINIA(2);
  if (argc > 3 && std::string(argv[2]) == "marks") {
    const int code = marksAndViewer(argv[3]);
    term::removeTerminal();
    return code;
  }
  kvor::scr().put(0, 0, "Cennik - demo ewidencji");
  kvor::RegisterSetup setup;
  setup.area = 1;
  setup.code = "T";
  kvor::EWIDENGR(5, 2, 20, 40, setup);
  kvor::workAreas().closeAllExcept({});
  term::removeTerminal();
  return 0;
}
