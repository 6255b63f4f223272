// The archive's parameter dialog and the drive choice.  A drive is offered when its folder exists,
// A and B included: an archive on a removable medium must be readable where it was written.
#include <vector>

#include "kvor/archive/archive.h"
#include "kvor/archive/archive_access.h"
#include "kvor/archive/archive_steps.h"
#include "kvor/screen/alert.h"
#include "kvor/screen/bget.h"
#include "kvor/screen/buttons.h"
#include "kvor/screen/drop_down.h"
#include "os/disk.h"
#include "rt/cp852_literal.h"
#include "rt/strings.h"

using namespace rt::cp852_literals;

namespace kvor {

using archive::arrayOf;
using archive::member;
using archive::setMember;
using archive::text;

namespace {

struct Drive {
  char letter;
  bool ready;
  std::string label;
};

// A to Z: the ready drives, and A and B also when not ready.
std::vector<Drive> offeredDrives() {
  std::vector<Drive> drives;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const bool ready = os::driveReady(letter);
    // The label is read only from a ready drive. A and B are listed either way, so a medium can
    // still be inserted after the choice.
    if (ready || letter <= 'B')
      drives.push_back({letter, ready, ready ? os::volumeLabel(letter) : std::string()});
  }
  return drives;
}

// A get/set block: called with an argument it stores it in member n, and in both cases it returns
// the member. The fields thus work on the control record itself, with no copy in between.
rt::BlockRef memberBlock(const rt::ArrayRef& control, size_t n) {
  return rt::makeBlock([control, n](rt::Args& a) {
    if (a.count() > 0) setMember(control, n, a[0]);
    return member(control, n);
  });
}

// Evaluated anew on each call, so the condition follows the part number. Used for the name,
// description and compression, it ties them to part 1, while the drive field has no such
// condition.
rt::BlockRef whileFirstPart(const rt::ArrayRef& control) {
  return rt::makeBlock([control](rt::Args&) { return rt::Value(archive::number(control, kCtlPart) == 1); });
}

BGetRef dropDown(const rt::ArrayRef& control, size_t n, const rt::Value& list, const char* prompt,
                 const char* help, int row, rt::BlockRef when) {
  rt::BlockRef getSet = memberBlock(control, n);
  // The caption is a block, not a fixed text, so that it can follow the member's current value.
  rt::BlockRef caption =
      rt::makeBlock([list, getSet](rt::Args&) { return rt::Value(DDARDISPLAY(list, getSet)); });
  rt::BlockRef action = rt::makeBlock([list, getSet](rt::Args& a) {
    // The field arrives as the first argument. After the list has been edited it is displayed
    // again so that its caption shows the new choice; an object of another type is ignored.
    if (auto field = std::dynamic_pointer_cast<ui::Get>(a[0].object())) {
      DDAREDIT(*field, list, getSet);
      field->display();
    }
    return rt::Value();
  });
  BGetRef field = BUTTONNEW(rt::Value(caption), rt::Value(action), rt::Value(help), row, 0, kButtonDropDown,
                            std::move(when));
  setCargoSlot(*field, kSlotPrompt, rt::Value(prompt));
  return field;
}

}  // namespace

bool READ(const rt::Value& controlValue, std::string_view title) {
  rt::ArrayRef control = arrayOf(controlValue);
  if (!control) return false;
  // The picture has eight positions, so the name is padded to be editable over its whole width. It
  // is trimmed again after the dialog, whatever the answer.
  setMember(control, kCtlName, rt::PADR(text(control, kCtlName), 8));
  rt::BlockRef firstPart = whileFirstPart(control);
  BGetRef name = ALERTGET(memberBlock(control, kCtlName), rt::Value("cArcName"), "@! NNNNNNNN", firstPart,
                          rt::makeBlock([control](rt::Args&) {
                            return rt::Value(!rt::ALLTRIM(text(control, kCtlName)).empty());
                          }),
                          rt::Value("Nazwa zbioru   "), {}, rt::Value("__ARCFNAME"), {}, 0, 0);
  BGetRef description =
      ALERTGET(memberBlock(control, kCtlDescription), rt::Value("cArcDesc"), "@S30", firstPart, nullptr,
               rt::Value("Opis archiwum  "), {}, rt::Value("__ARCFDESC"), {}, 1, 0);
  rt::Value drives = DDARNEW();
  // Each entry pairs a caption with the bare letter that goes into the control record: C labelled
  // DANE shows as "C:[DANE]", an A that is not ready as "A: Nie gotowy!".
  for (const Drive& d : offeredDrives())
    DDARADD(drives,
            rt::Value(std::string(1, d.letter) + ":" +
                      (d.ready ? (d.label.empty() ? std::string() : "[" + d.label + "]") : " Nie gotowy!")),
            rt::Value(std::string(1, d.letter)));
  rt::Value packing = DDARNEW();
  DDARADD(packing, rt::Value("Brak"), rt::Value(kPackNone));
  DDARADD(packing, rt::Value("Szybka"), rt::Value(kPackRuns));
  rt::Value form = rt::arrayOf(
      {rt::Value(name), rt::Value(description),
       rt::Value(dropDown(control, kCtlDrive, drives, "Napęd docelowy "_cp852, "__ARCDRIVE", 2, nullptr)),
       rt::Value(dropDown(control, kCtlCompression, packing, "Kompresja      ", "__ARCPACKI", 3, firstPart)),
       rt::Value(BUTTONOK({}, {}, 5, 12)), rt::Value(BUTTONCANCEL({}, {}, 5, 25))});
  const int answer = MYALERT(rt::Value(std::string(title) + ";;Podaj parametry archiwacji"), form);
  setMember(control, kCtlName, rt::ALLTRIM(text(control, kCtlName)));
  return answer != 0;
}

bool GETDRIVE(rt::Value& drive, std::string_view dialogText) {
  std::vector<Drive> ready;
  for (const Drive& d : offeredDrives())
    if (d.ready) ready.push_back(d);
  if (ready.empty()) {
    MYALERT(rt::Value("Brak dostępnych napędów do wyboru!"_cp852));
    return false;
  }
  // With a single ready drive there is nothing to ask; it is taken even if it differs from the one
  // passed in.
  if (ready.size() == 1) {
    drive = rt::Value(std::string(1, ready.front().letter));
    return true;
  }
  // Only the first letter counts, in upper case. With A, C and D ready, "d:" starts the list at
  // position 3; a drive that is not ready leaves the start at 1.
  const std::string current = rt::UPPER(rt::ALLTRIM(drive.textOr("A")));
  rt::ArrayRef items = rt::Array::make();
  int start = 1;
  for (const Drive& d : ready) {
    items->add(rt::Value(std::string(1, d.letter) + ": " + (d.label.empty() ? "" : "[" + d.label + "]")));
    if (!current.empty() && current[0] == d.letter) start = int(items->size());
  }
  AlertOptions options;
  options.fifth = rt::Value(start);
  std::string message = dialogText.empty() ? std::string() : std::string(dialogText) + ";;";
  const int chosen = MYALERT(rt::Value(message + "Wybierz napęd:"_cp852), rt::Value(items), options);
  // Positions count from 1 and Esc gives 0; the caller's drive is then left unchanged.
  if (chosen < 1 || chosen > int(ready.size())) return false;
  drive = rt::Value(std::string(1, ready[size_t(chosen - 1)].letter));
  return true;
}

}  // namespace kvor
