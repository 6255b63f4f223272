/*
 * Writes groups of transfer records into bank import files, some with fixed columns, one with
 * numbered tag lines, one with colon tags and one in XML. Each exported writer sets its count to
 * 0, runs the whole group through a GroupCheck, and opens the export file through that same
 * object, so a refused group never reaches the file. Formats that need a total gather it during
 * the check, because it may stand in a line written before the records. The line builders only
 * format: they rely on the check having passed the same widths and pictures. The count grows as
 * records are written, so after a false result it can still be above 0.
 */
#include "kvor/finance/ebank_fixed.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "kvor/finance/ebank_frame.h"
#include "rt/clock_source.h"
#include "rt/dates.h"
#include "rt/numbers.h"
#include "rt/routines.h"
#include "rt/strings.h"

#ifndef KVOR_SUITE_VERSION
// A build may define its own text, but it must be a string literal, since the assertion below and
// suiteVersionText() both take it as characters.
#define KVOR_SUITE_VERSION "765.008"
#endif

namespace kvor {

namespace {

// placeHeader puts the version between colons twice; a colon inside it would shift every field
// that follows.
static_assert(std::string_view(KVOR_SUITE_VERSION).find(':') == std::string_view::npos,
              "the suite version text is written between colon tags");

// Transfer record elements the writers read.
enum Element {
  // The values are positions in the record's array, handed as they are to elementText() and get(),
  // so renumbering one makes the writers read another element.
  kPayerName = 2,
  kPayerAddress = 3,
  kPayerAccount = 4,
  kPayeeBank = 5,
  kPayeeName = 6,
  kPayeeAddress = 7,
  kPayeeAccount = 8,
  kAmount = 9,
  kTitle = 10,
  kDate = 11,
};

// An empty group yields a static empty value, so the reference returned stays valid and callers
// need no branch of their own. That value is no array, so amountOf() gives 0 for it and
// hasAmount() is false.
const rt::Value& firstRecord(const rt::Value& group) {
  static const rt::Value nothing;
  const std::vector<rt::Value>& records = groupRecords(group);
  return records.empty() ? nothing : records.front();
}

std::string text(const rt::Value& record, int n) { return elementText(record, n); }
std::string trimmed(const rt::Value& record, int n) { return rt::ALLTRIM(elementText(record, n)); }

// A record whose amount is no number is refused rather than written as 0.
bool hasAmount(const rt::Value& record) {
  return record.isArray() && record.array()->get(kAmount).isNumber();
}

// A 0 from here may also mean that the record is no array, so ask hasAmount() first wherever the
// difference matters.
double amountOf(const rt::Value& record) {
  return record.isArray() ? record.array()->get(kAmount).numOr() : 0;
}

rt::Date dateOf(const rt::Value& record) {
  return record.isArray() ? record.array()->get(kDate).dateOr() : rt::Date{};
}

// The amount in grosze, as the formats count it (once the group's check has passed it).
int64_t grosze(double amount) { return static_cast<int64_t>(rt::roundHalfAway(amount * 100, 0)); }

// Blank-padded on the right and cut to the width.
std::string field(std::string_view s, size_t width) { return rt::PADR(s, static_cast<long long>(width)); }

// Padded on the left with zeros; a longer text keeps its first `width` characters.
std::string zeros(std::string_view s, size_t width) {
  // The cut drops digits from the right: "1234567890" at width 8 gives "12345678", another number
  // altogether. Lengths therefore have to be checked before this is called. Shorter texts are
  // filled, so "45" at width 4 gives "0045".
  if (s.size() >= width) return std::string(s.substr(0, width));
  return std::string(width - s.size(), '0') + std::string(s);
}

// The text before the first "-" (empty when there is none) and the rest after it (all of it when
// there is none): the cut every dash-separated account format makes.
std::pair<std::string, std::string> cutAtDash(std::string_view s) {
  // "10201026-123-4" gives "10201026" and "123-4", while "123" gives an empty first part and "123"
  // as the rest. A text without a dash is thus taken to lack the bank part, not the account.
  size_t at = s.find('-');
  if (at == std::string_view::npos) return {"", std::string(s)};
  return {std::string(s.substr(0, at)), std::string(s.substr(at + 1))};
}

// There is at least one piece even for an empty text, which lets zorbaParts read pieces[0]
// unchecked. Neighbouring dashes give an empty piece: "a--b" becomes "a", "" and "b".
std::vector<std::string> dashPieces(std::string_view s) {
  std::vector<std::string> pieces;
  size_t from = 0;
  for (size_t at; (at = s.find('-', from)) != std::string_view::npos; from = at + 1)
    pieces.emplace_back(s.substr(from, at - from));
  pieces.emplace_back(s.substr(from));
  return pieces;
}

// Meant for 0 to 99, as 123 would come out as "12"; callers pass days, months, hours, minutes and
// years already reduced modulo 100.
std::string twoDigits(int n) { return zeros(std::to_string(n), 2); }

// A writer's check must give amountFits() the same picture its line builder gives here; widen or
// narrow both together.
std::string amountPicture(const rt::Value& record, std::string_view picture) {
  return pictureText(rt::Value(amountOf(record), 2), picture);
}
bool amountFits(const rt::Value& record, std::string_view picture) {
  return hasAmount(record) && fitsPicture(rt::Value(amountOf(record), 2), picture);
}

// Checks run on the whole group before any file is opened, so that a group whose account digits or
// amounts the format cannot hold leaves no file behind.  The first misfit is told.
class GroupCheck {
 public:
  // The Polish texts name what did not fit: the payer's account number, the payee's account number
  // or the amount. Records are numbered from 1, so the loops pass i + 1.
  void payer(size_t record, bool fitsField) { check(record, fitsField, "numer rachunku zleceniodawcy"); }
  void payee(size_t record, bool fitsField) { check(record, fitsField, "numer rachunku odbiorcy"); }
  void amount(size_t record, bool fitsField) { check(record, fitsField, "kwota"); }
  // Checks the record's amount in grosze, and the total it is added to when `counted`, against a
  // field of `digits` places; a sum past what a double holds exactly is refused as well.
  void grosze(size_t record, const rt::Value& r, size_t digits, int64_t& total, bool counted = true) {
    // The second bound is 2 to the power 53. With 13 digits the limit is 10^13, so the largest
    // amount is 9999999999999 grosze; with 19 digits the power of ten is larger and 2^53 decides.
    const double limit = std::min(std::pow(10.0, static_cast<double>(digits)), 9007199254740992.0);
    // The value stays a double until it has been compared, because converting one too large for
    // int64_t is undefined behaviour.
    const double g = rt::roundHalfAway(amountOf(r) * 100, 0);
    // A record that is not counted adds nothing to the sum but must still fit the field by itself.
    const double sum = static_cast<double>(total) + (counted ? g : 0);
    const bool fit = hasAmount(r) && std::fabs(g) < limit && std::fabs(sum) < limit;
    amount(record, fit);
    // Only a sum that passed is stored, so the total stays within the limit and the conversion
    // cannot overflow.
    if (fit && counted) total += static_cast<int64_t>(g);
  }
  // Opens the export file when nothing was refused.
  bool open(const rt::Value& group, ExportFile& file, std::string_view extension, bool offerAppend,
            int codePage, std::string_view proposedName = "") {
    // The short circuit matters: after a refusal openExportFile() is not called at all.
    return ok_ && openExportFile(group, file, extension, offerAppend, codePage, proposedName);
  }

 private:
  void check(size_t record, bool fitsField, std::string_view what) {
    if (ok_ && !fitsField) {
      // Later misfits in the same group are passed over silently, since ok_ is already false by
      // then.
      refuseGroup(record, what);
      ok_ = false;
    }
  }
  // Nothing sets this back to true, so each group needs a GroupCheck of its own.
  bool ok_ = true;
};

// --- Zorba -------------------------------------------------------------------------------------

struct ZorbaParts {
  // Once padded, the parts are 8, 8, 7 and 13 characters long, which the fixed columns of header
  // and lines depend on.
  std::string a, b, c, d;
  bool fit = true;  // no digit of the account was lost
};

// "10201026-12345678-270-1" gives a "10201026", b "12345678", c "0000270" and d "0000000000001".
// Without any dash the whole text lands in b and a is all zeros. Missing third and fourth parts
// become zeros too.
ZorbaParts zorbaParts(std::string_view account) {
  auto [first, rest] = cutAtDash(rt::ALLTRIM(account));
  std::vector<std::string> pieces = dashPieces(rest);
  ZorbaParts p;
  std::string second = pieces[0];
  std::string third = pieces.size() > 1 ? pieces[1] : "";
  bool hasFourth = pieces.size() > 2;
  std::string fourth = hasFourth ? pieces[2] : "";
  // Lengths are measured here, before zeros() cuts the parts to width and the loss can no longer
  // be seen. A fifth dash part has no column, so it also counts as a misfit.
  p.fit = first.size() <= 8 && second.size() <= 8 && third.size() <= 7 && fourth.size() <= 13 &&
          pieces.size() <= 3;
  p.a = zeros(first, 8);
  p.b = zeros(second, 8);
  p.c = zeros(third, 7);
  p.d = hasFourth ? zeros(fourth, 13) : std::string(13, '0');
  return p;
}

// The longest part has 13 digits, which a double holds exactly, so going through a floating number
// loses nothing.
int64_t partValue(const std::string& part) { return static_cast<int64_t>(rt::VAL(part).numOr()); }

// These 45 characters open the header and every record line alike.
std::string zorbaFront(const ZorbaParts& p) { return p.a + p.b + "000000" + p.c + p.d + "000"; }

// The header is 523 characters long, the same as a record line, and its total stands in the
// columns where a line has its amount. The control number adds a, b and c to the total but not d:
// a total of 15000 with parts 10201026, 12345678 and 270 gives 22561974, written as
// "000000022561974".
std::string zorbaHeader(const ZorbaParts& payer, int64_t total) {
  int64_t control = total + partValue(payer.a) + partValue(payer.b) + partValue(payer.c);
  return zorbaFront(payer) + std::string(210, ' ') + std::string(52, '0') + std::string(140, ' ') +
         std::string(23, '0') + zeros(std::to_string(total), 13) + std::string(25, '0') +
         zeros(std::to_string(control), 15);
}

// The payer's account, name and address come from the group's first record, so they are the same
// on every line; the title, payee, amount and date are the record's own.
std::string zorbaLine(const ZorbaParts& payer, const rt::Value& first, const rt::Value& record) {
  ZorbaParts payee = zorbaParts(text(record, kPayeeAccount));
  int64_t amount = grosze(amountOf(record));
  // Unlike the header's, this control number also includes part d. Amount and d are each below
  // 10^13 and the other parts add little, so the sum has at most 14 digits and fits its 15 places.
  int64_t control =
      amount + partValue(payer.b) + partValue(payer.a) + partValue(payer.c) + partValue(payer.d);
  return zorbaFront(payer) + field(trimmed(first, kPayerName), 70) +
         field(trimmed(first, kPayerAddress), 70) + field(trimmed(record, kTitle), 70) + payee.a + payee.b +
         "000000" + payee.c + payee.d + "0000000000" + field(text(record, kPayeeName), 70) +
         field(text(record, kPayeeAddress), 70) + std::string(23, '0') + zeros(std::to_string(amount), 13) +
         std::string(9, '0') + rt::DTOS(dateOf(record)) + "00000000" + zeros(std::to_string(control), 15);
}

}  // namespace

bool PRZELZORBA(const rt::Value& group, int64_t& count) {
  rt::CallFrame frame("PRZELZORBA");
  count = 0;
  const std::vector<rt::Value>& records = groupRecords(group);
  const rt::Value& first = firstRecord(group);
  ZorbaParts payer = zorbaParts(text(first, kPayerAccount));
  GroupCheck check;
  check.payer(1, payer.fit);
  // The header's totals cover the first 120 records only; every record is still written.
  int64_t total = 0;
  // Checking and adding up share one loop because the header, which carries the total, is the
  // first line of the file.
  for (size_t i = 0; i < records.size(); ++i) {
    check.payee(i + 1, zorbaParts(text(records[i], kPayeeAccount)).fit);
    check.grosze(i + 1, records[i], 13, total, i < 120);
  }
  ExportFile file;
  if (!check.open(group, file, "001", false, 0)) return false;
  if (!writeLine(file, zorbaHeader(payer, total))) return false;
  for (const rt::Value& record : records) {
    if (!writeLine(file, zorbaLine(payer, first, record))) return false;
    // Counted only after the line is out, so on a failure the caller learns how many records were
    // written.
    ++count;
  }
  return closeExportFile(file);
}

namespace {

// The record's lines 1 to `last` of the text word-wrapped at the width, each blank-padded to it.
std::string wrappedLines(std::string_view s, size_t width, int last) {
  std::string out;
  for (int n = 1; n <= last; ++n) out += wrappedLine(s, width, n);
  return out;
}

// As wrappedLines, each line trimmed before it is padded.
std::string trimmedLines(std::string_view s, size_t width, int last) {
  // Trimming comes before padding so that each line starts at the left edge of its column and
  // still fills the full width.
  std::string out;
  for (int n = 1; n <= last; ++n) out += field(wrappedLine(s, width, n, true), width);
  return out;
}

// The date's digits in the order and with the separator a format wants; blanks for an empty date.
std::string dateText(rt::Date d, bool yearFirst, bool fullYear, std::string_view separator) {
  // The blanks keep later columns in place; the widths 10 and 8 hold for separators of one
  // character, as all callers pass.
  if (d.empty()) return std::string(fullYear ? 10 : 8, ' ');
  const std::string sep(separator);
  // For 7 May 2024, year first with a short year and "." gives "24.05.07", day first with "/"
  // gives "07/05/24", and year first with a full year and "-" gives "2024-05-07".
  std::string year = fullYear ? zeros(std::to_string(rt::YEAR(d)), 4) : twoDigits(rt::YEAR(d) % 100);
  std::string dayMonth = twoDigits(rt::DAY(d)) + sep + twoDigits(rt::MONTH(d));
  return yearFirst ? year + sep + twoDigits(rt::MONTH(d)) + sep + twoDigits(rt::DAY(d))
                   : dayMonth + sep + year;
}

// Only the first piece of the split is wanted; the flag is there because the call takes one, and
// it is dropped.
std::string sortCode(std::string_view account) {
  std::string flag;
  return DZIELKONTO(account, flag)[0];
}

// --- NOVUM-Bank ----------------------------------------------------------------------------------

// The payer account read with a cursor: three parts before "-" signs, then a fourth before a "-" or a
// "/", and the rest; the first part is the bank, which the format does not repeat.
std::string novumAccountParts(std::string_view account) {
  std::string rest = rt::ALLTRIM(account);
  std::string parts[3];
  // When no dash is left, the remaining parts stay empty and the text stays in rest.
  // "10201026-1234-270-55/7" gives three parts and leaves "55/7", which then splits into fourth
  // "55" and tail "7".
  for (std::string& part : parts) {
    size_t at = rest.find('-');
    if (at == std::string::npos) continue;
    part = rest.substr(0, at);
    rest = rest.substr(at + 1);
  }
  std::string fourth, tail = rest;
  size_t at = rest.find('-');
  if (at == std::string::npos) at = rest.find('/');
  if (at != std::string::npos) {
    fourth = rest.substr(0, at);
    tail = rest.substr(at + 1);
  }
  // The order differs from the account's: third part, fourth, second, then the tail. With the
  // closing blanks this makes 45 characters.
  return field(parts[2], 6) + field(fourth, 15) + field(parts[1], 6) + field(tail, 5) + std::string(13, ' ');
}

std::string novumLine(const rt::Value& first, const rt::Value& record) {
  // Each piece has a fixed width, 691 characters in all, so changing one shifts everything after
  // it. The complete accounts stand here in 34 places each, and those are the widths the group
  // check tests.
  std::string line = rt::STR(amountOf(record), 19, 2) + field(trimmed(first, kPayerAccount), 34) +
                     field(trimmed(record, kPayeeAccount), 34);
  for (int element : {kPayerName, kPayerAddress, kPayeeName, kPayeeAddress})
    line += wrappedLines(text(record, element), 35, 2);
  line += wrappedLines(text(record, kTitle), 35, 4);
  // A payee account without a dash has no bank part to show, so its 8 places are blank.
  return line + novumAccountParts(text(first, kPayerAccount)) +
         field(cutAtDash(text(record, kPayeeAccount)).first, 8) + std::string(8, ' ') + "PLN" +
         std::string(67, ' ') + field(trimmed(record, kPayeeBank), 30) + std::string(18, ' ') + "FF9 0";
}

}  // namespace

bool PRZELNOVUM(const rt::Value& group, int64_t& count) {
  rt::CallFrame frame("PRZELNOVUM");
  count = 0;
  const std::vector<rt::Value>& records = groupRecords(group);
  const rt::Value& first = firstRecord(group);
  GroupCheck check;
  check.payer(1, trimmed(first, kPayerAccount).size() <= 34);
  for (size_t i = 0; i < records.size(); ++i) {
    check.payee(i + 1, trimmed(records[i], kPayeeAccount).size() <= 34);
    // STR fills its width with asterisks when a number does not fit, so looking for "*" tests the
    // very text novumLine will write.
    check.amount(
        i + 1, hasAmount(records[i]) && rt::STR(amountOf(records[i]), 19, 2).find('*') == std::string::npos);
  }
  ExportFile file;
  if (!check.open(group, file, "imp", false, 0)) return false;
  if (!writeEach(file, records, count, [&](const rt::Value& r) { return novumLine(first, r); })) return false;
  // The importer takes the byte 0x1A after the last line as the end of the batch.
  return writeBytes(file, "\x1A") && closeExportFile(file);
}

namespace {

// --- GONIEC --------------------------------------------------------------------------------------

std::string goniecLine(const rt::Value& record) {
  // The payer's account is read from each record, not from the first one as in NOVUM, TERMIT or
  // Zorba, which is why PGONIEC checks it inside the loop. The pieces add up to 1060 characters.
  return std::string(21, ' ') + wrappedLines(trimmed(record, kPayeeName), 35, 2) +
         wrappedLines(trimmed(record, kPayeeAddress), 35, 2) +
         wrappedLines(trimmed(record, kPayeeBank), 35, 4) + field(trimmed(record, kPayeeAccount), 34) +
         amountPicture(record, "999999999999.99") + "PLN" + dateText(dateOf(record), true, false, ".") +
         trimmedLines(text(record, kTitle), 35, 4) + std::string(3 + 195, ' ') +
         field(trimmed(record, kPayerAccount), 34) + "PZ" + std::string(325, ' ');
}

}  // namespace

bool PGONIEC(const rt::Value& group, int64_t& count) {
  rt::CallFrame frame("PGONIEC");
  count = 0;
  const std::vector<rt::Value>& records = groupRecords(group);
  GroupCheck check;
  for (size_t i = 0; i < records.size(); ++i) {
    check.payer(i + 1, trimmed(records[i], kPayerAccount).size() <= 34);
    check.payee(i + 1, trimmed(records[i], kPayeeAccount).size() <= 34);
    check.amount(i + 1, amountFits(records[i], "999999999999.99"));
  }
  ExportFile file;
  if (!check.open(group, file, "txt", false, 1)) return false;
  return writeEach(file, records, count, goniecLine) && closeExportFile(file);
}

namespace {

// --- TERMIT --------------------------------------------------------------------------------------

std::string termitLine(const rt::Value& first, const rt::Value& record) {
  // The point is replaced after formatting, one character for another, so 1234.50 becomes 1234,50
  // and the column keeps its width.
  std::string amount = rt::STRTRAN(amountPicture(record, "9999999999999.99"), ".", ",");
  return field(sortCode(text(first, kPayerAccount)), 8) + field(accountDigits(first, kPayerAccount), 34) +
         field(sortCode(text(record, kPayeeAccount)), 8) + field(accountDigits(record, kPayeeAccount), 34) +
         field(trimmed(record, kPayeeName), 54) + field(trimmed(record, kPayeeAddress), 54) +
         wrappedLines(trimmed(record, kTitle), 54, 2) + "000" + amount + "E" + std::string(16, ' ');
}

}  // namespace

bool TERMIT(const rt::Value& group, int64_t& count) {
  rt::CallFrame frame("TERMIT");
  count = 0;
  const std::vector<rt::Value>& records = groupRecords(group);
  const rt::Value& first = firstRecord(group);
  GroupCheck check;
  // Measured on the output of accountDigits(), the same text termitLine writes. One payer check is
  // enough, since every line takes the payer from the first record.
  check.payer(1, accountDigits(first, kPayerAccount).size() <= 34);
  for (size_t i = 0; i < records.size(); ++i) {
    check.payee(i + 1, accountDigits(records[i], kPayeeAccount).size() <= 34);
    check.amount(i + 1, amountFits(records[i], "9999999999999.99"));
  }
  ExportFile file;
  if (!check.open(group, file, "TXT", false, 1, "ZLECIMP")) return false;
  return writeEach(file, records, count, [&](const rt::Value& r) { return termitLine(first, r); }) &&
         closeExportFile(file);
}

namespace {

// --- PKOBP-lista ---------------------------------------------------------------------------------

constexpr size_t kListaAccountWidth = 60;

// The parts text is 29 characters long in every case: 12, 5 and 12.
struct ListaAccount {
  std::string parts;  // the second, third and fourth dash parts, zero-padded
  bool fit = true;
};

// The payee's bank (the first dash part) is left out: every payee of the list is in the payer's bank.
ListaAccount listaAccount(std::string_view account) {
  // The account is read as two halves of 30 characters, each trimmed before joining, so padding at
  // the end of the first half does not split the number. Padding to 60 first makes both halves
  // exist even for a short text.
  std::string padded = field(account, kListaAccountWidth);
  std::string joined = rt::ALLTRIM(padded.substr(0, 30)) + rt::ALLTRIM(padded.substr(30));
  std::vector<std::string> pieces = dashPieces(joined);
  // A part the account does not have reads as empty and ends up as zeros.
  auto piece = [&](size_t i) { return i < pieces.size() ? pieces[i] : std::string(); };
  ListaAccount out;
  // The length is tested on the account as given, because the padded copy has already been cut to
  // 60. "10201026-1234-270-55" fits and gives "000000001234", "00270" and "000000000055".
  out.fit = account.size() <= kListaAccountWidth && piece(1).size() <= 12 && piece(2).size() <= 5 &&
            piece(3).size() <= 12 && pieces.size() <= 4;
  out.parts = zeros(piece(1), 12) + zeros(piece(2), 5) +
              (pieces.size() > 3 ? zeros(piece(3), 12) : std::string(12, '0'));
  return out;
}

}  // namespace

bool PPKOBPLI(const rt::Value& group, int64_t& count) {
  rt::CallFrame frame("PPKOBPLI");
  count = 0;
  const std::vector<rt::Value>& records = groupRecords(group);
  // An account without a dash leaves this empty, and the bank is then written as 8 zeros.
  std::string payerBank = cutAtDash(trimmed(firstRecord(group), kPayerAccount)).first;
  GroupCheck check;
  check.payer(1, payerBank.size() <= 8);
  int64_t total = 0;
  for (size_t i = 0; i < records.size(); ++i) {
    check.payee(i + 1, listaAccount(text(records[i], kPayeeAccount)).fit);
    check.grosze(i + 1, records[i], 19, total);
  }
  ExportFile file;
  if (!check.open(group, file, "txt", false, 0)) return false;
  const std::string p = zeros(payerBank, 8);
  // A record line has 8 + 29 + 19 = 56 characters; an amount of 150.00 ends it as
  // "0000000000000015000".
  if (!writeEach(file, records, count, [&](const rt::Value& r) {
        return p + listaAccount(text(r, kPayeeAccount)).parts +
               zeros(std::to_string(grosze(amountOf(r))), 19);
      }))
    return false;
  // The closing line is 56 characters as well: 17 zeros and the 12 places of the count take the
  // room of the account parts. It must follow the record lines, because count is final only then.
  return writeLine(file, p + std::string(17, '0') + zeros(std::to_string(count), 12) +
                             zeros(std::to_string(total), 19)) &&
         closeExportFile(file);
}

namespace {

// --- MTMS-CITIBANK -------------------------------------------------------------------------------

struct TagLine {
  std::string text;
  bool plainLetters = false;  // names and titles go in letters without diacritics
};

// Each tag stands on a line of its own, followed by its values, and "-1" ends the record. The name
// always takes three lines and the title four, even if some are empty, so every record has 24
// lines.
std::vector<TagLine> mtmsLines(const rt::Value& record) {
  std::string payer = accountDigits(record, kPayerAccount);
  std::string name = rt::UPPER(trimmed(record, kPayeeName) + " " + trimmed(record, kPayeeAddress));
  // The colon becomes a blank here instead of vanishing, so the words on either side of it stay
  // apart.
  std::string title = rt::STRTRAN(rt::UPPER(text(record, kTitle)), ":", " ");
  std::vector<TagLine> lines = {{"0"}, {"11"},
                                {"1"}, {"REF-1"},
                                {"2"}, {rt::RIGHT(payer, 10)},
                                {"3"}, {sortCode(text(record, kPayeeAccount))},
                                {"4"}, {accountDigits(record, kPayeeAccount)},
                                {"6"}};
  for (int n = 1; n <= 3; ++n) lines.push_back({wrappedLine(name, 35, n), true});
  lines.push_back({"7"});
  lines.push_back({rt::LTRIM(amountPicture(record, "9999999999.99"))});
  lines.push_back({"8"});
  lines.push_back({dateText(dateOf(record), false, false, "/")});
  lines.push_back({"9"});
  for (int n = 1; n <= 4; ++n) lines.push_back({wrappedLine(title, 35, n), true});
  lines.push_back({"-1"});
  return lines;
}

}  // namespace

bool PMTMSCITI(const rt::Value& group, int64_t& count) {
  rt::CallFrame frame("PMTMSCITI");
  count = 0;
  const std::vector<rt::Value>& records = groupRecords(group);
  GroupCheck check;
  for (size_t i = 0; i < records.size(); ++i) check.amount(i + 1, amountFits(records[i], "9999999999.99"));
  ExportFile file;
  if (!check.open(group, file, "imp", false, 0)) return false;
  for (const rt::Value& record : records) {
    for (const TagLine& line : mtmsLines(record)) {
      // The code page is a setting of the file that lasts until changed, so it is set for every
      // line; otherwise the lines after a name would be written with the name's setting.
      file.codePage = line.plainLetters ? 4 : 0;
      if (!writeLine(file, line.text)) return false;
    }
    // A record counts only when all its lines are out; one that breaks off halfway is not
    // included.
    ++count;
  }
  return closeExportFile(file);
}

namespace {

// --- PKOBP-płace ---------------------------------------------------------------------------------

// Free texts lose the colon: the format has no escape for it, and ":KO" inside a title would be
// read as an amount.
std::string tagText(const rt::Value& record, int element) { return BEZ(trimmed(record, element), ':'); }

// The street is the address before its last-but-one blank; the place starts at that blank.
std::pair<std::string, std::string> streetAndPlace(std::string_view address) {
  // "Polna 5 00-950 Warszawa" gives the street "Polna 5" and the place " 00-950 Warszawa", with
  // its leading blank kept. With fewer than two blanks, as in "00-950 Warszawa", the street is
  // empty and everything is the place.
  std::string a = rt::ALLTRIM(address);
  size_t last = a.rfind(' ');
  // The test for 0 keeps last - 1 from wrapping round to the largest size_t.
  size_t cut = last == std::string::npos || last == 0 ? std::string::npos : a.rfind(' ', last - 1);
  if (cut == std::string::npos) return {"", a};
  return {a.substr(0, cut), a.substr(cut)};
}

std::string placeTags(const rt::Value& record, int name, int address, int title) {
  auto [street, place] = streetAndPlace(tagText(record, address));
  return ":NA" + tagText(record, name) + ":UL" + street + ":PT" + place + ":TO" + tagText(record, title);
}

// The picture's 15 places match the 15 digits PKOBPPLACE asks its check for, so change the two
// together.
std::string groszeText(int64_t amount) {
  return rt::ALLTRIM(pictureText(rt::Value(static_cast<long long>(amount)), "999999999999999"));
}

std::string placeHeader(const rt::Value& first) {
  // The clock is read once, so the date and the time in the header belong to the same moment.
  // Seconds are dropped: 54321 seconds is 905 minutes, written as "1505".
  rt::LocalDateTime now = rt::currentTime();
  int minutes = static_cast<int>(now.secondsOfDay / 60);
  std::string version = suiteVersionText();
  return ":ITZB:" + version + ":" + sortCode(text(first, kPayerAccount)) + ":" + rt::DTOS(now.date) + ":" +
         twoDigits(minutes / 60) + twoDigits(minutes % 60) + ":Vorlanda:" + version + ":";
}

// On 7 May the proposed name is "A0507INT".
std::string placeFileName() {
  rt::Date today = rt::currentTime().date;
  return "A" + twoDigits(rt::MONTH(today)) + twoDigits(rt::DAY(today)) + "INT";
}

}  // namespace

const char* suiteVersionText() { return KVOR_SUITE_VERSION; }

bool PKOBPPLACE(const rt::Value& group, int64_t& count) {
  rt::CallFrame frame("PKOBPPLACE");
  count = 0;
  const std::vector<rt::Value>& records = groupRecords(group);
  const rt::Value& first = firstRecord(group);
  GroupCheck check;
  int64_t total = 0;
  for (size_t i = 0; i < records.size(); ++i) check.grosze(i + 1, records[i], 15, total);
  ExportFile file;
  if (!check.open(group, file, "001", false, 0, placeFileName())) return false;
  if (!writeLine(file, placeHeader(first))) return false;
  // The order line describes the payer and carries the sum of all records, with the title of the
  // first one. It ends in ":", whereas the record lines end in "-".
  if (!writeLine(file, "ID" + accountDigits(first, kPayerAccount) + ":SO593:KO" + groszeText(total) +
                           placeTags(first, kPayerName, kPayerAddress, kTitle) + ":"))
    return false;
  // For two records of 100.00 and 50.00 the order line carries 15000 and the closing line reads
  // ":3:30000:". That line uses the count, so it has to come after this call.
  if (!writeEach(file, records, count, [](const rt::Value& r) {
        return "ID" + accountDigits(r, kPayeeAccount) + ":SO60:KO" + groszeText(grosze(amountOf(r))) +
               placeTags(r, kPayeeName, kPayeeAddress, kTitle) + "-";
      }))
    return false;
  // The order line is counted with the record lines; its amount is again the sum of theirs.
  return writeLine(file, ":" + std::to_string(count + 1) + ":" + std::to_string(2 * total) + ":") &&
         closeExportFile(file);
}

namespace {

// --- DeutscheBank --------------------------------------------------------------------------------

std::string xmlText(std::string_view s) {
  std::string out;
  // One pass over the characters means the "&" of an entity just written is not escaped again.
  // Quotes can stay, since the result is used only as element content, not in attributes.
  for (char c : s) {
    if (c == '&')
      out += "&amp;";
    else if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else
      out += c;
  }
  return out;
}

// Only the value is escaped; the name goes in as it is and must be a valid element name.
std::string tag(std::string_view name, std::string_view value) {
  return "<" + std::string(name) + ">" + xmlText(value) + "</" + std::string(name) + ">";
}

// Both accounts are read from the record itself, so nothing here depends on the first record. An
// empty date leaves 10 blanks between the DATA tags.
std::vector<std::string> deutscheLines(const rt::Value& record) {
  return {"<PRZELEW>",
          "<REFERENCJE></REFERENCJE>",
          tag("RACH_OBC", trimmed(record, kPayerAccount)),
          tag("BANK", field(sortCode(text(record, kPayeeAccount)), 8)),
          tag("RACHUNEK", trimmed(record, kPayeeAccount)),
          tag("DATA", dateText(dateOf(record), true, true, "-")),
          tag("NAZWA", text(record, kPayeeName)),
          tag("KWOTA", rt::ALLTRIM(amountPicture(record, "9999999999999.99"))),
          tag("TRESC", trimmed(record, kTitle)),
          "</PRZELEW>"};
}

}  // namespace

bool DEUTSCHEB(const rt::Value& group, int64_t& count) {
  rt::CallFrame frame("DEUTSCHEB");
  count = 0;
  const std::vector<rt::Value>& records = groupRecords(group);
  GroupCheck check;
  for (size_t i = 0; i < records.size(); ++i) check.amount(i + 1, amountFits(records[i], "9999999999999.99"));
  ExportFile file;
  if (!check.open(group, file, "xml", true, 5)) return false;
  if (!writeLine(file, "<?xml version=\"1.0\" encoding=\"iso-8859-2\"?>") || !writeLine(file, "<PRZELEWY>"))
    return false;
  for (const rt::Value& record : records) {
    for (const std::string& line : deutscheLines(record))
      if (!writeLine(file, line)) return false;
    ++count;
  }
  // Every earlier failure returns without this closing tag, so after a false result the file is
  // not a complete XML document.
  return writeLine(file, "</PRZELEWY>") && closeExportFile(file);
}

void registerEbankFixedWriters() {
  struct Writer {
    const char* name;
    bool (*write)(const rt::Value&, int64_t&);
  };
  // A new writer of this signature becomes callable by name once it is added to this table.
  static const Writer writers[] = {{"PRZELZORBA", PRZELZORBA}, {"PRZELNOVUM", PRZELNOVUM},
                                   {"PGONIEC", PGONIEC},       {"TERMIT", TERMIT},
                                   {"PPKOBPLI", PPKOBPLI},     {"PMTMSCITI", PMTMSCITI},
                                   {"PKOBPPLACE", PKOBPPLACE}, {"DEUTSCHEB", DEUTSCHEB}};
  for (const Writer& w : writers)
    rt::defineRoutine(w.name, [write = w.write](rt::Args& args) {
      // The writers count in int64_t while the caller holds an rt::Value, so a local takes the
      // count and is converted afterwards.
      int64_t count = 0;
      bool ok = write(args[0], count);
      // The count is handed back whether or not the writer succeeded, and a call without a second
      // argument simply does not get it.
      if (args.count() > 1) args.set(1, rt::Value(static_cast<long long>(count)));
      return rt::Value(ok);
    });
}

}  // namespace kvor
