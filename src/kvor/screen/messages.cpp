/*
 * Shows messages and warnings, waits for a key and reads a yes/no answer. KOMENT writes the line
 * that CZEKAJ and UWAGA build on, and UWAGA either hands the wait to PRZERWA or runs its own
 * answer loop. UWAGA and KOMUWAGA save the cells they cover before drawing and restore them at the
 * end; PRZERWA and a waiting KOMENT leave their row blank instead.
 */
#include "kvor/screen/messages.h"

#include <algorithm>

#include "kvor/screen/draw.h"
#include "kvor/screen/signals.h"
#include "rt/strings.h"
#include "rt/variables.h"

namespace kvor {

namespace {
constexpr int kEnter = 13;
constexpr int kEsc = 27;

int lastRow() { return scr().maxRow(); }
int width() { return scr().maxCol() + 1; }

void blankRow(int row, term::Attr attr) { scr().put(row, 0, rt::SPACE(width()), attr); }

// Waits for a key at most `seconds` (0: without limit), running hot keys meanwhile.
int waitKey(double seconds) { return keys().inkeyHot(std::max(seconds, 0.0)); }
}  // namespace

double warningSeconds() {
  rt::Value v = rt::Variables::get("PRNPRZER");
  return v.isNumber() ? v.num() : 2;
}

int NCENTER(std::string_view text) { return (scr().maxCol() + 1 - static_cast<int>(text.size())) / 2; }

void CMT(std::string_view text) {
  scr().put(lastRow(), 0, rt::PADC(text, width()), variablePair("C_K", "W/N"));
}

void KOMENT(std::string_view text, std::optional<double> seconds, bool beep, int row, int column) {
  if (row < 0) row = lastRow();
  if (column < 0) column = NCENTER(text);
  term::Attr message = variablePair("C_K");
  scr().clear(row, 0, row, scr().maxCol());
  scr().print(row, column, text, message);
  if (beep) BELL();
  if (!seconds) return;
  keys().clear();
  scr().setCursorShape(1);
  waitKey(*seconds);
  scr().setCursorShape(0);
  blankRow(row, message);
}

void CZEKAJ(std::string_view text, bool beep) {
  std::string lead = text.empty() ? "" : rt::TRIM(text) + " - ";
  KOMENT(lead + "Naci\x98nij dowolny klawisz...", 0.0, beep);
}

void PRZERWA() {
  keys().clear();
  double seconds = warningSeconds();
  // A PRNPRZER of 0 or less skips the wait and leaves ZN as it was; in KOMUWAGA a 0 means waiting
  // without limit.
  if (seconds > 0) rt::Variables::assign("ZN", rt::Value(waitKey(seconds)));
  scr().clear(lastRow(), 0, lastRow(), scr().maxCol());
  scr().setCursor(lastRow(), 0);
}

std::string UWAGA(std::string_view text, bool wait, std::string answer) {
  const int row = lastRow();
  std::string saved = scr().save(row, 0, row, scr().maxCol());
  KOMENT(text);
  if (wait) {
    BELL();
    PRZERWA();
  } else {
    keys().clear();
    // KOMENT left the cursor just after the text, so this cell is where the answer is echoed; it
    // has to be read before anything moves the cursor.
    const int answerRow = scr().cursorRow(), answerCol = scr().cursorCol();
    int shape = scr().setCursorShape(1);
    do {
      // Only capital letters are echoed: Enter pressed too early also becomes the answer, as
      // character 13, and the loop goes on without drawing it.
      if (answer.size() == 1 && answer[0] >= 'A' && answer[0] <= 'Z')
        scr().put(answerRow, answerCol, answer, variablePair("C_I"));
      scr().setCursor(answerRow, answerCol);
      int key = waitKey(0);
      if (key == kEnter && (answer == "T" || answer == "N")) break;
      if (key == kEsc) {
        answer = "N";
        break;
      }
      if (key > 0 && key < 256) answer = rt::UPPER(std::string(1, static_cast<char>(key)));
    } while (answer != "T" && answer != "N");
    scr().setCursorShape(shape);
  }
  scr().restore(row, 0, row, scr().maxCol(), saved);
  return wait ? "" : answer;
}

void KOMUWAGA(const rt::Value& rowArg, const rt::Value& textArg, const rt::Value& secondsArg) {
  rt::Value row = rowArg, text = textArg, seconds = secondsArg;
  // KOMUWAGA("Text", 5) arrives with the text in row and 5 in text, so the seconds have to be
  // taken before text is overwritten.
  if (!row.isNumber()) {
    seconds = text.isNumber() ? text : rt::Value();
    text = row;
    row = rt::Value(lastRow());
  }
  std::string message = text.isText() ? text.text() : "U W A G A  !!!";
  double wait = seconds.isNumber() ? seconds.num() : warningSeconds();

  const int maxRow = lastRow(), maxCol = scr().maxCol();
  std::vector<std::string> lines = wrapText(message, maxCol - 1);
  int n = std::min(static_cast<int>(lines.size()), maxRow - 2);
  // With a last row of 24 and two lines for row 24, bottom is 23 and top 20, the text standing on
  // 21 and 22; the message line stays free. For row 5 the lines are drawn on 4 and 7, the text
  // starting on 5 itself.
  int bottom = std::min(static_cast<int>(row.num()) + n, maxRow - 1);
  int top = std::max(bottom - n - 1, 0);
  std::string saved = scr().save(top, 0, bottom, maxCol);
  int column = std::max(2, (maxCol - static_cast<int>(message.size())) / 2);

  term::Attr attr = variablePair("C_K");
  {
    term::ScreenBatch batch(scr());
    scr().clear(top, 0, bottom, maxCol, attr);
    scr().put(top, 0, rt::REPLICATE("\xC4", maxCol + 1), attr);
    scr().put(bottom, 0, rt::REPLICATE("\xC4", maxCol + 1), attr);
    for (int i = 0; i < n; ++i) scr().put(top + 1 + i, column, rt::ALLTRIM(lines[i]), attr);
  }
  keys().clear();
  BELL();
  int shape = scr().cursorShape();
  if (wait == 0) scr().setCursorShape(1);
  waitKey(wait);
  scr().setCursorShape(shape);
  scr().restore(top, 0, bottom, maxCol, saved);
}

}  // namespace kvor
