// Progress windows with bars and spinners, for long operations.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace kvor {

// How often a long run redraws its progress: a run of a hundred thousand items drawn item by item
// spends more time writing to the terminal than working.  Timed on the program's clock, so a test's
// clock decides when a draw is due.  The caller draws the final state itself, due or not.
class ProgressPace {
 public:
  static constexpr double kInterval = 0.05;  // about twenty draws a second
  // True on the first call, then once kInterval has passed since the last true answer.
  bool due();

 private:
  bool drawn_ = false;
  double last_ = 0;  // when the last draw was due
};

// A long run's progress drawn at the pace and always in its final state: `step` after each change
// of the state draws it when a draw is due, `finish` at the end draws the state when its last
// change was not drawn.  Without a terminal nothing is drawn.
class PacedProgress {
 public:
  explicit PacedProgress(std::function<void()> draw);
  void step();
  void finish();

 private:
  std::function<void()> draw_;
  ProgressPace pace_;
  bool shown_;            // there is a screen to draw on
  bool unshown_ = false;  // the state changed since the last draw
};

// The bar of 53 light-shade characters with the percentage from position 26 on; `highlighted`
// receives how many leading characters show in the highlight colour.
std::string progressBar(double total, double done, int& highlighted);

// A window of 7 rows and 60 columns in the middle of the screen: the title (with the next spinner
// character when spin), the text and the bar of total and done.
void ODOMETER1(std::string_view title, std::string_view text, double total, double done, bool spin = false);
// The same with a second text and bar, in 9 rows.
void ODOMETER2(std::string_view title, std::string_view text1, double total1, double done1,
               std::string_view text2, double total2, double done2, bool spin = false);
// A window of 4 rows with the title and the next spinner character.
void ODOMETER0(std::string_view title);
// On one row: the label (default "Przetwarzanie") in 13 columns, then the bar.
void ODOMETERYY(int row, double total, double done, std::string_view label = "Przetwarzanie");
// The next character of its own spinner at the position, in C_K.
void SMIGLO(int row, int column);

}  // namespace kvor
