/*
 * Prepares the module's run-time environment and holds the actions of several global hot keys.
 * SAMBA can be called repeatedly: it renews settings and hot keys each time, then tests the
 * variable S to tell a first call from a later one. A first call runs firstSetUp, which creates S
 * among the program variables, and then printersAndKeys; a later call just redraws the frame. The
 * variables must come first, because the colours used further on are read from them by name.
 * Routines in higher folders are reached by name through callAbove.
 */
#include "kvor/start/samba.h"

#include <cstdio>

#include "kvor/base/module_identity.h"
#include "kvor/base/upward_calls.h"
#include "kvor/data/change_register.h"
#include "kvor/data/opener.h"
#include "kvor/data/work_area_access.h"
#include "kvor/screen/colours.h"
#include "kvor/screen/draw.h"
#include "kvor/screen/messages.h"
#include "kvor/screen/regions.h"
#include "kvor/screen/title_lines.h"
#include "kvor/start/error_report.h"
#include "kvor/start/function_keys.h"
#include "kvor/start/parameters.h"
#include "kvor/start/program_end.h"
#include "kvor/start/user_login.h"
#include "os/atomic_write.h"
#include "os/files.h"
#include "rt/cp852_literal.h"
#include "rt/routines.h"
#include "rt/sets.h"
#include "rt/strings.h"
#include "rt/text.h"
#include "rt/variables.h"
#include "term/hot_keys.h"
#include "term/keys.h"

using namespace rt::cp852_literals;

namespace kvor {

namespace {
// The action is captured by copy because the stored block outlives this call; the block ignores
// its arguments and returns an empty value.
void bind(int key, std::function<void()> action) {
  keys().hotKeys().set(key, rt::makeBlock([action](rt::Args&) {
                         action();
                         return rt::Value();
                       }));
}

void fixSettings() {
  scr().setCursorShape(0);
  rt::Settings& s = rt::sets();
  s.insert = false;
  s.scoreboard = false;
  s.console = true;
  s.confirm = true;
  s.exact = false;
  s.device = "SCREEN";
  s.deleted = true;
  s.wrap = true;
  // The format follows the century setting in force at this moment, so a later change of century
  // shows here only after SAMBA runs again.
  s.dateFormat = s.century ? "yyyy.mm.dd" : "yy.mm.dd";
  // By the xBase epoch rule a two-digit year 30 means 1930 and 29 means 2029.
  s.epoch = 1930;
}

void bindHotKeys() {
  bind(term::K_CTRL_F10, USTMEMO);
  bind(term::K_CTRL_P, FPRNVIEWPRN);
  // FGDZIE and AKTUZ have default arguments, which a plain function pointer would lose, hence the
  // lambdas here and below.
  bind(term::K_CTRL_Q, [] { FGDZIE(); });
  bind(term::K_CTRL_O, [] { AKTUZ(); });
  bind(term::K_ALT_S, [] { callAbove("KVORSENDMAIL"); });
  // A binding of F1 made earlier does not survive a call of SAMBA.
  keys().hotKeys().remove(term::K_F1);
}

void createProgramVariables() {
  using rt::Value;
  using rt::Variables;
  // The colour helpers only build the first colour strings.
  const std::string kolorB = "0", kolorEB = "7", kolorEF = "0", kolorSB = "0", kolorSB1 = "0", kolorSF = "7",
                    kolorSF1 = "7+";
  // The parts join to "7/0,0/7,0" for cs and "7+/0,0/7,0" for c1, while ci swaps the first two
  // pairs into "0/7,7/0,0".
  std::string cs = kolorSF + "/" + kolorSB + "," + kolorEF + "/" + kolorEB + "," + kolorB;
  std::string c1 = kolorSF1 + "/" + kolorSB1 + "," + kolorEF + "/" + kolorEB + "," + kolorB;
  std::string ci = kolorEF + "/" + kolorEB + "," + kolorSF + "/" + kolorSB + "," + kolorB;
  // Printer codes such as chr(15) are stored as the text of an expression, not as the character
  // itself. S must stay a text value, since that is what sends later SAMBA calls down the short
  // path. The DODMOUSE names are assigned empty values.
  const std::pair<const char*, Value> defaults[] = {{"C_S", Value(cs)},
                                                    {"C_1", Value(c1)},
                                                    {"C_I", Value(ci)},
                                                    {"C_I1", Value(ci)},
                                                    {"C_R", Value(cs)},
                                                    {"C_R1", Value(c1)},
                                                    {"C_K", Value(c1)},
                                                    {"C_H", Value(c1)},
                                                    {"C_B", Value(ci)},
                                                    {"IND", Value("NTX")},
                                                    {"MEMMEMO", Value(false)},
                                                    {"MAXHASLO", Value(25)},
                                                    {"PRNBELL", Value(1)},
                                                    {"PRNPRZER", Value(2)},
                                                    {"PRNTF", Value(5)},
                                                    {"PRNTR", Value(5)},
                                                    {"PRNDW", Value("W")},
                                                    {"PRNELITE", Value("chr(27)+\"M\"")},
                                                    {"PRNKONDE", Value("chr(15)")},
                                                    {"PRNLW", Value(65)},
                                                    {"PRNNORMA", Value("chr(18)")},
                                                    {"PRNPAP", Value("C")},
                                                    {"PRNPRN", Value("LPT1")},
                                                    {"PRNWYS", Value(true)},
                                                    {"DODMOUSEBTN", Value()},
                                                    {"DODMOUSEBTNREV", Value()},
                                                    {"DODMOUSEMOVE", Value()},
                                                    {"DODMOUSEDBL", Value()},
                                                    {"DODMOUSEDBLREV", Value()},
                                                    {"S", Value("Kvor Plus")},
                                                    {"DODEXCDIR", Value("")},
                                                    {"DODEXCOPEN", Value(true)},
                                                    {"DODXMLEXE", Value("")},
                                                    {"DODXMLPAR", Value("%F%")},
                                                    {"DODXMLOPEN", Value(false)},
                                                    {"FLAGMTEWID", Value(false)}};
  for (const auto& [name, value] : defaults) Variables::assign(name, value);
  createFunctionKeyArrays();
}

void firstSetUp(const rt::Value&) {
  createProgramVariables();
  INITDEFPRMS();
  // Printing, mail and the bank dictionary are folders above the start; they register what it calls.
  callAbove("CZYT_DOD_PAR");
  rt::sets().exclusive = false;
  UST_KOLORC();
  rt::callRoutine(moduleId() + "START");
  // Whatever the start hook left on the screen is wiped before the frame is drawn.
  scr().clearAll();
  RAMA0(GCFGNSSS());
  SUKS();
  // Both corners lie on maxRow, so just the bottom row is cleared, in the C_S colour created at
  // the beginning of this set-up.
  scr().clear(scr().maxRow(), 0, scr().maxRow(), scr().maxCol(), variablePair("C_S"));
}

// A "P" anywhere in modes leaves out the printer steps only; the keys, the bank dictionary and
// ZMIAINI still follow. The search is for a capital letter, which works for "p" because SAMBA
// upper-cases the text first.
void printersAndKeys(const std::string& modes) {
  if (modes.find('P') == std::string::npos) {
    callAbove("CZYT_PAR_DRUK");
    // An answer from USTAW_SETPRN that is not logical counts as a failure, and QUITPROGRAM throws,
    // so the key set-up below is then not reached.
    std::string printer(callAbove("GETDEFPRINTERNAME").textOr());
    // Selecting the default printer belongs to the printer set-up, which tells the user why it
    // failed; with no printer named there is nothing to select.
    if (!printer.empty() && !callAbove("USTAW_SETPRN", {rt::Value(printer)}).logicalOr(false))
      QUITPROGRAM("nie można ustawić drukarki domyślnej "_cp852 + printer);
  }
  READTKLAW();
  CZYT_DEF_KLAW();
  callAbove("ABANKINIT");
  ZMIAINI();
}
}  // namespace

void SAMBA(const rt::Value& modes) {
  fixSettings();
  bindHotKeys();
  // An empty GCFGNSS is filled from GCFGNS before either path draws the frame.
  if (GCFGNSS().textOr().empty()) GCFGNSS(GCFGNS());
  // On this path modes has no effect, and neither the start hook nor the printer set-up runs
  // again.
  if (rt::Variables::get("S").isText()) {
    RAMA0();
    return;
  }
  firstSetUp(modes);
  printersAndKeys(rt::upperAscii(modes.textOr()));
}

void USTMEMO() {
  rt::Value memo = rt::Variables::get("MEMMEMO");
  // A MEMMEMO that is missing or not logical counts as off, so the first toggle turns it on.
  rt::Variables::assign("MEMMEMO", rt::Value(!(memo.isLogical() && memo.logical())));
  DISPMEMO();
  // A call made from code, with another last key, stops after the display is refreshed and queues
  // no Enter.
  if (keys().lastKey() != term::K_CTRL_F10) return;
  // WSK_KON and POZS are changed only if they already hold the expected type, so neither is
  // created here when nothing uses it.
  if (rt::Variables::get("WSK_KON").isLogical()) {
    rt::Variables::assign("WSK_KON", rt::Value(false));
    keys().stuff(term::K_ENTER);
  }
  if (rt::Variables::get("POZS").isText()) rt::Variables::assign("POZS", rt::Value(" "));
}

void FPRNVIEWPRN() {
  // The pause lasts as long as this local object, so it must be declared before the call and also
  // ends when the call throws.
  term::HotKeyPause pause(keys().hotKeys(), -50, 430);
  callAbove("PRNVIEWPRN", {rt::Value("*.PRN")});
}

bool FGDZIE(const rt::Value& fileName) {
  // Any argument that is not text selects the default name, which is how the Ctrl+Q binding calls
  // it.
  std::string file = fileName.isText() ? fileName.text() : "Gdzie.TXT";
  auto number = [](int n) { return std::to_string(n); };
  // The whole dump is gathered in memory before the file is touched, so cursor and rows are those
  // at the time of the call.
  std::string text = "Module: " + moduleId() + "/" + std::string(GCFGNSS().textOr()) + "/" +
                     std::string(GCFGNSSS().textOr()) + "/" + std::string(GCFGNSSSS().textOr()) + "\r\n";
  text += "cursorPos: " + number(scr().cursorRow()) + "," + number(scr().cursorCol()) + "\r\n";
  text += scr().rowText(0) + "\r\n" + scr().rowText(1) + "\r\n";
  text += workAreaLines();
  // The form feed is the file's last byte: whoever prints it gets no stray end-of-file mark.
  text += "\x0C";
  // The result of the erase is not looked at; the rewrite alone decides what is returned.
  if (os::exists(file)) os::eraseFile(file);
  return os::rewriteFile(file, text) == 0;
}

}  // namespace kvor
