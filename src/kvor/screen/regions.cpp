/*
 * Works on areas of the screen and on the hot-key table, mostly in save-and-restore pairs. What
 * SSCREEN returns goes back through RSCREEN, and what SAVESETKEY returns goes back through
 * RESTSETKEY. WINDOW returns only the bare cells, so its caller has to keep the co-ordinates for
 * restoring them. VSCROLLBAR stands apart and only draws.
 */
#include "kvor/screen/regions.h"

#include "kvor/screen/colours.h"
#include "kvor/screen/draw.h"
#include "rt/strings.h"

namespace kvor {

namespace {
int numberOr(const rt::Value& v, int fallback) { return v.isNumber() ? static_cast<int>(v.num()) : fallback; }

constexpr char kArrowUp = '\xAE';    // the byte of "«"
constexpr char kArrowDown = '\xAF';  // the byte of "»"
constexpr char kShade = '\xB0';      // light shade
constexpr char kBlock = '\xDB';      // full block
}  // namespace

rt::Value SSCREEN(const rt::Value& top, const rt::Value& left, const rt::Value& bottom,
                  const rt::Value& right) {
  int t = numberOr(top, 0), l = numberOr(left, 0);
  int b = numberOr(bottom, scr().maxRow()), r = numberOr(right, scr().maxCol());
  return rt::arrayOf({t, l, b, r, rt::Value(scr().save(t, l, b, r))});
}

bool RSCREEN(const rt::Value& record) {
  if (!record.isArray()) return false;
  const rt::Array& a = *record.array();
  if (a.size() < 5 || !a.at(5).isText()) return false;
  // Array positions count from 1: four co-ordinates, then the cells. They are checked before the
  // restore, so a malformed record changes nothing on the screen.
  for (size_t i = 1; i <= 4; ++i)
    if (!a.at(i).isNumber()) return false;
  scr().restore(static_cast<int>(a.at(1).num()), static_cast<int>(a.at(2).num()),
                static_cast<int>(a.at(3).num()), static_cast<int>(a.at(4).num()), a.at(5).text());
  return true;
}

std::string WINDOW(int top, int left, int bottom, int right, const rt::Value& frame,
                   const rt::Value& colour) {
  // Taken before the clear below, or the caller would get back the blanked region.
  std::string saved = scr().save(top, left, bottom, right);
  term::ScreenBatch batch(scr());
  scr().clear(top, left, bottom, right, variablePair("C_S"));
  std::string frameText;
  if (frame.isText()) frameText = frame.text();
  // A number other than 2 draws the single frame; without a frame, or with an empty text, the
  // region is only cleared.
  if (frame.isNumber()) frameText = frame.num() == 2 ? term::kFrameDouble : term::kFrameSingle;
  if (!frameText.empty()) {
    term::Attr attr = colour.isText()                        ? standardPair(colour.text())
                      : frame.isNumber() && frame.num() == 2 ? variablePair("C_R1")
                                                             : variablePair("C_R");
    scr().box(top, left, bottom, right, frameText, attr);
  }
  return saved;
}

int CURSOR(int shape) { return scr().setCursorShape(shape); }

rt::ArrayRef SAVESETKEY(const rt::Value& keyCodes, const rt::Value& handler) {
  auto saved = rt::Array::make();
  if (!keyCodes.isArray()) return saved;
  term::HotKeys& hot = keys().hotKeys();
  for (const rt::Value& key : keyCodes.array()->items()) {
    if (!key.isNumber()) continue;
    int code = static_cast<int>(key.num());
    rt::BlockRef previous = hot.set(code, handler.isBlock() ? handler.block() : nullptr);
    // A key that had no handler is recorded with nil, which RESTSETKEY turns back into removing
    // the handler.
    saved->add(rt::arrayOf({code, previous ? rt::Value(previous) : rt::Value()}));
  }
  return saved;
}

void RESTSETKEY(const rt::Value& saved) {
  if (!saved.isArray()) return;
  term::HotKeys& hot = keys().hotKeys();
  for (const rt::Value& entry : saved.array()->items()) {
    if (!entry.isArray() || entry.array()->size() < 2 || !entry.array()->at(1).isNumber()) continue;
    const rt::Value& handler = entry.array()->at(2);
    hot.set(static_cast<int>(entry.array()->at(1).num()), handler.isBlock() ? handler.block() : nullptr);
  }
}

void VSCROLLBAR(int top, int column, int bottom, int count, int current, int rowInWindow) {
  const int row = scr().cursorRow(), col = scr().cursorCol();
  const int h = bottom - top + 1;
  term::ScreenBatch batch(scr());
  if (count <= h) {
    for (int r = top; r <= bottom; ++r) scr().put(r, column, " ");
  } else {
    // current - rowInWindow is the first shown item, so the upper arrow means that it is past item
    // 1. Adding bottom - top gives the last shown item, and the lower arrow means that count goes
    // beyond it.
    scr().put(top, column, std::string(1, current > rowInWindow + 1 ? kArrowUp : '*'));
    scr().put(bottom, column,
              std::string(1, count > bottom - top - rowInWindow + current ? kArrowDown : '*'));
    for (int r = top + 1; r < bottom; ++r) scr().put(r, column, std::string(1, kShade));
    // The thumb moves over the rows between the two end marks. With top 5, bottom 14 and 20 items,
    // item 10 gives 10 / 20 * 7 = 3.5, cut to 3, so row 9; item 20 gives row 13, the last one
    // before the bottom mark.
    int thumb = top + 1 + static_cast<int>(static_cast<double>(current) / count * (h - 3));
    scr().put(thumb, column, std::string(1, kBlock));
  }
  scr().setCursor(row, col);
}

}  // namespace kvor
