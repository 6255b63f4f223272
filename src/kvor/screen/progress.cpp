/*
 * Draws progress windows and decides how often a long run redraws them. ODOMETER0, ODOMETER1 and
 * ODOMETER2 share one layout: centred gives the corner, drawWindow clears and frames the area, and
 * the rows inside stand at fixed offsets. progressBar turns the two amounts into text and a
 * highlighted length, which drawBar paints in two colours. PacedProgress is given a drawing
 * function and calls it when its ProgressPace allows.
 */
#include "kvor/screen/progress.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "kvor/screen/draw.h"
#include "os/clock.h"
#include "rt/strings.h"
#include "rt/variables.h"
#include "term/terminal.h"

namespace kvor {

namespace {
constexpr int kBarWidth = 53;
constexpr int kPercentAt = 25;  // the percentage replaces the bar from its 26th character on

// Spinner positions live for the whole run, so that successive calls turn the spinner.
char nextSpinner() {
  static const char kTurns[] = {'|', '/', '-', '\\'};
  static int next = 0;
  char c = kTurns[next];
  next = (next + 1) % 4;
  return c;
}

struct Layout {
  int top, left;
};

// On 25 rows and 80 columns this gives top 8 (12 - 3.5, cut) and left 9, so the area cleared by
// drawWindow covers columns 9 to 69.
Layout centred() { return {static_cast<int>(scr().maxRow() / 2.0 - 3.5), scr().maxCol() / 2 - 30}; }

term::Attr windowPair() { return rt::Variables::exists("C_K") ? variablePair("C_K") : scr().standard(); }

void drawBar(int row, int col, double total, double done) {
  int highlighted = 0;
  std::string bar = progressBar(total, done, highlighted);
  term::Attr on = rt::Variables::exists("C_I1") ? variablePair("C_I1") : variablePair("C_I");
  scr().put(row, col, bar.substr(0, highlighted), on);
  scr().put(row, col + highlighted, bar.substr(highlighted), variablePair("C_S"));
}

// Clears the window's area and draws its double frame; the window is `rows` rows below `top`.
void drawWindow(const Layout& at, int rows) {
  scr().clear(at.top, at.left, at.top + rows, at.left + 60, windowPair());
  // The frame takes columns left + 2 and left + 58; with a blank inside each, 53 columns remain
  // from left + 4, which is kBarWidth.
  scr().box(at.top + 1, at.left + 2, at.top + rows - 1, at.left + 58, term::kFrameDouble, windowPair());
}

void drawTitle(const Layout& at, std::string_view title, bool spin) {
  std::string line(title);
  if (spin) line += std::string(" ") + nextSpinner();
  scr().put(at.top + 2, at.left + 4, rt::PADC(line, kBarWidth), windowPair());
}

void drawText(int row, int col, std::string_view text) {
  scr().put(row, col, rt::PADR(text, kBarWidth), windowPair());
}
}  // namespace

bool ProgressPace::due() {
  const double now = os::clock().monotonic();
  // drawn_ lets the first call through whatever the clock reads. A refused call leaves last_
  // alone, so frequent calls cannot put off the next draw.
  if (drawn_ && now - last_ < kInterval) return false;
  drawn_ = true;
  last_ = now;
  return true;
}

PacedProgress::PacedProgress(std::function<void()> draw)
    : draw_(std::move(draw)), shown_(term::hasTerminal()) {}

void PacedProgress::step() {
  if (!shown_) return;
  // Without a terminal this is not reached and unshown_ stays false, which is why finish needs no
  // check of shown_.
  unshown_ = !pace_.due();
  if (!unshown_) draw_();
}

void PacedProgress::finish() {
  if (!unshown_) return;
  unshown_ = false;
  draw_();
}

std::string progressBar(double total, double done, int& highlighted) {
  // The cap of 100 keeps the conversions to whole numbers small. For 50 of 200 the fraction is
  // 0.25: the label is "25%" and 13 characters are highlighted (13.25 cut). For 3 of 2 the label
  // is "150%" and the bar is full. A total of 0 or less counts as 0%.
  double fraction = total > 0 ? std::min(done / total, 100.0) : 0;
  if (fraction < 0) fraction = 0;
  long percent = std::lround(fraction * 100);
  std::string label = (percent > 999 ? std::string("***") : std::to_string(percent)) + "%";
  std::string bar(kBarWidth, '\xB0');
  // The label has at most four characters ("999%" or "***%") and replaces as many, so the bar
  // keeps its 53.
  bar.replace(kPercentAt, label.size(), label);
  highlighted = std::min(kBarWidth, static_cast<int>(fraction * kBarWidth));
  return bar;
}

void ODOMETER1(std::string_view title, std::string_view text, double total, double done, bool spin) {
  Layout at = centred();
  term::ScreenBatch batch(scr());
  drawWindow(at, 7);
  drawTitle(at, title, spin);
  drawText(at.top + 4, at.left + 4, text);
  drawBar(at.top + 5, at.left + 4, total, done);
}

void ODOMETER2(std::string_view title, std::string_view text1, double total1, double done1,
               std::string_view text2, double total2, double done2, bool spin) {
  Layout at = centred();
  term::ScreenBatch batch(scr());
  drawWindow(at, 9);
  drawTitle(at, title, spin);
  drawText(at.top + 4, at.left + 4, text1);
  drawBar(at.top + 5, at.left + 4, total1, done1);
  drawText(at.top + 6, at.left + 4, text2);
  drawBar(at.top + 7, at.left + 4, total2, done2);
}

void ODOMETER0(std::string_view title) {
  Layout at = centred();
  term::ScreenBatch batch(scr());
  drawWindow(at, 4);
  drawTitle(at, title, true);
}

void ODOMETERYY(int row, double total, double done, std::string_view label) {
  term::ScreenBatch batch(scr());
  scr().put(row, 0, rt::PADR(label, 13));
  drawBar(row, 13, total, done);
}

void SMIGLO(int row, int column) {
  static const char kTurns[] = {'\\', '|', '/', '\xC4'};
  static int next = 0;
  scr().put(row, column, std::string(1, kTurns[next]), variablePair("C_K"));
  next = (next + 1) % 4;
}

}  // namespace kvor
