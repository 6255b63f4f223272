// The renderer's bytes are played into libvterm, a terminal emulator, and what it then shows is
// compared cell by cell with the frame.
#include <gtest/gtest.h>
#include <vterm.h>

#include <memory>

#include "rt/codepage852.h"
#include "rt/cp852_literal.h"
#include "term/tty/display_buffer.h"

using namespace rt::cp852_literals;

namespace {

using namespace term;

// A libvterm terminal of the same size as a Frame. vt_ owns the emulator and frees it through
// vterm_free; screen_ points into it and must not be used after vt_ is gone.
class Emulator {
 public:
  Emulator() : vt_(vterm_new(kScreenRows, kScreenCols), vterm_free) {
    // The bytes are UTF-8; without this the emulator would take a multi-byte character for several
    // single ones.
    vterm_set_utf8(vt_.get(), 1);
    screen_ = vterm_obtain_screen(vt_.get());
    vterm_screen_reset(screen_, 1);
  }
  void play(const std::string& bytes) { vterm_input_write(vt_.get(), bytes.data(), bytes.size()); }
  VTermScreenCell cell(int row, int col) const {
    VTermScreenCell c;
    vterm_screen_get_cell(screen_, VTermPos{row, col}, &c);
    return c;
  }
  VTermPos cursor() const {
    VTermPos p;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_.get()), &p);
    return p;
  }

 private:
  std::unique_ptr<VTerm, void (*)(VTerm*)> vt_;
  VTermScreen* screen_;
};

// Turns a DOS colour number into the terminal's palette index. DOS has blue in bit 0 and red in
// bit 2, ANSI the other way round, and bit 3 means bright in both: 12 gives kAnsi[4] + 8 = 9.
int ansiIndex(int dos) {
  static constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kAnsi[dos & 7] + (dos & 8);
}

// Compares every cell; returns the first difference, or "" when the emulator shows the frame.
std::string difference(const Emulator& em, const Frame& f) {
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenCols; ++c) {
      const Cell& want = f.cells.at(r, c);
      VTermScreenCell got = em.cell(r, c);
      char32_t ch = rt::unicodeFromCp852(want.ch);
      // The emulator reports a cell that was never written with a 0 character, which looks the
      // same as a blank.
      uint32_t shown = got.chars[0] == 0 ? U' ' : got.chars[0];
      std::string where = "cell " + std::to_string(r) + "," + std::to_string(c) + ": ";
      if (shown != ch) return where + "char " + std::to_string(shown) + " != " + std::to_string(ch);
      // The palette index read below is valid only for an indexed colour, so this check has to
      // come first.
      if (!VTERM_COLOR_IS_INDEXED(&got.fg) || !VTERM_COLOR_IS_INDEXED(&got.bg))
        return where + "colour not indexed";
      int bg = background(want.attr);
      // With the blink attribute on a "*" background is the plain one; nothing ever blinks.
      if (f.blink) bg &= 7;
      if (got.fg.indexed.idx != ansiIndex(foreground(want.attr))) return where + "foreground";
      if (got.bg.indexed.idx != ansiIndex(bg)) return where + "background";
      if (got.attrs.blink) return where + "blink";
    }
  }
  return {};
}

Frame patternFrame(bool blink) {
  Frame f;
  f.blink = blink;
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenCols; ++c) {
      // n numbers the cells row by row. The steps 7 and 13 share no factor with 255 and 256, so
      // characters and attributes each run through their full range and neighbouring cells differ:
      // cell 0 gets character 1 with attribute 0, cell 1 gets 8 with 13.
      int n = r * kScreenCols + c;
      uint8_t ch = static_cast<uint8_t>(1 + (n * 7) % 255);  // every byte but 0x00, box drawing included
      f.cells.at(r, c) = Cell{ch, static_cast<Attr>((n * 13) % 256)};
    }
  }
  f.cursorRow = 12;
  f.cursorCol = 40;
  f.cursorShape = 1;
  return f;
}

TEST(RenderIntoEmulator, WholeFrameMatchesCellByCell) {
  for (bool blink : {false, true}) {
    Emulator em;
    DisplayBuffer d;
    Frame f = patternFrame(blink);
    em.play(d.render(f));
    EXPECT_EQ(difference(em, f), "") << "blink " << blink;
    EXPECT_EQ(em.cursor().row, 12);
    EXPECT_EQ(em.cursor().col, 40);
  }
}

// One emulator, one buffer and one frame live through all the changes, so each render is a
// difference against the one before, and an error left behind by one change also shows in the next
// comparison.
TEST(RenderIntoEmulator, PartialUpdatesWriteOnlyWhatChanged) {
  Emulator em;
  DisplayBuffer d;
  Frame f = patternFrame(false);
  em.play(d.render(f));

  struct Change {
    const char* name;
    int row, col;
    std::string text;
    Attr attr;
  };
  const Change changes[] = {
      {"a word mid-row", 5, 10, "Cena łączna"_cp852, makeAttr(15, 1)},
      {"last column", 7, 79, "\xBA", makeAttr(14, 4)},
      {"wraps nothing at the right edge", 8, 78, "ab", makeAttr(7, 0)},
      {"bottom right corner", 24, 79, "\xBC", makeAttr(0, 7)},
      {"first cell", 0, 0, "\xC9", makeAttr(11, 12)},
  };
  for (const auto& ch : changes) {
    for (size_t i = 0; i < ch.text.size(); ++i) {
      f.cells.at(ch.row, ch.col + static_cast<int>(i)) = Cell{static_cast<uint8_t>(ch.text[i]), ch.attr};
    }
    f.cursorRow = ch.row;
    f.cursorCol = 0;
    std::string bytes = d.render(f);
    // Allows 40 bytes for cursor moves and colours and 4 for each character, so "ab" must stay
    // below 48.
    EXPECT_LT(bytes.size(), 40 + ch.text.size() * 4) << ch.name;  // not a repaint
    em.play(bytes);
    EXPECT_EQ(difference(em, f), "") << ch.name;
    EXPECT_EQ(em.cursor().row, ch.row) << ch.name;
  }
  // The last change left the cursor at row 0, column 0, which the terminal counts from 1.
  EXPECT_EQ(d.render(f), "\x1b[1;1H");  // nothing changed: only the cursor is placed again
}

TEST(RenderIntoEmulator, BlinkSwitchAndInvalidationRepaint) {
  Emulator em;
  DisplayBuffer d;
  Frame f = patternFrame(true);
  em.play(d.render(f));
  f.blink = false;
  em.play(d.render(f));
  EXPECT_EQ(difference(em, f), "");
  // This goes to the emulator behind the buffer's back. Without invalidate() the next render would
  // compare with contents that are no longer there and leave the screen blank.
  em.play("\x1b[2J");  // the terminal lost its contents
  d.invalidate();
  em.play(d.render(f));
  EXPECT_EQ(difference(em, f), "");
}

TEST(RenderIntoEmulator, SmallTerminalGetsANoticeUntilItGrows) {
  DisplayBuffer d;
  // One row short of the 25 that a frame needs.
  d.setTerminalSize(24, 80);
  Frame f = patternFrame(false);
  std::string notice = d.render(f);
  EXPECT_NE(notice.find("80 x 25"), std::string::npos);
  EXPECT_EQ(d.render(f), "");  // shown once
  d.setTerminalSize(30, 100);
  // This emulator never saw the notice or an earlier frame, so it matches only if the render after
  // growing writes the whole frame.
  Emulator em;
  em.play(d.render(f));
  EXPECT_EQ(difference(em, f), "");
}

}  // namespace
