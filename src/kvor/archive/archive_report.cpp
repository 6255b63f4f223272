// The reports of an archive run and of a restore run, filled into the temporary report.
#include "kvor/archive/archive.h"
#include "kvor/archive/archive_access.h"
#include "kvor/archive/archive_steps.h"
#include "kvor/base/error_texts.h"
#include "kvor/print/column_layout.h"
#include "kvor/print/print_loop.h"
#include "kvor/screen/progress.h"
#include "kvor/start/module_list.h"
#include "rt/cp852_literal.h"
#include "rt/dates.h"
#include "rt/routines.h"
#include "rt/strings.h"
#include "rt/variables.h"

using namespace rt::cp852_literals;

namespace kvor {

using archive::arrayOf;
using archive::digits;
using archive::member;
using archive::number;
using archive::text;

namespace {

// The width of the temporary report's text field.
constexpr int kReportWidth = 80;

// The data-set catalogue's entry of a class code, when the catalogue routine is there to ask.
rt::ArrayRef classEntry(const rt::Value& code) {
  // Without the routine, or for a code that is not text, the reports still come out: typeSuffix
  // then adds nothing, while treeLines leaves the class out of the tree.
  if (!code.isText() || !rt::routineExists("KVORSETFILES")) return nullptr;
  rt::Args args({code});
  return arrayOf(rt::callRoutine("KVORSETFILES", args));
}

// Element 2 of the catalogue entry is the text shown as the type; without an entry the suffix is
// empty, so the caller can append it unconditionally.
std::string typeSuffix(const rt::ArrayRef& group) {
  rt::ArrayRef entry = classEntry(member(group, kGrpClass));
  return entry ? ", typu: " + rt::ALLTRIM(text(entry, 2)) : std::string();
}

// A missing date gives an empty string, so the line keeps its column and the cell stays blank.
std::string shownDate(const rt::Value& date) { return date.isDate() ? rt::DTOC(date.date()) : std::string(); }

// TMPHEAD gets three texts: the title with the archive name, the description, and both joined in
// one line. The remaining facts go out as ordinary report lines, so this has to run before
// anything else is added to the report.
void heading(const std::string& title, const rt::ArrayRef& control, const rt::ArrayRef& catalogue) {
  const std::string name = text(control, kCtlName);
  const std::string description = rt::ALLTRIM(text(catalogue, kCatDescription));
  rt::Variables::assign("TMPHEAD", rt::arrayOf({rt::Value(title + name), rt::Value(description),
                                                rt::Value("Archiwum: " + name + ", " + description)}));
  TMPADDLINE("Z dnia: " + shownDate(member(catalogue, kCatDate)));
  TMPADDLINE("Z modułu: "_cp852 + SYSNAME(member(catalogue, kCatModule)));
  TMPADDLINE("Użytkownik: "_cp852 + std::string(member(catalogue, kCatUser).textOr()));
}

// The column heading and its rule under the layout of the widths; the layout stays set for the lines.
void columns(const rt::Value& widths, const rt::Value& titles) {
  // The widths go in first, because the next OUTLINE call sets out the titles under them. The same
  // call yields the total width, which makes the rule as long as the heading; a result that is not
  // a number gives a rule of length 0.
  const int width = int(OUTLINE(widths, rt::Value(true)).numOr(0));
  TMPADDLINE(std::string(OUTLINE(titles).textOr()));
  TMPADDLINE(rt::REPLICATE("-", width));
}

// Puts name, date and time first and then the numbers in the order given. Their count has to match
// the layout last set by columns: 3 + 4 cells for the seven widths of ARCREPORT, 3 + 3 for the six
// of RESTREPORT.
std::string fileLine(const rt::ArrayRef& file, std::initializer_list<double> numbers) {
  rt::ArrayRef values = rt::Array::make();
  values->add(rt::Value(rt::ALLTRIM(text(file, kFileName))));
  values->add(rt::Value(shownDate(member(file, kFileDate))));
  values->add(rt::Value(text(file, kFileTime)));
  for (double n : numbers) values->add(rt::Value(digits(n)));
  return std::string(OUTLINE(rt::Value(values)).textOr());
}

// Hands over the position counted from 1, the group and the size of the whole list. An entry that
// is not an array is passed over but keeps its position, so the numbers agree between the tree and
// the group sections.
template <class Visit>
void forEachGroup(const rt::ArrayRef& catalogue, Visit visit) {
  rt::ArrayRef groups = arrayOf(member(catalogue, kCatGroups));
  if (!groups) return;
  for (size_t i = 1; i <= groups->size(); ++i)
    if (rt::ArrayRef group = arrayOf(groups->at(i))) visit(i, group, groups->size());
}

// Stops at the first match. True also proves that the group has a file list, which is why the
// report loops use that list afterwards without testing it for null.
template <class Test>
bool anyFile(const rt::ArrayRef& group, Test test) {
  rt::ArrayRef files = arrayOf(member(group, kGrpFiles));
  if (!files) return false;
  for (const rt::Value& f : files->items())
    if (f.isArray() && test(f.array())) return true;
  return false;
}

// A state that is not a number, or is negative, keeps the file out of the report of the archive
// run; 0 and above let it in.
bool archivedOrFailed(const rt::ArrayRef& file) {
  return member(file, kFileState).isNumber() && number(file, kFileState) >= 0;
}
// A positive state is an error number, which ARCREPORT passes to ERRDOSDESC; a missing state
// counts as 0, no failure.
bool failed(const rt::ArrayRef& file) { return number(file, kFileState, 0) > 0; }

// The position of the group with the number, 0 when none has it.
size_t groupPosition(const rt::ArrayRef& catalogue, const rt::Value& number) {
  size_t found = 0;
  forEachGroup(catalogue, [&](size_t i, const rt::ArrayRef& group, size_t) {
    // Testing `found` first keeps the earliest match when two groups carry the same number, since
    // the walk itself cannot be stopped.
    if (!found && number.isNumber() && member(group, kGrpNumber).numOr(-1) == number.num()) found = i;
  });
  return found;
}

// Walks three levels: departments, their data sets and the classes of each set. A node without a
// list below it still prints its own line, and a missing tree prints nothing.
void treeLines(const rt::ArrayRef& catalogue) {
  rt::ArrayRef departments = arrayOf(member(catalogue, kCatTree));
  if (!departments) return;
  rt::ArrayRef groups = arrayOf(member(catalogue, kCatGroups));
  for (const rt::Value& d : departments->items()) {
    rt::ArrayRef department = arrayOf(d);
    if (!department) continue;
    TMPADDLINE("Oddział: "_cp852 + rt::ALLTRIM(text(department, kNodeName)));
    rt::ArrayRef sets = arrayOf(member(department, kNodeList));
    if (!sets) continue;
    for (size_t s = 1; s <= sets->size(); ++s) {
      rt::ArrayRef set = arrayOf(sets->at(s));
      if (!set) continue;
      // TREEPREFIX wants the number of siblings still to come: with three sets the values are 2, 1
      // and 0, and the 0 draws the closing corner.
      const int setsAfter = int(sets->size() - s);
      TMPADDLINE(TREEPREFIX(setsAfter) + "Zestaw danych: " + rt::ALLTRIM(text(set, kNodeName)));
      rt::ArrayRef classes = arrayOf(member(set, kNodeList));
      if (!classes) continue;
      for (size_t c = 1; c <= classes->size(); ++c) {
        rt::ArrayRef entry = arrayOf(classes->at(c));
        const size_t position = groupPosition(catalogue, member(entry, kTreeClassGroup));
        rt::ArrayRef known = classEntry(member(entry, kTreeClassCode));
        // A class is shown when its group is in this archive and the data-set catalogue knows its
        // code; otherwise it gets no line.
        if (!position || !known) continue;
        // A position other than 0 came from this same list, so `groups` cannot be null here.
        rt::ArrayRef group = arrayOf(groups->at(position));
        TMPADDLINE(TREEPREFIX(setsAfter, int(classes->size() - c)) + std::to_string(position) +
                   ". Grupa danych: " + rt::ALLTRIM(text(group, kGrpName)) +
                   ", typu: " + rt::ALLTRIM(text(known, 2)));
      }
    }
  }
}

}  // namespace

// Each number says how many siblings follow at that level, and arguments that are not numbers are
// left out. The last level draws the branch, the earlier ones draw a bar or blanks: (1, 0) gives
// "│  └─ ", and (0, 2) gives "   ├─ ".
std::string TREEPREFIX(const rt::Value& a, const rt::Value& b, const rt::Value& c, const rt::Value& d) {
  std::vector<double> levels;
  for (const rt::Value* level : {&a, &b, &c, &d})
    if (level->isNumber()) levels.push_back(level->num());
  std::string prefix;
  for (size_t i = 0; i < levels.size(); ++i) {
    const bool last = levels[i] == 0;
    if (i + 1 < levels.size())
      prefix += last ? "   " : "│  "_cp852;
    else
      prefix += last ? "└─ "_cp852 : "├─ "_cp852;
  }
  return prefix;
}

bool ARCREPORT(const rt::Value& controlValue, const rt::Value& catalogueValue) {
  rt::ArrayRef control = arrayOf(controlValue);
  rt::ArrayRef catalogue = arrayOf(catalogueValue);
  heading("Raport tworzenia archiwum: ", control, catalogue);
  TMPADDLINE("Ilość części: "_cp852 + digits(number(catalogue, kCatParts)));
  TMPADDLINE(rt::REPLICATE("=", kReportWidth));
  treeLines(catalogue);
  TMPADDLINE(rt::REPLICATE("=", kReportWidth));
  // The title lines of groups with a failed file are kept here and repeated at the end, where they
  // are easier to find than among the file lists.
  std::vector<std::string> failedGroups;
  forEachGroup(catalogue, [&](size_t i, const rt::ArrayRef& group, size_t count) {
    // A group with nothing to show is dropped whole, yet the following groups keep their catalogue
    // numbers.
    if (!anyFile(group, archivedOrFailed)) return;
    const std::string name = rt::ALLTRIM(text(group, kGrpName));
    ODOMETER1("Tworzenie raportu z archiwacji.", "Grupa danych: " + name, double(count), double(i));
    const std::string line = std::to_string(i) + ". Grupa danych: " + name + typeSuffix(group);
    TMPADDLINE(line);
    TMPADDLINE("Katalog grupy: " + text(group, kGrpDirectory));
    columns(rt::arrayOf({12, 8, 5, -10, -10, -10, -10}),
            rt::arrayOf({"Zbiór"_cp852, "Data", "Czas", "Rozmiar", "Zachowane", "Dysk", "Offset"}));
    rt::ArrayRef files = arrayOf(member(group, kGrpFiles));
    for (const rt::Value& f : files->items()) {
      rt::ArrayRef file = arrayOf(f);
      // The group passed because of at least one file; its other files still have to be tested one
      // by one.
      if (!file || !archivedOrFailed(file)) continue;
      TMPADDLINE(fileLine(file, {number(file, kFileSize), number(file, kFileStored), number(file, kFilePart),
                                 number(file, kFilePosition)}));
      // The state doubles as the error number, so the explanation follows directly under the line
      // of the file it belongs to.
      if (failed(file))
        TMPADDLINE(" UWAGA! - Błąd archiwacji: "_cp852 + ERRDOSDESC(int(number(file, kFileState))));
    }
    TMPADDLINE("");
    if (anyFile(group, failed)) failedGroups.push_back(line);
  });
  if (!failedGroups.empty()) {
    TMPADDLINE(rt::REPLICATE("=", kReportWidth));
    TMPADDLINE("UWAGA - błędy w czasie archiwacji!"_cp852);
    for (const std::string& line : failedGroups) TMPADDLINE(line);
  }
  TMPADDLINE("");
  return true;
}

// Reads the results that RESTORE left in the catalogue: each chosen file has a restore record with
// the bytes written and the error, so this must be given the same catalogue after the run.
bool RESTREPORT(const rt::Value& controlValue, const rt::Value& catalogueValue) {
  rt::ArrayRef control = arrayOf(controlValue);
  rt::ArrayRef catalogue = arrayOf(catalogueValue);
  heading("Raport odtwarzania archiwum: ", control, catalogue);
  TMPADDLINE("Nazwa zbiorów: "_cp852 + text(control, kCtlName));
  TMPADDLINE("Ilość części: "_cp852 + digits(number(catalogue, kCatParts)));
  TMPADDLINE(rt::REPLICATE("=", kReportWidth));
  // Clearing a file's restore record, as checkFile does when the user declines a damaged file,
  // also takes the file out of this report.
  auto chosen = [](const rt::ArrayRef& file) {
    return member(file, kFileState).numOr(-1) == kStateArchived && member(file, kFileRestore).isArray();
  };
  forEachGroup(catalogue, [&](size_t i, const rt::ArrayRef& group, size_t count) {
    if (!anyFile(group, chosen)) return;
    const std::string name = rt::ALLTRIM(text(group, kGrpName));
    ODOMETER1("Tworzenie raportu z odtwarzania.", "Grupa danych: " + name, double(count), double(i));
    TMPADDLINE("Grupa: " + name + typeSuffix(group));
    TMPADDLINE("Katalog grupy: " + text(group, kGrpDirectory));
    columns(rt::arrayOf({12, 8, 5, -10, -10, -10}),
            rt::arrayOf({"Zbiór"_cp852, "Data", "Czas", "Rozmiar", "Zachowane", "Odtworzone"}));
    rt::ArrayRef files = arrayOf(member(group, kGrpFiles));
    for (const rt::Value& f : files->items()) {
      rt::ArrayRef file = arrayOf(f);
      if (!file || !chosen(file)) continue;
      rt::ArrayRef state = arrayOf(member(file, kFileRestore));
      // The third number comes from the restore record, not from the catalogue's file entry: it is
      // what was really written.
      TMPADDLINE(
          fileLine(file, {number(file, kFileSize), number(file, kFileStored), number(state, kRestBytes)}));
      const int error = int(number(state, kRestError));
      if (error == 0) continue;
      std::string why = " Błąd odtwarzania: "_cp852 + ERRDOSDESC(error);
      // checkFile refuses such a file with a general error number, so this sentence adds the
      // actual reason by repeating the same test.
      if (!plainNames(rt::Value(file)))
        why += " Nazwa zbioru lub indeksu w archiwum nie jest prostą nazwą zbioru."_cp852;
      TMPADDLINE(why);
    }
    TMPADDLINE("");
  });
  TMPADDLINE("");
  return true;
}

}  // namespace kvor
