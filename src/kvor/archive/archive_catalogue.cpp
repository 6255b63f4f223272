// The control record, the catalogue and its tree, and the part names.
#include <cmath>
#include <cstdio>

#include "kvor/archive/archive.h"
#include "kvor/base/current_user.h"
#include "kvor/data/catalogue.h"
#include "rt/dates.h"
#include "rt/strings.h"

namespace kvor {

namespace {

rt::ArrayRef arrayOf(const rt::Value& value) { return value.isArray() ? value.array() : nullptr; }

// The list at member `at` of the node, made an empty array when it is not one.
rt::ArrayRef listAt(const rt::ArrayRef& node, size_t at) {
  // The result refers to the array held in the node itself, so adding to it changes the catalogue.
  // A list that is missing or of another type is replaced by an empty one, whatever the member
  // held.
  if (node->size() < at) node->resize(at);
  if (!node->at(at).isArray()) node->at(at) = rt::Value(rt::Array::make());
  return node->at(at).array();
}

// Values that are not numbers never match, not even each other. A node whose number is text or
// nothing is therefore never found, and adding it again appends another.
bool sameNumber(const rt::Value& a, const rt::Value& b) {
  return a.isNumber() && b.isNumber() && a.num() == b.num();
}

// The member of the list whose number sits at `at`, or null.
rt::ArrayRef findNode(const rt::ArrayRef& list, size_t at, const rt::Value& number) {
  for (const rt::Value& item : list->items())
    if (item.isArray() && sameNumber(item.array()->get(at), number)) return item.array();
  return nullptr;
}

}  // namespace

rt::ArrayRef ARCCONTROL(const rt::Value& name, const rt::Value& description, const rt::Value& drive) {
  rt::ArrayRef control = rt::Array::make(kControlSize);
  control->at(kCtlHandle) = -1;
  control->at(kCtlPart) = 0;
  control->at(kCtlPosition) = 0;
  // Trimmed before it is cut, so leading spaces do not use up the eight characters: "  KSIEGOWOSC"
  // becomes "KSIEGOWO". A text of spaces gives an empty name; the default is only for values that
  // are not text.
  control->at(kCtlName) =
      name.isText() ? rt::Value(rt::ALLTRIM(name.text()).substr(0, 8)) : rt::Value("ARCHIWUM");
  control->at(kCtlAborted) = false;
  std::string letter = drive.isText() ? rt::ALLTRIM(drive.text()).substr(0, 1) : std::string("A");
  control->at(kCtlDrive) = letter;
  control->at(kCtlDescription) = rt::PADR(description.isText() ? description.text() : "Nowe archiwum", 100);
  control->at(kCtlOverwrite) = false;
  control->at(kCtlCompression) = kPackNone;
  return control;
}

void ARCCREATE(rt::Value& catalogue, const rt::Value& system, const rt::Value& user, const rt::Value& extra) {
  rt::ArrayRef made = rt::Array::make(kCatalogueSize);
  made->at(kCatId) = int(std::floor(rt::SECONDS()));
  made->at(kCatDate) = rt::DATE();
  made->at(kCatModule) = system.isNumber() ? system : rt::Value(USER_SYSTEM());
  made->at(kCatUser) = user.isText() ? user : rt::Value(USER_STR());
  made->at(kCatDescription) = "";
  made->at(kCatParts) = 0;
  made->at(kCatExtra) = extra;
  made->at(kCatGroups) = rt::Value(rt::Array::make());
  made->at(kCatTree) = rt::Value(rt::Array::make());
  // The caller's value is replaced only when the new catalogue is complete; an array it held
  // before is not emptied or changed.
  catalogue = rt::Value(made);
}

void ARCADD_GROUP(const rt::Value& catalogue, const rt::Value& name, const rt::Value& number) {
  rt::ArrayRef cat = arrayOf(catalogue);
  if (!cat) return;
  rt::ArrayRef tree = listAt(cat, kCatTree);
  // The name is not compared: a department that already has this number keeps its old name.
  if (findNode(tree, kNodeNumber, number)) return;
  tree->add(rt::Value(rt::Array::of({name, number, rt::Value(rt::Array::make())})));
}

void ARCADD_SET(const rt::Value& catalogue, const rt::Value& department, const rt::Value& setName,
                const rt::Value& setNumber) {
  rt::ArrayRef cat = arrayOf(catalogue);
  if (!cat) return;
  // The department must have been added before; without it the set is dropped silently.
  rt::ArrayRef dept = findNode(listAt(cat, kCatTree), kNodeNumber, department);
  if (!dept) return;
  rt::ArrayRef sets = listAt(dept, kNodeList);
  if (findNode(sets, kNodeNumber, setNumber)) return;
  sets->add(rt::Value(rt::Array::of({setName, setNumber, rt::Value(rt::Array::make())})));
}

void ARCADD_CLASS(const rt::Value& catalogue, const rt::Value& setNumber, const rt::Value& classCode,
                  const rt::Value& groupNumber) {
  rt::ArrayRef cat = arrayOf(catalogue);
  if (!cat) return;
  for (const rt::Value& dept : listAt(cat, kCatTree)->items()) {
    if (!dept.isArray()) continue;
    rt::ArrayRef set = findNode(listAt(dept.array(), kNodeList), kNodeNumber, setNumber);
    if (!set) continue;
    rt::ArrayRef classes = listAt(set, kNodeList);
    // Classes are told apart by group number, not by class code. The search ends at the first
    // department with the set, so the same set number in a later department gets no class.
    if (!findNode(classes, kTreeClassGroup, groupNumber))
      classes->add(rt::Value(rt::Array::of({classCode, groupNumber})));
    return;
  }
}

void ARCADDGROUP(const rt::Value& catalogue, const rt::Value& name, const rt::Value& directory,
                 const rt::Value& groupNumber, const rt::Value& classCode, const rt::Value& extra) {
  rt::ArrayRef cat = arrayOf(catalogue);
  if (!cat) return;
  rt::ArrayRef group = rt::Array::make(kGroupSize);
  group->at(kGrpName) = name;
  group->at(kGrpDirectory) = directory;
  group->at(kGrpBytes) = 0;
  group->at(kGrpDate) = rt::Date{};
  group->at(kGrpExtra) = extra;
  group->at(kGrpFiles) = rt::Value(rt::Array::make());
  group->at(kGrpNumber) = groupNumber;
  group->at(kGrpClass) = classCode;
  // Groups are not checked for duplicates. The new one becomes the last, and so the one that the
  // following ARCADDFILE calls fill.
  listAt(cat, kCatGroups)->add(rt::Value(group));
}

void ARCADDFILE(const rt::Value& catalogue, const rt::Value& name, const rt::Value& flag,
                const rt::Value& indexes, const rt::Value& extra) {
  rt::ArrayRef cat = arrayOf(catalogue);
  if (!cat) return;
  rt::ArrayRef groups = listAt(cat, kCatGroups);
  // A file needs a group to belong to: before the first ARCADDGROUP call the entry is dropped
  // without an error.
  if (groups->empty() || !groups->items().back().isArray()) return;
  rt::ArrayRef entry = rt::Array::make(kFileEntrySize);
  entry->at(kFileName) = name.isText() ? name : rt::Value("UNKNOWN.");
  entry->at(kFileSize) = 0;
  entry->at(kFileStored) = 0;
  entry->at(kFilePart) = 0;
  entry->at(kFilePosition) = 0;
  entry->at(kFileChunks) = 0;
  entry->at(kFileState) = kStateToArchive;
  entry->at(kFileDate) = rt::Date{};
  entry->at(kFileTime) = "";
  entry->at(kFileFlag) = flag.isNumber() ? flag : rt::Value(kFileRequired);
  entry->at(kFileExtra) = extra;
  entry->at(kFileIndexes) = indexes;
  listAt(groups->items().back().array(), kGrpFiles)->add(rt::Value(entry));
}

void ARCADDXFILE(const rt::Value& catalogue, const rt::Value& entry, const rt::Value& extra) {
  rt::ArrayRef file = arrayOf(entry);
  if (!file) return;
  const rt::Value& what = file->get(1);
  const rt::Value& flag = file->get(3);
  // A flag that is missing or not a number counts as 0. Other values pass on unchanged as the
  // entry's flag, so 1 makes the file required and 2 takes it if present.
  if (!flag.isNumber() || flag.num() == 0) return;
  if (what.isNumber()) {
    int number = int(what.num());
    rt::Value dbf = KVORDBF(number);
    // A table number for which KVORDBF gives no text adds nothing, memo included. The index names
    // travel in the DBF's entry, while the memo file gets an entry of its own.
    if (!dbf.isText()) return;
    ARCADDFILE(catalogue, dbf, flag, KVORNTX(number), extra);
    rt::Value memo = KVORDBT(number);
    if (memo.isText() && !memo.text().empty()) ARCADDFILE(catalogue, memo, flag, {}, extra);
  } else if (what.isText()) {
    ARCADDFILE(catalogue, what, flag, {}, extra);
  }
}

std::string ARCHIVENAME(const rt::Value& drive, const rt::Value& control) {
  rt::ArrayRef ctl = arrayOf(control);
  std::string letter = rt::ALLTRIM(drive.textOr()).substr(0, 1);
  std::string name = ctl ? rt::ALLTRIM(ctl->get(kCtlName).textOr()) : std::string();
  int part = ctl ? int(ctl->get(kCtlPart).numOr(0)) : 0;
  char digits[16];
  // Three digits are the minimum width: part 7 gives "007", part 1000 would give "1000". With
  // drive "c:" and name ARCHIWUM, part 7 is c:\ARCHIWUM.007; the letter comes from the argument,
  // not the control record, and keeps its case.
  std::snprintf(digits, sizeof digits, "%03d", part);
  return letter + ":\\" + name + "." + digits;
}

}  // namespace kvor
