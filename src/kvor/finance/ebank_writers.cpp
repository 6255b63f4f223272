// The writers of the MultiCash family (comma-separated records of type "110") and of the Minibank
// family (comma-separated fields, texts between "|", a control sum at the end of each line).
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "kvor/base/code_page.h"
#include "kvor/base/money.h"
#include "kvor/finance/ebank_frame.h"
#include "rt/cp852_literal.h"
#include "rt/dates.h"
#include "rt/routines.h"
#include "rt/strings.h"

namespace kvor {

using namespace rt::cp852_literals;

namespace {

constexpr int kPlainLetters = 4;
constexpr int kWindows1250 = 1;
constexpr int kCodePage852 = 2;
// multicashCheck refuses a longer payee account, so cutting to this width later loses no digits.
constexpr size_t kAccountField = 34;
// Counts the account without its country letters; minibankIban puts "PL" before the check digits
// itself.
constexpr size_t kIbanDigits = 26;
// Applied before "|" is removed, so a finished text can be shorter than this.
constexpr size_t kMinibankText = 140;

// These names go into the message of refuseGroup. They have no Polish marks and so need no _cp852
// literal; a name with marks would.
const char* const kPayerAccount = "numer rachunku zleceniodawcy";
const char* const kPayeeAccount = "numer rachunku odbiorcy";
const char* const kAmount = "kwota";

std::string joined(const std::vector<std::string>& fields, std::string_view separator) {
  std::string out;
  // An empty field keeps its separator, so later fields stay in place: "a", "" and "b" give a,,b.
  for (size_t i = 0; i < fields.size(); ++i)
    out += (i > 0 ? std::string(separator) : std::string()) + fields[i];
  return out;
}

// The amount with its two decimals; nothing when the record holds no number there, which no picture
// takes, so that such a record is refused rather than written as 0.
rt::Value amountValue(const rt::Value& record) {
  const rt::Value amount = record.isArray() ? record.array()->get(9) : rt::Value();
  return amount.isNumber() ? rt::Value(amount.num(), 2) : rt::Value();
}

// The amount in grosze, whole.
rt::Value grosze(const rt::Value& record) {
  const rt::Value amount = amountValue(record);
  // The product must be rounded because binary fractions fall short: 0.29 * 100 is slightly under
  // 29.
  return amount.isNumber() ? XROUND(rt::Value::number(amount.num() * 100), rt::Value(0)) : rt::Value();
}

rt::Date dateOf(const rt::Value& record) {
  return record.isArray() ? record.array()->get(11).dateOr() : rt::Date{};
}

std::string trimmedPicture(const rt::Value& number, std::string_view picture) {
  // The picture pads on the left to its full width; trimming makes the field as long as its
  // digits, so 45 through "999" is written as 45.
  return rt::ALLTRIM(pictureText(number, picture));
}

std::string sortCode(const rt::Value& record, int element) {
  std::string flag;
  return DZIELKONTO(elementText(record, element), flag)[0];
}

// Lines first..last of the text word-wrapped at the width, trimmed.
std::vector<std::string> wrappedLines(std::string_view text, size_t width, int first, int last) {
  std::vector<std::string> lines;
  for (int n = first; n <= last; ++n) lines.push_back(wrappedLine(text, width, n, true));
  return lines;
}

// --- the MultiCash family ---

// A name, address or title inside a quoted field: "|" breaks the field into lines and a double quote
// would end it, and the format has no escape for either.
std::string freeText(std::string_view text) { return BEZ(USZYKAS(text), '|'); }

// A side's name and address as MultiCash reads them: two lines of the name, then the address front
// and tail; an empty address leaves the side a lone "|".
std::string sideText(const rt::Value& record, int nameElement, int addressElement, size_t width) {
  const std::string address = freeText(elementText(record, addressElement));
  // Without an address the name is left out as well.
  if (addressTail(address).empty()) return "|";
  const std::string name = freeText(elementText(record, nameElement));
  std::string out = joined(wrappedLines(name, width, 1, 2), "|") + "|";
  // A one-word address takes the place of the front and leaves the last line empty. A two-word
  // one, such as "00-950 Warszawa", goes below as the tail after an empty front. Both ways give
  // three "|" signs.
  if (addressFront(address).empty() && addressTail(address).find(' ') == std::string::npos)
    return out + addressTail(address) + "|";
  // "FIRMA ABC" with "ul. Polna 5 00-950 Warszawa" gives FIRMA ABC||ul. Polna 5|00-950 Warszawa;
  // the empty second line of the name keeps its place.
  return out + addressFront(address) + "|" + addressTail(address);
}

// Fields 1 to 5 of a "110" record: type, date, amount in grosze, the payer's sort code and "0".
std::vector<std::string> recordHead(const rt::Value& record, std::string_view amountPicture) {
  // The picture must be the one the group was checked with, otherwise a large amount could reach
  // the file as asterisks. 1234.56 is written as 123456 and the date as YYYYMMDD.
  return {"110", rt::DTOS(dateOf(record)), trimmedPicture(grosze(record), amountPicture),
          rt::LEFT(sortCode(record, 4), 8), "0"};
}

std::vector<std::string> recordTail(const rt::Value& record, std::string_view title) {
  // The last six fields of a record. With the five of recordHead and the four that the writer puts
  // between them, a record has 15. The title must have been through freeText already, since it is
  // only put between quotes here.
  return {"0", rt::LEFT(sortCode(record, 8), 8), quoted(title), "\"\"", "\"\"", "\"51\""};
}

std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The amount in grosze and the payee's account must go through whole.
RecordCheck multicashCheck(std::string_view amountPicture) {
  // The picture is copied into the check, which outlives this call and could not rely on the view
  // it was given.
  return [picture = std::string(amountPicture)](const rt::Value& record) -> std::string {
    if (!fitsPicture(grosze(record), picture)) return kAmount;
    if (rt::TRIM(accountDigits(record, 8)).size() > kAccountField) return kPayeeAccount;
    return {};
  };
}

// Filled from the third to sixth arguments of the call by name; an argument that is not logical
// leaves its option off.
struct MulticashOptions {
  bool beta = false;    // the payer's account without its first two characters
  bool bre = false;     // the file's extension is "BRE"
  bool plain = false;   // Polish letters without their marks
  bool prefix = false;  // "PL" before both accounts
};

bool multicash(const rt::Value& group, int& count, const MulticashOptions& o) {
  rt::CallFrame frame("PRZELMTC");
  count = 0;
  // One picture serves both the check and the written amount, so what passes groupFits is printed
  // in full.
  const char* picture = "999999999999999";
  if (!groupFits(group, multicashCheck(picture))) return false;
  ExportFile file;
  // Appending is offered here, while the other writers in this file only let an existing one be
  // erased or left. Without `plain` the lines stay in code page 852.
  if (!openExportFile(group, file, o.bre ? "BRE" : "PLI", true, o.plain ? kPlainLetters : 0)) return false;
  const std::string prefix = o.prefix ? "PL" : "";
  return writeRecords(
      group, file,
      [&](const rt::Value& record, size_t) {
        // With `beta` set the output starts at the third character, which leaves out the check
        // digits of an account that begins with them; a "PL" prefix is then put before the
        // shortened number.
        const std::string payer = accountDigits(record, 4);
        const std::string title = freeText(elementText(record, 10));
        // The payer's name wraps at 35 and the payee's at 30. The title gets four lines of 35, and
        // text beyond the fourth line is not written.
        return joined(concat(concat(recordHead(record, picture),
                                    {quoted(prefix + (o.beta ? rt::SUBSTR(payer, 3) : payer)),
                                     quoted(prefix + rt::LEFT(accountDigits(record, 8), kAccountField)),
                                     quoted(sideText(record, 2, 3, 35)), quoted(sideText(record, 6, 7, 30))}),
                             recordTail(record, joined(wrappedLines(title, 35, 1, 4), "|"))),
                      ",");
      },
      count);
}

// A side as InterBRESOK reads it: the name, the address front and tail, each cut to 35.
std::string breSide(const rt::Value& record, int nameElement, int addressElement) {
  // Unlike sideText this cuts instead of wrapping and has no short form: an empty address still
  // gives the name followed by two "|". interBre adds one more after the payee's side.
  const std::string address = freeText(elementText(record, addressElement));
  return rt::LEFT(rt::TRIM(freeText(elementText(record, nameElement))), 35) + "|" +
         rt::LEFT(addressFront(address), 35) + "|" + rt::LEFT(addressTail(address), 35);
}

bool interBre(const rt::Value& group, int& count) {
  rt::CallFrame frame("PRZELBREMC");
  count = 0;
  const char* picture = "99999999999999";
  if (!groupFits(group, multicashCheck(picture))) return false;
  ExportFile file;
  if (!openExportFile(group, file, "BRE", false, 0)) return false;
  return writeRecords(
      group, file,
      [&](const rt::Value& record, size_t) {
        const std::string title = freeText(elementText(record, 10));
        const std::string noColons = BEZ(title, ':');
        std::vector<std::string> lines = wrappedLines(noColons, 35, 1, 2);
        lines = concat(lines, wrappedLines(title, 35, 3, 4));
        return joined(concat(concat(recordHead(record, picture),
                                    {quoted(accountDigits(record, 4)),
                                     quoted(rt::LEFT(rt::TRIM(accountDigits(record, 8)), kAccountField)),
                                     quoted(breSide(record, 2, 3)), quoted(breSide(record, 6, 7) + "|")}),
                             recordTail(record, joined(lines, "|"))),
                      ",");
      },
      count);
}

bool noStandard(const rt::Value& group, int& count) {
  rt::CallFrame frame("PRZELHC");
  count = 0;
  const char* picture = "99999999999";
  // Only the amount is checked here; the accounts are taken as they stand in the record, with
  // their blanks and dashes.
  if (!groupFits(group, [&](const rt::Value& record) -> std::string {
        return fitsPicture(grosze(record), picture) ? std::string() : std::string(kAmount);
      }))
    return false;
  ExportFile file;
  if (!openExportFile(group, file, "PLI", false, 0)) return false;
  return writeRecords(
      group, file,
      [&](const rt::Value& record, size_t) {
        const std::string payer = elementText(record, 4);
        const std::string payee = elementText(record, 8);
        const std::string payerSide = freeText(elementText(record, 2) + " " + elementText(record, 3));
        const std::string payeeSide = freeText(elementText(record, 6) + " " + elementText(record, 7));
        const std::string title = freeText(elementText(record, 10));
        std::vector<std::string> titleLines = wrappedLines(title, 35, 1, 2);
        // Two title lines are always present, so the field has at least one "|"; a third is added
        // only when it holds text.
        if (const std::string third = wrappedLine(title, 35, 3, true); !third.empty())
          titleLines.push_back(third);
        // The payer's account gets a "-" after its eighth character and loses its dots:
        // "12345678.901.23" becomes "12345678-90123". The payee's side keeps its padding and is 71
        // characters long, two lines of 35 and a "|". The payee's sort code is what stands before
        // the first "-", at most 8 characters; without a dash the whole account is cut to 8.
        return joined(
            {"110", rt::DTOS(dateOf(record)), trimmedPicture(grosze(record), picture), rt::LEFT(payer, 8),
             "0", quoted(BEZ(rt::LEFT(payer, 8) + "-" + rt::TRIM(rt::SUBSTR(payer, 9)), '.')), quoted(payee),
             quoted(rt::LEFT(payerSide, 35)),
             quoted(wrappedLine(payeeSide, 35, 1) + "|" + wrappedLine(payeeSide, 35, 2)), "0",
             rt::LEFT(payee.substr(0, payee.find('-')), 8), quoted(joined(titleLines, "|")), "\"\"", "\"\"",
             "\"51\""},
            ",");
      },
      count);
}

// --- the Minibank family ---

// The account cut at its "-" signs: the first three parts, the fourth, and all after it.
std::array<std::string, 5> dashParts(std::string_view account) {
  std::array<std::string, 5> parts;
  size_t from = 0;
  for (size_t i = 0; i < 4; ++i) {
    const size_t dash = account.find('-', from);
    if (dash == std::string_view::npos) {
      parts[i] = std::string(account.substr(from));
      // Moving to the end makes the remaining parts empty. "A-B" gives "A", "B" and three empty
      // parts, while "A-B-C-D-E-F" gives "E-F" as the fifth.
      from = account.size();
    } else {
      parts[i] = std::string(account.substr(from, dash - from));
      from = dash + 1;
    }
  }
  parts[4] = std::string(account.substr(from));
  return parts;
}

// Part widths: the first 10, the others 12.
bool partsFit(const std::array<std::string, 5>& parts) {
  // The fifth part holds everything after the fourth dash, so an account with too many parts is
  // refused once that rest exceeds 12 characters.
  for (size_t i = 0; i < parts.size(); ++i)
    if (parts[i].size() > (i == 0 ? 10u : 12u)) return false;
  return true;
}

// A Minibank free text: cut to its width, in the code page wanted, without the text delimiter.
std::string minibankText(std::string_view text, int codePage) {
  // The cut comes first, so the width is measured on the text as the record holds it. Double
  // quotes stay, because "|" is the delimiter here.
  std::string cut = rt::LEFT(text, kMinibankText);
  if (codePage != 0) cut = CPXCHANGE(cut, kCodePage852, codePage);
  return BEZ(cut, '|');
}

std::string payeeNameAndAddress(const rt::Value& record, int codePage) {
  // Name and address share a single width of 140, so a long name leaves less room for the address.
  return minibankText(rt::TRIM(elementText(record, 6)) + " " + rt::TRIM(elementText(record, 7)), codePage);
}

// The Minibank-WBK and Minibank-IBAN line: values 1 and 2 as numbers, 3 to 13 between "|", the
// amount, "PLN", the name, the control sum of all of them.
std::string minibankLine(size_t position, const std::vector<std::string>& parts, const rt::Value& record,
                         int codePage) {
  const std::string title = minibankText(elementText(record, 10), codePage);
  const std::string name = payeeNameAndAddress(record, codePage);
  // The indexes used below need exactly ten parts: they become values 2 to 11, followed by the
  // title at 12, the amount at 13, "PLN" at 14 and the name at 15. A different number of parts
  // would shift the title and the amount.
  std::vector<rt::Value> values = {rt::Value(1), rt::Value(static_cast<long long>(position))};
  for (const std::string& p : parts) values.emplace_back(p);
  values.emplace_back(title);
  values.push_back(amountValue(record));
  values.emplace_back("PLN");
  values.emplace_back(name);
  std::string line = trimmedPicture(values[0], "9999999999") + "," + trimmedPicture(values[1], "999") + ",";
  for (size_t i = 2; i <= 12; ++i) line += "|" + values[i].text() + "|,";
  line += trimmedPicture(values[13], "99999999999999999.99") + ",|PLN|,|" + name + "|,";
  // The sum is taken over the values and not over the finished line, so delimiters and amount
  // decimals do not count. The texts are already in their final code page, hence the sum matches
  // the bytes written.
  return line + trimmedPicture(rt::Value(static_cast<long long>(CKONTMI(values))), "9999999999");
}

bool minibankWbk(const rt::Value& group, int& count) {
  rt::CallFrame frame("PMINIBANK");
  count = 0;
  const std::vector<rt::Value>& records = groupRecords(group);
  // The first record supplies the payer for every line of the group.
  const std::array<std::string, 5> payer =
      dashParts(records.empty() ? std::string() : elementText(records.front(), 4));
  if (!groupFits(group, [&](const rt::Value& record) -> std::string {
        // The payer is tested inside the record check, so an account that does not fit is reported
        // against record 1.
        if (!partsFit(payer)) return kPayerAccount;
        if (!partsFit(dashParts(elementText(record, 8)))) return kPayeeAccount;
        return fitsPicture(amountValue(record), "99999999999999999.99") ? std::string()
                                                                        : std::string(kAmount);
      }))
    return false;
  ExportFile file;
  if (!openExportFile(group, file, "unl", false, 0)) return false;
  return writeRecords(
      group, file,
      [&](const rt::Value& record, size_t position) {
        const std::array<std::string, 5> payee = dashParts(elementText(record, 8));
        std::vector<std::string> parts(payer.begin(), payer.end());
        parts.insert(parts.end(), payee.begin(), payee.end());
        // The five payer parts and five payee parts make up the ten that minibankLine needs. Code
        // page 0 leaves the texts in 852.
        return minibankLine(position, parts, record, 0);
      },
      count);
}

bool minibankIban(const rt::Value& group, int& count) {
  const std::vector<rt::Value>& records = groupRecords(group);
  const std::string payerDigits = records.empty() ? std::string() : accountDigits(records.front(), 4);
  if (!groupFits(group, [&](const rt::Value& record) -> std::string {
        // DZIELKONTO takes nothing after character 26, so a longer account would lose its end
        // without this refusal.
        if (payerDigits.size() > kIbanDigits) return kPayerAccount;
        if (accountDigits(record, 8).size() > kIbanDigits) return kPayeeAccount;
        return fitsPicture(amountValue(record), "99999999999999999.99") ? std::string()
                                                                        : std::string(kAmount);
      }))
    return false;
  ExportFile file;
  // The file gets code page 0 because minibankText has already converted the texts. Converting
  // again in writeLine would spoil the letters and put the control sum out of step with them.
  if (!openExportFile(group, file, "unl", false, 0)) return false;
  std::string flag;
  const std::array<std::string, 5> p = DZIELKONTO(payerDigits, flag);
  return writeRecords(
      group, file,
      [&](const rt::Value& record, size_t position) {
        const std::array<std::string, 5> q = DZIELKONTO(elementText(record, 8), flag);
        // The payee "12345678901234567890123456" is written as
        // |34567890|,|PL12|,|123456789012|,|3456|,|| with an empty fifth part.
        return minibankLine(position, {p[0], "PL" + p[1], p[2], p[3], "", q[0], "PL" + q[1], q[2], q[3], ""},
                            record, kWindows1250);
      },
      count);
}

bool minibankUni(const rt::Value& group, int& count) {
  const std::vector<rt::Value>& records = groupRecords(group);
  const std::string payerDigits = records.empty() ? std::string() : accountDigits(records.front(), 4);
  const std::string payerSort = records.empty() ? std::string() : sortCode(records.front(), 4);
  const char* picture = "9999999999999999.99";
  if (!groupFits(group, [&](const rt::Value& record) -> std::string {
        return fitsPicture(amountValue(record), picture) ? std::string() : std::string(kAmount);
      }))
    return false;
  ExportFile file;
  if (!openExportFile(group, file, "uni", false, 0)) return false;
  return writeRecords(
      group, file,
      [&](const rt::Value& record, size_t position) {
        const std::string title = elementText(record, 10);
        const std::string date = rt::DTOS(dateOf(record));
        // The value is 1 for a title containing the phrase and 2 for any other. The search needs
        // the title before its conversion to Windows-1250, because the phrase is a code page 852
        // literal.
        const int salaries = TYTNETB(title).find("płace za m-c "_cp852) != std::string::npos ? 1 : 2;
        // The order sets the weights in the control sum. The three empty texts add nothing, but
        // without them the values 14 and 15 would get lower weights and the indexes used below
        // would be wrong.
        std::vector<rt::Value> values = {
            rt::Value(1),
            rt::Value(static_cast<long long>(position)),
            rt::Value(payerSort),
            rt::Value("PL" + payerDigits),
            rt::Value(sortCode(record, 8)),
            rt::Value("PL" + accountDigits(record, 8)),
            rt::Value(minibankText(elementText(record, 6), kWindows1250)),
            rt::Value(minibankText(title, kWindows1250)),
            amountValue(record),
            rt::Value("PLN"),
            rt::Value(payeeNameAndAddress(record, kWindows1250)),
            rt::Value(""),
            rt::Value(""),
            rt::Value(""),
            rt::Value(salaries),
            rt::Value(date.substr(0, 4) + "/" + date.substr(4, 2) + "/" + date.substr(6, 2))};
        std::string line = trimmedPicture(values[0], "999") + "," + trimmedPicture(values[1], "999") + ",";
        for (size_t i = 2; i <= 6; ++i) line += "|" + values[i].text() + "|,";
        // The empty fields are written out as "||" here. The one after the date has no entry in
        // `values`, so it takes no part in the control sum.
        line += "|" + values[7].text() + "|," + trimmedPicture(values[8], picture) + ",|PLN|,|" +
                values[10].text() + "|,||,||,||," + trimmedPicture(values[14], "999") + ",|" +
                values[15].text() + "|,||,";
        return line + trimmedPicture(rt::Value(static_cast<long long>(CKONTMI(values))), "9999999999");
      },
      count);
}

// Runs a writer for a call by name: (group, counter by reference, the standard's extra arguments).
rt::Value runWriter(rt::Args& a, bool (*writer)(const rt::Value&, int&, rt::Args&)) {
  int count = 0;
  const bool ok = writer(a[0], count, a);
  // The counter is set on failure too, so the caller learns how many lines reached the file before
  // the writer stopped.
  a.set(1, rt::Value(count));
  return rt::Value(ok);
}

}  // namespace

void registerEbankFrameWriters() {
  rt::defineRoutine("PRZELMTC", [](rt::Args& a) {
    // The inner lambda must not capture anything, because runWriter takes a plain function
    // pointer; the extra arguments reach it through `args`.
    return runWriter(a, [](const rt::Value& group, int& count, rt::Args& args) {
      MulticashOptions o;
      o.beta = args[2].logicalOr(false);
      o.bre = args[3].logicalOr(false);
      o.plain = args[4].logicalOr(false);
      o.prefix = args[5].logicalOr(false);
      return multicash(group, count, o);
    });
  });
  rt::defineRoutine("PRZELBREMC", [](rt::Args& a) {
    return runWriter(a, [](const rt::Value& group, int& count, rt::Args&) { return interBre(group, count); });
  });
  rt::defineRoutine("PRZELHC", [](rt::Args& a) {
    return runWriter(a,
                     [](const rt::Value& group, int& count, rt::Args&) { return noStandard(group, count); });
  });
  rt::defineRoutine("PMINIBANK", [](rt::Args& a) {
    return runWriter(a,
                     [](const rt::Value& group, int& count, rt::Args&) { return minibankWbk(group, count); });
  });
  rt::defineRoutine("PMINI_IBAN", [](rt::Args& a) {
    return runWriter(a, [](const rt::Value& group, int& count, rt::Args& args) {
      // The frame is opened here because neither minibankUni nor minibankIban opens its own.
      rt::CallFrame frame("PMINI_IBAN");
      // Case and trailing blanks in the third argument do not matter; a value other than "uni", or
      // one that is no text, selects the IBAN layout.
      return rt::LOWER(rt::TRIM(args[2].textOr())) == "uni" ? minibankUni(group, count)
                                                            : minibankIban(group, count);
    });
  });
}

}  // namespace kvor
