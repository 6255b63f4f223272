#include "kvor/screen/menus.h"

#include <algorithm>

#include "kvor/base/upward_calls.h"
#include "kvor/screen/colours.h"
#include "kvor/screen/draw.h"
#include "kvor/screen/title_lines.h"
#include "rt/strings.h"
#include "rt/variables.h"
#include "term/keys.h"

namespace kvor {

namespace {
std::string& pendingKeys() {
  static std::string keys;
  return keys;
}

int mouseCode(std::string_view variable, int fallback) {
  rt::Value v = rt::Variables::get(variable);
  return v.isNumber() ? static_cast<int>(v.num()) : fallback;
}

rt::Value helpKeyAt(const rt::Value& helpKeys, size_t index) {
  rt::Value key = helpKeys.isArray() ? helpKeys.array()->get(index) : helpKeys;
  return key.isText() ? rt::Value(rt::ALLTRIM(key.text())) : rt::Value();
}

// The shown items of a menu: texts that are non-empty texts, with their caller's index.
std::vector<MenuItem> menuItems(const rt::Value& items, const rt::Value& helpKeys) {
  std::vector<MenuItem> shown;
  if (!items.isArray()) return shown;
  for (size_t i = 1; i <= items.array()->size(); ++i) {
    const rt::Value& text = items.array()->at(i);
    if (!text.isText() || text.text().empty()) continue;
    MenuItem item;
    item.text = text.text();
    item.index = static_cast<int>(i);
    item.helpKey = helpKeyAt(helpKeys, i);
    shown.push_back(std::move(item));
  }
  return shown;
}

int positionOf(const std::vector<MenuItem>& items, const rt::Value& current) {
  if (current.isNumber())
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i].index == static_cast<int>(current.num())) return static_cast<int>(i) + 1;
  return 1;
}

void drawItem(int top, int left, const MenuItem& item, std::string_view colour) {
  scr().put(top + item.rowOffset, left + item.columnOffset, item.text, variablePair(colour));
}

void drawItems(int top, int left, const std::vector<MenuItem>& items, int position, std::string_view colour,
               std::string_view highlight) {
  for (size_t i = 0; i < items.size(); ++i)
    drawItem(top, left, items[i], static_cast<int>(i) + 1 == position ? highlight : colour);
}

int resultOf(const std::vector<MenuItem>& items, int position) {
  if (keys().lastKey() == term::K_ESC || position < 1) return 0;
  return items[size_t(position - 1)].index;
}

int itemOfLetter(const std::vector<MenuItem>& items, int key) {
  if (key < 32 || key > 255) return 0;
  uint8_t wanted = rt::upperByte(static_cast<uint8_t>(key));
  for (size_t i = 0; i < items.size(); ++i)
    if (!items[i].text.empty() && rt::upperByte(static_cast<uint8_t>(items[i].text[0])) == wanted)
      return static_cast<int>(i) + 1;
  return 0;
}

void lookUpHelp(MenuItem& item) {
  item.helpItem = callAbove("GETHELPITEM", {item.helpKey});
  item.lookedUp = true;
}

}  // namespace

void SETKBUFFER(const rt::Value& keys) {
  if (keys.isText()) pendingKeys() = keys.text();
}

const std::string& keyBuffer() { return pendingKeys(); }

bool MOUSEDBLCLICK(int top, int left, const std::vector<MenuItem>& items, int row, int column) {
  if (items.empty()) return false;
  const MenuItem& last = items.back();
  return row >= top && row <= top + last.rowOffset && column >= left &&
         column <= left + last.columnOffset + static_cast<int>(last.text.size());
}

int MOUSEMOVE(int top, int left, int position, const std::vector<MenuItem>& items, int row, int column) {
  if (!MOUSEDBLCLICK(top, left, items, row, column)) return position;
  for (size_t i = 0; i < items.size(); ++i) {
    const MenuItem& item = items[i];
    bool hit = item.rowOffset == 0
                   ? column - left >= item.columnOffset &&
                         column - left <= item.columnOffset + static_cast<int>(item.text.size())
                   : row == top + item.rowOffset;
    if (hit) return static_cast<int>(i) + 1;
  }
  return position;
}

int HANDLEMENU(int top, int left, std::vector<MenuItem>& items, int position) {
  const int lastRow = scr().maxRow();
  std::string savedRow = scr().save(lastRow, 0, lastRow, scr().maxCol());
  int shape = scr().setCursorShape(0);
  // Menus take every event kind, the mouse included.
  int mask = keys().setEventMask(term::kMaskAll);
  const int n = static_cast<int>(items.size());
  position = std::clamp(position, 1, std::max(n, 1));
  for (bool done = n == 0; !done;) {
    MenuItem& item = items[size_t(position - 1)];
    // Help is read only while no key waits, so keys typed ahead go through without table reads.
    if (keys().nextKey() == 0) {
      if (!item.lookedUp) lookUpHelp(item);
      callAbove("DISPHELPLINE", {item.helpItem});
    }
    drawItem(top, left, item, "C_I1");
    DISPMEMO();
    term::Event e = keys().waitEvent(0);
    const int key = e.key;
    if (key != term::K_MOUSEMOVE) drawItem(top, left, item, "C_R1");

    if (key == term::K_ESC || key == term::K_ENTER) break;
    if (key == term::K_F1) {
      drawItem(top, left, item, "C_I");
      if (!item.lookedUp) lookUpHelp(item);
      callAbove("DISPHELPTEXT", {item.helpItem});
    } else if (key == term::K_SH_F1) {
      if (item.helpKey.isText() && !item.helpKey.text().empty()) {
        callAbove("EDITHELP", {item.helpKey});
        lookUpHelp(item);
        callAbove("DISPHELPLINE", {item.helpItem});
      }
    } else if (rt::BlockRef handler = keys().hotKeys().get(key)) {
      handler->call(position);
    } else if (key == term::K_LEFT || key == term::K_UP || key == term::K_MWFORWARD) {
      position = position > 1 ? position - 1 : n;
    } else if (key == term::K_RIGHT || key == term::K_DOWN || key == term::K_MWBACKWARD) {
      position = position < n ? position + 1 : 1;
    } else if (key == term::K_HOME || key == term::K_PGUP) {
      position = 1;
    } else if (key == term::K_END || key == term::K_PGDN) {
      position = n;
    } else if (key == term::K_RESIZE || key == term::K_MOUSEMOVE) {
    } else if (key == mouseCode("DODMOUSEBTN", term::K_LBUTTONDOWN)) {
      position = MOUSEMOVE(top, left, position, items, e.row, e.col);
    } else if (key == mouseCode("DODMOUSEDBL", term::K_LDBLCLK)) {
      done = MOUSEDBLCLICK(top, left, items, e.row, e.col);
    } else if (key == mouseCode("DODMOUSEDBLREV", term::K_RDBLCLK)) {
      keys().clear();
      keys().stuff(term::K_ESC);
      keys().inkey();
      done = true;
    } else if (int found = itemOfLetter(items, key)) {
      position = found;
      done = true;
    }
  }
  scr().restore(lastRow, 0, lastRow, scr().maxCol(), savedRow);
  scr().setCursorShape(shape);
  keys().setEventMask(mask);
  return position;
}

int VACHOICE(int top, int left, const rt::Value& items, const rt::Value& current, const rt::Value& title,
             const rt::Value& helpKeys) {
  std::vector<MenuItem> shown = menuItems(items, helpKeys);
  size_t width = 0;
  for (const MenuItem& item : shown) width = std::max(width, item.text.size());
  for (size_t i = 0; i < shown.size(); ++i) {
    shown[i].text = rt::PADR(shown[i].text, static_cast<long long>(width));
    shown[i].rowOffset = static_cast<int>(i) + 1;
    shown[i].columnOffset = 2;
  }
  int position = positionOf(shown, current);
  const int bottom = top + static_cast<int>(shown.size()) + 1, right = left + static_cast<int>(width) + 3;
  std::string caption;
  if (title.isText() && !rt::ALLTRIM(title.text()).empty())
    caption = " " + rt::LEFT(rt::ALLTRIM(title.text()), static_cast<long long>(width) - 2) + " ";
  auto drawMenu = [&](const char* frame, std::string_view colour, std::string_view highlight) {
    term::ScreenBatch batch(scr());
    scr().box(top, left, bottom, right, std::string(frame) + " ", variablePair(colour));
    if (!caption.empty())
      scr().put(top, left + (right - left + 1 - static_cast<int>(caption.size())) / 2, caption,
                variablePair(colour));
    drawItems(top, left, shown, position, colour, highlight);
  };
  drawMenu(term::kFrameDouble, "C_R1", "C_I1");

  if (!pendingKeys().empty()) {
    keys().stuff(static_cast<unsigned char>(pendingKeys()[0]));
    pendingKeys().erase(0, 1);
  }
  position = HANDLEMENU(top, left, shown, position);
  drawMenu(term::kFrameSingle, "C_R", "C_I");
  return resultOf(shown, position);
}

int HACHOICE(int row, int left, const rt::Value& gapArg, const rt::Value& items, const rt::Value&,
             const rt::Value& current, const rt::Value& helpKeys, const rt::Value&) {
  const int gap = gapArg.isNumber() ? static_cast<int>(gapArg.num()) : 1;
  std::vector<MenuItem> shown;
  int offset = 0;
  // An item that would pass the screen's edge is skipped; a later shorter one may still fit.
  for (MenuItem& item : menuItems(items, helpKeys)) {
    int length = static_cast<int>(item.text.size());
    if (offset + length + gap > 81 - left) continue;
    item.columnOffset = offset;
    offset += length + gap;
    shown.push_back(std::move(item));
  }
  int position = positionOf(shown, current);
  {
    term::ScreenBatch batch(scr());
    scr().put(row, left, rt::SPACE(offset), variablePair("C_R1"));
    drawItems(row, left, shown, position, "C_R1", "C_I1");
  }
  position = HANDLEMENU(row, left, shown, position);
  drawItems(row, left, shown, position, "C_R", "C_I");
  return resultOf(shown, position);
}

}  // namespace kvor
