/*
 * Takes a run-time error from the error block and either settles it or ends the program. ERRORSYS
 * installs the block, fatalErrorHandler catches errors raised by the handling itself, and settle
 * picks the answer from the error's code. A returned answer goes back to the failing operation;
 * the other cases throw ProgramEnd, so whatever catches it must sit further out. These steps share
 * HandlerState, which keeps the commit and the login removal from being repeated when a second
 * error arrives on the way out. A request from outside to end the work uses the same exit.
 */
#include "kvor/start/fatal_error.h"

#include <csignal>
#include <new>

#include "db/table.h"
#include "kvor/base/current_user.h"
#include "kvor/base/error_output.h"
#include "kvor/base/error_texts.h"
#include "kvor/data/work_area_access.h"
#include "kvor/screen/alert.h"
#include "kvor/screen/bget.h"
#include "kvor/screen/draw.h"
#include "kvor/screen/forms.h"
#include "kvor/screen/regions.h"
#include "kvor/start/error_report.h"
#include "kvor/start/program_end.h"
#include "kvor/start/shell_registry.h"
#include "os/file.h"
#include "rt/cp852_literal.h"
#include "rt/sets.h"
#include "rt/strings.h"
#include "rt/variables.h"
#include "term/end_request.h"
#include "term/keys.h"
#include "term/terminal.h"

namespace kvor {

using namespace rt::cp852_literals;

namespace {

constexpr int kSharingViolation = 32;
constexpr double kPrinterToneHz = 300;
constexpr double kPrinterToneTicks = 3;
constexpr const char* kNullDevice = "NUL";

// Kept between calls of the handler: running is reset whenever the handler is left, while leaving
// and loginRemoved stay set until resetFatalErrorHandler.
struct HandlerState {
  bool running = false;       // an error arriving now came from inside the handler
  bool leaving = false;       // the way out has begun
  bool loginRemoved = false;  // the login record went already
};

HandlerState& state() {
  static HandlerState s;
  return s;
}

// Clears the running mark however the handler is left.
class RunningMark {
 public:
  RunningMark() { state().running = true; }
  ~RunningMark() { state().running = false; }
  RunningMark(const RunningMark&) = delete;
  RunningMark& operator=(const RunningMark&) = delete;
};

// Sets the mark before the removal is tried, so an error inside REGCLEARLOGGEDUSER cannot start it
// a second time. With an empty USER_IDENT nothing is cleared, but the mark is set all the same.
void removeLoginRecordOnce() {
  if (state().loginRemoved) return;
  state().loginRemoved = true;
  if (!USER_IDENT().empty()) REGCLEARLOGGEDUSER(USER_IDENT(), rt::Value(USER_SYSTEM()));
}

// An error before the environment set-up finds no colours for the dialogs.
void ensureDialogColours() {
  // A colour that already holds text is kept; one that is missing or of another type gets the
  // plain white and black pair.
  const std::pair<const char*, const char*> colours[] = {{"C_K", "W/N"}, {"C_I", "W/N"}, {"C_S", "N/W"}};
  for (const auto& [name, value] : colours)
    if (!rt::Variables::get(name).isText()) rt::Variables::assign(name, rt::Value(value));
}

std::string summary(const rt::ErrorObject& e) { return ERRDESC(e) + " (" + ERRTYPE(e) + ")"; }

// Ends without a dialog or a report, since either may be what failed. The text is written at once
// and also travels with the exit.
[[noreturn]] void failInsideHandler(const std::string& what) {
  std::string text = "Błąd w obsłudze błędu: "_cp852 + what;
  writeErrorOutput(text);
  leaveAfterError(text);
}

rt::Value printerQuestion() {
  if (term::hasTerminal()) term::terminal().tone(kPrinterToneHz, kPrinterToneTicks);
  // Esc retries too: the failing print operation asks again when it fails again.
  int answer = MYALERT(rt::Value("BŁĄD WYDRUKU !;; sprawdź drukarkę (papier, włączenie)"_cp852),
                       rt::arrayOf({rt::Value("Powtórzyć"_cp852), rt::Value("Do zbioru"),
                                    rt::Value("Wyjście z modułu"_cp852)}));
  if (answer == 3) leaveAfterError("BŁĄD WYDRUKU"_cp852);
  // The result is not needed. With a name accepted the retry finds the new print file; with the
  // question cancelled it meets the old settings and, if it fails again, asks again.
  if (answer == 2) askPrintFile();
  return rt::Value(true);
}

[[noreturn]] void reportAndEnd(const rt::ErrorObject& e) {
  ErrorScene scene = takeErrorScene();
  removeLoginRecordOnce();
  std::string report = errorReport(e, scene);
  // Written before the dialog waits for an answer, so the log record does not depend on what the
  // user does next.
  writeErrorLog(e, report);
  std::string text =
      "Te informacje wraz z opisem wykonywanej operacji;przekaż do firmy KvorPlus sp. z o.o.:;;"_cp852 +
      summary(e) + ERRDOS(e) + ";" + shortCallStack();
  if (MYALERT(rt::Value(text), rt::arrayOf({rt::Value("Koniec"), rt::Value("Wydruk")})) == 2)
    appendErrorsFile(report);
  leaveAfterError(summary(e));
}

rt::Value settle(const rt::ErrorRef& e) {
  ensureDialogColours();
  if (e->code() == rt::ErrorCode::ZeroDiv) {
    writeErrorOutput("Dzielenie przez zero: "_cp852 + ERRDESC(*e));
    return rt::Value(0);
  }
  bool sharing = e->code() == rt::ErrorCode::Open && e->osCode == kSharingViolation;
  // Both cases need canDefault. An open refused with system code 32 is settled here, while one
  // refused with code 2 goes on to the report; a refused append lock is settled whatever its
  // system code.
  if ((sharing || e->code() == rt::ErrorCode::AppendLock) && e->canDefault) {
    networkError() = true;
    return rt::Value(false);
  }
  if (e->code() == rt::ErrorCode::Print) return printerQuestion();
  reportAndEnd(*e);
}

}  // namespace

bool& networkError() {
  static bool flag = false;
  return flag;
}

void leaveAfterError(const std::string& text) { leaveUnconfirmed(kExitFatalError, text); }

void leaveUnconfirmed(int exitCode, const std::string& text) {
  // The first call commits and logs out; a later one, for instance after an error during the
  // commit, goes straight to the throw. The mark is set first so that such an error cannot start
  // the commit again.
  if (!state().leaving) {
    state().leaving = true;
    // The tables are put on the medium before anything that could fail in its turn.  They are closed
    // where the end is caught, once every routine on the way out has let go of them.
    rt::guarded([] {
      db::WorkAreas& areas = workAreas();
      for (int area = 1; area <= 255; ++area)
        if (db::Table* t = areas.tableIn(area)) t->commit();
    });
    // Guarded separately, so an error in the commit above does not keep the login record from
    // being removed.
    rt::guarded(removeLoginRecordOnce);
  }
  throw ProgramEnd{exitCode, text};
}

void installEndOnRequest() {
  // The end handler does not return to its caller: leaveUnconfirmed throws from inside it, and
  // unwinding starts from there.
  term::setEndHandler([] {
    const int reason = term::endReason();
    std::string why = reason == SIGTERM  ? "sygnał SIGTERM"_cp852
                      : reason == SIGHUP ? "sygnał SIGHUP (terminal zamknięty)"_cp852
                                         : "terminal został zamknięty"_cp852;
    leaveUnconfirmed(kExitEndedFromOutside, "praca przerwana z zewnątrz: "_cp852 + why +
                                                "; zbiory zapisane, użytkownik wylogowany"_cp852);
  });
}

bool askPrintFile() {
  rt::Settings& settings = rt::sets();
  // The question has to appear on the screen and not in the printout that has just failed, so
  // output is turned away from the printer until the end of the function.
  const std::string device = settings.device;
  const bool printer = settings.printer;
  settings.device = "SCREEN";
  settings.printer = false;

  const int top = 5, left = 40, bottom = 7, right = 71;
  rt::Value region = SSCREEN(rt::Value(top), rt::Value(left), rt::Value(bottom), rt::Value(right));
  scr().clear(top, left, bottom, right, variablePair("C_S"));
  scr().box(top, left, bottom, right, term::kFrameDouble, variablePair("C_R1"));
  const std::string prompt = "Podaj nazwę zbioru:"_cp852;
  scr().put(top + 1, left + 2, prompt, variablePair("C_S"));

  std::string name = rt::PADR(kNullDevice, 8);
  // Holds the local name by reference, so the block is valid only while this function runs.
  auto block = rt::makeBlock([&name](rt::Args& args) {
    if (args.count() > 0 && args[0].isText()) name = args[0].text();
    return rt::Value(name);
  });
  // The prompt has 19 characters, one byte each in code page 852, so the field starts at column 40
  // + 2 + 19 + 1 = 62. Its eight characters end at column 69, inside the frame at 71.
  BGetRef field =
      GETNEW(top + 1, left + 2 + static_cast<int>(prompt.size()) + 1, block, "CPRNFILE", "@! NNNNNNNN");
  GETCARGOPREPARE(*field, rt::Value("_ERRPRFILE"));
  field->postBlock = rt::makeBlock([&name](rt::Args&) { return rt::Value(!rt::ALLTRIM(name).empty()); });
  READMODAL({field});
  // Esc rejects the name even when the field holds one, such as the initial NUL.
  bool accepted = keys().lastKey() != term::K_ESC && !rt::ALLTRIM(name).empty();
  RSCREEN(region);

  if (accepted) {
    settings.printFile = rt::ALLTRIM(name);
    // The null device takes the rest of the printout; any other name starts a file of its own.
    if (settings.printFile != kNullDevice) {
      auto created = os::File::create(settings.printFile);
      if (created.ok()) (void)created.value.close();
    }
  }
  // The print file is not put back with these two: the new name must outlast this function for the
  // retried operation to use it.
  settings.device = device;
  settings.printer = printer;
  return accepted;
}

rt::Value fatalErrorHandler(const rt::ErrorRef& e) {
  // Tested before the mark is set: an error raised while settle is at work, or after the way out
  // has begun, must not open another dialog.
  if (state().running || state().leaving)
    failInsideHandler(ERRDESC(*e) + " (" + std::to_string(e->genCode) + ")");
  try {
    // Lives inside the try block, so running is already cleared when a catch clause begins; from
    // there on leaving guards the exit.
    RunningMark mark;
    return settle(e);
  } catch (const rt::ErrorException& x) {
    failInsideHandler(x.what());
  } catch (const rt::Break&) {
    failInsideHandler("BREAK");
  } catch (const std::bad_alloc&) {
    failInsideHandler("brak pamięci"_cp852);
  }
}

void resetFatalErrorHandler() {
  state() = HandlerState{};
  networkError() = false;
}

void ERRORSYS() {
  rt::setErrorBlock(rt::Value(rt::makeBlock([](rt::Args& args) {
    rt::Value error = args[0];
    // A value that is not an ErrorObject has no code for settle to judge by, so it ends the
    // program.
    auto e = error.isObject() ? std::dynamic_pointer_cast<rt::ErrorObject>(error.object()) : nullptr;
    if (!e) failInsideHandler("nieznany błąd"_cp852);
    return fatalErrorHandler(e);
  })));
}

}  // namespace kvor
