/*
 * Archives chosen data classes of the current data set and puts classes from an archive back into
 * it, asking the user at each step. MODULEARCHIVE has ARCHMODULE build a catalogue from the chosen
 * classes and passes it to ARCHIVE. MODULERESTORE gets control and catalogue from RESTGETDIR, has
 * RESTMODULE mark what is to go back, and then calls RESTORE with the same catalogue. The restore
 * steps share one RestoreChoice: chooseSet fixes the set first, then MARKALL or MARKINTER picks
 * groups, and both leave the marking to MARKGROUP, which writes into the catalogue's own arrays.
 */
#include "kvor/archive/data_groups.h"

#include <string_view>

#include "kvor/archive/archive.h"
#include "kvor/archive/data_set_catalogue.h"
#include "kvor/base/data_set_descriptor.h"
#include "kvor/base/module_identity.h"
#include "kvor/data/opener.h"
#include "kvor/screen/alert.h"
#include "kvor/screen/alert_items.h"
#include "kvor/screen/draw.h"
#include "kvor/screen/progress.h"
#include "rt/cp852_literal.h"
#include "rt/dates.h"
#include "rt/strings.h"

namespace kvor {

using namespace rt::cp852_literals;

namespace {

std::string trimmed(const rt::Value& v) { return rt::ALLTRIM(v.textOr()); }

// Anything that is not an array counts as an empty list, so loops over a missing catalogue entry
// simply run zero times.
rt::ArrayRef listOf(const rt::Value& v) { return v.isArray() ? v.array() : rt::Array::make(); }

// Two missing values are not the same number: both sides must hold one.
bool sameNumber(const rt::Value& a, const rt::Value& b) {
  return a.isNumber() && b.isNumber() && a.num() == b.num();
}

// Keeps the whole screen and puts it back when the dialogs are done.
class KeptScreen {
 public:
  KeptScreen() : saved_(scr().save(0, 0, scr().maxRow(), scr().maxCol())) {}
  ~KeptScreen() { scr().restore(0, 0, scr().maxRow(), scr().maxCol(), saved_); }
  // A copy would put the screen back a second time when it is destroyed.
  KeptScreen(const KeptScreen&) = delete;
  KeptScreen& operator=(const KeptScreen&) = delete;

 private:
  std::string saved_;
};

// Callers read the answer as the button's number from 1, and 0 as left without a choice. `first`
// is counted the same way; 0 leaves the option unset.
int ask(const std::string& text, std::initializer_list<const char*> buttons, int first = 0) {
  rt::ArrayRef labels = rt::Array::make();
  for (const char* b : buttons) labels->add(rt::Value(b));
  AlertOptions options;
  if (first > 0) options.fourth = rt::Value(first);
  return MYALERT(rt::Value(text), rt::Value(labels), options);
}

// Room in a multiple choice's selection for every row number with a blank after it.
std::string emptySelection(size_t rows) { return std::string(rows * 5, ' '); }

// The class's catalogue entry when the class is one with required files.
bool hasRequiredFiles(const rt::Value& code) { return ISCLASSREST(KVORSETFILES(code)); }

// The class's description from the data-set catalogue, "" for an unknown class.
std::string classDescription(const rt::Value& code) {
  rt::Value entry = KVORSETFILES(code);
  return entry.isArray() ? std::string(entry.array()->get(kSetDescription).textOr()) : std::string();
}

// One offered class of the current data set.
struct ClassRow {
  rt::Value code;
  rt::ArrayRef entry;       // data-set catalogue entry
  rt::ArrayRef dictionary;  // {directory, class number, class name, class code}
};

// The current data set's classes, in its own order, that the list names and that archive a file.
std::vector<ClassRow> archivableClasses(const rt::Value& classes) {
  std::vector<ClassRow> rows;
  const rt::Value& dictionary = SETDRVRPAR(6);
  // Without a class dictionary there is nothing to offer, and the empty list is returned.
  if (!dictionary.isHash()) return rows;
  for (const auto& [code, member] : dictionary.hash()->pairs()) {
    if (!member.isArray()) continue;
    // Codes are compared as they stand, without trimming, and only when both are text.
    bool listed = false;
    for (const rt::Value& c : listOf(classes)->items())
      listed = listed || (c.isText() && code.isText() && c.text() == code.text());
    if (!listed) continue;
    rt::Value entry = KVORSETFILES(code);
    if (!entry.isArray()) continue;
    // One file with a flag other than kFlagNotArchived is enough for the class to be offered; a
    // missing flag counts as 0.
    bool archived = false;
    for (const rt::Value& f : listOf(entry.array()->get(kSetFiles))->items())
      archived = archived || (f.isArray() && f.array()->get(kSetFileFlag).numOr(0) != kFlagNotArchived);
    if (archived) rows.push_back({code, entry.array(), member.array()});
  }
  return rows;
}

std::string withSeparator(std::string directory) {
  // "C:\DATA" becomes "C:\DATA\", while an empty directory stays empty, because a lone backslash
  // would mean the root of the drive.
  if (!directory.empty() && directory.back() != '\\') directory += '\\';
  return directory;
}

// Which rows to archive: all, or the user's choice; false on Esc.
bool chooseRows(const std::vector<ClassRow>& rows, std::vector<size_t>& chosen) {
  // Kept between calls, so the next dialog starts on the button used last. Leaving with Esc does
  // not change it.
  static int lastAnswer = 1;
  rt::ArrayRef items = rt::Array::make();
  for (size_t i = 0; i < rows.size(); ++i)
    items->add(MYALCHADD(rt::Value(rt::PADR(rows[i].entry->get(kSetDescription).textOr(), 20) + " " +
                                   std::string(rows[i].dictionary->get(3).textOr())),
                         rt::Value(static_cast<int>(i + 1))));
  const std::string title =
      "Archiwacja zestawu danych: "_cp852 + trimmed(SETDRVRPAR(5)) + ", " + trimmed(SETDRVRPAR(2));
  for (;;) {
    int answer = ask(title, {"Całość"_cp852, "Wybrane grupy danych"}, lastAnswer);
    if (answer == 0) return false;
    lastAnswer = answer;
    // The loop may come round again from the multiple choice, so each round starts with nothing
    // chosen.
    chosen.clear();
    if (answer == 1) {
      for (size_t i = 0; i < rows.size(); ++i) chosen.push_back(i);
      return true;
    }
    AlertOptions options;
    // Three rows give 15 blanks. The same option is read again by CHOOSED after the dialog, so
    // `options` has to outlive the call.
    options.fifth = rt::Value(emptySelection(rows.size()));
    options.help = rt::Value("__ARCMCHGR");
    int highlighted = MYALERT(rt::Value("Wybierz grupy danych do archiwowania"), rt::Value(items), options);
    // Esc here goes back to the first question; only Esc there gives up the whole choice.
    if (highlighted == 0) continue;
    for (size_t i = 0; i < rows.size(); ++i)
      if (CHOOSED(options.fifth, rt::Value(static_cast<int>(i + 1)))) chosen.push_back(i);
    // With no row ticked the highlighted one is taken: row 3 gives index 2.
    if (chosen.empty()) chosen.push_back(static_cast<size_t>(highlighted - 1));
    return true;
  }
}

}  // namespace

bool ARCHMODULE(rt::Value& catalogue, const rt::Value& classes) {
  // DEFCLASSES works on a variable of its own here, as `classes` is const.
  rt::Value list = classes;
  DEFCLASSES(list);
  const std::vector<ClassRow> rows = archivableClasses(list);
  // Every return from here on, the early one on Esc included, puts the screen back.
  KeptScreen screen;
  std::vector<size_t> chosen;
  if (!chooseRows(rows, chosen)) return false;
  // Started only after the choice is made, so that Esc leaves the caller's catalogue as it was.
  ARCCREATE(catalogue);
  const rt::Value department = SETDRVRPAR(4);
  const rt::Value set = SETDRVRPAR(1);
  // The tree is built from the top: the department, then the set under the department's number,
  // then in the loop each class under the set's number.
  ARCADD_GROUP(catalogue, rt::Value(trimmed(SETDRVRPAR(5))), department);
  ARCADD_SET(catalogue, department, rt::Value(trimmed(SETDRVRPAR(2))), set);
  double done = 0;
  for (size_t i : chosen) {
    const ClassRow& row = rows[i];
    const std::string name(row.dictionary->get(3).textOr());
    // The count passed is that of the groups already finished: for four groups it runs 0, 1, 2, 3.
    ODOMETER1("Tworzenie definicji archiwum.",
              "Grupa danych: " + std::string(row.entry->get(kSetDescription).textOr()) + " " + name,
              static_cast<double>(chosen.size()), done++);
    // The class number goes to both the group and the tree's class entry. It is the link between
    // them on restore: groupNumberOf reads it from the tree and groupOf finds the group by it.
    const rt::Value number = row.dictionary->get(2);
    ARCADDGROUP(catalogue, rt::Value(name), rt::Value(withSeparator(trimmed(row.dictionary->get(1)))), number,
                row.code);
    ARCADD_CLASS(catalogue, set, row.code, number);
    // The call names no group, so a class's files are added in the same turn of the loop as its
    // ARCADDGROUP.
    for (const rt::Value& f : listOf(row.entry->get(kSetFiles))->items()) ARCADDXFILE(catalogue, f);
  }
  return true;
}

namespace {

// The classes of a set of the archive's tree.
rt::ArrayRef setClasses(const rt::ArrayRef& set) { return listOf(set->get(kNodeList)); }

bool setHasClass(const rt::ArrayRef& set, const rt::Value& code) {
  for (const rt::Value& c : setClasses(set)->items())
    if (c.isArray() && c.array()->get(kTreeClassCode).isText() && code.isText() &&
        c.array()->get(kTreeClassCode).text() == code.text())
      return true;
  return false;
}

// A set matches when it has every class of the list that has required files.
bool matches(const RestoreChoice& choice, const rt::ArrayRef& set) {
  // Classes without required files are passed over, so a list with none but those matches any set.
  for (const rt::Value& code : listOf(choice.classes)->items())
    if (hasRequiredFiles(code) && !setHasClass(set, code)) return false;
  return true;
}

// The group number the set gives the class, or nothing.
rt::Value groupNumberOf(const rt::ArrayRef& set, const rt::Value& code) {
  for (const rt::Value& c : setClasses(set)->items())
    if (c.isArray() && c.array()->get(kTreeClassCode).isText() && code.isText() &&
        c.array()->get(kTreeClassCode).text() == code.text())
      return c.array()->get(kTreeClassGroup);
  // MARKINTER tests for this empty value to show the class without a number.
  return {};
}

// The first group with the number wins. An empty number finds none, because sameNumber needs two
// numbers, so groupNumberOf's answer can be passed on unchecked.
rt::ArrayRef groupOf(const RestoreChoice& choice, const rt::Value& number) {
  for (const rt::Value& g : listOf(choice.catalogue->get(kCatGroups))->items())
    if (g.isArray() && sameNumber(g.array()->get(kGrpNumber), number)) return g.array();
  return nullptr;
}

// The departments and sets of the archive's tree, department by department.
struct TreeSet {
  rt::ArrayRef department;
  rt::ArrayRef set;
};
// The order matters to chooseSet, which lists the sets in it and turns the picked row back into an
// index. The entries refer to the tree's own nodes.
std::vector<TreeSet> treeSets(const rt::ArrayRef& catalogue) {
  std::vector<TreeSet> sets;
  for (const rt::Value& d : listOf(catalogue->get(kCatTree))->items()) {
    if (!d.isArray()) continue;
    for (const rt::Value& s : listOf(d.array()->get(kNodeList))->items())
      if (s.isArray()) sets.push_back({d.array(), s.array()});
  }
  return sets;
}

// Declined moves on to the next way of choosing a set; Stopped ends the choice altogether.
enum class Offer { Taken, Declined, Stopped };

Offer offer(const RestoreChoice& choice, const std::string& question) {
  switch (ask(choice.heading + question, {"Tak", "Nie", "Przerwij"})) {
    case 1:
      return Offer::Taken;
    case 2:
      return Offer::Declined;
    default:
      return Offer::Stopped;
  }
}

// The archive's data set to restore into the current one; null when none was chosen.
rt::ArrayRef chooseSet(const RestoreChoice& choice) {
  const std::vector<TreeSet> sets = treeSets(choice.catalogue);
  const std::string department = trimmed(SETDRVRPAR(5));
  const std::string setName = trimmed(SETDRVRPAR(2));
  // Both point into `sets`, which must not change while they are in use.
  const TreeSet* current = nullptr;
  const TreeSet* sameName = nullptr;
  for (const TreeSet& t : sets) {
    const bool named = trimmed(t.set->get(kNodeName)) == setName;
    // The current set has to agree in name and number, and so does its department. The first other
    // set with the same name is remembered separately, as it may come from another department.
    if (!current && named && sameNumber(t.set->get(kNodeNumber), SETDRVRPAR(1)) &&
        sameNumber(t.department->get(kNodeNumber), SETDRVRPAR(4)) &&
        trimmed(t.department->get(kNodeName)) == department)
      current = &t;
    else if (!sameName && named)
      sameName = &t;
  }
  // A set that lacks a required class is not offered here, but can still be picked from the full
  // list below.
  const bool currentOffered = current && matches(choice, current->set);
  if (currentOffered) {
    Offer answer = offer(choice, "Odtworzyć bieżący zestaw danych?"_cp852);
    if (answer != Offer::Declined) return answer == Offer::Taken ? current->set : nullptr;
  }
  // Asked only when the current set could not be offered. A user who declined the current set goes
  // straight to the list.
  if (!currentOffered && sameName && matches(choice, sameName->set)) {
    Offer answer = offer(choice, "Odtworzyć zestaw danych: "_cp852 + setName + ";z oddziału: "_cp852 +
                                     trimmed(sameName->department->get(kNodeName)) +
                                     ", do bieżącego oddziału: "_cp852 + department + " ?");
    if (answer != Offer::Declined) return answer == Offer::Taken ? sameName->set : nullptr;
  }
  if (sets.empty()) {
    MYALERT(rt::Value(choice.heading + "Nie ma nic do odtwarzania!"));
    return nullptr;
  }
  rt::ArrayRef items = rt::Array::make();
  for (const TreeSet& t : sets)
    items->add(rt::Value(trimmed(t.department->get(kNodeName)) + " " + trimmed(t.set->get(kNodeName))));
  AlertOptions options;
  options.fifth = rt::Value(1);
  options.help = rt::Value("__RESMCHGR");
  int picked =
      MYALERT(rt::Value(choice.heading + "Wybierz zestaw danych;do odtwarzania:"), rt::Value(items), options);
  // Row 2 gives sets[1]; 0, for a list left without a choice, and any number past the end give
  // null.
  return picked > 0 && static_cast<size_t>(picked) <= sets.size() ? sets[size_t(picked - 1)].set : nullptr;
}

// Shows the required files not archived until the user goes on or stops; true to go on.
bool acceptMissing(const RestoreChoice& choice) {
  // MARKGROUP fills `missing` with required files only, so other files that were not archived
  // raise no question.
  if (choice.missing.empty()) return true;
  for (;;) {
    switch (
        ask(choice.heading +
                "Archiwum niepełne!;;Do odtwarzania wybrano zbiory;które nie zostały zaarchiwowane!"_cp852,
            {"Pokaż braki"_cp852, "Odtwarzaj", "Przerwij"})) {
      case 1: {
        rt::ArrayRef lines = rt::Array::make();
        for (const std::string& path : choice.missing) lines->add(rt::Value(path));
        AlertOptions options;
        options.fifth = rt::Value(1);
        MYALERT(rt::Value(choice.heading + "Zbiory nie zaarchiwowane:"), rt::Value(lines), options);
        // Leaves only the switch: after the list has been shown the same question is asked again.
        break;
      }
      case 2:
        return true;
      default:
        return false;
    }
  }
}

}  // namespace

bool MARKGROUP(RestoreChoice& choice, const rt::Value& groupNumber) {
  rt::ArrayRef group = groupOf(choice, groupNumber);
  // Both refusals come before the first write, so a group that is turned down stays as it was in
  // the catalogue.
  if (!group || !group->get(kGrpClass).isText()) return false;
  bool found = false;
  const std::string directory = withSeparator(SETDRVRPATH(group->get(kGrpClass).text(), &found));
  // Data go back into the current data set only; a set without the class has no place for them.
  if (!found) return false;
  // Replaces the directory recorded in the archive, so that the files go to where the current data
  // set keeps this class.
  group->at(kGrpDirectory) = rt::Value(directory);
  for (const rt::Value& f : listOf(group->get(kGrpFiles))->items()) {
    if (!f.isArray()) continue;
    rt::ArrayRef file = f.array();
    // This may refer into the entry itself, so all that is needed from it is read before the
    // resize below.
    const rt::Value& state = file->get(kFileState);
    const std::string path = directory + trimmed(file->get(kFileName));
    const bool archived = state.isNumber() && state.num() == kStateArchived;
    const bool failed = state.isNumber() && state.num() > 0;
    const bool someStored = file->get(kFileStored).numOr(0) > 0;
    // A failed file with nothing stored is treated like one never archived. With some of it
    // stored, the user decides.
    if (!archived && !(failed && someStored)) {
      if (file->get(kFileFlag).numOr(0) == kFileRequired) choice.missing.push_back(path);
      continue;
    }
    // "Nie" comes first here, so only answer 2 restores the damaged file. "Nie" and Esc both skip
    // it, and it is not added to `missing`.
    if (failed && ask(choice.heading + "Nie zaleca się odtwarzania uszkodzonego zbioru:;"_cp852 + path +
                          ";Odtworzyć uszkodzony zbiór?"_cp852,
                      {"Nie", "Tak"}) != 2)
      continue;
    // An entry read from a medium may stop short of its restore state.
    if (file->size() < kFileEntrySize) file->resize(kFileEntrySize);
    // This pair marks the file for restore. Files skipped above keep whatever their entry held in
    // this place.
    file->at(kFileRestore) = rt::Value(rt::Array::of({0, 0}));
  }
  // Counts the group even when none of its files was marked.
  ++choice.marked;
  return true;
}

void MARKALL(RestoreChoice& choice) {
  // The result of MARKGROUP is not needed: a class that the current data set lacks is left out and
  // does not add to `marked`.
  for (const rt::Value& code : listOf(choice.classes)->items())
    if (hasRequiredFiles(code) && setHasClass(choice.set, code))
      MARKGROUP(choice, groupNumberOf(choice.set, code));
}

bool MARKINTER(RestoreChoice& choice) {
  rt::ArrayRef items = rt::Array::make();
  // Holds only the groups the archive has, in the order of their rows: the row with number n
  // stands for numbers[n - 1].
  std::vector<rt::Value> numbers;
  for (const rt::Value& code : listOf(choice.classes)->items()) {
    if (!hasRequiredFiles(code)) continue;
    const std::string description = rt::PADR(classDescription(code), 22);
    const rt::Value number = groupNumberOf(choice.set, code);
    rt::ArrayRef group = number.isNil() ? nullptr : groupOf(choice, number);
    if (group) {
      numbers.push_back(number);
      // The size is taken after the push, so numbering starts at 1. If the second of three classes
      // is not in the archive, the rows get 1, none and 2.
      items->add(MYALCHADD(rt::Value(description + " " + trimmed(group->get(kGrpName))),
                           rt::Value(static_cast<int>(numbers.size()))));
    } else {
      items->add(MYALCHADD(rt::Value(description), rt::Value()));
    }
  }
  AlertOptions options;
  // Sized by all rows, those without a number included, so there is always room for the numbered
  // ones.
  options.fifth = rt::Value(emptySelection(items->size()));
  options.help = rt::Value("__RESMCHGR");
  if (MYALERT(rt::Value(choice.heading + "Wybierz grupy danych do odtwarzania"), rt::Value(items), options) ==
      0)
    return false;
  bool any = false;
  for (size_t i = 0; i < numbers.size(); ++i)
    if (CHOOSED(options.fifth, rt::Value(static_cast<int>(i + 1)))) {
      // Says that a row was ticked, even if MARKGROUP then refuses the group; RESTMODULE tests
      // `marked` for that case.
      any = true;
      MARKGROUP(choice, numbers[i]);
    }
  return any;
}

bool RESTMODULE(const rt::Value& catalogue, const rt::Value& classes) {
  if (!catalogue.isArray()) return false;
  RestoreChoice choice;
  // Refers to the caller's array, which is how the marks reach RESTORE in MODULERESTORE.
  choice.catalogue = catalogue.array();
  choice.classes = classes;
  DEFCLASSES(choice.classes);
  choice.heading = "Archiwum: " + trimmed(choice.catalogue->get(kCatDescription)) + " (" +
                   rt::DTOC(choice.catalogue->get(kCatDate).dateOr()) + ");;";
  choice.set = chooseSet(choice);
  if (!choice.set) return false;
  // Only a complete set gets the question whether to restore everything. One that lacks a required
  // class goes straight to the multiple choice.
  if (matches(choice, choice.set)) {
    switch (ask(choice.heading + "Czy chcesz odtwarzać tylko niektóre grupy danych?"_cp852,
                {"Nie", "Tak", "Przerwij"})) {
      // "Nie" answers whether only some groups are wanted, so it means all of them.
      case 1:
        MARKALL(choice);
        break;
      case 2:
        if (!MARKINTER(choice)) return false;
        break;
      default:
        return false;
    }
  } else if (!MARKINTER(choice)) {
    return false;
  }
  // With no group marked the user is not asked about missing files.
  return choice.marked > 0 && acceptMissing(choice);
}

bool MODULEARCHIVE(const rt::Value& classes, const rt::Value& name, const rt::Value& description,
                   const rt::Value& drive, rt::Value* catalogue, rt::Value* control, const rt::Value& check) {
  const std::string module(GCFGNSS().textOr());
  rt::Value made;
  // The default name is cut after the prefix is added: module "abcdef" gives "ARC_ABCD". The
  // control is made before the dialogs, so it can be handed back even when they are left.
  rt::Value ctl = rt::Value(
      ARCCONTROL(name.isText() ? name : rt::Value(("ARC_" + rt::UPPER(module)).substr(0, 8)),
                 description.isText() ? description : rt::Value("Archiwacja danych modułu "_cp852 + module),
                 drive.isText() ? drive : rt::Value("A")));
  bool written = false;
  if (ARCHMODULE(made, classes)) {
    bool go = true;
    // The block gets the finished catalogue, and nothing has been written yet when it says no.
    if (check.isBlock()) go = !rt::EMPTY(check.block()->call(made));
    written = go && ARCHIVE(made, ctl);
  }
  // Handed back whatever the outcome; after Esc in the dialogs the catalogue is still empty.
  if (catalogue) *catalogue = made;
  if (control) *control = ctl;
  return written;
}

bool MODULERESTORE(const rt::Value& classes, rt::Value* catalogue, rt::Value* control,
                   const rt::Value& check) {
  rt::Value cat, ctl;
  bool restored = false;
  // The order counts: RESTMODULE needs the catalogue that RESTGETDIR delivers, and is not run when
  // no archive was picked.
  if (RESTGETDIR(ctl, cat, rt::Value(false)) && RESTMODULE(cat, classes)) {
    bool go = true;
    if (check.isBlock()) go = !rt::EMPTY(check.block()->call(cat));
    // The checks are erased below whatever the result, since an aborted restore may already have
    // replaced some tables.
    restored = go && RESTORE(ctl, cat);
  }
  // A restored table may differ from what the opener compared before.
  ERASECHECKED();
  // As in MODULEARCHIVE, both are handed back on failure too, so the caller has to go by the
  // returned value.
  if (catalogue) *catalogue = cat;
  if (control) *control = ctl;
  return restored;
}

}  // namespace kvor
