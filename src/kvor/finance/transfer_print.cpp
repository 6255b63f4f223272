/*
 * Prints transfer records, either on a form drawn with frame characters, four copies an order, or
 * on a predefined form filled through named variables. PRZZAPIS is the way in from a list: it
 * sorts the records, wraps printing and, where the list allows it, export in blocks, and hands
 * them to a menu. In collective mode PRZDRUK joins neighbouring records of equal payer and payee's
 * bank, puts a summary order in front of each group and prints an attachment with the single
 * transfers. Joining looks only at neighbours, so the order made by the sort decides how many
 * summaries come out.
 */
#include "kvor/finance/transfer_print.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "kvor/base/data_set_descriptor.h"
#include "kvor/base/paths.h"
#include "kvor/finance/amounts_in_words.h"
#include "kvor/finance/bank_dictionary.h"
#include "kvor/finance/transfer_export.h"
#include "kvor/finance/transfer_records.h"
#include "kvor/print/column_layout.h"
#include "kvor/print/predefined_forms.h"
#include "kvor/print/print_loop.h"
#include "kvor/print/printer_record.h"
#include "kvor/print/report_objects.h"
#include "kvor/registers/register_print.h"
#include "rt/cp852_literal.h"
#include "rt/dates.h"
#include "rt/routines.h"
#include "rt/strings.h"
#include "rt/transform.h"
#include "rt/variables.h"
#include "ui/memo_text.h"

namespace kvor {

using namespace rt::cp852_literals;

namespace {

// Two sides of 30 and the line between them make the 61 of a full-width line. The frame adds 2,
// and padding to 65 leaves two blanks in front of each copy.
constexpr int kSideWidth = 30;
constexpr int kWideLine = 61;
constexpr int kTitleTail = 41;
constexpr int kCopyWidth = 65;
// Where a payee's or payer's text and the title are cut for the two lines of a predefined form.
constexpr int kFormLine = 53;

// Elements count from 1. For the payer 1 is the bank, 2 the name, 3 the address and 4 the account;
// 5 to 8 are the same for the payee; 9 is the amount, 10 the title and 11 the date.
std::string element(const rt::Value& record, size_t n) {
  return record.isArray() ? std::string(record.array()->get(n).textOr()) : std::string();
}

std::string wrapped(std::string_view text, int width, int line) {
  return rt::PADR(ui::memoLine(text, width, line), width);
}

// The first blank of a leading run survives, so "  A  B" becomes " A B"; setFormVariables trims
// the ends itself.
std::string reducedBlanks(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != ' ' || out.empty() || out.back() != ' ') out += c;
  return out;
}

double amountOf(const rt::Value& record) { return record.isArray() ? record.array()->get(9).numOr(0) : 0; }

std::string dateText(const rt::Value& record) {
  const rt::Value date = record.isArray() ? record.array()->get(11) : rt::Value();
  return date.isDate() ? rt::DTOC(date.date()) : std::string(date.textOr());
}

// One copy of the box form, 65 characters a line.
std::vector<std::string> boxCopy(const rt::Value& record, const TransferPrintOptions& options, char letter) {
  // In CP852 a frame character takes one byte, so padding by length keeps the columns in line.
  const std::string bar = "│"_cp852;
  std::vector<std::string> lines;
  const auto add = [&lines](const std::string& line) { lines.push_back(rt::PADL(line, kCopyWidth)); };
  const auto sides = [&](size_t left, size_t right, int line) {
    add(bar + wrapped(element(record, left), kSideWidth, line) + bar +
        wrapped(element(record, right), kSideWidth, line) + bar);
  };
  add("┌─────────────────────────────────────────────────────────────┐"_cp852);
  add("│         P O L E C E N I E    P R Z E L E W U            ["_cp852 + std::string(1, letter) +
      "] │"_cp852);
  add("├──────────────────────────────┬──────────────────────────────┤"_cp852);
  add("│     W ciężar rachunku        │     Na dobro rachunku        │"_cp852);
  add("├──────────────────────────────┼──────────────────────────────┤"_cp852);
  for (int i = 1; i <= 4; ++i) sides(2, 6, i);
  // Leaving out the address or the words shortens the form, but equally for all four copies, and
  // boxFormLines needs them equally long.
  if (options.address)
    for (int i = 1; i <= 2; ++i) sides(3, 7, i);
  add("├──────────────────────────────┼──────────────────────────────┤"_cp852);
  for (int i = 1; i <= 2; ++i) sides(1, 5, i);
  for (int i = 1; i <= 2; ++i) sides(4, 8, i);
  add("├──────────────────────────────┴──────────────────────────────┤"_cp852);
  const rt::Value amount = record.isArray() ? record.array()->get(9) : rt::Value();
  // The amount stands under the payee's side: 31 blanks cover the left side and the divider, and
  // 30 places are left for the text.
  add(bar + std::string(31, ' ') +
      rt::PADR("Kwota: " + TRANSFDEC(amount, options.picture, options.comma), kSideWidth) + bar);
  if (options.words) {
    const std::string words =
        "Słownie złotych: "_cp852 + (amount.isNumber() && amount.num() > 0 ? SLOWNIE(amount) : std::string());
    for (int i = 1; i <= 2; ++i) add(bar + wrapped(words, kWideLine, i) + bar);
  }
  add("├─────────────────────────────────────────────────────────────┤"_cp852);
  add(bar + rt::PADR("Data: " + dateText(record), kWideLine) + bar);
  const std::string title = element(record, 10);
  for (int i = 1; i <= 2; ++i) add(bar + wrapped(title, kWideLine, i) + bar);
  // The two full-width lines have room for 2 × 61 = 122 characters, so the tail is taken from
  // character 123 on. It runs in six lines of 41 beside the empty box, which takes the other 20
  // places.
  const std::string tail = rt::SUBSTR(title, 123);
  add(bar + wrapped(tail, kTitleTail, 1) + "┌───────────────────┤"_cp852);
  for (int i = 2; i <= 6; ++i) add(bar + wrapped(tail, kTitleTail, i) + "│                   │"_cp852);
  add("└─────────────────────────────────────────┴───────────────────┘"_cp852);
  return lines;
}

// Prints the lines as one run of the report "Przelew" without heading; false when the run was
// stopped.
bool printRun(const std::vector<std::string>& lines) {
  rt::ArrayRef items = rt::Array::make();
  for (const std::string& line : lines) items->add(rt::Value(line));
  auto report = NPRINTNEW(rt::Value(rt::makeBlock([](rt::Args& a) {
    if (a[1].isText()) std::dynamic_pointer_cast<NPRINT>(a[0].object())->ADDLINE(a[1]);
    return rt::Value();
  })));
  report->NAME("Przelew");
  report->ISHEAD(0);
  report->AREXECUTE(rt::Value(items));
  return report->CONTINUE();
}

// The text cut for the two lines of a predefined form: at the last blank at or before position 54,
// at 54 when there is none.
std::pair<std::string, std::string> formHalves(const std::string& text) {
  if (static_cast<int>(text.size()) <= kFormLine) return {text, ""};
  // One character more than fits is searched, because a blank in position 54 still leaves a full
  // first line of 53. RAT gives 0 when there is no blank.
  size_t cut = rt::RAT(" ", rt::LEFT(text, kFormLine + 1));
  if (cut == 0) cut = kFormLine + 1;
  // The first line ends before the cut and the second begins at it. With the last blank at 50 they
  // hold characters 1 to 49 and 50 onwards; with no blank, 1 to 53 and 54 onwards. The second line
  // also ends after 53 characters.
  return {rt::LEFT(text, static_cast<long long>(cut) - 1),
          rt::SUBSTR(text, static_cast<long long>(cut), kFormLine)};
}

// Needs a record that is an array, which printOrder checks, and the variables declared by
// declareFormVariables. It must run before GETDEFHEADER, which fills the form from them.
void setFormVariables(const rt::Value& record) {
  const auto party = [&record](size_t name, size_t address, const char* full, const char* first,
                               const char* second) {
    const std::string text =
        rt::ALLTRIM(reducedBlanks(element(record, name) + " " + element(record, address)));
    const auto [a, b] = formHalves(text);
    rt::Variables::assign(full, rt::Value(text));
    rt::Variables::assign(first, rt::Value(a));
    rt::Variables::assign(second, rt::Value(b));
  };
  party(6, 7, "NAZWAOFULL", "NAZWAO", "NAZWAOCD");
  party(2, 3, "NAZWAZFULL", "NAZWAZ", "NAZWAZCD");
  const std::string title = element(record, 10);
  rt::Variables::assign("TYTULEMFULL", rt::Value(title));
  // Unlike the names, the title is cut by position alone: characters 1 to 53, then 54 to 106.
  rt::Variables::assign("TYTULEM", rt::Value(rt::LEFT(title, kFormLine)));
  rt::Variables::assign("TYTULEMCD", rt::Value(rt::SUBSTR(title, kFormLine + 1, kFormLine)));
  const rt::Array& r = *record.array();
  rt::Variables::assign("RACHO", r.get(8));
  rt::Variables::assign("KWOTA", r.get(9));
  rt::Variables::assign("RACHZ", r.get(4));
  rt::Variables::assign("DATAPRZ", r.get(11));
}

void declareFormVariables(rt::Scope& scope) {
  for (const char* name :
       {"NAZWAOFULL", "NAZWAO", "NAZWAOCD", "RACHO", "RACHOFULL", "RACHOCD", "KWOTA", "RACHZ", "NAZWAZFULL",
        "NAZWAZ", "NAZWAZCD", "TYTULEMFULL", "TYTULEM", "TYTULEMCD"})
    scope.declare(name, rt::Value(""));
  scope.declare("DATAPRZ", rt::Value(rt::DATE()));
}

// Prints one order on the predefined form, or on the box form when `form` is empty.
bool printOrder(const rt::Value& record, const TransferPrintOptions& options, const std::string& form) {
  // An entry that is not a record prints nothing but counts as success, so the run goes on with
  // the next one.
  if (!record.isArray()) return true;
  if (form.empty()) return printRun(boxFormLines(record, options, PRNWIDMAX()));
  setFormVariables(record);
  std::vector<std::string> lines;
  const rt::Value filled = GETDEFHEADER(form);
  if (filled.isArray())
    for (const rt::Value& line : filled.array()->items()) lines.emplace_back(line.textOr());
  return printRun(lines);
}

bool sameElements(const rt::Value& a, const rt::Value& b, std::initializer_list<size_t> elements) {
  for (size_t n : elements)
    if (element(a, n) != element(b, n)) return false;
  return true;
}

// Joins the same elements by which PRZDRUK forms its collective groups, so that orders belonging
// together become neighbours. The two sets have to be changed together.
rt::Value sortKey(const rt::Value& record) {
  return rt::Value(element(record, 1) + element(record, 4) + element(record, 5));
}

}  // namespace

std::vector<std::string> boxFormLines(const rt::Value& record, const TransferPrintOptions& options,
                                      int widest) {
  std::vector<std::vector<std::string>> copies;
  for (char letter : {'A', 'B', 'C', 'D'}) copies.push_back(boxCopy(record, options, letter));
  // Four copies side by side need 260 columns and two need 130. A printer of 136 columns therefore
  // gets A and B in one row and C and D below. The values 4, 2 and 1 all divide the four copies,
  // so no row runs past the last one.
  const size_t perRow = widest >= 4 * kCopyWidth ? 4 : widest >= 2 * kCopyWidth ? 2 : 1;
  std::vector<std::string> lines;
  for (size_t first = 0; first < copies.size(); first += perRow)
    for (size_t i = 0; i < copies[first].size(); ++i) {
      std::string line;
      for (size_t c = first; c < first + perRow; ++c) line += copies[c][i];
      lines.push_back(line);
    }
  return lines;
}

std::vector<rt::ArrayRef> consecutiveGroups(const rt::Array& transfers,
                                            std::initializer_list<size_t> elements) {
  std::vector<rt::ArrayRef> groups;
  for (const rt::Value& record : transfers.items()) {
    // Only the last group is compared, so records of kinds A, A, B, A give three groups. A group
    // gets its first record as soon as it is made, which keeps get(1) valid.
    if (groups.empty() || !sameElements(groups.back()->get(1), record, elements))
      groups.push_back(rt::Array::make());
    groups.back()->add(record);
  }
  return groups;
}

// Element 1 describes the columns, 2 holds the headings and 3 is the block that gives the cells of
// a record. PRZDRUKZAL uses its built-in columns when this test fails.
bool validAttachmentLayout(const rt::Value& layout) {
  return layout.isArray() && layout.array()->size() == 4 && layout.array()->get(3).isBlock();
}

// Puts one order for the whole list in front of it. It must be called once a list: a second call
// would add the first summary to the total.
void PREPSERIAL(rt::ArrayRef& transfers) {
  rt::CallFrame frame("PREPSERIAL");
  if (!transfers || transfers->empty() || !transfers->get(1).isArray()) return;
  double total = 0;
  for (const rt::Value& record : transfers->items()) total += amountOf(record);
  const rt::Value& first = transfers->get(1);
  // The summary starts as a copy of the first record, so that record stays as it was while payer,
  // payee's bank and date carry over.
  rt::ArrayRef summary = std::make_shared<rt::Array>(*first.array());
  summary->at(9) = rt::Value(std::round(total * 100) / 100, 2);
  summary->at(6) = rt::Value("Liczba przelewów: "_cp852 +
                             rt::TRANSFORM(rt::Value(static_cast<int>(transfers->size())), "9999"));
  summary->at(8) = rt::Value(rt::LEFT(element(first, 8), 8) + "    Według listy w załączniku"_cp852);
  summary->at(7) = rt::Value("");
  summary->at(10) = rt::Value("");
  // Inserting may move the elements, so `first` must not be used after this line. The count and
  // the total were also taken before it and cover only the single transfers.
  transfers->items().insert(transfers->items().begin(), rt::Value(summary));
}

void PRZDRUKZAL(const rt::Value& transfers, const std::string& picture, bool comma, const rt::Value& layout) {
  rt::CallFrame frame("PRZDRUKZAL");
  const bool custom = validAttachmentLayout(layout);
  const std::vector<LayoutColumn> columns = layoutOf(
      custom ? layout.array()->get(1)
             : rt::arrayOf({rt::Value(-4), rt::Value(35), rt::Value(20), rt::Value(35), rt::Value(-17)}));
  const std::vector<LayoutColumn> single = layoutOf(rt::arrayOf({rt::Value(75)}));
  const auto filled = [&columns](char c) {
    return YOUTLINE(columns, rt::Value(rt::Array::make(columns.size())), rt::Value(std::string(1, c)));
  };
  // Held by a shared pointer because the block captures by value and is called once a record;
  // number and total have to last from one call to the next.
  auto state = std::make_shared<std::pair<int, double>>(0, 0.0);  // ordinal, running total
  auto report = NPRINTNEW(rt::Value(rt::makeBlock([=](rt::Args& a) {
    NPRINT& self = *std::dynamic_pointer_cast<NPRINT>(a[0].object());
    const rt::Value& record = a[1];
    if (record.isNil()) {
      // The width is measured on a drawn line, so the total fits any layout. A line of 100 with a
      // picture of 13 gives a label column of 100 - 13 - 1 = 86, the 1 being left for the gap
      // between the columns.
      const int width = static_cast<int>(filled('=').textOr().size());
      const int pictureWidth = static_cast<int>(picture.size());
      self.ADDLINE(filled('='));
      self.ADDLINE(
          YOUTLINE(layoutOf(rt::arrayOf({rt::Value(width - pictureWidth - 1), rt::Value(-pictureWidth)})),
                   rt::arrayOf({rt::Value("Razem:"),
                                rt::Value(TRANSFDEC(rt::Value(state->second, 2), picture, comma))})));
      return rt::Value();
    }
    // The headings are added with the first record, before its line. The increment happens in the
    // same test, so the first transfer is numbered 1.
    if (state->first++ == 0) {
      self.ADDPHEADER(YOUTLINE(single, rt::arrayOf({rt::Value("Załącznik do przelewu"_cp852)})));
      self.ADDPHEADER(YOUTLINE(single, rt::arrayOf({rt::Value(element(record, 5))})));
      if (custom) {
        self.ADDPHEADER(filled('-'));
        self.ADDPHEADER(YOUTLINE(columns, layout.array()->get(2)));
        self.ADDPHEADER(filled('-'));
      } else {
        self.ADDPHEADER(rt::Value(""));
        self.ADDPHEADER(YOUTLINE(
            columns, rt::arrayOf({rt::Value("Lp"), rt::Value("Nazwisko i imię"_cp852),
                                  rt::Value("Nr rachunku"), rt::Value("Tytuł"_cp852), rt::Value("Kwota")})));
        self.ADDPHEADER(filled('-'));
      }
    }
    // Rounding after each addition keeps binary fractions from piling up over a long list: 0.10 +
    // 0.20 is stored as 0.30.
    state->second = std::round((state->second + amountOf(record)) * 100) / 100;
    if (custom) {
      const rt::Value values = layout.array()->get(3).block()->call(a[0], record);
      self.ADDLINE(values.isArray() ? YOUTLINE(columns, values) : values);
    } else {
      const rt::Value amount = record.isArray() ? record.array()->get(9) : rt::Value();
      self.ADDLINE(YOUTLINE(columns, rt::arrayOf({rt::Value(std::to_string(state->first)),
                                                  rt::Value(rt::LEFT(element(record, 6), 35)),
                                                  rt::Value(rt::LEFT(element(record, 8), 20)),
                                                  rt::Value(rt::LEFT(element(record, 10), 35)),
                                                  rt::Value(TRANSFDEC(amount, picture, comma))})));
    }
    return rt::Value();
  })));
  report->NAME("Załącznik do przelewu"_cp852);
  report->ISHEAD(0);
  // Element 1 is the summary made by PREPSERIAL, so the run begins at 2. A list without a summary
  // would lose its first transfer.
  report->AREXECUTE(transfers, rt::Value(2));
}

int PRZDRUK(const rt::Value& transfers, const TransferPrintOptions& options) {
  rt::CallFrame frame("PRZDRUK");
  if (!transfers.isArray()) return 0;
  rt::Scope scope;
  declareFormVariables(scope);
  bool forms = false;
  const std::string folder = SETDRVRPATH("ZR_FZA", &forms);
  std::string form = forms ? READFORM(folder, "{prz*.dbf") : std::string();
  if (!form.empty()) form = PATHSLASH(folder) + form;
  int printed = 0;
  if (options.mode == kCollectiveOrders) {
    // The groups are new lists, so the summaries PREPSERIAL inserts do not reach the caller's
    // list. A group of one transfer gets a summary and an attachment too.
    for (rt::ArrayRef group : consecutiveGroups(*transfers.array(), {1, 4, 5})) {
      PREPSERIAL(group);
      // Counted before printing, so an order whose printing was stopped is part of the result; its
      // attachment is not printed.
      ++printed;
      if (!printOrder(group->get(1), options, form)) break;
      PRZDRUKZAL(rt::Value(group), options.picture, options.comma, options.layout);
    }
  } else {
    for (const rt::Value& record : transfers.array()->items()) {
      ++printed;
      if (!printOrder(record, options, form)) break;
    }
  }
  return printed;
}

rt::ArrayRef LONG2SHORT(std::string_view text, int width, int count) {
  rt::ArrayRef lines = rt::Array::make();
  // The result has exactly `count` lines, blank ones after the end of the text, and the width is
  // held to at least 1.
  for (int i = 1; i <= count; ++i) lines->add(rt::Value(wrapped(text, std::max(width, 1), i)));
  return lines;
}

void printThroughMenu(const rt::Value& printBlock, const rt::Value& exportBlock) {
  rt::Scope scope;
  const auto through = [printBlock](bool preview) {
    return rt::Value(rt::makeBlock(
        [printBlock, preview](rt::Args&) { return rt::Value(CALLPRINT(printBlock, preview)); }));
  };
  // The menu reaches both blocks as variables, so the scope must last until WYDRUK returns. They
  // differ only in the preview flag given to CALLPRINT.
  scope.declare("CZYM_DRUK", through(false));
  scope.declare("CZYM_PRZEG", through(true));
  WYDRUK(exportBlock);
}

bool PRZZAPIS(const rt::Value& transfers, const TransferPrintOptions& options, const rt::Value& sortBlock) {
  rt::CallFrame frame("PRZZAPIS");
  if (!transfers.isArray()) return true;
  std::vector<rt::Value>& items = transfers.array()->items();
  if (items.size() > 1) {
    // Sorts the caller's list itself. The block must return true only when its first record
    // belongs before the second; any other result counts as false. Records of equal rank keep
    // their order.
    if (sortBlock.isBlock())
      std::stable_sort(items.begin(), items.end(), [&sortBlock](const rt::Value& a, const rt::Value& b) {
        return sortBlock.block()->call(a, b).logicalOr(false);
      });
    else
      std::stable_sort(items.begin(), items.end(), [](const rt::Value& a, const rt::Value& b) {
        return sortKey(a).text() < sortKey(b).text();
      });
  }
  const rt::Value printBlock(
      rt::makeBlock([transfers, options](rt::Args&) { return rt::Value(PRZDRUK(transfers, options)); }));
  // Stays nil when ISCONVER refuses the list, just as WOXWRITETO passes no export block for its
  // attachment.
  rt::Value exportBlock;
  if (ISCONVER(transfers))
    exportBlock = rt::Value(rt::makeBlock([transfers, options](rt::Args&) {
      return rt::Value(PRZEKSPORT(transfers, options.mode, options.layout));
    }));
  printThroughMenu(printBlock, exportBlock);
  return true;
}

rt::Value PRZODCZYT() { return rt::Value(rt::Array::make()); }

void registerTransferPrintRoutines() {
  // Reads six arguments in a row from `first`: mode, picture, words, comma, address and layout.
  // With `first` at 1 they take places 1 to 6, which leaves 7 for the sort block of PRZZAPIS.
  const auto options = [](rt::Args& a, size_t first) {
    TransferPrintOptions o;
    o.mode = static_cast<int>(a[first].numOr(2));
    if (a[first + 1].isText()) o.picture = std::string(a[first + 1].text());
    o.words = a[first + 2].logicalOr(true);
    o.comma = a[first + 3].logicalOr(false);
    o.address = a[first + 4].logicalOr(true);
    o.layout = a[first + 5];
    return o;
  };
  rt::defineRoutine("PRZZAPIS",
                    [options](rt::Args& a) { return rt::Value(PRZZAPIS(a[0], options(a, 1), a[7])); });
  rt::defineRoutine("PRZODCZYT", [](rt::Args&) { return PRZODCZYT(); });
  rt::defineRoutine("PRZDRUK", [options](rt::Args& a) { return rt::Value(PRZDRUK(a[0], options(a, 1))); });
  rt::defineRoutine("LONG2SHORT", [](rt::Args& a) {
    return rt::Value(
        LONG2SHORT(a[0].textOr(), static_cast<int>(a[1].numOr(1)), static_cast<int>(a[2].numOr(1))));
  });
  registerTransferExportRoutines();
}

}  // namespace kvor
