/*
 * Builds menu bars from nested arrays, draws them on one screen row and runs the block of the
 * chosen item. SETMENU makes the menu and SETEWIDMENUBAR installs it as the single bar that
 * drawing, submenu placement and the NM functions share. A choice arrives through a hot key,
 * through a click handled by ACTIVATEMENU, or from a list opened by dropDown. menuBarLoop releases
 * the keys held by MenuBarKeys around each handler, then binds them again and redraws. Release
 * goes by the bar installed at that moment, so keys must be released before another bar takes its
 * place.
 */
#include "kvor/registers/menu_bar.h"

#include <algorithm>
#include <utility>

#include "kvor/base/current_user.h"
#include "kvor/registers/register_list.h"
#include "kvor/screen/alert.h"
#include "kvor/screen/draw.h"
#include "rt/cp852_literal.h"
#include "rt/routines.h"
#include "rt/strings.h"
#include "rt/variables.h"
#include "term/keys.h"

namespace kvor {

using namespace rt::cp852_literals;

namespace {

MenuRef& installedBar() {
  static MenuRef bar;
  return bar;
}

// Takes one number or an array of numbers; other values are skipped, so an item may well end up
// with no key at all.
std::vector<int> keyCodes(const rt::Value& keys) {
  std::vector<int> codes;
  if (keys.isNumber()) codes.push_back(static_cast<int>(keys.num()));
  if (keys.isArray())
    for (const rt::Value& k : keys.array()->items())
      if (k.isNumber()) codes.push_back(static_cast<int>(k.num()));
  return codes;
}

bool hasKey(const BWvtMenu::Entry& entry, int key) {
  const std::vector<int> codes = keyCodes(entry.keys);
  return std::find(codes.begin(), codes.end(), key) != codes.end();
}

// A caption as shown: without its "~"; letter: the position of the letter it marked (npos: none).
std::string shownText(const std::string& caption, size_t* letter = nullptr) {
  const size_t mark = caption.find('~');
  // The position holds for the shown text too, because what follows the mark moves one place left:
  // "Za~pis" is shown as "Zapis" with the letter at 2.
  if (letter) *letter = mark;
  if (mark == std::string::npos) return caption;
  return caption.substr(0, mark) + caption.substr(mark + 1);
}

int numberVariable(const char* name, int fallback) {
  const rt::Value v = rt::Variables::get(name);
  return v.isNumber() ? static_cast<int>(v.num()) : fallback;
}

// Where each caption of the bar stands: the item's index and its first and last column.  A caption
// that would pass the right edge is left out.
struct Placed {
  size_t index;
  int first, last;
};

// Worked out afresh for drawing, for clicks and for placing submenus, so the three agree. With
// start 0 and gap 1, "~Szukaj" and "~Dopisz" take columns 0-5 and 7-12.
std::vector<Placed> layOut(const BWvtMenu& menu) {
  std::vector<Placed> placed;
  const int gap = std::max(numberVariable("MW_ODST", 1), 0);
  int column = std::max(numberVariable("MW_POCZ", 0), 0);
  for (size_t i = 0; i < menu.items().size(); ++i) {
    const int width = static_cast<int>(shownText(menu.items()[i].caption).size());
    // Stops at the first caption that does not fit, so a shorter one after it is left out as well
    // and the order on screen has no holes.
    if (column + width - 1 > scr().maxCol()) break;
    placed.push_back({i, column, column + width - 1});
    column += width + gap;
  }
  return placed;
}

// Colour 8 is the dimmed text, except on background 8, where it would vanish and 7 is used.
term::Attr dimmed(term::Attr normal) {
  const int background = (normal >> 4) & 15;
  return term::makeAttr(background == 8 ? 7 : 8, background);
}

// One caption: the marked letter in the highlight colour, a disabled item dimmed throughout.
void drawCaption(int row, int column, const std::string& caption, bool enabled, term::Attr normal,
                 term::Attr letterColour) {
  size_t letter = std::string::npos;
  const std::string text = shownText(caption, &letter);
  if (!enabled) {
    scr().put(row, column, text, dimmed(normal));
    return;
  }
  scr().put(row, column, text, normal);
  // Without a mark the position is npos, and with a mark at the very end it equals the size; both
  // fail this test, so nothing is highlighted.
  if (letter < text.size())
    scr().put(row, column + static_cast<int>(letter), text.substr(letter, 1), letterColour);
}

// The rows of a list `height` rows high (frame included) opened from a bar on `row`: under the bar
// when it fits there, else above it, else as low as the screen lets it begin.
std::pair<int, int> dropRows(int row, int height) {
  const int last = scr().maxRow();
  // With last row 24 and height 10, a bar on row 0 gives rows 1-10, and a bar on row 20 gives rows
  // 10-19.
  if (row + height <= last) return {row + 1, row + height};
  if (row - height >= 0) return {row - height, row - 1};
  // Neither side has room: with last row 24, bar row 12 and height 20 the list takes rows 5-24 and
  // covers the bar. A list higher than the screen is cut at the last row.
  const int top = std::max(0, last - height + 1);
  return {top, std::min(last, top + height - 1)};
}

// The submenu dropped down under its caption at (row, column); the chosen item's position, 0 after
// Esc or a click outside it.
size_t dropDown(const BWvtMenu& sub, int row, int column) {
  const std::vector<BWvtMenu::Entry>& items = sub.items();
  if (items.empty()) return 0;
  // A caption "label<tab>key" shows the key names in a column of their own.
  std::vector<std::pair<std::string, std::string>> texts;
  size_t labelWidth = 0, keyWidth = 0;
  for (const BWvtMenu::Entry& e : items) {
    const std::string shown = shownText(e.caption);
    const size_t tab = shown.find('\t');
    texts.emplace_back(shown.substr(0, tab), tab == std::string::npos ? "" : shown.substr(tab + 1));
    labelWidth = std::max(labelWidth, texts.back().first.size());
    keyWidth = std::max(keyWidth, texts.back().second.size());
  }
  const int width = static_cast<int>(labelWidth + (keyWidth ? keyWidth + 1 : 0));
  const auto [top, bottom] = dropRows(row, static_cast<int>(items.size()) + 2);
  // The box adds a frame and a space on each side of the text, hence the 3. Near the right edge it
  // is pushed left: width 20 at column 70 with last column 79 gives columns 56-79.
  const int left = std::max(0, std::min(column, scr().maxCol() - width - 3)), right = left + width + 3;
  // Smaller than the number of items when dropRows had to cut the list. Drawing, arrows, clicks
  // and keys all keep to this count, so items beyond it cannot be chosen.
  const int shownRows = bottom - top - 1;
  const std::string saved = scr().save(top, left, bottom, right);
  const term::Attr normal = variablePair("C_R1"), highlight = variablePair("C_I1");
  auto enabledAt = [&](size_t i) { return i < items.size() && items[i].enabled; };
  auto draw = [&](size_t current) {
    term::ScreenBatch batch(scr());
    scr().box(top, left, bottom, right, std::string(term::kFrameSingle) + " ", normal);
    for (int r = 0; r < shownRows; ++r) {
      const size_t i = static_cast<size_t>(r);
      const std::string line =
          rt::PADR(texts[i].first, static_cast<long long>(labelWidth)) +
          (keyWidth ? " " + rt::PADR(texts[i].second, static_cast<long long>(keyWidth)) : "");
      const term::Attr colour = !items[i].enabled ? dimmed(normal) : i == current ? highlight : normal;
      scr().put(top + 1 + r, left + 2, line, colour);
    }
  };
  // Looks for the next enabled item, wrapping at both ends. Adding n keeps the unsigned sum from
  // going below zero: from 0 upwards with n = 4 gives (0 + 4 - 1) % 4 = 3. With no other enabled
  // item the place stays the same.
  auto step = [&](size_t from, int direction) {
    const size_t n = static_cast<size_t>(shownRows);
    for (size_t k = 1; k <= n; ++k) {
      const size_t i = (from + n + static_cast<size_t>(direction) * k) % n;
      if (enabledAt(i)) return i;
    }
    return from;
  };
  size_t current = 0;
  if (!enabledAt(current)) current = step(current, 1);
  // The event mask, like the cursor shape below, is kept and put back before returning, so the
  // chosen block runs under the caller's settings.
  const int mask = keys().setEventMask(term::kMaskAll);
  const int shape = scr().setCursorShape(0);
  size_t chosen = 0;
  for (bool open = true; open;) {
    draw(current);
    const term::Event event = keys().waitEvent(0);
    switch (event.key) {
      case term::K_UP:
        current = step(current, -1);
        break;
      case term::K_DOWN:
        current = step(current, 1);
        break;
      case term::K_ENTER:
        // When every item is disabled the current one is too, and Enter then closes the list with
        // nothing chosen.
        if (enabledAt(current)) chosen = current + 1;
        open = false;
        break;
      case term::K_ESC:
        open = false;
        break;
      default:
        // Tested here and not as a case because the code comes from a variable. A click on the
        // frame counts as outside and closes the list; one on a disabled item leaves it open.
        if (event.key == menuEventKey()) {
          const int r = event.row - top - 1;
          if (r >= 0 && r < shownRows && event.col > left && event.col < right) {
            if (enabledAt(static_cast<size_t>(r))) {
              chosen = static_cast<size_t>(r) + 1;
              open = false;
            }
          } else {
            open = false;
          }
          break;
        }
        // An item's own key chooses it at once, wherever the highlight stands; the first enabled
        // item with that key wins.
        for (size_t i = 0; i < static_cast<size_t>(shownRows); ++i)
          if (enabledAt(i) && hasKey(items[i], event.key)) {
            chosen = i + 1;
            open = false;
            break;
          }
    }
  }
  scr().setCursorShape(shape);
  keys().setEventMask(mask);
  scr().restore(top, left, bottom, right, saved);
  return chosen;
}

// Drops the submenu down under its caption on the bar and runs the chosen item.
void openSubmenu(const MenuRef& sub) {
  // Column 0 stays when the submenu has no caption of its own on the bar, as with one nested
  // inside another submenu.
  int column = 0;
  if (const MenuRef& bar = installedBar())
    for (const Placed& p : layOut(*bar))
      if (bar->items()[p.index].submenu == sub) column = p.first;
  // dropDown has already restored the screen when it returns, so the chosen block or a nested list
  // starts on a screen without this list.
  const size_t chosen = dropDown(*sub, MW_LINIA(), column);
  if (chosen == 0) return;
  const BWvtMenu::Entry& entry = sub->items()[chosen - 1];
  if (entry.submenu)
    openSubmenu(entry.submenu);
  else if (entry.action.isBlock())
    entry.action.block()->call();
}

void runEntry(const BWvtMenu::Entry& entry) {
  if (!entry.enabled) return;
  if (entry.submenu)
    openSubmenu(entry.submenu);
  else if (entry.action.isBlock())
    entry.action.block()->call();
}

// Item n of the running bar when it still carries the standard caption of item n.
MenuRef standardItemBar(int n) {
  // The caption is compared because numbers shift after a deletion. Once item 2 is deleted, place
  // 2 holds "~Poprzedni", so a second call for 2 finds no match and changes nothing.
  const MenuRef& bar = installedBar();
  if (!bar || n < 1 || n > 8 || static_cast<size_t>(n) > bar->items().size()) return nullptr;
  if (bar->items()[static_cast<size_t>(n - 1)].caption != standardMenuCaption(n)) return nullptr;
  return bar;
}

bool flagMtEwid() { return rt::Variables::get("FLAGMTEWID").logicalOr(false); }

// The text action bar's own helper of that name, when the program has it.
void callBarHelper(const char* name, int n) {
  if (!rt::routineExists(name)) return;
  rt::Args args(std::vector<rt::Value>{rt::Value(n)});
  rt::callRoutine(name, args);
}

}  // namespace

void BWvtMenu::Create(const std::string& caption) {
  caption_ = caption;
  aHotKeys_.clear();
}

bool BWvtMenu::AddItem(const std::string& caption, const rt::Value& action, const rt::Value& keys) {
  aHotKeys_.push_back({caption, keys, action, nullptr, true});
  // The key is bound as soon as the item is added, not first when the bar is installed.
  SetHotKey(aHotKeys_.size());
  return true;
}

bool BWvtMenu::AddItem(const std::string& caption, std::shared_ptr<BWvtMenu> submenu, const rt::Value& keys) {
  if (!submenu) return false;
  aHotKeys_.push_back({caption, keys, rt::Value(), std::move(submenu), true});
  SetHotKey(aHotKeys_.size());
  return true;
}

bool BWvtMenu::DelItem(size_t n) {
  if (n < 1 || n > aHotKeys_.size()) return false;
  // Unbound before the erase, since afterwards n would mean the item that moved into this place.
  UnSetHotKey(n);
  aHotKeys_.erase(aHotKeys_.begin() + static_cast<std::ptrdiff_t>(n - 1));
  return true;
}

bool BWvtMenu::EnableItem(size_t n) {
  if (n < 1 || n > aHotKeys_.size()) return false;
  aHotKeys_[n - 1].enabled = true;
  SetHotKey(n);
  return true;
}

bool BWvtMenu::DisableItem(size_t n) {
  if (n < 1 || n > aHotKeys_.size()) return false;
  aHotKeys_[n - 1].enabled = false;
  UnSetHotKey(n);
  return true;
}

// Compares the whole caption, its "~" included, and counts from 1 so that 0 can mean not found.
size_t BWvtMenu::FindItembyCaption(const std::string& caption) const {
  for (size_t i = 0; i < aHotKeys_.size(); ++i)
    if (aHotKeys_[i].caption == caption) return i + 1;
  return 0;
}

void BWvtMenu::SetHotKey(size_t n) {
  if (n < 1 || n > aHotKeys_.size()) return;
  const Entry& entry = aHotKeys_[n - 1];
  if (!entry.enabled) return;
  term::HotKeys& hot = keys().hotKeys();
  if (entry.submenu) {
    // The keys inside the submenu are bound as well, so its items can be run without opening it.
    entry.submenu->SetHotKeys();
    // The block holds its own reference, which keeps the submenu alive as long as the key is bound
    // to it.
    const MenuRef sub = entry.submenu;
    rt::BlockRef opens = rt::makeBlock([sub](rt::Args&) {
      openSubmenu(sub);
      return rt::Value();
    });
    for (int code : keyCodes(entry.keys)) hot.set(code, opens);
    return;
  }
  if (!entry.action.isBlock()) return;
  for (int code : keyCodes(entry.keys)) hot.set(code, entry.action.block());
}

const std::vector<BWvtMenu::Entry>& BWvtMenu::SetHotKeys() {
  for (size_t n = 1; n <= aHotKeys_.size(); ++n) SetHotKey(n);
  return aHotKeys_;
}

// Does not ask whether the item is enabled: DisableItem clears the flag first, and such a test
// would then leave the key bound.
void BWvtMenu::UnSetHotKey(size_t n) {
  if (n < 1 || n > aHotKeys_.size()) return;
  const Entry& entry = aHotKeys_[n - 1];
  if (entry.submenu) entry.submenu->UnSetHotKeys();
  for (int code : keyCodes(entry.keys)) keys().hotKeys().remove(code);
}

void BWvtMenu::UnSetHotKeys() {
  for (size_t n = 1; n <= aHotKeys_.size(); ++n) UnSetHotKey(n);
}

namespace {

// The definitions being built, outermost first: a submenu that holds its own definition is left out
// rather than built without end.
std::vector<const rt::Array*>& definitionsInBuild() {
  static std::vector<const rt::Array*> open;
  return open;
}

}  // namespace

MenuRef SETMENU(const rt::Value& definition) {
  if (!definition.isArray() || definition.array()->empty()) {
    MYALERT(rt::Value("Błędne parametry."_cp852));
    return nullptr;
  }
  std::vector<const rt::Array*>& open = definitionsInBuild();
  // Compares addresses, and only with the definitions still open. The same array used for two
  // neighbouring submenus is therefore built twice, while one that contains itself stops here.
  if (std::find(open.begin(), open.end(), definition.array().get()) != open.end()) return nullptr;
  open.push_back(definition.array().get());
  // Takes the definition off the list on every way out, an exception included; a leftover entry
  // would make the next build of it return nothing.
  struct Done {
    ~Done() { definitionsInBuild().pop_back(); }
  } done;
  auto menu = std::make_shared<BWvtMenu>();
  menu->Create("Menu Bar");
  // An item that is no array, or whose third member is neither a block nor an array, is left out,
  // and the items after it get lower numbers.
  for (const rt::Value& item : definition.array()->items()) {
    if (!item.isArray()) continue;
    const rt::Array& a = *item.array();
    const std::string caption(a.get(1).textOr());
    const rt::Value& action = a.get(3);
    const rt::Value& level = a.get(4);
    if (action.isBlock()) {
      menu->AddItem(caption, action, a.get(2));
      // Disabled only after it was added, so the menu's size is its number. DisableItem also takes
      // back the key that AddItem has just bound. Level 6 needs no right.
      if (level.isNumber() && level.num() != 6 && !USER_RIGHT(static_cast<int>(level.num())))
        menu->DisableItem(menu->items().size());
    } else if (action.isArray()) {
      if (MenuRef sub = SETMENU(action)) menu->AddItem(caption, sub, a.get(2));
    }
  }
  return menu;
}

// An empty reference is accepted: it removes the bar, and the row on screen stays as it was
// because drawMenuBar then returns at once.
void SETEWIDMENUBAR(const MenuRef& menu) {
  installedBar() = menu;
  drawMenuBar();
}

MenuRef currentMenuBar() { return installedBar(); }

void drawMenuBar() {
  const MenuRef& bar = installedBar();
  if (!bar) return;
  const int row = MW_LINIA();
  const term::Attr normal = variablePair("C_R1"), letter = variablePair("C_I1");
  term::ScreenBatch batch(scr());
  // The whole row is cleared first, as captions left of a deleted item stay but those after it
  // move, and old letters would remain at the end.
  scr().clear(row, 0, row, scr().maxCol());
  for (const Placed& p : layOut(*bar)) {
    const BWvtMenu::Entry& e = bar->items()[p.index];
    drawCaption(row, p.first, e.caption, e.enabled, normal, letter);
  }
}

void ACTIVATEMENU(const MenuRef& menu) {
  if (!menu) return;
  // The position comes from the last event, since a hot key's block is called without it. Clicks
  // on another row or in a gap between captions do nothing.
  const term::Event& event = keys().lastEvent();
  if (event.row != MW_LINIA()) return;
  for (const Placed& p : layOut(*menu))
    if (event.col >= p.first && event.col <= p.last) {
      // Copied: the block may change the menu.
      const BWvtMenu::Entry entry = menu->items()[p.index];
      runEntry(entry);
      return;
    }
}

int menuEventKey() { return numberVariable("DODMOUSEBTN", term::K_LBUTTONDOWN); }

// The captions keep their "~" because standardItemBar compares them letter for letter with those
// of the bar. Numbers outside 1-8 give an empty text.
std::string standardMenuCaption(int n) {
  static const char* const captions[] = {"~Szukaj",     "~Następny"_cp852, "~Poprzedni", "~Dopisz",
                                         "~Aktualizuj", "~Kasuj",          "~Grupa",     "~Wydrukuj"};
  return n >= 1 && n <= 8 ? captions[n - 1] : "";
}

void NMDELMENU(int n) {
  if (MenuRef bar = standardItemBar(n)) {
    bar->DelItem(static_cast<size_t>(n));
    drawMenuBar();
  }
}

void NMDISABLEMENU(int n) {
  if (MenuRef bar = standardItemBar(n)) {
    bar->DisableItem(static_cast<size_t>(n));
    drawMenuBar();
  }
}

void NMENABLEMENU(int n) {
  if (MenuRef bar = standardItemBar(n)) {
    bar->EnableItem(static_cast<size_t>(n));
    drawMenuBar();
  }
}

// FLAGMTEWID decides which bar is meant: the installed menu bar, or the text action bar reached
// through a routine called by name.
void NMADISABLEMENU(int n) {
  if (flagMtEwid())
    NMDISABLEMENU(n);
  else
    callBarHelper("DELMENU", n);
}

void NMAENABLEMENU(int n) {
  if (flagMtEwid())
    NMENABLEMENU(n);
  else
    callBarHelper("RESTMENU", n);
}

// Undoes dot padding: "Konta ....." becomes "Konta". Dots inside the text stay, and a text of dots
// alone becomes empty.
std::string REMOVEDOT(const std::string& text) {
  std::string s = rt::ALLTRIM(text);
  while (!s.empty() && s.back() == '.') s.pop_back();
  return rt::ALLTRIM(s);
}

// Hides the cursor and lets all events through while the object lives. The destructor puts back
// what was found, so such objects must end in the reverse order of their making.
MenuBarInput::MenuBarInput() : shape_(scr().setCursorShape(0)), mask_(keys().setEventMask(term::kMaskAll)) {}

MenuBarInput::~MenuBarInput() {
  keys().setEventMask(mask_);
  scr().setCursorShape(shape_);
}

MenuBarKeys::MenuBarKeys(std::function<void()> bindOwn, std::function<void()> releaseOwn)
    : bindOwn_(std::move(bindOwn)), releaseOwn_(std::move(releaseOwn)) {
  bind();
}

MenuBarKeys::~MenuBarKeys() { release(); }

void MenuBarKeys::bind() {
  bindOwn_();
  if (MenuRef bar = currentMenuBar()) {
    bar->SetHotKeys();
    // The block holds the bar it was bound with, so a click goes to that bar until the next bind.
    keys().hotKeys().set(menuEventKey(), rt::makeBlock([bar](rt::Args&) {
                           ACTIVATEMENU(bar);
                           return rt::Value();
                         }));
  }
  bound_ = true;
}

void MenuBarKeys::release() {
  // Makes a second release harmless, so the destructor may follow a release already made by
  // menuBarLoop.
  if (!bound_) return;
  releaseOwn_();
  if (MenuRef bar = currentMenuBar()) bar->UnSetHotKeys();
  keys().hotKeys().remove(menuEventKey());
  bound_ = false;
}

void menuBarLoop(MenuBarKeys& waiting, const std::function<void(const rt::BlockRef&)>& run,
                 const std::function<bool()>& ended) {
  for (;;) {
    const int key = keys().inkey(0);
    // Esc is tested before the lookup, so a block bound to Esc is not run by this loop.
    if (key == term::K_ESC) return;
    // Fetched before the release, which takes the binding away; the reference keeps the block
    // alive while it runs.
    rt::BlockRef handler = keys().hotKeys().get(key);
    if (!handler) continue;
    // With the keys released, a handler can start another run with its own keys, or install a
    // different bar, which bind then picks up. If the handler leaves by an exception, the keys
    // stay released.
    waiting.release();
    run(handler);
    waiting.bind();
    drawMenuBar();
    if (ended()) return;
  }
}

// With no bar installed, drawMenuBar and the NM functions have nothing to act on until an inner
// run installs its own. The destructor puts the earlier bar back but does not redraw it.
MenuBarScope::MenuBarScope() : previous_(installedBar()) { installedBar() = nullptr; }

MenuBarScope::~MenuBarScope() { installedBar() = previous_; }

}  // namespace kvor
