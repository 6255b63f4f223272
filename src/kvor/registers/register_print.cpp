/*
 * Prints the records of the current work area as a table, one column for each shown field, and
 * runs printing blocks either into the current print target or into a temporary file that is then
 * viewed. printRegister builds a report and passes its run to CALLPRINT as a block, so that the
 * target is set before the first record is printed. The line block counts records in the report's
 * cargo, and that count comes back as the block's result, which decides whether a preview opens.
 * Each CALLPRINT has its own UCIECZKA, through which a block can stop the ones after it.
 */
#include "kvor/registers/register_print.h"

#include <memory>
#include <string>

#include "kvor/print/device_output.h"
#include "kvor/print/print_loop.h"
#include "kvor/print/printer_handoff.h"
#include "kvor/print/printer_record.h"
#include "kvor/print/report_objects.h"
#include "kvor/registers/text_viewer.h"
#include "kvor/screen/alert.h"
#include "os/clock.h"
#include "os/file.h"
#include "os/files.h"
#include "rt/cp852_literal.h"
#include "rt/numbers.h"
#include "rt/routines.h"
#include "rt/strings.h"
#include "rt/transform.h"
#include "rt/variables.h"

namespace kvor {

using namespace rt::cp852_literals;

namespace {

// Returns a reference, so a field that is not an array yields a static empty value that outlives
// the call.
const rt::Value& member(const rt::Value& field, size_t i) {
  static const rt::Value none;
  return field.isArray() ? field.array()->get(i) : none;
}

// The field's caption: its label, else its table field's name, else nothing.
std::string captionOf(const rt::Value& field) {
  for (size_t i : {size_t(4), size_t(8)}) {
    const rt::Value& text = member(field, i);
    if (text.isText() && !text.text().empty()) return text.text();
  }
  return {};
}

// The print's line block: the report's cargo counts the records printed in its third member.
rt::Value countingLineBlock() {
  return rt::Value(rt::makeBlock([](rt::Args& a) {
    auto report = a[0].isObject() ? std::dynamic_pointer_cast<ReportObject>(a[0].object()) : nullptr;
    if (!report) return rt::Value();
    // An empty second argument marks the closing call, which must not add a record to the count.
    const bool closing = a[1].isNil();
    // The counters restart when COUNT() is 1, and are also created when the cargo is no array yet,
    // so a closing call without any record still leaves a 0 to read.
    if ((!closing && report->COUNT() == 1) || !report->CARGO().isArray())
      report->CARGO(rt::arrayOf({rt::Value(0), rt::Value(0), rt::Value(0)}));
    if (!closing) {
      rt::Array& cargo = *report->CARGO().array();
      cargo.at(3) = rt::Value(cargo.get(3).numOr(0) + 1, 0);
    }
    return rt::Value();
  }));
}

// A temporary print file's name: "$ps", the seconds since midnight, ".prn".
std::string temporaryName() { return "$ps" + rt::ALLTRIM(rt::STR(os::secondsSinceMidnight(), 5)) + ".prn"; }

// Claims a temporary print file no other run has, waiting for the seconds to give a free name; the
// name, or empty when no file could be made (the user has been told).
std::string claimTemporaryFile() {
  for (;;) {
    // At one o'clock in the morning the name is "$ps3600.prn"; the seconds never need more than
    // five digits (86399), which keeps the part before the dot within eight characters.
    const std::string name = temporaryName();
    os::Result<os::File> made = os::File::createNew(name);
    if (made.ok()) return name;
    // Only a taken name is worth waiting for, as the next second gives another one; any other
    // error would repeat for ever.
    if (made.error != os::dos::kExists) {
      MYALERT(rt::Value("Nie można utworzyć tymczasowego;zbioru wydrukowego"_cp852));
      return {};
    }
    os::clock().sleep(0.1);
  }
}

int runBlocks(const rt::Value& blocks) {
  std::vector<rt::Value> list;
  if (blocks.isArray())
    list = blocks.array()->items();
  else
    list.push_back(blocks);
  double sum = 0;
  for (const rt::Value& block : list) {
    // Read again before every block, so a block that sets it stops those after it while its own
    // result stays in the sum.
    const rt::Value stop = rt::Variables::get("UCIECZKA");
    if (stop.isLogical() && stop.logical()) break;
    if (!block.isBlock()) continue;
    const rt::Value result = block.block()->call();
    if (result.isNumber()) sum += result.num();
  }
  // The fraction is cut after summing: results of 1.5 and 1.5 give 3, not 2.
  return static_cast<int>(sum);
}

rt::Value byName(const char* routine) {
  return rt::routineExists(routine) ? rt::callRoutine(routine) : rt::Value();
}

}  // namespace

void F_FRMPRINT() {
  rt::CallFrame frame("F_FRMPRINT");
  WYDRUK();
}

int CALLPRINT(const rt::Value& blocks, bool preview) {
  rt::CallFrame frame("CALLPRINT");
  rt::Scope scope;
  scope.declare("UCIECZKA", rt::Value(false));
  if (!preview) return runBlocks(blocks);
  const std::string name = claimTemporaryFile();
  if (name.empty()) return -1;
  // Copied before the target changes, because both the failing and the normal way out need it to
  // put the old target back.
  const std::string old(PRNCONFGET(1).textOr());
  // A preview that cannot go into its own file prints nothing: it would land on the printer.
  if (!printerHandOff().selectTarget(name, true)) {
    (void)os::eraseFile(name);
    PRNCONFGET(1, rt::Value(old));
    return -1;
  }
  const int sum = runBlocks(blocks);
  // Output returns to the screen before the viewer opens, and the file is erased only after the
  // viewer has returned.
  SETDEVICE("SCREEN");
  if (sum > 0) VIEWFILE(name);
  (void)os::eraseFile(name);
  restoreTarget(old);
  return sum;
}

void printRegister(const rt::Value& fields, const rt::Value& scope, bool preview) {
  std::shared_ptr<SPRINT> report = SPRINTSUM(countingLineBlock());
  // A block is called once here to learn what it gives: a text becomes the key prefix for the
  // whole print, any other result makes the block itself the condition. A value that is neither
  // text nor block leaves both empty.
  const rt::Value value = scope.isBlock() ? scope.block()->call() : scope;
  const rt::Value prefix = value.isText() ? value : rt::Value();
  const rt::Value condition = !value.isText() && scope.isBlock() ? scope : rt::Value();

  auto captions = rt::Array::make(), columns = rt::Array::make(), widths = rt::Array::make();
  int total = 0;
  if (fields.isArray()) {
    for (const rt::Value& field : fields.array()->items()) {
      const rt::Value& column = member(field, 7);
      if (!column.isNumber() || column.num() <= 0) continue;
      const rt::Value& picture = member(field, 5);
      const rt::Value& current = member(field, 1);
      const rt::Value shown = picture.isText() ? rt::Value(rt::TRANSFORM(current, picture.text())) : current;
      // The column's width is the length of the shown value, so a value that is not text and has
      // no picture gets no column.
      if (!shown.isText()) continue;
      const int width = static_cast<int>(shown.text().size());
      const rt::Value& valueBlock = member(field, 2);
      captions->add(rt::Value(captionOf(field)));
      if (picture.isText()) {
        columns->add(rt::arrayOf({valueBlock, picture}));
      } else {
        // Without a picture the value block is wrapped so that it receives the whole field list;
        // the capture keeps that list alive until the report runs.
        columns->add(rt::Value(rt::makeBlock([valueBlock, fields](rt::Args&) {
          return valueBlock.isBlock() ? valueBlock.block()->call(fields) : valueBlock;
        })));
      }
      widths->add(rt::Value(width));
      // One more than the width for the gap between columns: widths of 10 and 5 add up to 17.
      total += width + 1;
    }
  }
  const std::string title = "Wydruk ewidencji ";
  report->NAME(title);
  report->RHEADER(rt::arrayOf({rt::arrayOf({rt::Value(title)}), rt::arrayOf({rt::Value(total)})}),
                  rt::Value(1));
  report->ADDPHEADER(rt::arrayOf({rt::Value(captions), rt::Value(widths)}));
  report->ADDLINE(rt::arrayOf({rt::Value(columns), rt::Value(widths)}));
  CALLPRINT(rt::Value(rt::makeBlock([report, prefix, condition](rt::Args&) {
              report->DBEXECUTE(prefix, condition);
              const rt::Value& cargo = report->CARGO();
              return cargo.isArray() ? rt::Value(cargo.array()->get(3).numOr(0), 0) : rt::Value(0);
            })),
            preview);
}

void F_FRMSTDPRINT(const rt::Value&, const rt::Value& preview) {
  rt::CallFrame frame("F_FRMSTDPRINT");
  printRegister(byName("GETCARGOP"), byName("GETS_FP"), preview.isLogical() && preview.logical());
}

void registerRegisterPrintRoutines() {
  rt::defineRoutine("F_FRMPRINT", [](rt::Args&) {
    F_FRMPRINT();
    return rt::Value();
  });
  rt::defineRoutine("F_FRMSTDPRINT", [](rt::Args& a) {
    F_FRMSTDPRINT(a[0], a[1]);
    return rt::Value();
  });
  rt::defineRoutine("CALLPRINT", [](rt::Args& a) {
    return rt::Value(CALLPRINT(a[0], a[1].isLogical() && a[1].logical()));
  });
}

}  // namespace kvor
