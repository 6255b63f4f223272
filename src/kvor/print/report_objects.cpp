/*
 * Prints reports page by page to a print file or the printer device, from the current table's
 * records or an array. DBEXECUTE and AREXECUTE call PROLOGUE, then COLLECT for the items, then
 * normally EPILOGUE, which closes the last page. COLLECT runs the line block and fills the page; a
 * full page goes through pageBreak to outputPage and writePage. NPRINT takes ready lines, SPRINT
 * evaluates column templates and keeps page sums. Lines too wide for the paper can be cut into
 * strips, the later ones waiting in work files until copyStripFiles. Clearing continue_ stops a
 * run.
 */
#include "kvor/print/report_objects.h"

#include <algorithm>
#include <cmath>

#include "db/order_list.h"
#include "db/table.h"
#include "kvor/base/data_set_descriptor.h"
#include "kvor/base/module_identity.h"
#include "kvor/data/file_checks.h"
#include "kvor/data/work_area_access.h"
#include "kvor/print/chunked_list.h"
#include "kvor/print/column_layout.h"
#include "kvor/print/device_output.h"
#include "kvor/print/export_state.h"
#include "kvor/print/print_files.h"
#include "kvor/print/printer_definitions.h"
#include "kvor/print/printer_record.h"
#include "kvor/print/report_run.h"
#include "kvor/screen/alert.h"
#include "kvor/screen/draw.h"
#include "kvor/screen/messages.h"
#include "kvor/start/fatal_error.h"
#include "os/file.h"
#include "os/files.h"
#include "rt/cp852_literal.h"
#include "rt/dates.h"
#include "rt/numbers.h"
#include "rt/routines.h"
#include "rt/strings.h"
#include "rt/transform.h"
#include "term/keys.h"

namespace kvor {

using namespace rt::cp852_literals;

namespace {

// Without strips a page image takes the whole line.
constexpr size_t kWholeLine = 66000;
// Strip files are copied into the output in blocks of this size.
constexpr long long kStripBlock = 2048;

// A page longer than this is no page: the printer record is damaged.
constexpr int kLongestPage = 9999;

// The clamp comes before the cast because converting a double outside the range of int is
// undefined; NaN and infinities take the fallback.
int numberOr(const rt::Value& v, int fallback) {
  return v.isNumber() && std::isfinite(v.num()) ? static_cast<int>(std::clamp(v.num(), -1e9, 1e9)) : fallback;
}

bool logicalOr(const rt::Value& v, bool fallback) { return v.isLogical() ? v.logical() : fallback; }

std::string numberText(long long n) { return std::to_string(n); }

void append(std::vector<rt::Value>& to, const std::vector<rt::Value>& from) {
  to.insert(to.end(), from.begin(), from.end());
}

// The printing message of a run; the progress text is the same for records and list items.
const char* const kPrinting = "Trwa wydruk - klawisz Esc przerywa drukowanie";

}  // namespace

// The settings read here serve calls made before a run, such as the range check in RESERVE;
// PROLOGUE reads most of them again. The progress block keeps a pointer to this object and reads
// page_ and count_ when it is called, so it shows the values of that moment.
ReportObject::ReportObject(rt::Value lineBlock)
    : file_(FILENEW()), lineBlock_(std::move(lineBlock)), progress_([this] {
        KOMENT(std::string(kPrinting) + ",  strona: " + numberText(page_) + " (" + numberText(count_) + ")");
      }) {
  titles_.assign(3, rt::Value(""));
  pgLength_ = std::min(numberOr(PRNCONFGET(3), 66), kLongestPage);
  ejectFlag_ = PRNCONFGET(6);
  paperFeed_ = logicalOr(PRNCONFGET(5), true);
  newPageCode_ = PRNPARGET(6);
  newLineCode_ = PRNPARGET(5);
  pgWidMax_ = PRNWIDMAX();
}

ReportObject::~ReportObject() = default;

// A title number outside 1 to 3, or none at all, sets the first title.
ReportObject& ReportObject::RHEADER(const rt::Value& text, const rt::Value& n) {
  const int at = numberOr(n, 1);
  titles_[static_cast<size_t>(at >= 1 && at <= 3 ? at - 1 : 0)] = text;
  return *this;
}

ReportObject& ReportObject::ADDPHEADER(const rt::Value& line) {
  pageHeaders_.push_back(line);
  return *this;
}

ReportObject& ReportObject::ADDPFOOTER(const rt::Value& line) {
  pageFooters_.push_back(line);
  return *this;
}

ReportObject& ReportObject::ADDRFOOTER(const rt::Value& line) {
  reportFooters_.push_back(line);
  return *this;
}

ReportObject& ReportObject::CLRPHEADER() {
  pageHeaders_.clear();
  return *this;
}

ReportObject& ReportObject::CLRPFOOTER() {
  pageFooters_.clear();
  return *this;
}

ReportObject& ReportObject::PAGEBEFORE() {
  breakBefore_ = true;
  return *this;
}

ReportObject& ReportObject::PAGEAFTER() {
  breakAfter_ = true;
  return *this;
}

// Asks for the same record or list item once more. The flag lasts for one item: the execute loops
// clear it after COLLECT, and PROLOGUE clears it too, so it has to be set from the line block.
ReportObject& ReportObject::STAYON() {
  stay_ = true;
  return *this;
}

// Keeps n lines of the page free. With 66 lines to a page 0 to 65 are taken and anything else
// leaves the old reserve. PROLOGUE sets it back to 0, so a reserve asked for before the run has no
// effect.
ReportObject& ReportObject::RESERVE(const rt::Value& n) {
  if (n.isNumber() && n.num() >= 0 && n.num() < pgLength_) reserve_ = static_cast<int>(n.num());
  return *this;
}

// The columns are the 1-based first columns of the strips. They must come in rising order, since
// fixWidth compares each with its right neighbour; one not greater than the last is ignored.
ReportObject& ReportObject::ADDDIVIDER(const rt::Value& column) {
  if (column.isNumber() && column.num() > 0 && column.num() < 1e9 &&
      (divider_.empty() || column.num() > divider_.back()))
    divider_.push_back(static_cast<int>(column.num()));
  return *this;
}

ReportObject& ReportObject::CLRDIVIDER() {
  divider_.clear();
  return *this;
}

// The setting is asked at each call and not kept for the run, so it must stay the same from
// PROLOGUE to EPILOGUE.
bool ReportObject::toDevice() const { return logicalOr(PRNCONFGET(17), false); }

// Puts the run's state back to its start, so one object can print several times. Titles, page
// headers, footers and dividers stay as they are.
ReportObject& ReportObject::PROLOGUE() {
  count_ = recCount_ = 0;
  file_ = FILENEW();
  lastPage_ = stay_ = false;
  line_ = page_ = 1;
  reserve_ = 0;
  continue_ = true;
  stripFiles_.clear();
  printer_ = GETDEFPRINTER();
  pgLength_ = std::min(numberOr(PRNCONFGET(3), 66), kLongestPage);
  ejectFlag_ = PRNCONFGET(6);
  newPageCode_ = PRNPARGET(6);
  newLineCode_ = PRNPARGET(5);
  pgWidMax_ = PRNWIDMAX();
  SETDEVICE("SCREEN");
  // A printout to the device leaves no empty print file of the printer's name behind.
  if (!toDevice()) {
    mainName_ = CHKGENFNAME(PRNCONFGET(1));
    // When the print file cannot be opened, continue_ turns false and the execute methods collect
    // nothing.
    continue_ = file_->APPEND(mainName_) && file_->ERROR() == 0;
    // mainStart_ marks where this run begins in a file that may already hold earlier printouts,
    // mainWritten_ the end of the last good write. writeMain and moveToPrintFile rely on both to
    // undo a partial write or carry the run elsewhere.
    mainStart_ = mainWritten_ = continue_ ? file_->POSITION() : 0;
  }
  KOMENT(kPrinting);
  if (printer_ != nullptr && toDevice()) {
    STARTPRINTDOC(name_);
    printer_->SetPrc(1, 0);
  }
  return *this;
}

// Called before each item. Esc only raises the question, and just the second answer, "Tak", ends
// the run; closing the question any other way goes on. A stopped run gets no last page, because
// EPILOGUE looks at continue_.
bool ReportObject::continueTest() {
  if (keys().inkey() == term::K_ESC &&
      MYALERT(rt::Value(name_ + ". Wciśnięto klawisz ESC.;Przerwać wydruk ?"_cp852),
              rt::arrayOf({rt::Value("Nie"), rt::Value("Tak")})) == 2)
    continue_ = false;
  return file_->ERROR() == 0 && continue_;
}

void ReportObject::showProgress() { progress_.step(); }

void ReportObject::finishProgress() {
  progress_.step();
  progress_.finish();
}

// The block gets this object and the item. shared_from_this needs the object to be held by a
// shared_ptr, as NPRINTNEW and SPRINTSUM make it.
void ReportObject::callLineBlock(const rt::Value& item) {
  if (lineBlock_.isBlock()) lineBlock_.block()->call(rt::Value(shared_from_this()), item);
}

ReportObject& ReportObject::DBEXECUTE(const rt::Value& prefix, const rt::Value& condition) {
  const bool table = workAreas().used();
  // The record number is taken before anything moves, so that the work area is left on the record
  // where it was found.
  const uint32_t kept = table ? workAreas().current().recNo() : 0;
  PROLOGUE();
  if (!continue_) return *this;
  const rt::Value test = condition.isBlock() ? condition : rt::Value();
  if (table) {
    db::Table& t = workAreas().current();
    db::OrderList& orders = workAreas().orders();
    // Without a controlling order the prefix cannot limit anything, and the whole table is printed
    // from its top.
    const bool keyed = prefix.isText() && orders.count() > 0 && orders.order() > 0;
    if (keyed)
      orders.seek(prefix, true);
    else
      t.goTop();
    const std::string& wanted = keyed ? prefix.text() : std::string();
    // The scope lasts while the key begins with the prefix: with "AB" the key "AB01" is in and
    // "AC" ends the loop.
    const auto inScope = [&] {
      return !keyed || orders.at().key().evaluate().compare(0, wanted.size(), wanted) == 0;
    };
    while (!t.eof() && inScope() && continueTest()) {
      showProgress();
      const rt::Value ok = test.isBlock() ? test.block()->call() : rt::Value(true);
      // With a condition block a record passes only on a logical true; any other result leaves it
      // out.
      if (!test.isBlock() || (ok.isLogical() && ok.logical())) {
        // Counted before COLLECT, so that the line block and the progress text see the number of
        // the item in hand.
        ++count_;
        COLLECT(rt::Value(static_cast<double>(t.recNo()), 0));
      }
      if (stay_) {
        // The record is not skipped and its count is taken back, so the next turn presents it
        // again under the same number.
        stay_ = false;
        --count_;
      } else {
        t.skip(1);
      }
    }
    finishProgress();
    // The record is restored before EPILOGUE, so the closing call of the line block runs on the
    // record current before the report.
    t.goTo(kept);
  }
  if (count_ != 0) return EPILOGUE();
  // With no record collected, isEmpty_ decides: 0 prints no page, any other value prints the
  // closing page with its headings, and a value above 127 also tells the user that there was no
  // data.
  if (isEmpty_ == 0) {
    file_->CLOSE();
    KOMENT("");
    // A document begun for nothing is given up, so the printer gets no empty job.
    if (printer_ != nullptr && toDevice()) {
      WINENDPRN();
      printer_ = nullptr;
    }
    return *this;
  }
  EPILOGUE();
  if (isEmpty_ > 127) MYALERT(rt::Value("Brak danych do wydruku."));
  return *this;
}

// start is 1-based and count is cut to what the list holds: of 10 items, start 8 and count 5 give
// 8 to 10. A start past the end or a count of 0 leaves the loop empty. EPILOGUE runs in each case,
// so an empty list still gets its closing page.
ReportObject& ReportObject::AREXECUTE(const rt::Value& list, const rt::Value& start, const rt::Value& count) {
  PROLOGUE();
  if (continue_ && list.isArray()) {
    const long long length = static_cast<long long>(list.array()->size());
    const long long first = std::max(1, numberOr(start, 1));
    const long long last =
        first + std::min<long long>(numberOr(count, static_cast<int>(length)), length - first + 1) - 1;
    long long at = first;
    while (at <= last && continueTest()) {
      showProgress();
      ++count_;
      COLLECT(list.array()->get(static_cast<size_t>(at)));
      if (stay_) {
        stay_ = false;
        --count_;
      } else {
        ++at;
      }
    }
    finishProgress();
  }
  return EPILOGUE();
}

// Closes the run with two empty COLLECT calls. The first still reaches the line block, which may
// add final lines; the second, with lastPage_ set, skips the block and forces the last page out.
// The total moves to recCount_ and count_ drops to 0 beforehand, so a block can tell the closing
// call from an item.
ReportObject& ReportObject::EPILOGUE() {
  if (continue_) {
    recCount_ = count_;
    count_ = 0;
    startClosing();
    COLLECT({});
    if (continue_) {
      lastPage_ = true;
      COLLECT({});
    }
  }
  // This and the closing below run for a stopped printout too, so that the strip files, the print
  // file and the printer document are not left open.
  copyStripFiles();
  file_->CLOSE();
  KOMENT("");
  if (printer_ != nullptr && toDevice()) ENDPRINTDOC();
  return *this;
}

// The height of what heading() builds, and the two must agree or the page overflows. With isHead_
// 1 the first page takes 6 lines and the later ones 2; above 1 every page takes 6.
int ReportObject::headingLines() const {
  if (isHead_ <= 0) return 0;
  return 2 + (page_ == 1 || isHead_ > 1 ? 4 : 0);
}

// Ends the run when nothing fits even on an empty page; without this the page breaks would go on
// putting out pages that hold no lines.
bool ReportObject::pageHasNoRoom(int left) {
  if (left > 0) return false;
  MYALERT(rt::Value(
      name_ +
      " Nagłówki, stopki i rezerwa nie zostawiają na stronie miejsca;na wiersze wydruku. Wydruk przerwany."_cp852));
  continue_ = false;
  return true;
}

// The two lines added to the last page when there is a heading. Both PAGELEFT methods count them
// as 2, so a change in their number has to be made there as well.
std::vector<rt::Value> ReportObject::closingLines() {
  return {rt::Value(""), rt::Value("KONIEC WYDRUKU, DATA " + rt::DTOC(rt::DATE()) + " GODZ:" + rt::TIME())};
}

// Uses pgWidth_ and divider_ as fixWidth leaves them, so on the first page it must run after it.
// In a title line the three bars and the 35-character right field take 38 columns: at width 80 the
// title gets 42.
std::vector<rt::Value> ReportObject::heading(const std::vector<std::string>& titles) const {
  const long long width = pgWidth_;
  const std::string left = "DATA " + rt::DTOC(rt::DATE()) + " ";
  const std::string right = " Str. " + numberText(page_);
  const long long middle = std::max<long long>(0, width - static_cast<long long>(left.size() + right.size()));
  std::vector<rt::Value> lines{rt::Value(left + rt::PADC(GCFGNSSS().textOr(), middle) + right)};
  std::string rule = rt::REPLICATE("-", width);
  // A mark over every strip boundary, its halves on either side, shows where the strips join.
  for (int column : divider_) {
    const std::string mark = "<" + numberText(page_) + "><" + numberText(page_) + ">";
    // For a strip starting at column 81 the page 1 mark "<1><1>" begins at offset 77: "<1>" fills
    // the last three columns of the first strip and the other "<1>" the first three of the next.
    const long long from = column - 1 - static_cast<long long>(mark.size() / 2);
    for (size_t i = 0; i < mark.size(); ++i) {
      const long long at = from + static_cast<long long>(i);
      if (at >= 0 && at < width) rule[static_cast<size_t>(at)] = mark[i];
    }
  }
  lines.emplace_back(rule);
  if (page_ == 1 || isHead_ > 1) {
    for (int i = 0; i < 3; ++i)
      lines.emplace_back("|" + rt::PADC(titles[static_cast<size_t>(i)], std::max<long long>(0, width - 38)) +
                         "|" + rt::PADC(rt::ALLTRIM(SETDRVRPAR(7 + i).textOr()), 35) + "|");
    lines.emplace_back(rt::REPLICATE("-", width));
  }
  return lines;
}

// Fixes the width of the whole run from the lines of the first page and decides on strips.
// Afterwards divider_ holds the strips actually used, or nothing when the page is not divided.
void ReportObject::fixWidth(const std::vector<rt::Value>& lines) {
  size_t width = 0;
  for (const rt::Value& line : lines)
    if (line.isText()) width = std::max(width, line.text().size());
  pgWidth_ = static_cast<int>(std::min<size_t>(width, 1000000));
  prefix_ = PRNWIDTH(pgWidth_);
  std::vector<int> strips;
  // The user is asked only when no dividers were given; dividers count as consent.
  if (pgWidth_ > pgWidMax_ && pgWidMax_ > 0 &&
      (!divider_.empty() ||
       MYALERT(rt::Value("Długość linii wydruku jest większa od szerokości papieru!;Podzielić wydruk?"_cp852),
               rt::arrayOf({rt::Value("Tak"), rt::Value("Nie")})) == 1)) {
    std::vector<int> given = divider_;
    // A neighbour beyond any width, so that the last given divider can be compared too.
    given.push_back(1000000);
    int limit = pgWidMax_;
    for (size_t i = 0; i + 1 < given.size() && given[i] <= pgWidth_; ++i) {
      // Takes the furthest divider within reach of the paper. With dividers 41, 71 and 121, paper
      // 80 and width 170, 71 is taken because 121 lies past 80; the limit becomes 151 and 121
      // follows. The strips are 1-70, 71-120 and 121-170.
      if (given[i] <= limit && limit < given[i + 1]) {
        strips.push_back(given[i]);
        limit = given[i] + pgWidMax_;
      }
    }
    // When no divider serves, strips of full paper width are cut: paper 80 and width 200 give 81
    // and 161. At width 160 column 161 is past the end, so 81 stands alone.
    if (strips.empty())
      for (int column = 1 + pgWidMax_; pgWidth_ - (column - 1) > 0; column += pgWidMax_)
        strips.push_back(column);
  }
  divider_ = strips;
}

// One file for each strip after the first, which goes straight to the main output. The number runs
// on from file to file, as in "$43200.001" and "$43200.002". If one cannot be created, those made
// so far are erased and the run stops.
void ReportObject::createStripFiles() {
  const std::string stem = "$" + numberText(static_cast<long long>(rt::SECONDS())) + ".";
  const auto nameOf = [&stem](int n) {
    const std::string number = std::to_string(n);
    return stem + std::string(number.size() < 3 ? 3 - number.size() : 0, '0') + number;
  };
  int number = 0;
  for (size_t k = 1; k <= divider_.size(); ++k) {
    auto strip = FILENEW();
    // A name another run of the same second holds is passed over, never written over.
    do ++number;
    while (os::exists(nameOf(number)) && number < 999);
    if (!strip->CREATE(nameOf(number))) {
      continue_ = false;
      eraseStripFiles();
      return;
    }
    stripFiles_.push_back(strip);
  }
}

void ReportObject::eraseStripFiles() {
  for (const auto& strip : stripFiles_) strip->ERASE();
  stripFiles_.clear();
}

// Builds the bytes of one strip of a page; from is 1-based. A line too short to reach the strip,
// or one that is not text, still gives its line end, so rows stay level across the strips. The
// first page carries no page code; copyStripFiles puts one before each strip.
std::string ReportObject::pageImage(const std::vector<rt::Value>& image, size_t from, size_t columns) const {
  std::string out = page_ > 1 ? newPageCode_ : std::string();
  out += prefix_;
  for (const rt::Value& line : image) {
    if (line.isText() && line.text().size() >= from) out += line.text().substr(from - 1, columns);
    out += newLineCode_;
  }
  return out;
}

void ReportObject::writePage(const std::vector<rt::Value>& image) {
  // With a strip starting at 81 the first strip takes 80 columns.
  const size_t first = divider_.empty() ? kWholeLine : static_cast<size_t>(divider_.front() - 1);
  if (toDevice()) {
    SETDEVICE("PRINTER");
    if (ISPRNEXCEL()) {
      // Here the rows go out as arrays of cells; text lines are passed over.
      for (const rt::Value& line : image)
        if (line.isArray()) EXCELDEVOUT(line);
    } else {
      WINDEVOUT(pageImage(image, 1, first));
    }
    SETDEVICE("SCREEN");
  } else {
    writeMain(pageImage(image, 1, first));
  }
  // Strip k runs up to the column before the next divider, and the last one takes the rest of the
  // line.
  for (size_t k = 0; k < stripFiles_.size() && k < divider_.size(); ++k) {
    const size_t from = static_cast<size_t>(divider_[k]);
    const size_t columns = k + 1 < divider_.size() ? static_cast<size_t>(divider_[k + 1]) - from : kWholeLine;
    stripFiles_[k]->WRITE(pageImage(image, from, columns));
  }
}

// Puts out one full page: heading, top lines, blank filling and bottom. It returns false when the
// run has stopped, and then page_ and pageLines_ stay untouched.
bool ReportObject::outputPage(std::vector<rt::Value> top, int bodyLength,
                              const std::vector<rt::Value>& bottom, const std::vector<rt::Value>& widthLines,
                              const std::vector<std::string>& titles) {
  if (!continue_) return false;
  if (!paperFeed_ && MYALERT(rt::Value(name_ + "Proszę założyć papier na drukarkę."_cp852),
                             rt::arrayOf({rt::Value("Kontynuacja"), rt::Value("Przerwanie")})) != 1) {
    continue_ = false;
    return false;
  }
  // Width and strips must be known before the heading is built and the first page written; later
  // pages reuse them.
  if (page_ == 1) {
    fixWidth(widthLines);
    createStripFiles();
    if (!continue_) return false;
  }
  if (isHead_ > 0) {
    std::vector<rt::Value> head = heading(titles);
    top.insert(top.begin(), head.begin(), head.end());
  }
  // Brings the body to its exact height, so the bottom lines end the page: 66 lines with 3 at the
  // bottom give a body of 63. Shorter content is filled with blank lines, longer content is cut.
  top.resize(static_cast<size_t>(std::max(0, bodyLength)), rt::Value(""));
  append(top, bottom);
  writePage(top);
  // Done after the writing, since the heading and the page code depend on the number of the page
  // being written.
  ++page_;
  line_ = 1;
  pageLines_.clear();
  return true;
}

// Repeats until the bytes are written. The second answer moves the run to another print file and
// then tries the same bytes there; closing the question without an answer counts as a retry.
void ReportObject::writeMain(std::string_view bytes) {
  for (;;) {
    if (file_->WRITE(bytes)) {
      mainWritten_ = file_->POSITION();
      return;
    }
    const int answer = MYALERT(rt::Value("BŁĄD WYDRUKU !;; sprawdź drukarkę (papier, włączenie)"_cp852),
                               rt::arrayOf({rt::Value("Powtórzyć"_cp852), rt::Value("Do zbioru"),
                                            rt::Value("Wyjście z modułu"_cp852)}));
    if (answer == 3) leaveAfterError("Błąd zapisu wydruku do zbioru "_cp852 + mainName_);
    if (answer == 2) {
      moveToPrintFile();
    } else if (file_->HANDLE() >= 0) {
      // What a failed write left of itself goes, so that the retry writes the page once.
      file_->SEEK(mainWritten_, 0);
    }
  }
}

// Carries the run over to a print file the user chooses. When the choice is given up, the old file
// stays closed, the next write fails and writeMain asks again.
void ReportObject::moveToPrintFile() {
  file_->CLOSE();
  if (!PRNSETOUTFILE()) return;
  const std::string name = CHKGENFNAME(PRNCONFGET(1));
  auto moved = FILENEW();
  continue_ = moved->APPEND(name) && moved->ERROR() == 0;
  file_ = moved;
  if (!continue_) return;
  if (rt::UPPER(name) == rt::UPPER(mainName_)) {
    // The same file again: what a failed write left of itself is cut off.
    if (auto f = os::File::open(name, os::Access::ReadWrite); f.ok())
      (void)f.value.resize(uint64_t(mainWritten_));
    // APPEND set the position at the old end, which now lies beyond the cut.
    moved->SEEK(mainWritten_, 0);
    return;
  }
  // The pages this run has written so far open the new print file; the old one keeps only what it
  // held before the run.
  const long long start = moved->POSITION();
  auto old = FILENEW();
  if (old->OPEN(mainName_, 0) && old->SEEK(mainStart_, 0)) {
    // Copies just this run's part in blocks: 5000 bytes go as 2048, 2048 and 904. A read that
    // brings nothing or a failed write ends the loop.
    for (long long left = mainWritten_ - mainStart_; left > 0; left -= old->COUNT()) {
      old->READ(std::min(left, kStripBlock));
      if (old->COUNT() == 0 || !moved->WRITE(old->BUFFER())) break;
    }
  }
  old->CLOSE();
  // A file that was empty before the run is erased; one with earlier printouts is cut back to
  // them.
  if (mainStart_ == 0) {
    old->ERASE();
  } else if (auto f = os::File::open(mainName_, os::Access::ReadWrite); f.ok()) {
    (void)f.value.resize(uint64_t(mainStart_));
  }
  mainName_ = name;
  // Both positions now refer to the new file, so a later failure there is undone at the right
  // place.
  mainStart_ = start;
  mainWritten_ = moved->POSITION();
}

// Appends the strip files to the output one after another, so all pages of the first strip come
// before those of the second. They are closed first, because they are opened again for reading.
void ReportObject::copyStripFiles() {
  for (const auto& strip : stripFiles_) strip->CLOSE();
  if (stripFiles_.empty()) return;
  std::vector<std::shared_ptr<BinaryFile>> readers;
  bool all = true;
  for (const auto& strip : stripFiles_) {
    readers.push_back(FILENEW());
    // OPEN stands before "all" so that each file is opened even after one has failed. The strips
    // are copied only when every one could be opened.
    all = readers.back()->OPEN(strip->FILENAME(), 0) && all;
  }
  if (all && continue_) {
    long long blocks = 0;
    const auto out = [this](std::string_view bytes) {
      if (toDevice()) {
        SETDEVICE("PRINTER");
        WINDEVOUT(bytes);
        SETDEVICE("SCREEN");
      } else {
        writeMain(bytes);
      }
    };
    for (const auto& reader : readers) {
      callReportHook(stripHook());
      // The first page in a strip file was written without a page code, so the strip would
      // otherwise start on the last page of the one before.
      out(newPageCode_);
      for (;;) {
        reader->READ(kStripBlock);
        if (reader->COUNT() == 0) break;
        out(reader->BUFFER());
        KOMENT("Trwa wydruk - przetwarzanie zbiorów roboczych. ("_cp852 + numberText(++blocks) + ")");
      }
    }
  }
  for (const auto& reader : readers) reader->CLOSE();
  // The strip files are this run's own: they go also when they could not be read back.
  eraseStripFiles();
}

// ---- NPRINT

std::shared_ptr<NPRINT> NPRINTNEW(const rt::Value& lineBlock) {
  rt::Value block = lineBlock;
  if (!block.isBlock()) {
    // Without a block of the caller's, each item prints a numbered line. The object comes from the
    // argument callLineBlock passes, because it does not exist yet when this block is made.
    block = rt::Value(rt::makeBlock([](rt::Args& a) {
      if (auto object = std::dynamic_pointer_cast<NPRINT>(a[0].isObject() ? a[0].object() : nullptr))
        object->ADDLINE(rt::Value("Linia " + rt::STR(object->COUNT(), 10)));
      return rt::Value();
    }));
  }
  return std::make_shared<NPRINT>(block);
}

// Lines wait in pending_ until COLLECT has seen how many the line block added; this is what keeps
// the lines of one item together on a page.
ReportObject& NPRINT::ADDLINE(const rt::Value& line) {
  AADD2ARRAY(pending_, line);
  return *this;
}

// From here on PAGELEFT holds two lines back for closingLines, so the final lines do not take
// their place.
void NPRINT::startClosing() { beforeLPage_ = true; }

ReportObject& NPRINT::PROLOGUE() {
  beforeLPage_ = false;
  pending_ = rt::Value(rt::Array::make());
  return ReportObject::PROLOGUE();
}

// The lines still free on the page; the result may be negative when a group was longer than the
// page. It counts currentFooters_, so COLLECT has to set those first.
int NPRINT::PAGELEFT() const {
  const size_t used = headingLines() + pageHeaders_.size() + pageLines_.size() + currentFooters_.size() +
                      (isHead_ > 0 && beforeLPage_ ? 2 : 0) + (lastPage_ ? reportFooters_.size() : 0) +
                      static_cast<size_t>(reserve_);
  return pgLength_ - static_cast<int>(std::min<size_t>(used, 1000000000));
}

// Lets the line block add its lines, breaks the page if they do not fit as a group, then moves
// them to the page. A group longer than a whole page is still put on it, and pageBreak deals with
// the surplus.
ReportObject& NPRINT::COLLECT(const rt::Value& item) {
  if (!pending_.isArray()) pending_ = rt::Value(rt::Array::make());
  // Taken before the line block runs: a footer changed by the block for the new item does not
  // alter the page that is being finished.
  currentFooters_ = pageFooters_;
  if (!lastPage_) callLineBlock(item);
  const size_t pending = LEN2ARRAY(pending_);
  if (continue_ &&
      (breakBefore_ || lastPage_ || PAGELEFT() < static_cast<int>(std::min<size_t>(pending, 1000000000)))) {
    breakBefore_ = breakAfter_ = false;
    // A break on an empty page is dropped, so PAGEBEFORE at the top of a page gives no blank page.
    // The last page goes out even when it is empty.
    if (!pageLines_.empty() || lastPage_) pageBreak();
  }
  if (continue_ && pending > 0 && !(pageLines_.empty() && pageHasNoRoom(PAGELEFT()))) {
    AEVAL2ARRAY(pending_, rt::Value(rt::makeBlock([this](rt::Args& a) {
                  pageLines_.push_back(a[0]);
                  ++line_;
                  return rt::Value();
                })));
  }
  pending_ = rt::Value(rt::Array::make());
  if (breakAfter_) {
    breakBefore_ = breakAfter_ = false;
    // The page now ends with this item, so the footers as the block has left them apply.
    currentFooters_ = pageFooters_;
    pageBreak();
  }
  return *this;
}

// On the last page the report footers stand above the page footers and the closing lines. Only
// headers, lines and page footers count for the width.
bool NPRINT::outputLines(const std::vector<rt::Value>& lines) {
  std::vector<rt::Value> footers = currentFooters_;
  if (lastPage_ && isHead_ > 0) append(footers, closingLines());
  std::vector<rt::Value> bottom = lastPage_ ? reportFooters_ : std::vector<rt::Value>();
  append(bottom, footers);
  std::vector<rt::Value> top = pageHeaders_;
  append(top, lines);
  std::vector<rt::Value> widthLines = top;
  append(widthLines, currentFooters_);
  std::vector<std::string> titles;
  for (const rt::Value& t : titles_) titles.emplace_back(t.textOr());
  return outputPage(top, pgLength_ - static_cast<int>(bottom.size()), bottom, widthLines, titles);
}

// Without divideBlock_ the lines go to one page and outputPage cuts what exceeds the body.
void NPRINT::pageBreak() {
  if (!divideBlock_) {
    outputLines(pageLines_);
    return;
  }
  // Lines that do not fit go on to the next pages, each time as many as that page takes.
  std::vector<rt::Value> rest = std::move(pageLines_);
  // PAGELEFT counts pageLines_, so they must be empty for it to give the room of a fresh page.
  pageLines_.clear();
  do {
    // Asked anew for each page because the heading changes height. On a 66-line page with isHead_
    // 1 and no headers, footers or reserve, 130 lines split into 60, 64 and 6.
    const int fit = std::max(0, PAGELEFT());
    if (!rest.empty() && pageHasNoRoom(fit)) return;
    const size_t take = std::min(rest.size(), static_cast<size_t>(fit));
    std::vector<rt::Value> lines(rest.begin(), rest.begin() + static_cast<long>(take));
    rest.erase(rest.begin(), rest.begin() + static_cast<long>(take));
    if (!outputLines(lines)) return;
  } while (!rest.empty() && continue_);
}

// ---- SPRINT

SPRINT::SPRINT(rt::Value lineBlock) : ReportObject(std::move(lineBlock)) {
  const rt::Value empty = rt::arrayOf({rt::arrayOf({rt::Value("")}), rt::arrayOf({rt::Value(1)})});
  // Titles are templates of columns and widths here, not texts. deepCopy gives each its own
  // arrays, so changing one leaves the others alone.
  titles_ = {empty, empty.deepCopy(), empty.deepCopy()};
  // The captions follow the order of sums_: this page, brought forward, carried forward.
  textSum_ = rt::arrayOf({rt::Value("Obroty strony"), rt::Value("Obroty z przeniesienia"),
                          rt::Value("Obroty do przeniesienia")});
}

std::shared_ptr<SPRINT> SPRINTSUM(const rt::Value& lineBlock) { return std::make_shared<SPRINT>(lineBlock); }

namespace {

// A template is an array whose first two items are arrays: the columns and their widths.
bool isTemplate(const rt::Value& t) {
  return t.isArray() && t.array()->size() >= 2 && t.array()->get(1).isArray() && t.array()->get(2).isArray();
}

// A summed column: {value or block, picture, sum index} with an index from 1 on.
size_t sumIndexOf(const rt::Value& column) {
  if (!column.isArray()) return 0;
  const rt::Value& index = column.array()->get(3);
  // The upper limit bounds how far addToSum and ADDLINE may grow the sums.
  return index.isNumber() && index.num() >= 1 && index.num() <= 1024 ? static_cast<size_t>(index.num()) : 0;
}

}  // namespace

// Adds a line template and, with page sums on, derives three matching sum lines from it. Each
// consists of a gap and a sum for every summed column, so the sums stand under their columns. All
// sums restart at zero, so templates belong before the printing.
ReportObject& SPRINT::ADDLINE(const rt::Value& lineTemplate) {
  lineTemplates_.push_back(lineTemplate);
  for (auto& sums : sums_) std::fill(sums.begin(), sums.end(), 0.0);
  if (!isPageSum_ || !isTemplate(lineTemplate)) return *this;
  const std::vector<rt::Value>& columns = lineTemplate.array()->get(1).array()->items();
  const std::vector<rt::Value>& widths = lineTemplate.array()->get(2).array()->items();
  std::vector<size_t> summed;
  for (size_t i = 0; i < columns.size(); ++i)
    if (sumIndexOf(columns[i]) > 0) summed.push_back(i);
  if (summed.empty()) return *this;
  const auto widthOf = [&](size_t i) { return i < widths.size() ? numberOr(widths[i], 0) : 0; };
  // The width the columns from..to-1 take with the blanks between them.
  const auto span = [&](size_t from, size_t to) {
    int total = 0, shown = 0;
    for (size_t i = from; i < to; ++i) {
      const int w = std::abs(widthOf(i));
      if (w == 0) continue;
      total += w;
      ++shown;
    }
    return total + std::max(0, shown - 1);
  };
  for (int kind = 0; kind < 3; ++kind) {
    auto cols = rt::Array::make(), sizes = rt::Array::make();
    size_t from = 0;
    for (size_t n = 0; n < summed.size(); ++n) {
      const size_t at = summed[n];
      const int gap = span(from, at);
      const rt::Value caption =
          textSum_.isArray() ? textSum_.array()->get(static_cast<size_t>(kind + 1)) : rt::Value();
      cols->add(n == 0 && gap > 0 ? rt::Value(std::string(caption.textOr())) : rt::Value(""));
      sizes->add(rt::Value(gap));
      const size_t index = sumIndexOf(columns[at]);
      // All three sums grow together, because pageBreak adds and copies them index by index and
      // the block below reads them unchecked.
      for (auto& sums : sums_)
        if (sums.size() < index) sums.resize(index, 0.0);
      const rt::Value picture = columns[at].array()->get(2);
      // Reads the sum when the line is evaluated, so one template serves all pages.
      cols->add(rt::arrayOf({rt::Value(rt::makeBlock([this, kind, index](rt::Args&) {
                               return rt::Value(sums_[kind][index - 1], sumDecimals_);
                             })),
                             picture}));
      sizes->add(rt::Value(widthOf(at)));
      from = at + 1;
    }
    sumTemplates_[kind].push_back(rt::arrayOf({rt::Value(cols), rt::Value(sizes)}));
  }
  return *this;
}

ReportObject& SPRINT::CLRLINE() {
  lineTemplates_.clear();
  for (auto& t : sumTemplates_) t.clear();
  sumLines_.clear();
  return *this;
}

// paperFeed_ is read again here because the common PROLOGUE leaves it as it was.
ReportObject& SPRINT::PROLOGUE() {
  paperFeed_ = logicalOr(PRNCONFGET(5), true);
  prefix_.clear();
  for (auto& sums : sums_) std::fill(sums.begin(), sums.end(), 0.0);
  return ReportObject::PROLOGUE();
}

int SPRINT::PAGELEFT() const {
  // ADDLINE adds to the three kinds in step, so the size of one stands for all.
  const size_t sumLines = isPageSum_ ? sumTemplates_[0].size() * 3 : 0;
  const size_t used = headingLines() + pageHeaders_.size() + pageLines_.size() + currentFooters_.size() +
                      (isHead_ > 0 && lastPage_ ? 2 : 0) + (lastPage_ ? reportFooters_.size() : 0) +
                      static_cast<size_t>(reserve_) + sumLines;
  return pgLength_ - static_cast<int>(std::min<size_t>(used, 1000000000));
}

// index must be at least 1. The sums are shown with the most decimals met so far.
void SPRINT::addToSum(size_t index, const rt::Value& value) {
  for (auto& sums : sums_)
    if (sums.size() < index) sums.resize(index, 0.0);
  sums_[0][index - 1] += value.num();
  sumDecimals_ = std::max(sumDecimals_, value.decimals());
}

// A column is a block, a plain value, or an array of value or block, picture and sum index. The
// bare number goes into the sum before the picture turns it into text. Without a picture only text
// can be shown; other values print as "*".
rt::Value SPRINT::columnText(const rt::Value& column) {
  if (column.isBlock()) return column.block()->call(rt::Value(shared_from_this()));
  if (!column.isArray()) return column;
  const rt::Array& parts = *column.array();
  rt::Value value = parts.get(1);
  if (value.isBlock()) value = value.block()->call(rt::Value(shared_from_this()));
  const rt::Value& picture = parts.get(2);
  if (const size_t index = sumIndexOf(column); index > 0 && value.isNumber()) addToSum(index, value);
  if (picture.isText()) return rt::Value(rt::TRANSFORM(value, picture.text()));
  return value.isText() ? value : rt::Value("*");
}

rt::Value SPRINT::evaluate(const rt::Value& lineTemplate) {
  if (!isTemplate(lineTemplate)) return {};
  auto values = rt::Array::make();
  for (const rt::Value& column : lineTemplate.array()->get(1).array()->items())
    values->add(columnText(column));
  return YOUTLINE(layoutOf(lineTemplate.array()->get(2)), rt::Value(values));
}

std::vector<rt::Value> SPRINT::evaluateAll(const std::vector<rt::Value>& templates) {
  std::vector<rt::Value> lines;
  for (const rt::Value& t : templates)
    if (isTemplate(t)) lines.push_back(evaluate(t));
  return lines;
}

// Breaks the page before the templates are evaluated, since evaluating adds to the page sums and
// the new line must count on the page where it stands. The empty item of the closing calls adds no
// lines.
ReportObject& SPRINT::COLLECT(const rt::Value& item) {
  // A copy from before the line block, which may change cargo_ for the new item; the footers of
  // the finished page are to show the old state.
  const rt::Value footerCargo = cargo_.deepCopy();
  currentFooters_ = pageFooters_;
  if (!lastPage_) callLineBlock(item);
  const bool lines = !item.isNil() && !lineTemplates_.empty();
  // Stops the run before the break below could put out an empty page.
  if (continue_ && lines && pageLines_.empty()) pageHasNoRoom(PAGELEFT());
  if (continue_ && (breakBefore_ || lastPage_ || PAGELEFT() < static_cast<int>(lineTemplates_.size()))) {
    breakBefore_ = breakAfter_ = false;
    pageBreak(footerCargo);
  }
  if (continue_ && lines && !(pageLines_.empty() && pageHasNoRoom(PAGELEFT()))) {
    for (const rt::Value& line : evaluateAll(lineTemplates_)) {
      pageLines_.push_back(line);
      ++line_;
    }
  }
  if (breakAfter_) {
    breakBefore_ = breakAfter_ = false;
    currentFooters_ = pageFooters_;
    // This page ends with the current item, so its footers use the cargo as it is now.
    pageBreak(cargo_);
  }
  return *this;
}

// Evaluates everything around the body at the moment the page is finished. Only the footers see
// footerCargo; cargo_ is put back before headers, titles and sums.
void SPRINT::pageBreak(const rt::Value& footerCargo) {
  if (!continue_) return;
  const rt::Value cargo = cargo_;
  cargo_ = footerCargo;
  footerLines_ = evaluateAll(currentFooters_);
  cargo_ = cargo;
  headerLines_ = evaluateAll(pageHeaders_);
  titleLines_.clear();
  std::vector<std::string> titles;
  for (const rt::Value& t : titles_) {
    titleLines_.push_back(isTemplate(t) ? evaluate(t) : rt::Value(""));
    titles.emplace_back(titleLines_.back().textOr());
  }
  sumLines_.clear();
  if (isPageSum_ && !sumTemplates_[0].empty()) {
    // The carried sum takes in this page before the sum lines are evaluated. With 100 on page 1
    // and 50 on page 2, the lines show 100, 0, 100 and then 50, 100, 150.
    for (size_t i = 0; i < sums_[0].size(); ++i) sums_[2][i] += sums_[0][i];
    for (const auto& kind : sumTemplates_) append(sumLines_, evaluateAll(kind));
  }
  reportFooterLines_ = lastPage_ ? evaluateAll(reportFooters_) : std::vector<rt::Value>();
  std::vector<rt::Value> bottom = sumLines_;
  append(bottom, footerLines_);
  if (lastPage_ && isHead_ > 0) append(bottom, closingLines());
  append(bottom, reportFooterLines_);
  std::vector<rt::Value> top = headerLines_;
  append(top, pageLines_);
  outputPage(top, pgLength_ - static_cast<int>(bottom.size()), bottom, top, titles);
  // What was carried forward becomes the sum brought forward on the next page, and the page sum
  // restarts; this has to follow the output.
  sums_[1] = sums_[2];
  std::fill(sums_[0].begin(), sums_[0].end(), 0.0);
}

// Makes both constructors callable by name from the routine table, with the line block as their
// one argument.
void registerReportObjectRoutines() {
  rt::defineRoutine("NPRINTNEW", [](rt::Args& a) { return rt::Value(NPRINTNEW(a[0])); });
  rt::defineRoutine("SPRINTSUM", [](rt::Args& a) { return rt::Value(SPRINTSUM(a[0])); });
  registerChunkedListRoutines();
}

}  // namespace kvor
