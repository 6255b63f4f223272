// The workstation options of DODPAR.MEM: message and lock timing, the mouse buttons and the export
// settings, read at start and written whole by the dialog that changes them.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "kvor/base/current_user.h"
#include "kvor/base/error_output.h"
#include "kvor/base/whole_file.h"
#include "kvor/print/printer_definitions.h"
#include "kvor/screen/alert.h"
#include "kvor/screen/bget.h"
#include "kvor/screen/buttons.h"
#include "os/files.h"
#include "os/mem_file.h"
#include "rt/codepage852.h"
#include "rt/cp852_literal.h"
#include "rt/error.h"
#include "rt/memfile.h"
#include "rt/strings.h"
#include "rt/utf8_literal.h"
#include "rt/variables.h"

namespace kvor {

using namespace rt::cp852_literals;
using namespace rt::utf8_literals;

namespace {

constexpr const char* kOptionsFile = "DODPAR.MEM";
// Fifteen options of at most 60 characters each.
constexpr uint64_t kOptionsFileLimit = 64 * 1024;

// What a stored option may hold: the whole numbers its dialog can give (a picture "9" or "99", the
// mouse events of the buttons), or a text as long as its 60-character field.  Logicals take either.
struct Range {
  double low = 0, high = 0;
};

struct Option {
  const char* name;
  rt::Value defaultValue;
  const char* programWide;  // the variable the program reads it from, when not itself
  Range range = {};         // numbers: the lowest and highest allowed; texts: the longest (high)
};

constexpr Range kDigit{0, 9}, kTwoDigits{0, 99}, kButton{1002, 1005}, kDoubleClick{1006, 1007};
constexpr Range kTextField{0, 60};

const std::vector<Option>& options() {
  static const std::vector<Option> all = {
      {"DODBELL", rt::Value(1), "PRNBELL", kDigit},
      {"DODPRZER", rt::Value(2), "PRNPRZER", kTwoDigits},
      {"DODTF", rt::Value(5), "PRNTF", kTwoDigits},
      {"DODTR", rt::Value(5), "PRNTR", kTwoDigits},
      {"DODMTEWID", rt::Value(false), "FLAGMTEWID"},
      {"DODMOUSEBTN", rt::Value(1002), nullptr, kButton},
      {"DODMOUSEBTNREV", rt::Value(1004), nullptr, kButton},
      {"DODMOUSEMOVE", rt::Value(true), nullptr},
      {"DODMOUSEDBL", rt::Value(1006), nullptr, kDoubleClick},
      {"DODMOUSEDBLREV", rt::Value(1007), nullptr, kDoubleClick},
      {"DODEXCOPEN", rt::Value(true), nullptr},
      {"DODEXCDIR", rt::Value(""), nullptr, kTextField},
      {"DODXMLOPEN", rt::Value(false), nullptr},
      {"DODXMLEXE", rt::Value(""), nullptr, kTextField},
      {"DODXMLPAR", rt::Value("%F%"), nullptr, kTextField},
  };
  return all;
}

// A beep count of a billion would hold the program in its beep loop: a stored value is taken only
// when the dialog that writes it could have given it.
bool inRange(const Option& o, const rt::Value& v) {
  if (v.isNumber())
    return v.num() == std::floor(v.num()) && v.num() >= o.range.low && v.num() <= o.range.high;
  if (v.isText())
    return v.text().size() <= o.range.high && std::none_of(v.text().begin(), v.text().end(), [](char c) {
             return static_cast<unsigned char>(c) < 32;
           });
  return true;
}

const Option* optionNamed(const std::string& name) {
  for (const Option& o : options()) {
    if (name == o.name) return &o;
  }
  return nullptr;
}

bool sameKind(const rt::Value& a, const rt::Value& b) {
  return (a.isNumber() && b.isNumber()) || (a.isLogical() && b.isLogical()) || (a.isText() && b.isText());
}

// An option the program has no value for yet starts at its default, so that a save always holds
// all fifteen.
void ensureOptions() {
  for (const Option& o : options()) {
    if (!sameKind(rt::Variables::get(o.name), o.defaultValue)) rt::Variables::assign(o.name, o.defaultValue);
  }
}

// The file is the workstation's, but anything may have written it: only the fifteen options are
// taken from it, each only with the kind of value it must have, and a damaged file changes nothing.
bool restoreOptions() {
  const os::Result<std::string> bytes = readWholeFile(kOptionsFile, kOptionsFileLimit);
  std::vector<rt::MemVariable> decoded;
  const rt::ErrorRef damage =
      bytes.ok() ? rt::guarded([&] { decoded = rt::decodeMem(bytes.value, kOptionsFile); }) : nullptr;
  if (!bytes.ok() || damage) {
    writeErrorOutput(std::string(kOptionsFile) +
                     " cannot be read; the workstation options keep their defaults");
    return false;
  }
  std::string refused;
  for (const rt::MemVariable& v : decoded) {
    const Option* o = optionNamed(v.first);
    if (o == nullptr || !sameKind(v.second, o->defaultValue)) continue;
    const bool taken = inRange(*o, v.second);
    rt::Variables::assign(o->name, taken ? v.second : o->defaultValue);
    if (!taken) refused += (refused.empty() ? "" : ", ") + v.first;
  }
  if (!refused.empty())
    writeErrorOutput(std::string(kOptionsFile) + ": " + refused +
                     " out of range; the program keeps their defaults");
  return true;
}

void takeOverOptions() {
  for (const Option& o : options()) {
    if (o.programWide != nullptr) rt::Variables::assign(o.programWide, rt::Variables::get(o.name));
  }
  // The right button chooses: the other events follow it.
  if (rt::Variables::get("DODMOUSEBTN").numOr(0) == 1004) {
    rt::Variables::assign("DODMOUSEBTNREV", rt::Value(1002));
    rt::Variables::assign("DODMOUSEDBL", rt::Value(1007));
    rt::Variables::assign("DODMOUSEDBLREV", rt::Value(1006));
  }
}

bool saveOptions() {
  ensureOptions();
  const int code = os::saveMemFile(kOptionsFile, "DOD*");
  if (code != 0) MYALERT(rt::Value("Nie udało się zapisać zbioru "_cp852 + std::string(kOptionsFile)));
  return code == 0;
}

// A button of the options dialogs showing `caption` followed by what `mark` gives now.
BGetRef markedButton(const std::string& caption, std::function<std::string()> mark, rt::Value action, int row,
                     int type) {
  auto shown = rt::makeBlock([caption, mark](rt::Args&) { return rt::Value(caption + mark()); });
  return BUTTONNEW(rt::Value(shown), action, {}, rt::Value(row), rt::Value(0), type);
}

BGetRef checkBox(const char* caption, bool& on, int row) {
  auto toggle = rt::makeBlock([&on](rt::Args&) {
    on = !on;
    return rt::Value(true);
  });
  return markedButton(
      rt::utf8ToCp852(caption), [&on] { return std::string(on ? "[X]" : "[ ]"); }, rt::Value(toggle), row,
      kButtonCheck);
}

// Registers in windows of their own are an option of the modules whose registers can run so.
bool offersRegisterWindows() {
  const int module = USER_SYSTEM();
  return module == 3 || module == 4 || module == 13;
}

}  // namespace

void CZYT_DOD_PAR() {
  for (const char* name :
       {"DODMOUSEBTN", "DODMOUSEBTNREV", "DODMOUSEMOVE", "DODMOUSEDBL", "DODMOUSEDBLREV", "DODMTEWID"})
    rt::Variables::assign(name, optionNamed(name)->defaultValue);
  ensureOptions();
  if (os::exists(kOptionsFile) && restoreOptions()) takeOverOptions();
}

void SETUPN() {
  ensureOptions();
  struct Asked {
    const char* variable;
    const char* prompt;
    const char* picture;
    const char* after;
    rt::Value value;
  };
  Asked asked[] = {{"PRNBELL", "Ilość sygnałów po błędzie  "_utf8, "9", "", {}},
                   {"PRNPRZER", "Długość przerwy po błędzie "_utf8, "99", " s.", {}},
                   {"PRNTF", "Czas oczekiwania na zbiór  "_utf8, "99", " s.", {}},
                   {"PRNTR", "Czas oczekiwania na rekord ", "99", " s.", {}}};
  rt::ArrayRef form = rt::Array::make();
  int row = 0;
  for (Asked& a : asked) {
    a.value = rt::Value::number(rt::Variables::get(a.variable).numOr(0));
    Asked* self = &a;
    auto block = rt::makeBlock([self](rt::Args& args) {
      if (args.count() > 0 && args[0].isNumber()) self->value = args[0];
      return self->value;
    });
    form->add(rt::Value(ALERTGET(block, rt::Value(a.variable), a.picture, nullptr, nullptr,
                                 rt::Value(rt::utf8ToCp852(a.prompt)), rt::Value(a.after), {}, {},
                                 rt::Value(row++), rt::Value(0))));
  }
  bool windows = rt::Variables::get("FLAGMTEWID").logicalOr(false);
  if (offersRegisterWindows()) form->add(checkBox("Ewidencje wielowątkowe "_utf8, windows, 5)->self());
  if (MYALERT(rt::Value("Podaj parametry dodatkowe"), rt::Value(form)) != 1) return;
  const char* mirrors[] = {"DODBELL", "DODPRZER", "DODTF", "DODTR"};
  for (std::size_t i = 0; i < std::size(asked); ++i) {
    rt::Variables::assign(asked[i].variable, asked[i].value);
    rt::Variables::assign(mirrors[i], asked[i].value);
  }
  if (offersRegisterWindows()) {
    rt::Variables::assign("FLAGMTEWID", rt::Value(windows));
    rt::Variables::assign("DODMTEWID", rt::Value(windows));
  }
  saveOptions();
}

void SETMOUSEPAR() {
  ensureOptions();
  // The radio buttons stand for the button's release events; a button chosen by its press (the
  // defaults) shows as the same side.
  const double button = rt::Variables::get("DODMOUSEBTN").numOr(0);
  bool right = button == 1004 || button == 1005;
  bool move = rt::Variables::get("DODMOUSEMOVE").logicalOr(true);
  std::vector<BGetRef> buttons;
  auto radio = [&](const char* caption, bool isRight, int row) {
    auto choose = rt::makeBlock([&right, isRight, &buttons](rt::Args&) {
      right = isRight;
      for (const BGetRef& b : buttons) b->display();
      return rt::Value(true);
    });
    return markedButton(
        caption, [&right, isRight] { return std::string(right == isRight ? "(■)"_cp852 : "( )"); },
        rt::Value(choose), row, kButtonRadio);
  };
  auto label = rt::makeBlock([](rt::Args&) { return rt::Value("Aktywny przycisk myszki"); });
  buttons.push_back(BUTTONNEW(rt::Value(label), {}, {}, rt::Value(0), rt::Value(0), kButtonLabel));
  buttons.push_back(radio(" Lewy: ", false, 1));
  buttons.push_back(radio("Prawy: ", true, 2));
  buttons.push_back(checkBox("Obsługa ruchu myszki: "_utf8, move, 4));
  rt::ArrayRef form = rt::Array::make();
  for (const BGetRef& b : buttons) form->add(b->self());
  const bool confirmed = MYALERT(rt::Value("Parametry obsługi myszki"_cp852), rt::Value(form)) == 1;
  if (!confirmed) return;
  const int chosen = right ? 1005 : 1003;
  const int others[3] = {right ? 1003 : 1005, right ? 1007 : 1006, right ? 1006 : 1007};
  rt::Variables::assign("DODMOUSEBTN", rt::Value(chosen));
  rt::Variables::assign("DODMOUSEBTNREV", rt::Value(others[0]));
  rt::Variables::assign("DODMOUSEDBL", rt::Value(others[1]));
  rt::Variables::assign("DODMOUSEDBLREV", rt::Value(others[2]));
  rt::Variables::assign("DODMOUSEMOVE", rt::Value(move));
  saveOptions();
}

void KVORPARSEXC() {
  ensureOptions();
  bool excelOpen = rt::Variables::get("DODEXCOPEN").logicalOr(true);
  bool xmlOpen = rt::Variables::get("DODXMLOPEN").logicalOr(false);
  struct Typed {
    const char* variable;
    const char* name;
    const char* prompt;
    int row;
    std::string copy;
  };
  Typed typed[] = {{"DODEXCDIR", "cTmpExcDir", " Domyślny folder dla arkuszy: "_utf8, 1, {}},
                   {"DODXMLEXE", "cTmpXMLExe", "Program otwierający plik XML: "_utf8, 4, {}},
                   {"DODXMLPAR", "cTmpXMLPar", "         Parametry wywołania: "_utf8, 5, {}}};
  rt::ArrayRef form = rt::Array::make();
  form->add(checkBox("  Otwierać arkusz po wydruku: "_utf8, excelOpen, 0)->self());
  for (Typed& t : typed) {
    t.copy = rt::PADR(rt::Variables::get(t.variable).textOr(), 60);
    std::string* copy = &t.copy;
    auto block = rt::makeBlock([copy](rt::Args& args) {
      if (args.count() > 0 && args[0].isText()) *copy = args[0].text();
      return rt::Value(*copy);
    });
    // The 60 characters scroll inside a field narrow enough for the dialog to fit the screen.
    form->add(rt::Value(ALERTGET(block, rt::Value(t.name), "@S40", nullptr, nullptr,
                                 rt::Value(rt::utf8ToCp852(t.prompt)), {}, {}, {}, rt::Value(t.row),
                                 rt::Value(0))));
    if (t.row == 1) form->add(checkBox("Otwierać plik XML po wydruku: "_utf8, xmlOpen, 3)->self());
  }
  auto label =
      rt::makeBlock([](rt::Args&) { return rt::Value("%F% symbolizuje nazwę pliku wraz ze ścieżką"_cp852); });
  form->add(BUTTONNEW(rt::Value(label), {}, {}, rt::Value(6), rt::Value(30), kButtonLabel)->self());
  const bool confirmed = MYALERT(rt::Value("Parametry wydruków do Excela i XML"_cp852), rt::Value(form)) == 1;
  // The check boxes stand for their variables themselves: what they show is kept either way.
  rt::Variables::assign("DODEXCOPEN", rt::Value(excelOpen));
  rt::Variables::assign("DODXMLOPEN", rt::Value(xmlOpen));
  if (!confirmed) return;
  for (const Typed& t : typed) rt::Variables::assign(t.variable, rt::Value(rt::ALLTRIM(t.copy)));
  // The file keeps the lock and message timings as the program holds them now.
  rt::Scope scope;
  for (const char* name : {"DODBELL", "DODPRZER", "DODTF", "DODTR"})
    scope.declare(name, rt::Variables::get(optionNamed(name)->programWide));
  saveOptions();
}

}  // namespace kvor
