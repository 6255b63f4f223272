/*
 * Runs the printer list dialog and the pickers that choose a printer before printing. WINPRNSET
 * walks the stored list one record at a time: the shown record is the current one (PRNCONFGET
 * reads and sets its fields), and it goes back into the list when another is chosen or the dialog
 * is saved. While the form is up, openList points at the dialog's state on WINPRNSET's stack, and
 * the button routines WINPRNCHNG, WINADDPRN and WINDELPRN do nothing without it. PRNSLIST works
 * apart from that state: it offers the printers the server knows and makes the pick current.
 */
#include "kvor/print/printer_dialogs.h"

#include "kvor/print/printer_definitions.h"
#include "kvor/print/printer_list.h"
#include "kvor/print/printer_record.h"
#include "kvor/print/printer_settings.h"
#include "kvor/screen/alert.h"
#include "kvor/screen/buttons.h"
#include "kvor/screen/drop_down.h"
#include "rt/cp852_literal.h"
#include "rt/routines.h"
#include "rt/strings.h"

namespace kvor {

using namespace rt::cp852_literals;

namespace {

// Field numbers start at 1. A value that is no array, or a record shorter than n, gives "", so
// short records can be read without completing them first.
std::string field(const rt::Value& record, int n) {
  if (!record.isArray() || record.array()->size() < static_cast<std::size_t>(n)) return "";
  return std::string(record.array()->get(static_cast<std::size_t>(n)).textOr());
}

// A server printer's name counts for a record when it begins with the record's printer name.
bool knownToServer(const std::string& name) {
  for (const std::string& printer : serverPrinters()) {
    // Case is ignored and a prefix is enough: the record name "laser" matches the server's
    // "LASER2". An empty name would be a prefix of everything, hence the test before it.
    if (!name.empty() && rt::UPPER(printer).starts_with(rt::UPPER(name))) return true;
  }
  return false;
}

}  // namespace

void SETUP() { PRNSETCONFIG(); }
void SETUPD() { PRNSETCONFIG(); }

namespace {

// The printer list dialog's state while it is open: the shown record's place in the list, the
// drop-down's list of names, and how the dialog ended.
struct ListDialog {
  // Counts from 1; 0 means that no printer is left, which confirmList and WINADDPRN treat as a
  // case of its own.
  int position = 0;
  // The drop-down is given this same pointer, so rebuildNames assigns through it instead of
  // replacing it; a new pointer would leave the drop-down with the old names.
  std::shared_ptr<rt::Value> names = std::make_shared<rt::Value>();
  int result = 2;
};
// Set for the time MYALERT shows the form and put back afterwards; it must not outlive the
// ListDialog it points to.
ListDialog* openList = nullptr;

// Fetched anew at each use, because replacing the list with the system's printers or deleting the
// last one puts another array in its place.
rt::Array& records() { return *printerList().array(); }

// Pairs each name with its list position, the number the drop-down's block compares with
// d.position. It has to run after each insertion or removal, as the positions shift.
void rebuildNames(ListDialog& d) {
  rt::Value list = DDARNEW();
  for (std::size_t i = 1; i <= records().size(); ++i)
    DDARADD(list, rt::Value(field(records().get(i), 11)), rt::Value(static_cast<int>(i)));
  *d.names = list;
}

bool shownKnown() { return ISPRNDEVICE(std::string(PRNCONFGET(11).textOr())) > 0; }

// Every button but "Zapisz" asks for the dialog again once it closes.
std::function<void()> button(std::function<void()> action) {
  // The form is redrawn after the action, since the action may have changed the current record,
  // from which the captions take their text.
  return [action] {
    action();
    if (openList != nullptr) openList->result = 0;
    redisplayForm();
  };
}

// The blocks hold d by reference, so the form may be used only while WINPRNSET, which owns d, is
// still running. Mode 1 adds the buttons that configure, test, add and delete printers.
rt::ArrayRef listForm(ListDialog& d, int mode) {
  rt::ArrayRef form = rt::Array::make();
  auto position = rt::makeBlock([&d](rt::Args& a) {
    // The block is both setter and getter. Comparing with d.position first keeps a repeated value
    // from writing the record back and redrawing; the answer is the position really shown, so a
    // refused change leaves the old one.
    if (a.count() > 0 && a[0].isNumber() && static_cast<int>(a[0].num()) != d.position)
      WINPRNCHNG(static_cast<int>(a[0].num()));
    return rt::Value(d.position);
  });
  form->add(dropDownButton("                         Drukarka: ", d.names, position, 0, 0, "TEST")->self());
  form->add(labelButton(
                [] {
                  return "         Zainstalowana w systemie: " +
                         ISPRNINWIN(std::string(PRNCONFGET(11).textOr()));
                },
                1, 0)
                ->self());
  auto isDefault = rt::makeBlock([](rt::Args& a) {
    if (a.count() > 0 && a[0].isLogical()) {
      // Marks in the list are cleared before the shown record gets its own, so that ticking a
      // second printer does not leave two defaults.
      WINCLEARDEF(false);
      PRNCONFGET(12, a[0]);
    }
    return rt::Value(PRNCONFGET(12).logicalOr(false));
  });
  form->add(checkButton("              Domyślna w Win KVOR: "_cp852, isDefault, 2, 0)->self());
  const auto radio = [](const std::string& prompt, int kind, int row) {
    auto caption = rt::makeBlock([prompt, kind](rt::Args&) {
      return rt::Value(prompt + (PRNCONFGET(22).numOr(0) == kind ? "(■)"_cp852 : "( )"));
    });
    auto choose = rt::makeBlock([kind](rt::Args&) {
      WINCHNGSTD(kind);
      // Choosing one kind changes the captions of both radio buttons, so the whole form is drawn
      // again.
      redisplayForm();
      return rt::Value(true);
    });
    return BUTTONNEW(rt::Value(caption), rt::Value(choose), {}, rt::Value(row), rt::Value(0), kButtonRadio)
        ->self();
  };
  form->add(radio("             Drukarka standardowa: ", 0, 3));
  form->add(radio("                  Drukarka igłowa: "_cp852, 1, 4));
  // In mode 1 the extra buttons take rows 6 and 8 and "Zapisz" joins the lower row; otherwise it
  // moves up to row 6.
  const int saveRow = mode == 1 ? 8 : 6;
  if (mode == 1) {
    form->add(pushButton("Konfiguracja", button([&d] {
                           WINPRNSETPARAM(d.position, std::string(PRNCONFGET(11).textOr()), 6);
                         }),
                         6, 0, shownKnown)
                  ->self());
    form->add(pushButton("Test raportu", button(WINTSTRPT), 6, 21, shownKnown)->self());
    form->add(pushButton("Test formularza", button(WINTSTFRM), 6, 36, shownKnown)->self());
    form->add(pushButton("Zastąp systemowymi"_cp852, button([&d] {
                           // WINPRNFROMWIN puts a new array in place once the user agrees, so an
                           // unchanged pointer means refusal. Holding the old array here also
                           // keeps its address from being used again for the new one.
                           const rt::ArrayRef before = printerList().array();
                           WINPRNFROMWIN();
                           // Refused, the list and the shown record stay as they were.
                           if (printerList().array() == before) return;
                           d.position = records().size() > 0 ? 1 : 0;
                           PRNCONFSG(d.position > 0 ? records().get(1) : newPrinterRecord());
                           rebuildNames(d);
                         }),
                         8, 0)
                  ->self());
    form->add(pushButton("Dopisz", button(WINADDPRN), 8, 21)->self());
    form->add(pushButton("Usuń"_cp852, button(WINDELPRN), 8, 30)->self());
  }
  auto save = rt::makeBlock([&d](rt::Args& a) {
    d.result = 1;
    // Ends the form as written, which WINPRNSET sees as answer 1; it then returns the result set
    // above.
    if (auto f = std::dynamic_pointer_cast<ui::Get>(a[0].object())) f->exitState = ui::kExitWrite;
    return rt::Value();
  });
  form->add(BUTTONNEW(rt::Value("Zapisz"), rt::Value(save), {}, rt::Value(saveRow), rt::Value(38), kButtonOk)
                ->self());
  return form;
}

// Step 7: the list takes the shown record and is stored, unless the user keeps the stored list
// after deleting every printer.
void confirmList(ListDialog& d) {
  if (d.position == 0) {
    const int answer = MYALERT(rt::Value("Usunięto wszystkie drukarki. Zatwierdzić zmiany ?"_cp852),
                               rt::arrayOf({rt::Value("Zatwierdzenie"), rt::Value("Rezygnacja")}));
    // Esc counts as refusal too: the stored list is read again and the deletions are dropped.
    if (answer != 1) {
      WINUPDATEPRN();
      return;
    }
    PRNSSAVECONFIG();
    return;
  }
  // The last shown record is written to its place here; records shown before it went back when
  // WINPRNCHNG moved away from them.
  WINUPDATEPRN(rt::Value(d.position), rt::Value(1));
}

}  // namespace

int WINPRNSET(int mode) {
  // Which printers the server knows decides what the dialog offers: it is asked now, not at start.
  readServerPrinters();
  if (GETDEFPRINTERNAME().empty() && records().size() == 0) {
    const int answer = MYALERT(rt::Value("Brak zdefiniowanych drukarek."),
                               rt::arrayOf({rt::Value("Przepisz z Windows"), rt::Value("Rezygnacja")}));
    if (answer == 1) WINPRNFROMWIN();
  }
  // Tested again because the user may have refused the copy above, or none of the server's
  // printers could be read.
  if (records().size() == 0) {
    MYALERT(rt::Value("Brak zainstalowanych drukarek"));
    return 1;
  }
  // Esc drops every change of the dialog, the record it made current included.
  const rt::Value before = PRNCONFSG();
  ListDialog d;
  d.position = 1;
  PRNCONFSG(records().get(1));
  rebuildNames(d);
  ListDialog* outer = openList;
  openList = &d;
  const rt::ArrayRef form = listForm(d, mode);
  const int answer = MYALERT(rt::Value("Parametry wydruków"_cp852), rt::Value(form));
  openList = outer;
  if (answer == 1) {
    confirmList(d);
    return d.result;
  }
  WINUPDATEPRN();
  PRNCONFSG(before);
  return 2;
}

int WINPRNCHNG(int position) {
  ListDialog* d = openList;
  if (d == nullptr) return 0;
  if (position < 1 || static_cast<std::size_t>(position) > records().size()) {
    MYALERT(rt::Value("Brak parametrów drukarki."_cp852));
    return d->position;
  }
  // Edits are made on the current record, so it goes back to its place before another one takes
  // over; otherwise they would be lost on moving.
  if (d->position > 0) records().at(static_cast<std::size_t>(d->position)) = PRNCONFSG();
  d->position = position;
  PRNCONFSG(records().get(static_cast<std::size_t>(position)));
  redisplayForm();
  return position;
}

void WINCHNGSTD(int kind) {
  // Choosing the kind already set leaves field 14 alone, so a character set picked separately
  // stays. A record without field 22 counts as kind 0.
  if (PRNCONFGET(22).numOr(0) == kind) return;
  PRNCONFGET(22, rt::Value(kind));
  PRNCONFGET(14, rt::Value(kind == 1 ? 255 : 238));
}

void WINADDPRN() {
  ListDialog* d = openList;
  if (d == nullptr) return;
  const rt::Value offered = WINNEWPRNS();
  const rt::Array& names = *offered.array()->get(1).array();
  if (names.size() == 0) {
    MYALERT(rt::Value("Brak drukarek do dodania."));
    return;
  }
  AlertOptions options;
  options.fifth = rt::Value(1);
  const int chosen = MYALERT(rt::Value("Nowa drukarka"), rt::Value(offered.array()->get(1)), options);
  if (chosen < 1 || static_cast<std::size_t>(chosen) > names.size()) return;
  rt::Value record = newPrinterRecord();
  // WINPRNINITCONFIG reports its own failure; the list has not been touched yet at this point.
  if (!WINPRNINITCONFIG(std::string(names.get(static_cast<std::size_t>(chosen)).textOr()), record)) return;
  if (d->position == 0) {
    records().add(record);
    d->position = 1;
  } else {
    // The position does not move: with A, B, C and B shown, adding N gives A, N, C, B, and place 2
    // now shows N. B is appended from the current record, so its unsaved edits go with it.
    records().add(PRNCONFSG());
    records().at(static_cast<std::size_t>(d->position)) = record;
  }
  PRNCONFSG(record);
  rebuildNames(*d);
}

void WINDELPRN() {
  ListDialog* d = openList;
  if (d == nullptr || d->position == 0) return;
  if (PRNCONFGET(12).logicalOr(false)) {
    // Forgetting the name also lets WINPRNINITCONFIG mark a printer added later as default, if it
    // is the server's own default.
    setDefPrinterName("");
    MYALERT(rt::Value("Usunięto drukarkę domyślną systemu QZ-KVOR."_cp852));
  }
  if (records().size() > 1) {
    records().erase(static_cast<std::size_t>(d->position));
    // The printer before the deleted one is shown next: deleting 3 of 3 shows 2. Deleting the
    // first keeps position 1, where the former second now stands.
    if (d->position > 1) --d->position;
    PRNCONFSG(records().get(static_cast<std::size_t>(d->position)));
  } else {
    printerList() = rt::Value(rt::Array::make());
    PRNCONFSG(newPrinterRecord());
    d->position = 0;
    MYALERT(rt::Value("W systemie brak zdefiniowanych drukarek."));
  }
  rebuildNames(*d);
}

int WINCHOICEPRNPROPERTY() {
  AlertOptions options;
  options.fourth = rt::Value(1);
  const int answer = MYALERT(
      rt::Value(""), rt::arrayOf({rt::Value("Wybór drukarki"_cp852), rt::Value("Zmiana właściwości"_cp852)}),
      options);
  if (answer == 1) return PRNSLIST(true);
  if (answer == 2) PRNSETCONFIG();
  return 0;
}

int PRNSCHOICE() {
  const int position = PRNSGETDEFAULT();
  return position > 0 ? position : PRNSLIST();
}

// The two arrays run in parallel, and the positions count in the full list. If the server knows A
// and C but not B, the names are A, C and the positions 1, 3, so row 2 leads to record 3.
rt::Value PRNSLISTCONFIG(bool installedOnly) {
  rt::ArrayRef names = rt::Array::make(), positions = rt::Array::make();
  const rt::Array& list = *printerList().array();
  for (std::size_t i = 1; i <= list.size(); ++i) {
    const std::string name = field(list.get(i), 11);
    if (installedOnly && !knownToServer(name)) continue;
    names->add(rt::Value(name));
    positions->add(rt::Value(static_cast<int>(i)));
  }
  return rt::arrayOf({rt::Value(names), rt::Value(positions)});
}

void TMP(const rt::Value& record, const rt::Value& position, rt::Array& names, rt::Array& positions) {
  names.add(completePrinterRecord(record).array()->get(11));
  positions.add(position);
}

int PRNSLIST(bool mark) {
  const rt::Value config = PRNSLISTCONFIG(true);
  const rt::Array& names = *config.array()->get(1).array();
  const rt::Array& positions = *config.array()->get(2).array();
  const rt::Array& list = *printerList().array();
  if (names.size() == 0) return 0;
  rt::ArrayRef shown = rt::Array::make();
  int preselected = 1;
  for (std::size_t i = 1; i <= names.size(); ++i) {
    std::string name(names.get(i).textOr());
    if (mark) {
      const rt::Value& record = list.get(static_cast<std::size_t>(positions.get(i).num()));
      const bool isDefault =
          record.isArray() && record.array()->size() >= 12 && record.array()->get(12).logicalOr(false);
      if (isDefault && preselected == 1) preselected = static_cast<int>(i);
      // Both prefixes are two characters wide, which keeps the names aligned.
      name = (isDefault ? "■ "_cp852 : "  ") + name;
    }
    shown->add(rt::Value(name));
  }
  AlertOptions options;
  options.fifth = rt::Value(preselected);
  const int chosen = MYALERT(rt::Value("Proszę wybrać drukarkę."_cp852), rt::Value(shown), options);
  if (chosen < 1 || static_cast<std::size_t>(chosen) > names.size()) return 0;
  const int position = static_cast<int>(positions.get(static_cast<std::size_t>(chosen)).num());
  const rt::Value record = list.get(static_cast<std::size_t>(position));
  PRNCONFSG(record);
  // Taken from names, not from shown, whose texts may carry the default mark.
  setDefPrinterName(std::string(names.get(static_cast<std::size_t>(chosen)).textOr()));
  USTAW_SETPRN(field(record, 1), true);
  return position;
}

void registerPrinterDialogRoutines() {
  rt::defineRoutine("WINCHOICEPRNPROPERTY", [](rt::Args&) { return rt::Value(WINCHOICEPRNPROPERTY()); });
  rt::defineRoutine("SETUP", [](rt::Args&) {
    SETUP();
    return rt::Value();
  });
  rt::defineRoutine("SETUPD", [](rt::Args&) {
    SETUPD();
    return rt::Value();
  });
}

}  // namespace kvor
