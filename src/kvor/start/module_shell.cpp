/*
 * Runs the suite's modules and outside commands from the shell, lends them the terminal, and holds
 * the shell's own dialogs. A started module enters one list in CTRLRUNPRG and leaves it when
 * WININTERVAL finds it ended; the questions about active modules, leaving and changing the user
 * are answered from that list. It is therefore only as fresh as the last WININTERVAL, which the
 * waiting loops call at each turn. The keyboard, clock and display choices are kept for the life
 * of the program.
 */
#include "kvor/start/module_shell.h"

#include <memory>
#include <string>
#include <vector>

#include "db/table.h"
#include "kvor/base/current_user.h"
#include "kvor/base/error_output.h"
#include "kvor/data/work_area_access.h"
#include "kvor/screen/alert.h"
#include "kvor/screen/bget.h"
#include "kvor/screen/buttons.h"
#include "kvor/screen/draw.h"
#include "kvor/screen/drop_down.h"
#include "kvor/start/login.h"
#include "kvor/start/module_list.h"
#include "kvor/start/shell_registry.h"
#include "kvor/start/user_login.h"
#include "os/clock.h"
#include "os/environment.h"
#include "os/path_mapper.h"
#include "rt/cp852_literal.h"
#include "rt/routines.h"
#include "rt/strings.h"
#include "term/keys.h"
#include "term/terminal.h"

using namespace rt::cp852_literals;

namespace kvor {

namespace {

constexpr double kPollSeconds = 0.2;  // how often the shell looks at its children
constexpr std::string_view kHandshakePrefix = "WIN_KVOR_IF";

// Module and ident together decide whether an item is already running; GETPROCHANDLER looks by
// ident alone.
struct Child {
  int module = 0;
  std::string ident;  // the script line number of the item that started it
  std::unique_ptr<os::ChildProcess> process;
};

// The list owns the process objects, so erasing an entry destroys its object too.
std::vector<Child>& children() {
  static std::vector<Child> list;
  return list;
}

// What a child wrote goes to the error output line by line: it must not write over the screen.
void drainOutput(Child& child) {
  // Standard output is passed on before error output, so the order between the two is not kept.
  // Empty lines are left out, and a last piece without a line end is written too.
  for (const std::string& chunk : {child.process->readOutput(), child.process->readError()}) {
    size_t start = 0;
    while (start < chunk.size()) {
      size_t end = chunk.find('\n', start);
      std::string line = chunk.substr(start, end == std::string::npos ? std::string::npos : end - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty()) writeErrorOutput(line);
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }
}

// Splits at blanks only and knows no quotes: " tary  /x " gives "tary" and "/x", and a path with a
// blank in it becomes two words.
std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t from = text.find_first_not_of(' ', start);
    if (from == std::string::npos) break;
    size_t to = text.find(' ', from);
    out.push_back(text.substr(from, to == std::string::npos ? std::string::npos : to - from));
    start = to == std::string::npos ? text.size() : to;
  }
  return out;
}

std::string programOf(const std::string& command) {
  std::vector<std::string> w = words(command);
  return w.empty() ? std::string() : w[0];
}

std::string activeNames(std::string_view separator) {
  std::string out;
  for (const Child& c : children()) {
    if (!out.empty()) out += separator;
    out += SYSNAME(rt::Value(c.module));
  }
  return out;
}

// Without a terminal the text is dropped, so callers need not check for one first.
void show(const std::string& text) {
  if (term::hasTerminal()) MYALERT(rt::Value(text));
}

// Changes to the drive and folder of an item's directory ("X:" and a folder, either may be missing),
// telling the user what failed.
void enterItemDirectory(const std::string& directory) {
  std::string folder = directory;
  // "C:\QZ" changes to drive C and then to "\QZ"; "C:" alone changes only the drive. When the
  // drive fails the folder is not tried, as it would be looked up on the wrong drive.
  if (folder.size() >= 2 && folder[1] == ':') {
    char drive = static_cast<char>(std::toupper(static_cast<unsigned char>(folder[0])));
    folder.erase(0, 2);
    if (os::changeDrive(drive) != 0) {
      show("Nieudana zmiana dysku");
      return;
    }
  }
  if (!rt::ALLTRIM(folder).empty() && os::changeDirectory(rt::ALLTRIM(folder)) != 0)
    show("Nieudana zmiana katalogu");
}

// The terminal given to a program and taken back: the screen, cursor and colour as they were.
class TerminalLent {
 public:
  // The members are initialised before the body runs, so the screen is saved before the terminal
  // is handed over.
  TerminalLent(std::string_view notice, bool clear)
      : saved_(scr().save(0, 0, scr().maxRow(), scr().maxCol())),
        shape_(scr().cursorShape()),
        colour_(scr().colourText()) {
    term::terminal().handOver(notice, clear);
  }
  // The terminal must be taken back first, since the calls after it work on the screen again.
  // Being a destructor, this also runs when an exception leaves the block.
  ~TerminalLent() {
    term::terminal().takeBack();
    scr().setColour(colour_);
    scr().setCursorShape(shape_);
    scr().restore(0, 0, scr().maxRow(), scr().maxCol(), saved_);
  }
  // A copy would take the terminal back a second time.
  TerminalLent(const TerminalLent&) = delete;
  TerminalLent& operator=(const TerminalLent&) = delete;

 private:
  std::string saved_;
  int shape_;
  std::string colour_;
};

std::string startingLine(const std::string& program) { return "Trwa uruchamianie programu " + program + " "; }

// A form of check boxes in a dialog with OK and Cancel at the given row; true when confirmed.
bool checkBoxDialog(const std::string& title, const std::vector<std::pair<std::string, bool*>>& boxes,
                    int buttonRow) {
  // The boxes stand on rows 1, 2 and so on, so buttonRow must lie below the last of them. The
  // ticks go straight into the caller's variables; callers pass local ones and use them only after
  // a true result, so Cancel changes nothing.
  rt::ArrayRef form = rt::Array::make();
  int row = 1;
  for (const auto& [caption, on] : boxes) form->add(rt::Value(checkBoxButton(caption, *on, row++)));
  form->add(rt::Value(BUTTONOK({}, {}, rt::Value(buttonRow), rt::Value(1))));
  form->add(rt::Value(BUTTONCANCEL({}, {}, rt::Value(buttonRow), rt::Value(10))));
  return MYALERT(rt::Value(title), rt::Value(form)) == 1;
}

// The clock and keyboard routines do nothing here; the dialogs keep what was chosen in them.
struct Standards {
  bool clock = false;
  int keyboard = 0;
  // A sum of kLeftAlt and kRightAlt.
  int alt = 0;
  int display = 0;
};

Standards& standards() {
  static Standards s;
  return s;
}

// Separate bits, so both together make 10 and each can be tested alone.
constexpr int kLeftAlt = 2, kRightAlt = 8;

// The blocks hold a reference to chosen, so that variable must outlive the field. In
// standardDialog it is a local that lives until the dialog is over.
BGetRef standardDropDown(const rt::Value& list, int& chosen) {
  // One block serves both ways: called with a number it stores it, and in either case it returns
  // the present choice.
  auto getSet = rt::makeBlock([&chosen](rt::Args& a) {
    if (a.count() > 0 && a[0].isNumber()) chosen = static_cast<int>(a[0].num());
    return rt::Value(chosen);
  });
  // The caption is a block and not a fixed text, so that it is worked out from the choice each
  // time it is evaluated.
  auto caption = rt::makeBlock([list, getSet](rt::Args&) { return rt::Value(DDARDISPLAY(list, getSet)); });
  auto action = rt::makeBlock([list, getSet](rt::Args& a) {
    if (auto field = std::dynamic_pointer_cast<ui::Get>(a[0].object())) {
      DDAREDIT(*field, list, getSet);
      field->display();
    }
    return rt::Value();
  });
  BGetRef field =
      BUTTONNEW(rt::Value(caption), rt::Value(action), {}, rt::Value(1), rt::Value(0), kButtonDropDown);
  setCargoSlot(*field, kSlotPrompt, rt::Value("Standard "));
  return field;
}

}  // namespace

// --- children ---

int WRITEMSGTOCHLD(os::ChildProcess& child) {
  // Returns the error code of the write. CTRLRUNPRG does not look at it, so a module that did not
  // take the message still counts as started.
  return child.writeInput(std::string(kHandshakePrefix) + GETINSTANCEFLAG()).error;
}

// Returns 0 when started, 1 when the same item is already running, and 2 when the command is empty
// or the start failed.
int CTRLRUNPRG(int module, const std::string& ident, const std::string& command,
               const std::string& arguments) {
  // Ended children are removed first; otherwise an item whose program has just finished would be
  // refused as still running.
  WININTERVAL();
  for (const Child& c : children())
    if (c.module == module && c.ident == ident) return 1;
  std::vector<std::string> args = words(command + " " + arguments);
  if (args.empty()) return 2;
  std::string program = args.front();
  args.erase(args.begin());
  auto process = std::make_unique<os::ChildProcess>();
  // The child joins the list only after a successful start; on failure the process object is freed
  // here and the list stays as it was.
  if (process->start(program, args) != 0) return 2;
  WRITEMSGTOCHLD(*process);
  children().push_back(Child{module, ident, std::move(process)});
  return 0;
}

// Of the item's elements, 2 is the module number, 7 the command and 11 the ident under which the
// child is found again.
void SETPROGRAM(const rt::Value& itemValue) {
  if (!itemValue.isArray()) return;
  const rt::ArrayRef item = itemValue.array();
  const int module = static_cast<int>(item->get(2).numOr(0));
  const std::string command(item->get(7).textOr()), ident(item->get(11).textOr());
  const std::string program = programOf(command);
  const std::string name = SYSNAME(rt::Value(module));
  switch (CTRLRUNPRG(module, ident, command)) {
    case 0: {
      // One terminal shows one program: the module has it until it ends, and the shell reads no keys
      // meanwhile.
      TerminalLent lent(startingLine(program) + "\n", false);
      // Declared after the terminal loan, so it is destroyed before it, while the terminal is
      // still lent out.
      os::TerminalSignalsToChild keysToChild;
      // The loop ends when WININTERVAL removes the child from the list; without that call inside,
      // the process number would stay and the wait would never finish.
      while (GETPROCHANDLER(ident) != 0) {
        os::clock().sleep(kPollSeconds);
        WININTERVAL();
      }
      break;
    }
    case 1:
      show("Moduł: "_cp852 + name + "(" + program + ") jest już uruchomiony."_cp852);
      break;
    default:
      show("Błąd wywołania programu: "_cp852 + name + "(" + program + ")");
      break;
  }
}

bool WININTERVAL() {
  // The output is read again after the process is seen to have ended: what it wrote between the
  // first reading and the status check would otherwise go with the erased entry.
  std::erase_if(children(), [](Child& c) {
    drainOutput(c);
    if (c.process->status() == os::ChildProcess::State::Running) return false;
    drainOutput(c);
    return true;
  });
  return true;
}

// Returns 0 at once without a terminal. Otherwise it waits for a key in steps of 0.2 seconds, so
// that children's output and endings are handled about five times a second.
int SHELLINKEY() {
  if (!term::hasTerminal()) return 0;
  for (;;) {
    WININTERVAL();
    term::Event e = term::terminal().keyboard().waitEvent(kPollSeconds);
    // A timeout or an event without a key has key 0 and only leads to the next turn.
    if (e.key != 0) return e.key;
  }
}

// Zero means that no listed child has this ident.
long GETPROCHANDLER(const std::string& ident) {
  for (const Child& c : children())
    if (c.ident == ident) return c.process->pid();
  return 0;
}

std::string ISACTIVEWINDOW() { return activeNames(";"); }

void DISPMOD() {
  std::string names = ISACTIVEWINDOW();
  show(names.empty() ? "Brak otwartych modułów."_cp852 : "Otwarte moduły:;"_cp852 + names);
}

rt::ArrayRef GETACTIVEMODS(const rt::Value& list) {
  rt::ArrayRef out = rt::Array::make();
  for (const Child& c : children()) {
    rt::Value found;
    if (list.isArray())
      for (const rt::Value& entry : list.array()->items())
        if (entry.isArray() && entry.array()->get(4).isText() &&
            entry.array()->get(4).text().starts_with(c.ident)) {
          found = entry;
          break;
        }
    // A child without a row in the list gets a substitute with its ident in the fourth element, so
    // the result has one row for each child.
    if (found.isNil()) found = rt::Value(rt::Array::of({"???", {}, {}, c.ident, "produkcja_2.bmp", {}, {}}));
    out->add(found);
  }
  return out;
}

size_t runningChildren() { return children().size(); }

// Keys pressed meanwhile are read and dropped, and they do not shorten the pause: the rest is
// worked out anew from the fixed end time. With 2 seconds asked and a key after 0.5, the next wait
// lasts 1.5. The monotonic clock keeps changes of the system time out of this.
void KBDSLEEP(double seconds) {
  os::Clock& clock = os::clock();
  const double until = clock.monotonic() + seconds;
  for (double left = seconds; left > 0; left = until - clock.monotonic()) {
    if (term::hasTerminal())
      term::terminal().keyboard().inkey(left);
    else
      clock.sleep(left);
  }
}

// --- commands and built-in functions ---

void runCommandItem(const std::string& directory, const std::string& command, bool clearScreen, bool waitKey,
                    const std::string& message, bool extraKey) {
  // Drive and folder are noted before the item's directory is entered, so that the shell can
  // return to them afterwards.
  const char drive = os::currentDrive();
  const std::string folder = os::currentDirectory(drive);
  enterItemDirectory(directory);
  {
    std::string notice = startingLine(programOf(command)) + "\n";
    if (!message.empty()) notice += message + "\n";
    TerminalLent lent(notice, clearScreen);
    os::runInForeground("/bin/sh", {"-c", command});
    // The pauses come while the terminal is still lent; at the end of this block the saved screen
    // covers what the command has written.
    if (waitKey) term::terminal().pause("Aby powrócić do QZ-KVOR naciśnij dowolny klawisz"_cp852);
    if (extraKey) term::terminal().pause("");
  }
  // The drive goes first, because the folder is then set on the current drive. The folder was
  // noted without its leading backslash: "QZ\DANE" becomes "\QZ\DANE", and an empty one the root.
  os::changeDrive(drive);
  os::changeDirectory("\\" + folder);
}

void DOSSHELL() {
  std::string shell = os::getEnv("SHELL");
  // An unset SHELL falls back to the standard shell.
  if (shell.empty() || shell.find('\0') != std::string::npos) shell = "/bin/sh";
  const std::string notice = "Aby powrócić do programu napisz EXIT i naciśnij ENTER"_cp852;
  TerminalLent lent(notice + "\n", true);
  os::runInForeground(shell, {});
}

bool PYT_KONIEC() {
  std::string names = activeNames(";");
  if (!names.empty()) {
    show("Trwa praca w następujących modułach:;"_cp852 + names);
    return false;
  }
  // Only the first button, "Tak", ends the work; "Nie" or leaving the dialog returns false before
  // anything is cleared.
  if (MYALERT(rt::Value("Zakończyć pracę?"_cp852), rt::Value(rt::Array::of({"Tak", "Nie"}))) != 1)
    return false;
  REGCLEARLOGGEDUSER(USER_IDENT(), rt::Value(USER_SYSTEM()));
  const double row = H_SETGET()->get(7).numOr(0);
  if (row > 0 && workAreas().used(kUsersTable))
    workAreas().tableIn(kUsersTable)->unlock(static_cast<uint32_t>(row));
  scr().setColour("W/N");
  scr().clearAll();
  return true;
}

bool changeShellUser() {
  std::string names = activeNames(";");
  if (!names.empty()) {
    show("Nie można zmienić uzytkownika,;trwa praca w następujących modułach:;"_cp852 + names);
    return false;
  }
  // Taken before the login, because a successful UZYTKOWNIK replaces the current user.
  const std::string before = USER_IDENT();
  const int module = USER_SYSTEM();
  if (!UZYTKOWNIK(true, rt::Value(module))) return false;
  // The same user logging in again counts as no change. His login record must stay, since
  // UZYTKOWNIK has just written it.
  if (USER_IDENT() == before) return false;
  // The former user's record goes only after the new login has succeeded, so a failed one leaves
  // it in place.
  REGCLEARLOGGEDUSER(before, rt::Value(module));
  return true;
}

// Nothing is ticked at the start, and the three clearings are independent: each reports its own
// result, and a failure of one does not stop the next.
void REGCLEAR() {
  bool printers = false, sessions = false, windows = false;
  if (!checkBoxDialog(
          "Czyszczenie rejestru",
          {{" Usunięcie informacji o zainstalowanych drukarkach"_cp852, &printers},
           {" Usunięcie informacji o niepoprawnie zakończonych sesjach Win KVOR"_cp852, &sessions},
           {" Usunięcie informacji o pozycjach i wymiarach okien modułów"_cp852, &windows}},
          6))
    return;
  if (printers && CHKREGRESULT(WIN_REGCLEARKEY("HKCU\\SOFTWARE\\WINKVOR\\PRINTERS")))
    show("Usunięto informacje o drukarkach."_cp852);
  if (sessions) {
    int count = WIN_REGCLEARKVORKEY("HKCU\\SOFTWARE\\WINKVOR\\", GETINSTANCEFLAG(), "SHELL");
    show(count > 0 ? "Usunięto informacje o "_cp852 + rt::PADL(std::to_string(count), 3) +
                         " niepoprawnie zakończonych sesjach Win KVOR."_cp852
                   : "Nie usunięto informacji o niepoprawnie zakończonych sesjach Win KVOR."_cp852);
  }
  if (windows && CHKREGRESULT(WIN_REGCLEARKEY("HKCU\\SOFTWARE\\WINKVOR\\WINDOWS")))
    show("Usunięto informacje o pozycjach i wymiarach okien modułów."_cp852);
}

void clockDialog() {
  // The dialog works on a copy, so Cancel leaves the stored setting alone.
  bool on = standards().clock;
  if (!checkBoxDialog("Ustawienie zegara", {{" Zegar włączony"_cp852, &on}}, 3)) return;
  // The clock is switched off before the new state is set, so a clock already running is never
  // started a second time.
  SETCLOCK(false);
  standards().clock = on;
  // Starts seven columns before the last: with a last column of 79 this is 72, leaving eight
  // columns up to the edge.
  SETCLOCK(on, scr().maxCol() - 7);
}

void standardDialog() {
  Standards& st = standards();
  // Local copies again; the stored settings change only after OK.
  int chosen = st.keyboard;
  bool left = (st.alt & kLeftAlt) != 0, right = (st.alt & kRightAlt) != 0, display = st.display != 0;
  rt::Value list = DDARNEW();
  DDARADD(list, rt::Value("Bez obsługi"_cp852), rt::Value(0));
  DDARADD(list, rt::Value("Latin 2"), rt::Value(3));
  rt::ArrayRef form = rt::Array::make();
  form->add(rt::Value(standardDropDown(list, chosen)));
  form->add(rt::Value(checkBoxButton(" Polskie znaki z lewym ALT"_cp852, left, 3)));
  form->add(rt::Value(checkBoxButton(" Polskie znaki z prawym ALT"_cp852, right, 4)));
  form->add(rt::Value(checkBoxButton(" Obsługa ekranu"_cp852, display, 5)));
  form->add(rt::Value(BUTTONOK({}, {}, rt::Value(7), rt::Value(1))));
  form->add(rt::Value(BUTTONCANCEL({}, {}, rt::Value(7), rt::Value(10))));
  if (MYALERT(rt::Value("Standard klawiatury i ekranu"), rt::Value(form)) != 1) return;
  st.keyboard = chosen;
  SETKEYB(chosen);
  // A keyboard standard with neither ALT key ticked would leave no key for the Polish letters, so
  // both are switched on, which gives 10.
  if (chosen != 0 && !left && !right) left = right = true;
  st.alt = (left ? kLeftAlt : 0) + (right ? kRightAlt : 0);
  SETALT(st.alt);
  // Holds the number of the standard and not just a yes: 3 when the box is ticked with "Latin 2".
  // With "Bez obsługi" it is 0 even when ticked.
  st.display = display ? chosen : 0;
  SETDISPLAY(st.display);
}

// Makes these functions callable by name at run time; arguments given in such a call are ignored.
void registerShellRoutines() {
  rt::defineRoutine("IAMSHELL", [](rt::Args&) { return rt::Value(IAMSHELL()); });
  rt::defineRoutine("SHELLINKEY", [](rt::Args&) { return rt::Value(SHELLINKEY()); });
  rt::defineRoutine("WININTERVAL", [](rt::Args&) { return rt::Value(WININTERVAL()); });
  rt::defineRoutine("ISACTIVEWINDOW", [](rt::Args&) { return rt::Value(ISACTIVEWINDOW()); });
  rt::defineRoutine("PYT_KONIEC", [](rt::Args&) { return rt::Value(PYT_KONIEC()); });
}

// Empties the list without passing on output not yet read, unlike WININTERVAL.
void resetShell() { children().clear(); }

}  // namespace kvor
