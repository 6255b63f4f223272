/*
 * Lets the user walk through folders and pick a file to save into or files to open. Both dialogs
 * loop over one folder at a time: list it, show its rows, then change the folder and go round
 * again or finish. chooseFileToSave passes the name through askName and takeName, whose empty
 * result sends the user back to the list. chooseFilesToOpen has runOpenList set marks in an
 * OpenListing. The folder keeps a trailing backslash throughout, since names are simply appended
 * to it.
 */
#include "kvor/screen/save_dialog.h"

#include <algorithm>
#include <vector>

#include "kvor/base/error_texts.h"
#include "kvor/base/module_identity.h"
#include "kvor/screen/alert.h"
#include "kvor/screen/alert_kinds.h"
#include "kvor/screen/bget.h"
#include "kvor/screen/colours.h"
#include "kvor/screen/dialog_window.h"
#include "kvor/screen/draw.h"
#include "os/directory.h"
#include "os/file.h"
#include "os/files.h"
#include "os/path_mapper.h"
#include "rt/cp852_literal.h"
#include "rt/strings.h"
#include "term/keys.h"
#include "ui/choice_list.h"

namespace kvor {

using namespace rt::cp852_literals;

namespace {

// Longest name the field takes; the field shows a part of it at a time.
constexpr int kNameLength = 120;

std::string currentFolder() {
  const std::string inner = os::currentDirectory();
  // The current directory is taken to come without drive or leading backslash: "DATA" on drive C
  // becomes "C:\DATA\", and an empty one becomes "C:\".
  return std::string(1, os::currentDrive()) + ":\\" + inner + (inner.empty() ? "" : "\\");
}

// The folder part of a name as a whole DOS path ending in "\", so that going up is cutting the last
// part; a relative one is taken from the current folder.
std::string wholeFolder(std::string folder) {
  std::replace(folder.begin(), folder.end(), '/', '\\');
  if (folder.empty()) return currentFolder();
  if (folder.back() != '\\') folder += '\\';
  if (folder.size() >= 2 && folder[1] == ':') return folder;
  if (folder[0] == '\\') return std::string(1, os::currentDrive()) + ":" + folder;
  return currentFolder() + folder;
}

std::string parentOf(const std::string& folder) {
  // The search starts before the closing backslash, so "C:\A\B\" gives "C:\A\"; "C:\" has no other
  // backslash and comes back unchanged. The folder must have at least two characters.
  const size_t last = folder.find_last_of('\\', folder.size() - 2);
  return last == std::string::npos ? folder : folder.substr(0, last + 1);
}

bool atRoot(const std::string& folder) { return folder.size() <= 3; }

struct Listing {
  std::vector<std::string> folders;
  std::vector<std::string> files;
};

Listing listFolder(const std::string& folder, const std::string& mask) {
  Listing l;
  const auto listed = os::listDirectory(folder, "D");
  // A folder that cannot be listed looks empty, so the dialogs still open and ".." still leads out
  // of it.
  if (!listed.ok()) return l;
  for (const os::DirEntry& e : listed.value) {
    if (e.attributes.find('D') != std::string::npos) {
      if (e.name != "." && e.name != "..") l.folders.push_back(e.name);
    } else if (os::dosMaskMatch(mask, e.name)) {
      l.files.push_back(e.name);
    }
  }
  return l;
}

// The name typed or taken from the list; "" when the field was left by Esc or left empty.
std::string askName(const std::string& title, const std::string& name) {
  std::string typed = rt::PADR(name, kNameLength);
  // The field reads and writes its value through this block, which refers to the local typed, so
  // it must not be called after askName returns.
  auto block = rt::makeBlock([&typed](rt::Args& args) {
    if (args.count() > 0 && args[0].isText()) typed = args[0].text();
    return rt::Value(typed);
  });
  rt::ArrayRef form = rt::Array::make();
  form->add(rt::Value(ALERTGET(block, rt::Value("NAZWA"), "@S50", nullptr, nullptr,
                               rt::Value("Nazwa pliku: "), {}, {}, {}, rt::Value(0), rt::Value(0))));
  if (MYALERT(rt::Value(title), rt::Value(form)) != 1) return "";
  return rt::ALLTRIM(typed);
}

// Whether an existing file may be written; the user is told why not.
bool writable(const std::string& file) {
  // Stays the reported reason when the file is not an ordinary one and so is not opened.
  int code = os::dos::kAccessDenied;
  // A folder, a pipe or a device is never a file to save into (opening a pipe would wait for ever).
  if (os::isOrdinaryFile(file)) {
    os::Result<os::File> opened = os::File::open(file, os::Access::Write);
    if (opened.ok()) {
      (void)opened.value.close();
      return true;
    }
    code = opened.error;
  }
  MYALERT(rt::Value("Brak dostępu do zbioru: "_cp852 + file + ";" + ERRDOSDESC(code)));
  return false;
}

// The file the typed name stands for in the folder; empty when it cannot be saved into.
std::string takeName(const SaveDialog& dialog, const std::string& folder, std::string name) {
  std::replace(name.begin(), name.end(), '/', '\\');
  // The dot is looked for only after the last separator, so that "A.B\raport" still gets its
  // extension: "A.B\raport.XML".
  const size_t base = name.find_last_of("\\:") == std::string::npos ? 0 : name.find_last_of("\\:") + 1;
  if (name.find('.', base) == std::string::npos && !dialog.extension.empty()) name += "." + dialog.extension;
  const bool placed = name.find_first_of("\\:") != std::string::npos;
  // A name typed with a folder or drive is used as it stands, not put under the listed folder.
  const std::string file = placed ? name : folder + name;
  if (!os::exists(file)) return file;
  if (!writable(file)) return "";
  const int answer = MYALERT(rt::Value("Zbiór "_cp852 + file + " istnieje.;Zastąpić go?"_cp852),
                             rt::arrayOf({rt::Value("Tak"), rt::Value("Nie")}));
  return answer == 1 ? file : "";
}

}  // namespace

std::string chooseFileToSave(const SaveDialog& dialog, const std::string& proposal) {
  const size_t slash = proposal.find_last_of("\\/:");
  std::string folder = wholeFolder(slash == std::string::npos ? "" : proposal.substr(0, slash + 1));
  std::string name = slash == std::string::npos ? proposal : proposal.substr(slash + 1);
  if (!os::exists(folder)) folder = currentFolder();
  int start = 1;
  for (;;) {
    const Listing l = listFolder(folder, dialog.mask);
    rt::ArrayRef items = rt::Array::make();
    items->add(rt::Value("Zapisz jako: " + name));
    const bool up = !atRoot(folder);
    if (up) items->add(rt::Value(".."));
    for (const std::string& f : l.folders) items->add(rt::Value("[" + f + "]"));
    for (const std::string& f : l.files) items->add(rt::Value(f));
    AlertOptions options;
    options.fifth = rt::Value(std::min<int>(start, static_cast<int>(items->size())));
    options.footer = rt::Value(dialog.filterName);
    const int chosen = MYALERT(rt::Value(dialog.title + ";" + folder), rt::Value(items), options);
    if (chosen <= 0) return "";
    start = 1;
    // The rows are the name row, ".." unless at the root, the folders, then the files, and the
    // index is cut down past each group in that order. With ".." and two folders, row 5 gives 4,
    // then 3, then 2 after the ".." test, and 2 - 2 = 0 is the first file.
    size_t at = static_cast<size_t>(chosen) - 1;
    if (at > 0) {
      --at;
      if (up && at-- == 0) {
        folder = parentOf(folder);
        continue;
      }
      if (at < l.folders.size()) {
        folder += l.folders[at] + "\\";
        continue;
      }
      // A picked file only fills in the name; the field still opens, so that it can be changed
      // before saving.
      name = l.files[at - l.folders.size()];
    }
    const std::string typed = askName(dialog.title, name);
    // name changes only after a non-empty entry, so Esc returns to the list with the earlier name;
    // a name refused by takeName stays for the next try.
    if (typed.empty()) continue;
    name = typed;
    if (std::string file = takeName(dialog, folder, name); !file.empty()) return file;
  }
}

namespace {

std::string filterRow(const OpenFilter& filter) { return "Pliki: " + filter.name + " (" + filter.mask + ")"; }
// Both prefixes have two characters, so marking a file does not change the row width that
// runOpenList measured for the box.
std::string fileRow(const std::string& name, bool marked) { return (marked ? "> " : "  ") + name; }

// The filter chosen from the list; the current one when the list is left by Esc.
size_t chooseFilter(const std::vector<OpenFilter>& filters, size_t current) {
  rt::ArrayRef items = rt::Array::make();
  for (const OpenFilter& f : filters) items->add(rt::Value(f.name + " (" + f.mask + ")"));
  AlertOptions options;
  options.fifth = rt::Value(static_cast<int>(current) + 1);
  const int chosen = MYALERT(rt::Value("Rodzaj plików"_cp852), rt::Value(items), options);
  return chosen > 0 ? static_cast<size_t>(chosen) - 1 : current;
}

// The rows of one folder in the open mode, with the marks Space sets on its files.
struct OpenListing {
  Listing listing;
  bool up = false;
  std::vector<std::string> rows;
  std::vector<bool> marked;  // per file
  size_t firstFile = 0;      // the row index of the first file

  OpenListing(const std::string& folder, const OpenFilter& filter)
      : listing(listFolder(folder, filter.mask)), up(!atRoot(folder)) {
    // Sorting has to come before the rows are built: rows and marks both refer to files by their
    // index in listing.files.
    std::sort(listing.folders.begin(), listing.folders.end());
    std::sort(listing.files.begin(), listing.files.end());
    rows.push_back(filterRow(filter));
    if (up) rows.push_back("..");
    for (const std::string& f : listing.folders) rows.push_back("[" + f + "]");
    firstFile = rows.size();
    for (const std::string& f : listing.files) rows.push_back(fileRow(f, false));
    marked.assign(listing.files.size(), false);
  }
  // The file of a 1-based row, or -1 for a row that is no file.
  long fileAt(int row) const {
    // With ".." and two folders firstFile is 4, so row 5 is file 0. The signed type lets rows
    // above the files come out negative: row 2 gives -3.
    const long at = static_cast<long>(row) - 1 - static_cast<long>(firstFile);
    return at >= 0 && at < static_cast<long>(listing.files.size()) ? at : -1;
  }
};

// Runs the list of the folder; the chosen row (1-based), 0 after Esc.
int runOpenList(const std::string& text, OpenListing& shown) {
  int width = 0;
  for (const std::string& row : shown.rows) width = std::max(width, static_cast<int>(row.size()));
  AlertOptions options;
  options.footer = rt::Value("Spacja - zaznaczenie pliku"_cp852);
  const AlertBoxLayout box = MYALERTBOX(
      alert::boxRequest(rt::Value(text), options).withChoices(static_cast<int>(shown.rows.size()), width));
  ui::ChoiceList list(box.contentTop, box.contentLeft, box.contentTop + std::max(box.contentRows, 1) - 1,
                      box.contentRight, shown.rows);
  list.setUserFunction([&](ui::ChoiceState& state) {
    if (state.mode == ui::ChoiceMode::NoItem) return ui::ChoiceAnswer::Abort;
    if (state.mode != ui::ChoiceMode::KeyException) return ui::ChoiceAnswer::Continue;
    // Space is answered with Continue so that the list stays open while files are marked; Enter
    // and Esc end it, and the other keys are answered with GoToLetter.
    if (state.key == term::K_SPACE) {
      const long file = shown.fileAt(state.current);
      if (file >= 0) {
        shown.marked[size_t(file)] = !shown.marked[size_t(file)];
        list.setItem(state.current, fileRow(shown.listing.files[size_t(file)], shown.marked[size_t(file)]));
      }
      return ui::ChoiceAnswer::Continue;
    }
    if (state.key == term::K_ENTER) return ui::ChoiceAnswer::Select;
    if (state.key == term::K_ESC) return ui::ChoiceAnswer::Abort;
    return ui::ChoiceAnswer::GoToLetter;
  });
  const std::string colour = scr().setColour(colourVariable("C_R"));
  const int chosen = list.run();
  scr().setColour(colour);
  DLGALERTEPILOG();
  return chosen;
}

}  // namespace

std::vector<std::string> chooseFilesToOpen(const std::string& title, const std::vector<OpenFilter>& filters,
                                           const std::string& startFolder) {
  if (filters.empty()) return {};
  std::string folder = wholeFolder(startFolder);
  if (startFolder.empty() || !os::exists(folder)) folder = currentFolder();
  size_t filter = 0;
  for (;;) {
    // Built anew on each pass, so marks do not carry over to another folder or filter.
    OpenListing shown(folder, filters[filter]);
    const int chosen = runOpenList(title + ";" + folder, shown);
    if (chosen <= 0) return {};
    if (chosen == 1) {
      filter = chooseFilter(filters, filter);
      continue;
    }
    // One is taken off for counting from 1 and one for the filter row, leaving 0 for the first row
    // after it.
    size_t at = static_cast<size_t>(chosen) - 2;
    if (shown.up && at-- == 0) {
      folder = parentOf(folder);
      continue;
    }
    if (at < shown.listing.folders.size()) {
      folder += shown.listing.folders[at] + "\\";
      continue;
    }
    std::vector<std::string> files;
    for (size_t i = 0; i < shown.marked.size(); ++i)
      if (shown.marked[i]) files.push_back(folder + shown.listing.files[i]);
    // Marks win over the row Enter was pressed on: that file is returned only when it is marked
    // itself or no file is.
    if (files.empty()) files.push_back(folder + shown.listing.files[at - shown.listing.folders.size()]);
    return files;
  }
}

rt::Value GETFILETOSAVE(const rt::Value& defaultName) {
  // Without a given name the proposal is the GCFGNS text with "_raport"; takeName adds ".XML" when
  // the name has no dot. An empty result means that the user left the list.
  const std::string proposal =
      defaultName.isText() ? std::string(defaultName.text()) : std::string(GCFGNS().textOr()) + "_raport";
  return rt::Value(chooseFileToSave({"Wybór pliku XML"_cp852, "Pliki XML", "*.XML", "XML"}, proposal));
}

}  // namespace kvor
