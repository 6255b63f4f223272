/*
 * Edits a user menu held as an array of item arrays and writes it as a script of two lines per
 * item. DEF_MENU loops over a list of the items, changes the array in place and writes the file
 * only when the user agrees. ED_MENU edits one item through a form bound to a local draft and
 * copies the draft back on confirmation. The form's rules refuse bad text while it is typed;
 * writeItems checks every item array again through unwritable, because userMenuText itself checks
 * nothing.
 */
#include "kvor/screen/user_menu_editor.h"

#include <algorithm>
#include <memory>
#include <string_view>

#include "kvor/screen/alert.h"
#include "kvor/screen/bget.h"
#include "kvor/screen/buttons.h"
#include "kvor/screen/drop_down.h"
#include "kvor/screen/regions.h"
#include "os/files.h"
#include "rt/cp852_literal.h"
#include "rt/strings.h"

namespace kvor {

using namespace rt::cp852_literals;

namespace {

// At this count DEF_MENU stops offering the new entry and the insert button.
constexpr size_t kMostItems = 14;
// A name of 36 keeps the first script line short: at most 6 + 1 + 36 + 1 + 1 + 4 = 49 characters.
constexpr int kNameWidth = 36;
// Two full path fields would make 100 characters, more than the second line holds, hence the joint
// length check in ED_MENU.
constexpr int kPathWidth = 50;
// The script reader cuts its lines after 79 characters and reads the rest as a line of its own, which
// would end the reading of the whole menu.
constexpr size_t kScriptLineLimit = 79;
// What the second line holds besides the directory and the program: two ";" and three "Tak;"/"Nie;".
constexpr size_t kSecondLineFrame = 2 + 3 * 4;

// A member of an item that is not an array, or too short, reads as nothing.
rt::Value member(const rt::Value& item, size_t n) {
  return item.isArray() ? item.array()->get(n) : rt::Value();
}
std::string text(const rt::Value& item, size_t n) { return std::string(member(item, n).textOr()); }
bool flag(const rt::Value& item, size_t n) { return member(item, n).logicalOr(false); }
// Grows a short item first, so that a member which so far read as nothing can be stored.
void setMember(const rt::ArrayRef& item, size_t n, rt::Value value) {
  if (item->size() < n) item->resize(n);
  item->at(n) = std::move(value);
}

// The hot key as one character, a blank when there is none.
std::string keyOf(const rt::Value& item) {
  const std::string key = text(item, kItemKey);
  return key.empty() ? std::string(" ") : key.substr(0, 1);
}

// Kind 2 is written as ACTION; any other kind, a missing one included, becomes SHELL.
bool isNormalStart(const rt::Value& item) {
  const rt::Value kind = member(item, kItemKind);
  return kind.isNumber() && kind.num() == 2;
}

// A ";" would split the field, a control byte the line.
bool breaksField(std::string_view field) {
  // The cast matters where char is signed: Polish letters of code page 852 lie above 0x7F and
  // would compare as negative, so as control bytes.
  return std::any_of(field.begin(), field.end(),
                     [](char c) { return c == ';' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

struct ItemLines {
  std::string first, second;
};

// A normal start named "Edytor" with key "E" gives "ACTION;Edytor;E;0;;". Directory "C:\X",
// program "E.EXE" and the flags on, off, on give "C:\X;E.EXE;Tak;Nie;Tak;". The flags are written
// in the order Polish letters, clearing, pause.
ItemLines linesOf(const rt::Value& item) {
  ItemLines lines;
  lines.first = std::string(isNormalStart(item) ? "ACTION" : "SHELL") + ";" + text(item, kItemName) + ";" +
                keyOf(item) + ";0;;";
  lines.second = text(item, kItemDirectory) + ";" + text(item, kItemProgram) + ";";
  for (size_t n : {kItemPolish, kItemClear, kItemPause}) lines.second += flag(item, n) ? "Tak;" : "Nie;";
  return lines;
}

// Why the item cannot be written so that the script reads it back as it is; "" when it can.
std::string unwritable(const rt::Value& item) {
  for (size_t n : {kItemName, kItemDirectory, kItemProgram})
    if (breaksField(text(item, n))) return "średnik lub znak sterujący w opisie"_cp852;
  if (breaksField(keyOf(item))) return "średnik lub znak sterujący jako wywołanie"_cp852;
  const ItemLines lines = linesOf(item);
  if (lines.first.size() > kScriptLineLimit || lines.second.size() > kScriptLineLimit)
    return "wiersz skryptu dłuższy niż 79 znaków"_cp852;
  return {};
}

// The array's last element is not an item: a size of 4 means 3 items. Loops and insertions rely on
// that element staying last.
size_t itemCount(const rt::ArrayRef& items) { return items->empty() ? 0 : items->size() - 1; }

// Writes the items; false after a message when the file was not written.
bool writeItems(const rt::ArrayRef& items, const std::string& fileName) {
  // All items are checked before the file is touched, so one that cannot be written leaves the old
  // file as it was. Elements that are not arrays are skipped here just as in userMenuText.
  for (size_t i = 1; i <= itemCount(items); ++i) {
    if (!items->get(i).isArray()) continue;
    const std::string fault = unwritable(items->get(i));
    if (!fault.empty()) {
      MYALERT(rt::Value("Pozycji " + rt::ALLTRIM(text(items->get(i), kItemName)) +
                        " nie można zapisać w menu użytkownika:;"_cp852 + fault));
      return false;
    }
  }
  if (os::writeFile(fileName, userMenuText(items)) != 0) {
    MYALERT(rt::Value("Wystapił błąd zapisu menu użytkownika;do pliku "_cp852 + fileName));
    return false;
  }
  return true;
}

// --- the item form ---

rt::BlockRef textBlock(std::string& value) {
  return rt::makeBlock([&value](rt::Args& args) {
    if (args.count() > 0 && args[0].isText()) value = args[0].text();
    return rt::Value(value);
  });
}

// A check that shows the first refusal of the field's text as a message and keeps the field.
template <class Refusal>
rt::BlockRef refusing(Refusal refusal) {
  return rt::makeBlock([refusal](rt::Args& args) {
    const auto field = args.count() > 0 && args[0].isObject()
                           ? std::dynamic_pointer_cast<ui::Get>(args[0].object())
                           : nullptr;
    const std::string why = field ? refusal(rt::ALLTRIM(field->buffer())) : std::string();
    if (why.empty()) return rt::Value(true);
    MYALERT(rt::Value(why));
    return rt::Value(false);
  });
}

BGetRef textField(std::string& value, const char* name, const std::string& picture, const std::string& prompt,
                  int row, int column, rt::BlockRef valid) {
  return ALERTGET(textBlock(value), rt::Value(name), picture, nullptr, std::move(valid), rt::Value(prompt),
                  {}, {}, {}, rt::Value(row), rt::Value(column));
}

// Both blocks share the caller's flag by reference. The toggle redraws the field itself, since
// otherwise the mark on screen would still show the old state.
BGetRef checkBox(bool& on, const std::string& caption, int row) {
  auto shown = rt::makeBlock([&on](rt::Args&) { return rt::Value(on ? "[X]" : "[ ]"); });
  auto toggle = rt::makeBlock([&on](rt::Args& args) {
    on = !on;
    if (args.count() > 0 && args[0].isObject())
      if (auto field = std::dynamic_pointer_cast<ui::Get>(args[0].object())) field->display();
    return rt::Value(true);
  });
  BGetRef box =
      BUTTONNEW(rt::Value(shown), rt::Value(toggle), {}, rt::Value(row), rt::Value(10), kButtonCheck);
  setCargoSlot(*box, kSlotDescription, rt::Value(caption));
  return box;
}

// The number beside each text is what ends up in the item, and isNormalStart tests for the 2.
// Display and editing go through the same getSet block, so the redraw after DDAREDIT shows the new
// choice.
BGetRef kindList(rt::Value& kind) {
  rt::Value list = DDARNEW();
  DDARADD(list, rt::Value("Uruchomienie normalne"), rt::Value(2));
  DDARADD(list, rt::Value("Szybkie wywołanie"_cp852), rt::Value(3));
  auto getSet = rt::makeBlock([&kind](rt::Args& args) {
    if (args.count() > 0 && !args[0].isNil()) kind = args[0];
    return kind;
  });
  auto shown = rt::makeBlock([list, getSet](rt::Args&) { return rt::Value(DDARDISPLAY(list, getSet)); });
  auto open = rt::makeBlock([list, getSet](rt::Args& args) {
    if (auto field = std::dynamic_pointer_cast<ui::Get>(args[0].object())) {
      DDAREDIT(*field, list, getSet);
      field->display();
    }
    return rt::Value();
  });
  BGetRef field =
      BUTTONNEW(rt::Value(shown), rt::Value(open), {}, rt::Value(0), rt::Value(0), kButtonDropDown);
  setCargoSlot(*field, kSlotPrompt, rt::Value("Rodzaj operacji "));
  return field;
}

// What the form edits, copied from the item and given back only on confirmation.
struct ItemDraft {
  rt::Value kind;
  std::string key, name, directory, program;
  bool polish, clear, pause;
};

}  // namespace

// Makes a separate array for every call; DEF_MENU puts it into the menu only after ED_MENU has
// confirmed it, so a cancelled insertion leaves nothing behind.
rt::ArrayRef newUserMenuItem() {
  return rt::Array::of({rt::Value(2), rt::Value(0), rt::Value(""), rt::Value(""), rt::Value(""),
                        rt::Value(""), rt::Value(""), rt::Value(true), rt::Value(true), rt::Value(true),
                        rt::Value("")});
}

// Every line, the last included, ends in CR LF. A menu without items gives an empty text.
std::string userMenuText(const rt::ArrayRef& items) {
  std::string content;
  for (size_t i = 1; i <= itemCount(items); ++i) {
    if (!items->get(i).isArray()) continue;
    const ItemLines lines = linesOf(items->get(i));
    content += lines.first + "\r\n" + lines.second + "\r\n";
  }
  return content;
}

// Returns true only when the form was confirmed; otherwise the item stays exactly as it was. The
// number appears in the title and nowhere else.
bool ED_MENU(const rt::ArrayRef& item, int number) {
  const rt::Value itemValue(item);
  // The texts are padded to the field widths to leave room for typing; the padding is trimmed off
  // again on the way back.
  ItemDraft d{member(itemValue, kItemKind),
              rt::PADR(keyOf(itemValue), 1),
              rt::PADR(text(itemValue, kItemName), kNameWidth),
              rt::PADR(text(itemValue, kItemDirectory), kPathWidth),
              rt::PADR(text(itemValue, kItemProgram), kPathWidth),
              flag(itemValue, kItemPolish),
              flag(itemValue, kItemClear),
              flag(itemValue, kItemPause)};
  auto nameRule = [](const std::string& name) -> std::string {
    if (name.empty()) return "Proszę określić nazwę pozycji"_cp852;
    if (breaksField(name)) return "Nazwa opcji nie może zawierać średnika ani znaków sterujących"_cp852;
    return {};
  };
  auto directoryRule = [](const std::string& directory) -> std::string {
    return breaksField(directory) ? "Katalog nie może zawierać średnika ani znaków sterujących"_cp852
                                  : std::string();
  };
  // The directory is checked with the program: together they make the item's second line.
  auto programRule = [&d](const std::string& program) -> std::string {
    if (program.empty()) return "Proszę określić nazwę programu"_cp852;
    if (breaksField(program)) return "Program nie może zawierać średnika ani znaków sterujących"_cp852;
    const size_t together = rt::ALLTRIM(d.directory).size() + program.size();
    if (together + kSecondLineFrame > kScriptLineLimit)
      return "Katalog i program mają razem "_cp852 + std::to_string(together) + " znaków;najwyżej "_cp852 +
             std::to_string(kScriptLineLimit - kSecondLineFrame) + " mieszczą się w wierszu menu"_cp852;
    return {};
  };
  // The text arrives trimmed, so a blank key is an empty string here and is accepted as no hot
  // key.
  auto keyRule = [](const std::string& key) -> std::string {
    return key == ";" ? "Wywołanie nie może być średnikiem"_cp852 : std::string();
  };

  // The fields hold references into the draft, so the form must not be used after this function
  // returns.
  rt::ArrayRef form = rt::Array::make();
  form->add(rt::Value(kindList(d.kind)));
  form->add(rt::Value(textField(d.key, "cKlawisz", "X", "Wywołanie "_cp852, 1, 0, refusing(keyRule))));
  form->add(rt::Value(textField(d.name, "cNazwa", "", "Nazwa opcji ", 1, 12, refusing(nameRule))));
  form->add(rt::Value(textField(d.directory, "cKatalog", "", "  Katalog ", 2, 0, refusing(directoryRule))));
  form->add(rt::Value(textField(d.program, "cProgram", "", "  Program ", 3, 0, refusing(programRule))));
  form->add(rt::Value(checkBox(d.polish, " Obsługa polskich znaków"_cp852, 4)));
  form->add(rt::Value(checkBox(d.clear, " Czyszczenie ekranu przed uruchomieniem", 5)));
  form->add(rt::Value(checkBox(d.pause, " Pauza po uruchomieniu", 6)));
  form->add(rt::Value(BUTTONOK({}, {}, rt::Value(8), rt::Value(20))));
  form->add(rt::Value(BUTTONCANCEL({}, {}, rt::Value(8), rt::Value(30))));
  const std::string title = "Podaj opis " + rt::PADL(std::to_string(number), 2) + " pozycji menu";
  if (MYALERT(rt::Value(title), rt::Value(form)) != 1) return false;

  // Only now does the item change. setMember lengthens an item that is too short, and the key
  // keeps its width of one even when blank.
  setMember(item, kItemKind, d.kind);
  setMember(item, kItemKey, rt::Value(rt::PADR(d.key, 1)));
  setMember(item, kItemName, rt::Value(rt::ALLTRIM(d.name)));
  setMember(item, kItemDirectory, rt::Value(rt::ALLTRIM(d.directory)));
  setMember(item, kItemProgram, rt::Value(rt::ALLTRIM(d.program)));
  setMember(item, kItemPolish, rt::Value(d.polish));
  setMember(item, kItemClear, rt::Value(d.clear));
  setMember(item, kItemPause, rt::Value(d.pause));
  return true;
}

// The array changes as soon as an operation is confirmed, whatever is answered to the question
// about saving at the end. The saved screen is put back on the one way out of the loop; the early
// return comes before anything is drawn.
void DEF_MENU(const rt::ArrayRef& items, const std::string& fileName) {
  if (!items || items->empty()) return;
  const rt::Value screen = SSCREEN();
  const std::string newEntry = "--- Nowa pozycja ---";
  bool changed = false;
  int last = 1;
  for (;;) {
    const size_t count = itemCount(items);
    rt::ArrayRef entries = rt::Array::make();
    for (size_t i = 1; i <= count; ++i) entries->add(rt::Value(text(items->get(i), kItemName)));
    if (count < kMostItems) entries->add(rt::Value(newEntry));
    AlertOptions listOptions;
    // Opens the list again on the row chosen last, held within the rows that exist now.
    listOptions.fifth = rt::Value(std::clamp(last, 1, std::max(1, static_cast<int>(entries->size()))));
    const int chosen = MYALERT(rt::Value("Definicja menu"), rt::Value(entries), listOptions);
    // Leaving the list without a choice is the only way out of the loop.
    if (chosen <= 0) break;
    last = chosen;
    changed = true;
    const size_t position = static_cast<size_t>(chosen);
    const bool existing = position <= count;
    const bool insertable = count < kMostItems;
    if (!insertable && !existing) continue;
    // An operation that does not apply gets an empty caption instead of being left out, so that 1,
    // 2 and 3 below still mean insert, edit and delete. On the new entry only "Wstaw" and
    // "Przerwij" have a caption.
    const rt::Value buttons =
        rt::arrayOf({rt::Value(insertable ? "Wstaw" : ""), rt::Value(existing ? "Edytuj" : ""),
                     rt::Value(existing ? "Usuń"_cp852 : ""), rt::Value("Przerwij")});
    const std::string entryText = existing ? text(items->get(position), kItemName) : newEntry;
    const int operation = MYALERT(rt::Value("[" + entryText + "] Wybierz operację"_cp852), buttons);
    if (operation == 1) {
      rt::ArrayRef item = newUserMenuItem();
      // The new item goes before the chosen one. With 3 items the new entry is row 4, and the item
      // lands at offset 3, still ahead of the closing element that itemCount leaves out.
      if (ED_MENU(item, chosen))
        items->items().insert(items->items().begin() + (chosen - 1), rt::Value(item));
    } else if (operation == 2) {
      // Only items with a name are listed, and a name comes with an item array.
      if (items->at(position).isArray()) ED_MENU(items->at(position).array(), chosen);
    } else if (operation == 3) {
      // Later items move up by one, so the remembered row then stands on the item that followed,
      // or on the new entry.
      items->erase(position);
    }
  }
  // The answer decides only about the file: after "Nie" the edited items remain in the caller's
  // array. Without a single row chosen the question is not asked.
  if (changed &&
      MYALERT(rt::Value("Zapisać zmiany?"_cp852), rt::arrayOf({rt::Value("Tak"), rt::Value("Nie")})) == 1)
    writeItems(items, fileName);
  RSCREEN(screen);
}

}  // namespace kvor
