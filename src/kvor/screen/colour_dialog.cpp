/*
 * Lets the user choose the program's screen colours from a grid of foreground and background
 * pairs. KOLOR offers the entries in a menu and RUNCOLORS goes straight to one; both call
 * openDialog first, then editEntry, which runs MYCOLOR and stores its answer in the shared
 * colourRoles(). The colour variables are built from those roles, so composeColourVariables has to
 * follow a change of them. When something changed, askToSave offers to write the roles to the
 * file.
 */
#include "kvor/screen/colour_dialog.h"

#include <algorithm>
#include <array>

#include "kvor/base/upward_calls.h"
#include "kvor/screen/alert.h"
#include "kvor/screen/colours.h"
#include "kvor/screen/draw.h"
#include "kvor/screen/title_lines.h"
#include "rt/strings.h"
#include "term/keys.h"

namespace kvor {

namespace {
// The dialog's entries: label, help key and the role (from 1) each edits.
struct ColourEntry {
  const char* label;
  const char* helpKey;
  int role;
};
// Menu order differs from role order: the fifth entry edits role 7. One label is split in two
// literals because a hex escape runs on over hex digits, and the "e" after \x88 would be read as
// part of it.
constexpr ColourEntry kEntries[] = {
    {"Tekst normalny", "__C_NORMAL", 1},
    {"Tekst pod\x98wietlony", "__C_ENHANC", 2},
    {"Aktualne pole danych", "__C_GETACT", 3},
    {"Pozosta\x88"
     "e pola danych",
     "__C_GETPAS", 4},
    {"Aktywne menu", "__C_MENUAC", 7},
    {"Nieaktywne menu", "__C_MENUPA", 8},
    {"Tekst komunikat\xA2w", "__C_COMENT", 5},
    {"Tekst podpowiedzi", "__C_HELP", 6},
};

constexpr const char* kColourFile = "COLOR.CFG";

// The sixteen foregrounds in the picker's order, with their names; backgrounds are the same with
// "*" for "+" while the blink attribute is off, else the eight plain ones.
constexpr std::array<const char*, 16> kForegrounds = {"N", "N+", "B",  "B+",  "G",  "G+",  "BG", "BG+",
                                                      "R", "R+", "RB", "RB+", "GR", "GR+", "W",  "W+"};
constexpr std::array<const char*, 16> kNames = {
    "czarny",     "szary",          "niebieski", "jasno-niebieski", "zielony",   "jasno-zielony",
    "morski",     "jasno-morski",   "czerwony",  "jasno-czerwony",  "fioletowy", "jasno-fioletowy",
    "br\xA5zowy", "\xBE\xA2\x88ty", "bia\x88y",  "jasno-bia\x88y"};

// Picker co-ordinates of a cell: foreground index (0..15), background index (0..n-1).
struct Cell {
  int fg = 14, bg = 0;  // "W" on "N"
};

// Turns the picker's order, where plain and bright alternate, into the attribute number: "B+" at
// index 3 gives 1 + 8 = 9.
int foregroundNumber(int i) { return i / 2 + (i % 2) * 8; }

class Picker {
 public:
  // The blink state is read once, here, so it must be set before the picker is made; openDialog
  // does that for the dialog.
  Picker(int top, int left) : top_(top), left_(left), bright_(!scr().blink()) {}
  int backgrounds() const { return bright_ ? 16 : 8; }
  std::string fgCode(int i) const { return kForegrounds[size_t(i)]; }
  std::string bgCode(int i) const {
    if (!bright_) return kForegrounds[size_t(i * 2)];
    std::string code = kForegrounds[size_t(i)];
    if (code.back() == '+') code.back() = '*';
    return code;
  }
  std::string bgName(int i) const { return kNames[size_t(bright_ ? i : i * 2)]; }
  term::Attr attr(const Cell& c) const {
    return term::makeAttr(foregroundNumber(c.fg), bright_ ? foregroundNumber(c.bg) : c.bg);
  }
  int row(const Cell& c) const { return top_ + 2 + c.fg; }
  // Cells are three columns wide and start at left + 3, which leaves left + 2 free for the row
  // arrow. With 16 backgrounds the last cell ends at left + 50, inside the frame at left + 52.
  int column(const Cell& c) const { return left_ + 3 * (c.bg + 1); }
  std::string pair(const Cell& c) const { return fgCode(c.fg) + "/" + bgCode(c.bg); }

  // Compares with the codes the grid itself makes, ignoring case and outer blanks. While blink is
  // on, a bright background such as "W/B*" has no cell, and the search falls back to "W" on "N".
  Cell find(const std::string& colour) const {
    std::string wanted = rt::UPPER(rt::ALLTRIM(colour));
    for (int f = 0; f < 16; ++f)
      for (int b = 0; b < backgrounds(); ++b)
        if (pair({f, b}) == wanted) return {f, b};
    return Cell{};
  }

  void drawBox(const std::string& title) const {
    const int n = backgrounds();
    term::Attr frame = variablePair("C_S", "W/N");
    term::ScreenBatch batch(scr());
    scr().box(top_, left_, top_ + 20, left_ + 3 * n + 4, std::string(term::kFrameDouble) + " ", frame);
    scr().put(top_ + 18, left_ + 1, rt::REPLICATE("\xC4", 3 * n + 2), frame);
    std::string caption = " " + rt::UPPER(title) + " ";
    scr().put(top_, left_ + (3 * n + 5 - static_cast<int>(caption.size())) / 2, caption,
              variablePair("C_1", "W+/N"));
    for (int f = 0; f < 16; ++f)
      for (int b = 0; b < n; ++b) scr().put(row({f, b}), column({f, b}), " X ", attr({f, b}));
  }

  // Switching off redraws the cell and wipes both arrows. The line with the colour names is left,
  // since the next mark overwrites its full width.
  void mark(const Cell& c, bool on) const {
    const int n = backgrounds();
    term::Attr frame = variablePair("C_S", "W/N");
    term::ScreenBatch batch(scr());
    if (!on) {
      scr().put(row(c), column(c), " X ", attr(c));
      scr().put(row(c), left_ + 2, " ", frame);
      scr().put(top_ + 1, column(c) + 1, " ", frame);
      return;
    }
    term::Attr bracket = term::makeAttr(15, term::background(attr(c)));
    scr().put(row(c), column(c), "[", bracket);
    scr().put(row(c), column(c) + 1, "\xFE", attr(c));
    scr().put(row(c), column(c) + 2, "]", bracket);
    scr().put(row(c), left_ + 2, "\x10", frame);
    scr().put(top_ + 1, column(c) + 1, "\x1F", frame);
    scr().put(top_ + 19, left_ + 3, rt::PADC(std::string(kNames[size_t(c.fg)]) + "/" + bgName(c.bg), 3 * n),
              attr(c));
  }

 private:
  int top_, left_;
  bool bright_;  // bright backgrounds: sixteen of them
};

std::string entryTitle(const ColourEntry& entry) {
  std::string label = entry.label;
  label.erase(std::remove(label.begin(), label.end(), '\xFF'), label.end());
  return rt::ALLTRIM(label);
}

// Runs the picker for one entry; true when the role changed.
bool editEntry(const ColourEntry& entry) {
  // A reference into the shared roles, so the assignment below changes them at once; roles count
  // from 1, the array from 0.
  std::string& role = colourRoles()[size_t(entry.role - 1)];
  std::string chosen = MYCOLOR(3, 0, role, entryTitle(entry));
  bool changed = chosen != role;
  role = chosen;
  composeColourVariables(colourRoles());
  return changed;
}

// Step 1 of the dialog: blink off (for bright backgrounds), frame, the file read over the roles.
void openDialog() {
  scr().setBlink(false);
  RAMA();
  readColourFile(kColourFile, colourRoles());
  composeColourVariables(colourRoles());
}

enum class SaveAnswer { Back, Left };
// Asks whether to write the changed roles; writes them on "Tak".  A failed write puts `kept` back.
SaveAnswer askToSave(const ColourRoles& kept) {
  // Answer 0 sends KOLOR back to its menu. On "Nie" the new colours stay in use without being
  // written.
  int answer = MYALERT("Zapisa\x86 zmienion\xA5 definicj\xA9 kolor\xA2w ?", rt::arrayOf({"Tak", "Nie"}));
  if (answer == 0) return SaveAnswer::Back;
  if (answer == 1 && !writeColourFile(kColourFile, colourRoles())) {
    MYALERT(
        "B\x88\xA5"
        "d zapisu zbioru COLOR.CFG;;Definicje kolor\xA2w nie zosta\x88y zapisane !");
    colourRoles() = kept;
  }
  return SaveAnswer::Left;
}
}  // namespace

std::string MYCOLOR(int top, int left, const std::string& colour, const std::string& title) {
  Picker picker(top, left);
  const int n = picker.backgrounds();
  const int lastRow = scr().maxRow();
  int shape = scr().setCursorShape(0);
  std::string savedRow = scr().save(lastRow, 0, lastRow, scr().maxCol());
  // The same rectangle as the frame in drawBox; the restore below must use the same corners.
  std::string savedBox = scr().save(top, left, top + 20, left + 3 * n + 4);
  picker.drawBox(title);
  rt::Value help = callAbove("GETHELPITEM", {rt::Value("_COLORSELE")});
  callAbove("DISPHELPLINE", {help});

  Cell cell = picker.find(colour);
  int key = 0;
  while (key != term::K_ENTER && key != term::K_ESC) {
    picker.mark(cell, true);
    key = keys().inkey(0);
    // The mark is removed before the cell moves, as mark needs the old position to clean up.
    picker.mark(cell, false);
    if (key == term::K_UP) cell.fg = std::max(cell.fg - 1, 0);
    if (key == term::K_DOWN) cell.fg = std::min(cell.fg + 1, 15);
    if (key == term::K_LEFT) cell.bg = std::max(cell.bg - 1, 0);
    if (key == term::K_RIGHT) cell.bg = std::min(cell.bg + 1, n - 1);
    if (key == term::K_F1) callAbove("DISPHELPTEXT", {help});
  }
  scr().restore(top, left, top + 20, left + 3 * n + 4, savedBox);
  scr().restore(lastRow, 0, lastRow, scr().maxCol(), savedRow);
  scr().setCursorShape(shape);
  // Esc gives back the colour it was called with, in upper case, and not the cell reached.
  return key == term::K_ENTER ? picker.pair(cell) : rt::UPPER(colour);
}

void KOLOR() {
  // Copied before openDialog reads the file, so a failed write returns to the colours in use
  // before the dialog.
  const ColourRoles kept = colourRoles();
  openDialog();
  rt::ArrayRef labels = rt::Array::make(), helpKeys = rt::Array::make();
  for (const ColourEntry& e : kEntries) {
    labels->add(e.label);
    helpKeys->add(e.helpKey);
  }
  bool changed = false;
  int last = 1;
  for (;;) {
    KOLORS();
    RAMA0("USTAWIANIE KOLOR\xE0W");
    AlertOptions options;
    options.fifth = rt::Value(last);
    options.help = rt::Value(helpKeys);
    int entry = MYALERT("Wybierz", rt::Value(labels), options);
    if (entry > 0) {
      last = entry;
      // editEntry stands first in the "or"; the other way round, it would no longer be called once
      // something had changed.
      changed = editEntry(kEntries[entry - 1]) || changed;
      continue;
    }
    if (!changed || askToSave(kept) == SaveAnswer::Left) break;
  }
  // Needed after a failed write, when askToSave puts the old roles back without rebuilding the
  // variables.
  composeColourVariables(colourRoles());
}

void RUNCOLORS(const rt::Value& entry) {
  // The digit counts menu entries, not roles: "7" opens the seventh entry, which edits role 5.
  // Other characters fall outside 1 to 8 and nothing is opened.
  int n = entry.isText() && entry.text().size() == 1 ? entry.text()[0] - '0' : 0;
  if (n < 1 || n > 8) return;
  const ColourRoles kept = colourRoles();
  openDialog();
  if (editEntry(kEntries[n - 1])) askToSave(kept);
  composeColourVariables(colourRoles());
}

}  // namespace kvor
