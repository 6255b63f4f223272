/*
 * Drawing goes to the current window and is read back in two ways: screen().rowText gives that
 * window's cells as code page 852 bytes, script_->rowText gives the terminal's row as UTF-8.
 * screen() stands for the window opened last, so after openWindow all coordinates are relative to
 * it until closeWindow brings the parent back. The main window has rows 0 to 24 and columns 0 to
 * 79.
 */
#include "term/screen.h"

#include "headless_fixture.h"
#include "rt/cp852_literal.h"
#include "term/keys.h"
#include "term/tty/display_buffer.h"

using namespace rt::cp852_literals;

namespace {

using term::makeAttr;

class ScreenTest : public HeadlessTerminal {};

// Eight characters start at column 75, so only five fit, while the cursor counts them all: 75 + 8
// = 83.
TEST_F(ScreenTest, TextLandsAtItsPositionInItsColourAndIsCutAtTheEdge) {
  screen().setColour("W+/B");
  screen().print(3, 75,
                 "Zapżółty"_cp852);  // runs past column 79
  EXPECT_EQ(script_->rowText(3).substr(75), "Zap\xC5\xBC\xC3\xB3");
  EXPECT_EQ(script_->colourAt(3, 75), "W+/B");
  EXPECT_EQ(script_->colourAt(3, 74), "W/N");
  EXPECT_EQ(screen().cursorRow(), 3);
  EXPECT_EQ(screen().cursorCol(), 83);         // after the text, even off the screen
  EXPECT_EQ(script_->frame().cursorShape, 0);  // so the cursor is not shown

  screen().put(0, 0, "abc", makeAttr(14, 4));
  EXPECT_EQ(screen().rowText(0).substr(0, 4), "abc ");
  EXPECT_EQ(script_->colourAt(0, 1), "GR+/R");
  EXPECT_EQ(screen().cursorCol(), 83);  // put leaves the cursor
  screen().put(-1, 0, "x");             // off the screen: nothing happens
  screen().put(24, -2, "xyz");
  EXPECT_EQ(screen().rowText(24)[0], 'z');
}

// The suite's screens were drawn for bright backgrounds: until something switches the blink attribute
// on, a "*" background reaches the terminal bright, and the terminal is never asked to blink.
TEST_F(ScreenTest, StarBackgroundsAreBrightAndNothingBlinks) {
  screen().put(2, 0, "jasne", term::parseColourPair("N/W*", makeAttr(7, 0)));
  term::DisplayBuffer display;
  std::string bytes = display.render(script_->frame());
  // The sequence resets, then sets black on the bright white background (107). With the blink
  // attribute on, the same pair gives the plain white background (47). A 5 after the reset would
  // ask for blinking and must appear in neither case.
  EXPECT_NE(bytes.find("\x1b[0;30;107m"), std::string::npos);
  EXPECT_EQ(bytes.find("\x1b[0;5;"), std::string::npos);

  screen().setBlink(true);
  screen().put(2, 0, "znowu", term::parseColourPair("N/W*", makeAttr(7, 0)));
  bytes = display.render(script_->frame());
  EXPECT_NE(bytes.find("\x1b[0;30;47m"), std::string::npos);
  EXPECT_EQ(bytes.find("\x1b[0;5;"), std::string::npos);
  screen().setBlink(false);
}

TEST_F(ScreenTest, BoxesFramesAndFill) {
  // Both corners are included: columns 2 to 6 make five cells, and each frame character takes
  // three bytes in UTF-8, hence the 15 bytes compared.
  screen().box(1, 2, 4, 6, term::kFrameDouble);
  EXPECT_EQ(script_->rowText(1).substr(2, 15),
            "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x90\xE2\x95\x90\xE2\x95\x97");
  EXPECT_EQ(screen().rowText(2).substr(2, 5), "\xBA   \xBA");
  EXPECT_EQ(screen().rowText(4).substr(2, 5), "\xC8\xCD\xCD\xCD\xBC");
  // The character after the frame string fills the inside, here columns 1 and 2 of row 11.
  screen().box(10, 0, 12, 3, std::string(term::kFrameSingle) + "\xB0", makeAttr(1, 7));
  EXPECT_EQ(screen().rowText(10).substr(0, 4), "\xDA\xC4\xC4\xBF");
  EXPECT_EQ(screen().rowText(11).substr(0, 4), "\xB3\xB0\xB0\xB3");
  EXPECT_EQ(script_->colourAt(11, 1), "B/W");
  screen().box(5, 5, 4, 4, term::kFrameSingle);  // upside down: nothing
  EXPECT_EQ(screen().rowText(5), std::string(80, ' '));
}

TEST_F(ScreenTest, ClearScrollSaveAndRestore) {
  // Rows 0 to 4 become axyz to exyz. The scrolls by 1 and -2 cover columns 0 to 2 only, so the z
  // in column 3 stays put in each row.
  for (int r = 0; r < 5; ++r) screen().put(r, 0, std::string(1, static_cast<char>('a' + r)) + "xyz");
  screen().setColour("N/W");
  screen().scroll(0, 0, 4, 2, 1);
  EXPECT_EQ(screen().rowText(0).substr(0, 4), "bxyz");
  EXPECT_EQ(screen().rowText(3).substr(0, 4), "exyz");
  EXPECT_EQ(screen().rowText(4).substr(0, 4), "   z");
  EXPECT_EQ(script_->colourAt(4, 0), "N/W");
  // A negative count moves the region down: row 0 goes to row 2, and rows 0 and 1 turn blank up to
  // column 2.
  screen().scroll(0, 0, 4, 2, -2);
  EXPECT_EQ(screen().rowText(2).substr(0, 4), "bxyz");
  EXPECT_EQ(screen().rowText(0).substr(0, 4), "   z");

  std::string saved = screen().save(0, 0, 4, 3);
  screen().clear(0, 0, 24, 79);
  EXPECT_EQ(screen().rowText(2), std::string(80, ' '));
  screen().restore(0, 0, 4, 3, saved);
  EXPECT_EQ(screen().rowText(2).substr(0, 5), "bxyz ");
  // The colour in force is still N/W, so W/N can only come from the saved cells, which carry their
  // colours.
  EXPECT_EQ(script_->colourAt(2, 0), "W/N");
  // Saved cells of a smaller region restore what they hold and leave the rest.
  std::string row2 = screen().save(2, 0, 2, 3);
  screen().clear(0, 0, 24, 79);
  screen().put(3, 0, "keep");
  // Four bytes hold two cells, a character and an attribute each, so only b and x come back
  // although the region is much larger.
  screen().restore(2, 0, 9, 79, row2.substr(0, 4));
  EXPECT_EQ(screen().rowText(2).substr(0, 4), "bx  ");
  EXPECT_EQ(screen().rowText(3).substr(0, 4), "keep");
  screen().scroll(0, 0, 4, 3, 0);  // 0 clears
  EXPECT_EQ(screen().rowText(0), std::string(80, ' '));
}

// script_ sees a drawing only once it is presented. The end of the inner batch must not present,
// as the outer one is still open; the end of the outer one presents all three letters together.
TEST_F(ScreenTest, BatchesNestAndPresentOnce) {
  int before = script_->presentCount();
  {
    term::ScreenBatch outer(screen());
    screen().put(0, 0, "a");
    {
      term::ScreenBatch inner(screen());
      screen().put(0, 1, "b");
    }
    screen().put(0, 2, "c");
    EXPECT_EQ(script_->presentCount(), before);
    EXPECT_FALSE(script_->shows("abc"));
  }
  EXPECT_EQ(script_->presentCount(), before + 1);
  EXPECT_TRUE(script_->shows("abc"));
}

TEST_F(ScreenTest, CursorShapeAndColourSettingReturnThePrevious) {
  EXPECT_EQ(screen().setCursorShape(0), 1);
  EXPECT_EQ(screen().setCursorShape(1), 0);
  screen().setCursor(5, 7);
  EXPECT_EQ(script_->frame().cursorRow, 5);
  EXPECT_EQ(script_->frame().cursorShape, 1);
  std::string previous = screen().setColour("B+/W*,W+/N");
  EXPECT_EQ(previous, "W/N,N/W,N/N,N/N,W/N");
  // Only two pairs were given, yet the setting reads back with five; those left out read as
  // before. Passing a returned string to setColour brings the earlier setting back whole.
  EXPECT_EQ(screen().setColour(previous), "B+/W*,W+/N,N/N,N/N,W/N");
  EXPECT_EQ(screen().colourText(), previous);
}

class WindowTest : public HeadlessTerminal {};

TEST_F(WindowTest, ChildWindowsAreRelativeCentredAndCutToFit) {
  struct Row {
    const char* name;
    term::WindowSpec shape;
    int top, left, rows, cols;  // where the cells land on the terminal
  };
  // A title bar takes the row given as top, so the cells start one lower (2 gives 3). -1 centres:
  // (25 - 5) / 2 = 10 and (80 - 20) / 2 = 30. A window reaching past the edges moves back to 25 -
  // 8 = 17 and 80 - 20 = 60. One that is too large is cut to the 24 rows below its title bar.
  const Row rows[] = {
      {"at a cell of the parent", {2, 3, 5, 10, "T", true, ""}, 3, 3, 5, 10},
      {"no title bar", {2, 3, 5, 10, "", false, ""}, 2, 3, 5, 10},
      {"centred", {-1, -1, 5, 20, "", false, ""}, 10, 30, 5, 20},
      {"moved back inside", {20, 70, 8, 20, "", false, ""}, 17, 60, 8, 20},
      {"cut to the terminal", {0, 0, 40, 100, "", true, ""}, 1, 0, 24, 80},
  };
  for (const auto& r : rows) {
    term::Window& w = term_->openWindow(r.shape);
    EXPECT_EQ(w.top, r.top) << r.name;
    EXPECT_EQ(w.left, r.left) << r.name;
    EXPECT_EQ(screen().maxRow(), r.rows - 1) << r.name;
    EXPECT_EQ(screen().maxCol(), r.cols - 1) << r.name;
    EXPECT_TRUE(term_->closeWindow());
  }
  EXPECT_EQ(screen().maxRow(), 24);
  EXPECT_FALSE(term_->closeWindow());  // the main window stays
}

TEST_F(WindowTest, EveryCellOfAWindowLandsOnTheTerminalAndNothingAroundIt) {
  struct Row {
    const char* name;
    term::WindowSpec shape;
  };
  const Row rows[] = {
      {"inside", {3, 4, 5, 10, "", false, ""}},
      {"one cell at the top left", {0, 0, 1, 1, "", false, ""}},
      {"against the right edge", {2, 70, 3, 10, "", false, ""}},
      {"in the bottom right corner", {22, 72, 3, 8, "", false, ""}},
      {"the whole terminal under a title bar", {0, 0, 40, 100, "", true, ""}},
  };
  // Dots cover the main window first, so a cell drawn outside a window shows as a lost dot. Each
  // close must bring the dots back, or the next case would fail.
  for (int r = 0; r < term::kScreenRows; ++r) screen().put(r, 0, std::string(term::kScreenCols, '.'));
  for (const auto& row : rows) {
    term::Window& w = term_->openWindow(row.shape);
    // Each column of the window gets its own letter, so that a row landing shifted shows.
    std::string letters;
    for (int c = 0; c <= screen().maxCol(); ++c) letters += static_cast<char>('a' + c % 26);
    for (int r = 0; r <= screen().maxRow(); ++r) screen().put(r, 0, letters);
    const term::CellGrid& shown = script_->frame().cells;
    std::string wrong;
    for (int r = 0; r < term::kScreenRows && wrong.empty(); ++r) {
      for (int c = 0; c < term::kScreenCols && wrong.empty(); ++c) {
        const bool inside = r >= w.top && r < w.top + w.rows() && c >= w.left && c < w.left + w.cols();
        const bool titleBar = w.titleBar && r == w.top - 1;
        // The title is empty, so the bar in the row above w.top should be blank.
        const char want = inside ? static_cast<char>('a' + (c - w.left) % 26) : titleBar ? ' ' : '.';
        if (shown.at(r, c).ch != static_cast<uint8_t>(want))
          wrong = std::to_string(r) + "," + std::to_string(c) + " shows '" +
                  static_cast<char>(shown.at(r, c).ch) + "', not '" + want + "'";
      }
    }
    EXPECT_EQ(wrong, "") << row.name;
    EXPECT_TRUE(term_->closeWindow());
  }
}

TEST_F(WindowTest, NestedWindowsDrawOverTheParentAndClosingShowsWhatWasUnder) {
  screen().put(10, 30, "main text here");
  // The title bar takes row 5 and the cells take rows 6 to 11, columns 25 to 44, which hides the
  // main text at row 10, columns 30 to 43.
  term_->openWindow({5, 25, 6, 20, "Win KVOR", true, term::kDialogTag});
  EXPECT_EQ(term_->currentTag(), "ID_W_DLG");
  EXPECT_FALSE(term_->windows().at(0).enabled);
  screen().setColour("B+/W");
  screen().clearAll();
  screen().put(0, 0, "dialog");
  EXPECT_EQ(script_->rowText(6).substr(25, 6), "dialog");
  EXPECT_EQ(script_->colourAt(6, 25), "B+/W");
  EXPECT_TRUE(script_->rowText(5).find("Win KVOR") != std::string::npos);  // the title bar
  EXPECT_FALSE(script_->shows("main text"));

  // A child of the child is placed relative to it.
  term_->openWindow({1, 1, 2, 5, "", false, ""});
  EXPECT_EQ(term_->windows().at(2).top, 7);
  EXPECT_EQ(term_->windows().at(2).left, 26);
  EXPECT_EQ(screen().colourText().substr(0, 4), "B+/W");  // the parent's colour carries over
  term_->closeWindow();
  EXPECT_EQ(screen().rowText(0).substr(0, 6), "dialog");  // the dialog's own cells again
  term_->closeWindow();
  EXPECT_TRUE(script_->shows("main text here"));
  EXPECT_EQ(screen().colourText().substr(0, 3), "W/N");
  EXPECT_TRUE(term_->windows().at(0).enabled);
}

TEST_F(WindowTest, MouseCellsAreTheCurrentWindowsAndOutsideClicksAreDropped) {
  term_->openWindow({5, 10, 5, 20, "", false, ""});
  keys().setEventMask(term::kMaskAll);
  script_
      ->mouse(term::K_LBUTTONDOWN, 0, 0)  // outside: dropped
      .mouse(term::K_MOUSEMOVE, 0, 0)     // outside: a move outside the window
      .mouse(term::K_LBUTTONDOWN, 6, 12)
      .key('x');
  // The first click vanished, so the first event is the move, under the code for moves outside the
  // window. The second click arrives in window cells: 6 - 5 = 1 and 12 - 10 = 2.
  term::Event e = keys().waitEvent(0);
  EXPECT_EQ(e.key, term::K_NCMOUSEMOVE);
  e = keys().waitEvent(0);
  EXPECT_EQ(e.key, term::K_LBUTTONDOWN);
  EXPECT_EQ(e.row, 1);
  EXPECT_EQ(e.col, 2);
  EXPECT_EQ(keys().inkey(0), 'x');
}

}  // namespace
