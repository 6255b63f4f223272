#include "kvor/registers/text_viewer.h"

#include <algorithm>
#include <array>
#include <optional>

#include "kvor/base/error_texts.h"
#include "kvor/base/text_pieces.h"
#include "kvor/registers/register_list.h"
#include "kvor/screen/alert.h"
#include "kvor/screen/bget.h"
#include "kvor/screen/buttons.h"
#include "kvor/screen/draw.h"
#include "kvor/screen/messages.h"
#include "kvor/screen/title_lines.h"
#include "os/file.h"
#include "rt/cp852_literal.h"
#include "rt/strings.h"
#include "rt/variables.h"
#include "term/keys.h"
#include "ui/browse.h"

namespace kvor {

using namespace rt::cp852_literals;

namespace {

constexpr int kSearchWidth = 20;
// The searched-lines count is written for every line; the terminal is shown it this often, so a
// long search is not held up by the screen.
constexpr long kProgressPresentEvery = 4096;

// The lines of the file as the browse's rows; FILELINE follows the current one.
class PieceCursor : public ui::RowCursor {
 public:
  PieceCursor(TextPieces& pieces, rt::Value& fileLine) : pieces_(pieces), fileLine_(fileLine) { goTop(); }
  void goTop() override { set(pieces_.first()); }
  void goBottom() override { set(pieces_.last()); }
  long skip(long n) override {
    long moved = 0;
    FilePiece p = current_;
    while (moved != n) {
      if (n > 0 ? !pieces_.next(p) : !pieces_.previous(p)) break;
      moved += n > 0 ? 1 : -1;
    }
    set(std::move(p));
    return moved;
  }
  const FilePiece& current() const { return current_; }
  void set(FilePiece p) {
    current_ = std::move(p);
    fileLine_ = rt::Value(current_.text);
  }

 private:
  TextPieces& pieces_;
  rt::Value& fileLine_;
  FilePiece current_;
};

struct SearchSettings {
  std::string text = std::string(kSearchWidth, ' ');
  bool forward = true;
  bool matchCase = false;
};

// The box, then its caption (which starts with a blank).
BGetRef checkBox(const std::string& caption, bool& on, int row) {
  auto shown = rt::makeBlock([caption, &on](rt::Args&) { return rt::Value((on ? "[X]" : "[ ]") + caption); });
  auto toggle = rt::makeBlock([&on](rt::Args&) {
    on = !on;
    return rt::Value(true);
  });
  return BUTTONNEW(rt::Value(shown), rt::Value(toggle), {}, rt::Value(row), rt::Value(0), kButtonCheck);
}

// The "Szukanie" form; false after Esc, the settings then as they were.
bool askSearch(SearchSettings& settings) {
  SearchSettings edited = settings;
  rt::Value text(edited.text);
  auto block = rt::makeBlock([&text](rt::Args& a) {
    if (a.count() > 0 && a[0].isText()) text = a[0];
    return text;
  });
  rt::ArrayRef form = rt::Array::make();
  form->add(rt::Value(ALERTGET(block, rt::Value("LANCUCH"), {}, nullptr, nullptr, rt::Value("Łańcuch "_cp852),
                               {}, {}, {}, rt::Value(0), rt::Value(0))));
  form->add(checkBox(" w przód"_cp852, edited.forward, 2)->self());
  form->add(checkBox(" rozróżniaj małe/duże"_cp852, edited.matchCase, 3)->self());
  if (MYALERT(rt::Value("Szukanie"), rt::Value(form)) != 1) return false;
  edited.text = rt::PADR(text.isText() ? text.text() : "", kSearchWidth);
  settings = edited;
  return true;
}

// Steps line by line from `from` in the settings' direction to the first line holding the text; the
// found line, or nothing.  The last row counts the lines passed over; it reaches the terminal only when
// the batch is presented, so it is written just before that.
std::optional<FilePiece> findLine(TextPieces& pieces, FilePiece from, const SearchSettings& settings) {
  const std::string wanted =
      settings.matchCase ? rt::TRIM(settings.text) : rt::UPPER(rt::TRIM(settings.text));
  // Upper-casing a line byte by byte through a table of the run-time's own UPPER keeps a search
  // through a large file from making a new string for every line.
  static const std::array<char, 256> upper = [] {
    std::array<char, 256> table{};
    for (int c = 0; c < 256; ++c) {
      const std::string one = rt::UPPER(std::string(1, char(c)));
      table[size_t(c)] = one.size() == 1 ? one[0] : char(c);
    }
    return table;
  }();
  std::string folded;
  const int lastRow = scr().maxRow();
  std::optional<term::ScreenBatch> batch(scr());
  long searched = 0;
  std::optional<FilePiece> found;
  while (settings.forward ? pieces.next(from) : pieces.previous(from)) {
    bool holds;
    if (settings.matchCase) {
      holds = from.text.find(wanted) != std::string::npos;
    } else {
      folded.resize(from.text.size());
      for (size_t i = 0; i < from.text.size(); ++i)
        folded[i] = upper[static_cast<unsigned char>(from.text[i])];
      holds = folded.find(wanted) != std::string::npos;
    }
    if (holds) {
      found = std::move(from);
      break;
    }
    if (++searched % kProgressPresentEvery == 0) {
      scr().put(lastRow, 0, rt::PADR("Przeszukano: " + std::to_string(searched), scr().maxCol() + 1));
      batch.reset();
      batch.emplace(scr());
    }
  }
  scr().clear(lastRow, 0, lastRow, scr().maxCol());
  return found;
}

const char* legend() { return "Strzałki,PgUp,PgDn,Home,End, F2-szukaj, F3-ponów, Esc-wyjście"_cp852; }

void showLegend() {
  const int lastRow = scr().maxRow();
  scr().put(lastRow, 0, rt::PADR(legend(), scr().maxCol() + 1));
}

}  // namespace

void VIEWTXT(const std::string& fileName, int top, int left, int bottom, int right) {
  os::Result<os::File> opened = os::File::openOrdinary(fileName);
  if (!opened.ok()) {
    MYALERT(rt::Value("Brak dostępu do zbioru: "_cp852 + fileName + ";" + ERRDOSDESC(opened.error)));
    return;
  }
  os::File& file = opened.value;
  rt::Scope scope;
  scope.declare("FILEHANDLE", rt::Value(file.descriptor()));
  rt::Value& fileLine = scope.declare("FILELINE", rt::Value(""));
  TextPieces pieces(file);
  PieceCursor cursor(pieces, fileLine);
  const int width = right - left + 1;
  int across = 1;  // the first character shown, counted from 1
  ui::Browse b(top, left, bottom, right);
  b.setColour(scr().colourText());
  b.addColumn({"",
               [&] { return rt::Value(rt::PADR(rt::SUBSTR(cursor.current().text, across, width), width)); },
               "", width, ""});
  b.attach(cursor);
  SearchSettings settings;
  showLegend();
  const AllEvents mouse;
  for (;;) {
    b.forceStable();
    const int key = keys().waitEvent(0).key;
    switch (key) {
      case term::K_ESC:
        (void)file.close();
        return;
      case term::K_LEFT:
        across = std::max(1, across - 10);
        b.refreshAll();
        break;
      case term::K_RIGHT:
        if (across <= static_cast<int>(cursor.current().text.size()) - 10) {
          across += 10;
          b.refreshAll();
        }
        break;
      case term::K_DOWN:
      case term::K_MWBACKWARD:
        b.down();
        break;
      case term::K_UP:
      case term::K_MWFORWARD:
        b.up();
        break;
      case term::K_PGDN:
        b.pageDown();
        break;
      case term::K_PGUP:
        b.pageUp();
        break;
      case term::K_HOME:
        b.goTop();
        break;
      case term::K_END:
        b.goBottom();
        break;
      case term::K_F2:
      case term::K_F3: {
        if ((key == term::K_F2 || rt::TRIM(settings.text).empty()) && !askSearch(settings)) break;
        if (rt::TRIM(settings.text).empty()) break;
        const FilePiece start = cursor.current();
        std::optional<FilePiece> found = findLine(pieces, start, settings);
        showLegend();
        if (!found) {
          KOMENT("Brak: " + rt::TRIM(settings.text), warningSeconds(), true);
          showLegend();
          break;
        }
        if (settings.forward) {
          cursor.set(*found);
          b.refreshAll();
          break;
        }
        // Up to the found line: the highlight moves when it is on the page, else the page follows.
        long above = 0;
        FilePiece p = start;
        while (above < b.rowPos() && p.offset != found->offset && pieces.previous(p)) ++above;
        cursor.set(start);
        b.refreshAll();
        if (p.offset == found->offset && above < b.rowPos()) {
          for (long i = 0; i < above; ++i) b.up();
        } else {
          cursor.set(*found);
          b.setRowPos(1);
          b.refreshAll();
        }
        break;
      }
      default:
        break;
    }
  }
}

void VIEWFILE(const std::string& fileName) {
  const std::string saved = scr().save(0, 0, scr().maxRow(), scr().maxCol());
  const std::string colour = scr().colourText();
  RAMA0(rt::Value("Przeglądanie zbioru: "_cp852 + fileName));
  const int top = MW_LINIA(), bottom = scr().maxRow() - 1;
  scr().box(top, 0, bottom, scr().maxCol(), term::kFrameSingle);
  VIEWTXT(fileName, top + 1, 1, bottom - 1, scr().maxCol() - 1);
  scr().setColour(colour);
  scr().restore(0, 0, scr().maxRow(), scr().maxCol(), saved);
}

}  // namespace kvor
