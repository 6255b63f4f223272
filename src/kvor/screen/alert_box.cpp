/*
 * Turns a message and the size of the content below it into an open dialog window. layoutAlertBox
 * only calculates and does not touch the terminal; MYALERTBOX feeds it the screen sizes, opens the
 * window and writes the message and the footer. When rows run short, a list or buttons get what
 * the message leaves, while a form takes its rows first and the message is cut. The caller draws
 * its content at the returned coordinates and closes the window itself.
 */
#include "kvor/screen/alert_box.h"

#include <algorithm>

#include "kvor/screen/dialog_window.h"
#include "kvor/screen/draw.h"
#include "rt/strings.h"

namespace kvor {

namespace {
struct Line {
  std::string text;
  int width;
};

// The message split at ";" and wrapped at the width limit; an empty piece is an empty line.
std::vector<Line> messageLines(const rt::Value& text, int widthLimit, bool trim) {
  std::vector<Line> lines;
  if (!text.isText() || text.text().empty()) return lines;
  std::string_view rest = text.text();
  for (;;) {
    size_t cut = rest.find(';');
    std::string piece(rest.substr(0, cut));
    std::vector<std::string> wrapped = wrapText(piece, widthLimit);
    // An empty piece still takes one line, so "A;;B" gives three lines with a blank one between.
    if (wrapped.empty()) wrapped.emplace_back();
    for (std::string& w : wrapped) {
      if (trim) w = rt::ALLTRIM(w);
      int width = trim ? static_cast<int>(w.size()) : static_cast<int>(piece.size());
      lines.push_back({std::move(w), width});
    }
    if (cut == std::string_view::npos) break;
    rest.remove_prefix(cut + 1);
  }
  return lines;
}

std::string aligned(const std::string& line, int width, int alignment) {
  if (alignment == 1) return rt::PADL(line, width);
  if (alignment == 2) return rt::PADR(line, width);
  return rt::PADC(line, width);
}
}  // namespace

AlertBoxLayout layoutAlertBox(const AlertBoxRequest& request, int desktopRows, int desktopColumns,
                              int screenLastRow) {
  const int widthLimit = desktopColumns - kDialogMargin;
  // The desktop is the terminal itself: the limit is also kept low enough that the window, with its
  // title bar, fits on it.
  const int heightLimit = std::min(
      request.form ? desktopRows - 5 : std::max(desktopRows / 2 - 5, screenLastRow), desktopRows - 4);

  std::vector<Line> lines = messageLines(request.text, widthLimit, request.trim);
  int l = static_cast<int>(lines.size());
  int r = std::max(request.contentRows, 0);
  // The footer sits directly above the content, so below a message the gap is two rows: a blank
  // one and the footer.
  int gap = l > 0 && r > 0 ? 1 : 0;
  if (!request.footer.empty()) ++gap;
  if (request.hasChoices) {
    // With a limit of 21 and 3 message lines, a list of 30 rows gets 21 - 3 - 1 = 17.
    l = std::min(l, heightLimit - 4);
    r = std::min(r, heightLimit - l - gap);
  } else if (request.form) {
    r = std::min(r, heightLimit - 2);
    l = std::min(l, heightLimit - r - gap);
  }
  l = std::max(l, 0);
  r = std::max(r, 0);
  lines.resize(static_cast<size_t>(l));

  const int contentWidth = std::min(request.contentWidth, widthLimit);
  int t = contentWidth;
  for (const Line& line : lines) t = std::max(t, line.width);

  AlertBoxLayout box;
  for (const Line& line : lines) box.lines.push_back(aligned(line.text, t, request.alignment));
  box.textWidth = t;
  box.gap = gap;
  box.contentRows = r;
  box.lastColumn = t + 4;
  box.lastRow = l + r + gap + 2;
  box.contentTop = l + gap + 1;
  // With t = 20 and content 10 wide, the content takes columns 7 to 16 in a window whose last
  // column is 24.
  int centred = (t + 4 - contentWidth + 1) / 2;
  box.contentLeft = request.alignment == 0 && centred > 0 ? centred : 2;
  box.contentRight = box.contentLeft + contentWidth - 1;
  box.contentBottom = box.contentTop + r;
  return box;
}

AlertBoxLayout MYALERTBOX(const AlertBoxRequest& request, int row, int column) {
  const term::Window& desktop = term::terminal().windows().at(0);
  // The last row is read before the window opens, while scr() still describes the parent screen.
  AlertBoxLayout box = layoutAlertBox(request, desktop.rows(), desktop.cols(), scr().maxRow());
  DLGALERTPROLOG(row, column, box.lastRow, box.lastColumn, {}, request.titleBar);
  term::ScreenBatch batch(scr());
  for (size_t i = 0; i < box.lines.size(); ++i) scr().put(static_cast<int>(i) + 1, 2, box.lines[i]);
  if (!request.footer.empty())
    scr().put(box.contentTop - 1, box.contentLeft,
              rt::PADR(request.footer, box.contentRight - box.contentLeft + 1));
  return box;
}

}  // namespace kvor
