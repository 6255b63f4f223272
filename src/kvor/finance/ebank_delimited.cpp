#include "kvor/finance/ebank_delimited.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "db/work_areas.h"
#include "kvor/data/work_area_access.h"
#include "kvor/finance/ebank_frame.h"
#include "rt/cp852_literal.h"
#include "rt/dates.h"
#include "rt/numbers.h"
#include "rt/routines.h"
#include "rt/sets.h"
#include "rt/strings.h"

namespace kvor {

using namespace rt::cp852_literals;

namespace {

// Code pages of the line writer: the program's own, Windows-1250 and plain letters.
constexpr int kCodePage852 = 0;
constexpr int kWindows1250 = 1;
constexpr int kPlainLetters = 4;

// One transfer record's elements as the writers read them.
struct Transfer {
  std::string payerBank, payerName, payerAddress, payerAccount;
  std::string payeeBank, payeeName, payeeAddress, payeeAccount;
  rt::Value amount;
  std::string title;
  rt::Date date;
};

Transfer transferOf(const rt::Value& record) {
  Transfer t;
  t.payerBank = elementText(record, 1);
  t.payerName = elementText(record, 2);
  t.payerAddress = elementText(record, 3);
  t.payerAccount = elementText(record, 4);
  t.payeeBank = elementText(record, 5);
  t.payeeName = elementText(record, 6);
  t.payeeAddress = elementText(record, 7);
  t.payeeAccount = elementText(record, 8);
  t.amount = record.isArray() ? record.array()->get(9) : rt::Value();
  t.title = elementText(record, 10);
  t.date = record.isArray() ? record.array()->get(11).dateOr() : rt::Date{};
  return t;
}

// What would not fit, as the refusal names it.
const std::string kPayerAccount = "numer rachunku płatnika"_cp852;
const std::string kPayeeAccount = "numer rachunku odbiorcy";
const std::string kAmount = "kwota";
const std::string kTotal = "suma kwot";

// What a writer puts in its file: lines before the records, one line per record, lines after.  A
// group whose digits would be cut is refused with the record (from 1) and the reason.
struct ExportLines {
  std::vector<std::string> head, records, tail;
  size_t refusedRecord = 0;
  std::string refusal;

  bool refuse(size_t record, std::string what) {
    refusedRecord = record;
    refusal = std::move(what);
    return false;
  }
};

using LineBuilder = std::function<bool(const std::vector<Transfer>&, ExportLines&)>;

struct Format {
  const char* extension;
  bool offerAppend;
  int codePage;
};

// An amount that is not a number has no digits to write; it is not taken for nothing.
bool amountsAreNumbers(const std::vector<Transfer>& transfers, ExportLines& out) {
  for (size_t i = 0; i < transfers.size(); ++i)
    if (!transfers[i].amount.isNumber()) return out.refuse(i + 1, kAmount);
  return true;
}

// The writer contract: the counter starts at 0 and counts the records written; the lines are
// checked before the file is chosen, and the first line that cannot be written ends the export with
// what was written so far left in the file.
bool runWriter(const rt::Value& group, rt::Value& counter, const Format& format, const LineBuilder& build) {
  counter = rt::Value(0);
  std::vector<Transfer> transfers;
  for (const rt::Value& record : groupRecords(group)) transfers.push_back(transferOf(record));
  if (transfers.empty()) return false;
  ExportLines lines;
  if (!amountsAreNumbers(transfers, lines) || !build(transfers, lines)) {
    refuseGroup(lines.refusedRecord, lines.refusal);
    return false;
  }
  ExportFile file;
  if (!openExportFile(group, file, format.extension, format.offerAppend, format.codePage)) return false;
  for (const std::string& line : lines.head)
    if (!writeLine(file, line)) return false;
  int written = 0;
  const bool recordsWritten =
      writeEach(file, lines.records, written, [](const std::string& line) { return line; });
  counter = rt::Value(written);
  if (!recordsWritten) return false;
  for (const std::string& line : lines.tail)
    if (!writeLine(file, line)) return false;
  return closeExportFile(file);
}

// --- pieces of fields ---

// The text without any of the characters: what a format cannot carry inside a field.
std::string without(std::string_view text, std::string_view characters) {
  std::string out(text);
  for (char c : characters) out = BEZ(out, c);
  return out;
}

// The amount through a picture, or false when its digits do not fit.
bool pictured(const rt::Value& number, std::string_view picture, std::string& out) {
  out = pictureText(number, picture);
  return fitsPicture(number, picture);
}

bool trimmedPicture(const rt::Value& number, std::string_view picture, std::string& out) {
  if (!pictured(number, picture, out)) return false;
  out = rt::ALLTRIM(out);
  return true;
}

rt::Value hundredths(double amount) { return rt::Value(rt::roundHalfAway(amount * 100, 0), 0); }
std::string hundredthsText(double amount) { return rt::decimalText(amount * 100, 0); }

double total(const std::vector<Transfer>& transfers) {
  double sum = 0;
  for (const Transfer& t : transfers) sum += t.amount.num();
  return sum;
}

// Splits an account at its n-th "-" (from 1): the text before and the text after; without that sign
// the whole text is after it, as the banks' lists read it.
std::string beforeDash(std::string_view account) {
  const size_t dash = account.find('-');
  return dash == std::string_view::npos ? std::string() : std::string(account.substr(0, dash));
}
std::string afterDash(std::string_view account) {
  const size_t dash = account.find('-');
  return std::string(dash == std::string_view::npos ? account : account.substr(dash + 1));
}

// The bank number of an account: the text before its first "-", zero-filled to 8; false when it is
// longer than that.
bool bankNumber(std::string_view account, std::string& out) {
  out = beforeDash(rt::ALLTRIM(account));
  if (out.size() > 8) return false;
  out = rt::PADL(out, 8, '0');
  return true;
}

std::string titleLines(std::string_view title, size_t width, int count) {
  std::string out;
  for (int n = 1; n <= count; ++n) out += (n > 1 ? "|" : "") + wrappedLine(title, width, n, true);
  return out;
}

std::string joinedFields(const std::vector<std::string>& fields, char separator) {
  std::string out;
  for (size_t i = 0; i < fields.size(); ++i) out += (i ? std::string(1, separator) : "") + fields[i];
  return out;
}

// --- BGŻ list ---

bool bgzLines(const std::vector<Transfer>& transfers, ExportLines& out) {
  const std::string payer = rt::ALLTRIM(transfers.front().payerAccount);
  std::string k;
  if (!bankNumber(payer, k)) return out.refuse(1, kPayerAccount);
  const std::string l = afterDash(payer);
  for (size_t i = 0; i < transfers.size(); ++i) {
    const Transfer& t = transfers[i];
    // The payee account is kept as its two lines of 30: a longer text would lose digits.
    if (t.payeeAccount.size() > 60) return out.refuse(i + 1, kPayeeAccount);
    const std::string padded = rt::PADR(t.payeeAccount, 60);
    const std::string account = rt::ALLTRIM(padded.substr(0, 30)) + rt::ALLTRIM(padded.substr(30));
    const std::string rest = afterDash(account);
    std::string n = beforeDash(rest), o = afterDash(rest);
    if (rest.find('-') == std::string::npos) n = rest, o.clear();
    if (n.size() > 8) return out.refuse(i + 1, kPayeeAccount);
    out.records.push_back(k + "," + rt::PADL(n, 8, '0') + "," + quoted(o) + "," + quoted("1") + ",111," +
                          quoted(rt::formatDate(t.date, "yyyy/mm/dd", true)) + "," +
                          hundredthsText(t.amount.num()));
  }
  out.tail.push_back(k + "," + std::to_string(transfers.size()) + "," + quoted(l) + "," + quoted("1") +
                     ",111," + quoted(rt::formatDate(transfers.back().date, "yyyy/mm/dd", true)) + ",-" +
                     hundredthsText(total(transfers)));
  return true;
}

// --- BASET packages ---

std::string header(const std::vector<std::string>& lines) {
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) out += (i ? "\r\n" : "") + lines[i];
  return out;
}

std::string recordCount(size_t n) { return rt::PADL(std::to_string(n), 10); }

// The header comes after the records are checked, so that an amount too wide is named before the
// total it makes.
bool heuthesLines(const std::vector<Transfer>& transfers, ExportLines& out) {
  const Transfer& first = transfers.front();
  std::string bank, sum;
  if (!bankNumber(first.payerAccount, bank)) return out.refuse(1, kPayerAccount);
  for (size_t i = 0; i < transfers.size(); ++i) {
    const Transfer& t = transfers[i];
    std::string amount;
    if (!trimmedPicture(t.amount, "99999999999999.99", amount)) return out.refuse(i + 1, kAmount);
    // Inside the quoted fields "|" parts the lines, so neither it nor a quote may come from a text.
    const std::string address = without(t.payeeAddress, "\"|");
    const std::string payee = rt::ALLTRIM(rt::LEFT(without(t.payeeName, "\"|"), 40)) + "|" +
                              wrappedLine(address, 32, 1, true) + "|" + wrappedLine(address, 32, 2, true);
    out.records.push_back(joinedFields(
        {std::to_string(i + 1), quoted(payee), rt::ALLTRIM(t.payerAccount), rt::ALLTRIM(t.payeeAccount),
         amount, "", quoted(titleLines(without(t.title, "\"|"), 35, 4)), "", "ZLP", "",
         quoted(rt::ALLTRIM(rt::LEFT(without(t.payeeBank, "\""), 40))), bank, quoted(""),
         rt::formatDate(t.date, "ddmmyyyy", true)},
        ';'));
  }
  if (!pictured(rt::Value::number(total(transfers)), "9999999999999.99", sum))
    return out.refuse(transfers.size(), kTotal);
  out.head.push_back(
      header({"GRYFBANK PAKIET ZLECEĐ"_cp852, "NB=" + rt::ALLTRIM(first.payerBank),
              "NRB=" + rt::ALLTRIM(first.payerAccount), "NF=" + first.payerName, "AF=" + first.payerAddress,
              "NKF=" + first.payerAccount, "LT=" + recordCount(transfers.size()), "ST=" + sum}));
  return true;
}

bool debitLines(const std::vector<Transfer>& transfers, ExportLines& out) {
  const Transfer& first = transfers.front();
  std::string bank, sum;
  if (!bankNumber(first.payerAccount, bank)) return out.refuse(1, kPayerAccount);
  for (size_t i = 0; i < transfers.size(); ++i) {
    const Transfer& t = transfers[i];
    std::string amount;
    if (!trimmedPicture(hundredths(t.amount.num()), "99999999999999,99", amount))
      return out.refuse(i + 1, kAmount);
    // Surname first in the name; the bank reads the first name before it.
    const std::string name = rt::ALLTRIM(rt::LEFT(without(t.payeeName, ";"), 40));
    const size_t blank = name.find(' ');
    const std::string firstWord = blank == std::string::npos ? std::string() : name.substr(0, blank);
    const std::string rest = blank == std::string::npos ? name : rt::ALLTRIM(name.substr(blank + 1));
    out.records.push_back(joinedFields(
        {std::to_string(i + 1), rest, firstWord, " ", rt::ALLTRIM(t.payeeAccount), amount, "POBORY", ""},
        ';'));
  }
  if (!pictured(hundredths(total(transfers)), "9999999999999,99", sum))
    return out.refuse(transfers.size(), kTotal);
  out.head.push_back(
      header({"GRYFBANK PAKIET TRANSAKCJI", "NB=" + first.payerBank, "NRB=" + bank, "NF=" + first.payerName,
              "AF=" + first.payerAddress, "NKF=" + first.payerAccount, "TP=POBORY",
              "DATA=" + rt::formatDate(first.date, "dd/mm/yyyy", true), "LT=" + recordCount(transfers.size()),
              "ST=" + sum, "TEKST=" + rt::UPPER(rt::ALLTRIM(first.title))}));
  return true;
}

// --- NetBank ---

// The 26 digits of an account as the account splitter orders them; false when the account without
// its blanks is longer and would lose digits.
bool netbankAccount(std::string_view account, std::string& out) {
  if (BEZ(account, ' ').size() > 26) return false;
  std::string flag;
  const std::array<std::string, 5> parts = DZIELKONTO(account, flag);
  out = parts[1] + parts[0] + parts[2] + parts[3];
  return true;
}

// A comma inside a quoted field would be taken for the end of the field, whatever the quotes around it,
// so texts lose their commas; quotes are doubled, which the format reads back.
std::string netbankText(std::string_view text) { return TYTNETB(KASPRZEC(text)); }

// The customers table when it is open under its alias: the contractor code of its current record.
bool clientsOpen() { return workAreas().aliasArea("KL") > 0; }
std::string contractorFromClients() { return rt::ALLTRIM(workAreas().field("KL", "KLIENT").textOr()); }

bool netbankLines(const std::vector<Transfer>& transfers, ExportLines& out) {
  std::string payer;
  if (!netbankAccount(transfers.front().payerAccount, payer)) return out.refuse(1, kPayerAccount);
  std::string contractor;
  for (size_t i = 0; i < transfers.size(); ++i) {
    const Transfer& t = transfers[i];
    std::string payee, amount;
    if (!netbankAccount(t.payeeAccount, payee)) return out.refuse(i + 1, kPayeeAccount);
    if (!trimmedPicture(t.amount, "99999999999.99", amount)) return out.refuse(i + 1, kAmount);
    const std::string title = netbankText(t.title);
    std::string kind1, kind2;
    if (title.find("zapłaty za"_cp852) != std::string::npos || rt::ALLTRIM(title).empty()) {
      kind1 = "593", kind2 = "43";
      if (clientsOpen()) contractor = contractorFromClients();
    } else if (title.find("płace za m-c "_cp852) != std::string::npos) {
      kind1 = "559", kind2 = "60";
      const std::string name = rt::ALLTRIM(t.payeeName);
      const size_t blank = name.find(' ');
      contractor = blank == std::string::npos ? std::string() : name.substr(0, blank);
    }
    // The code stands unquoted in one field and quoted in another.
    contractor = without(contractor, "\",");
    const std::string address = netbankText(t.payeeAddress);
    // The last two words, when the address has two.
    const std::string tail = addressTail(address);
    const size_t blank = tail.find(' ');
    std::vector<std::string> f(58);
    f[2] = quoted(payer);
    f[3] = quoted(payee);
    f[4] = amount;
    f[5] = "111";
    f[6] = rt::DTOS(t.date);
    f[7] = "1";
    f[8] = "1";
    f[9] = kind1;
    f[10] = kind2;
    for (int n = 1; n <= 4; ++n) {
      const std::string line = wrappedLine(title, 30, n, true);
      f[10 + n] = line.empty() ? std::string() : quoted(line);
    }
    if (blank != std::string::npos) {
      f[22] = quoted(tail.substr(0, blank));
      f[23] = quoted(tail.substr(blank + 1));
      f[52] = quoted(tail);
    }
    f[36] = contractor;
    std::string flag;
    f[40] = DZIELKONTO(t.payeeAccount, flag)[0];
    f[44] = "111";
    f[46] = "0";
    f[47] = "1";
    f[48] = "0";
    f[49] = quoted(contractor);
    f[50] = quoted(rt::ALLTRIM(rt::LEFT(TYTNETA(t.payeeName, "'"), 35)));
    f[53] = quoted(rt::RTRIM(addressFront(address)));
    f[57] = "1";
    out.records.push_back(joinedFields(f, ','));
  }
  return true;
}

// --- DefCOM2000 and SoloCorporate ---

bool defcomLines(const std::vector<Transfer>& transfers, ExportLines& out, bool solo) {
  out.head.push_back("Zlecenia|IBM_LATIN2");
  for (size_t i = 0; i < transfers.size(); ++i) {
    const Transfer& t = transfers[i];
    std::string amount;
    if (!trimmedPicture(t.amount, "999999999999.99", amount)) return out.refuse(i + 1, kAmount);
    std::vector<std::string> f = {rt::formatDate(t.date, "mm/dd/yy", rt::sets().century), amount,
                                  rt::ALLTRIM(t.payerAccount), rt::ALLTRIM(t.payeeAccount)};
    const std::string title = without(t.title, "|");
    if (solo) {
      for (int n = 1; n <= 2; ++n) {
        const std::string line = wrappedLine(title, 35, n, true);
        f.push_back(line.empty() ? " " : line);
      }
      f.insert(f.end(), {"KRA", "PLN", "E", " ", " "});
    } else {
      f.push_back(wrappedLine(title, 35, 1));
      f.push_back(wrappedLine(title, 35, 2));
    }
    out.records.push_back(joinedFields(f, '|'));
  }
  return true;
}

// --- INTEGRUM and KB24 ---

bool integrumLines(const std::vector<Transfer>& transfers, ExportLines& out, bool plainLetters) {
  for (size_t i = 0; i < transfers.size(); ++i) {
    const Transfer& t = transfers[i];
    std::string amount;
    const std::string account = rt::ALLTRIM(t.payeeAccount);
    if (account.size() > 35) return out.refuse(i + 1, kPayeeAccount);
    if (!trimmedPicture(t.amount, "99999999999999.99", amount)) return out.refuse(i + 1, kAmount);
    const std::string name = without(t.payeeName, ";");
    const std::string address = without(t.payeeAddress, ";");
    std::string line = joinedFields(
        {rt::LEFT(rt::ALLTRIM(name), 35), account, rt::LEFT(name, 35), wrappedLine(address, 35, 1, true),
         wrappedLine(address, 35, 2, true), wrappedLine(address, 35, 3, true),
         rt::ALLTRIM(rt::LEFT(without(t.title, ";"), 140)), amount},
        ';');
    if (plainLetters) line = BEZ(line, '"');
    out.records.push_back(line);
  }
  return true;
}

bool kb24Lines(const std::vector<Transfer>& transfers, ExportLines& out) {
  for (size_t i = 0; i < transfers.size(); ++i) {
    const Transfer& t = transfers[i];
    std::string amount;
    if (!trimmedPicture(t.amount, "99999999999999.99", amount)) return out.refuse(i + 1, kAmount);
    out.records.push_back(joinedFields({rt::ALLTRIM(without(t.title, ";")), amount, "PLN",
                                        rt::ALLTRIM(without(t.payeeName, ";")), rt::ALLTRIM(t.payeeAccount)},
                                       ';'));
  }
  return true;
}

// --- VideoTEL ---

// Line 1 of the wrapped text, then "???" before each further non-empty line up to the third.
std::string videotelLines(std::string_view text, size_t width) {
  std::string out = wrappedLine(text, width, 1, true);
  for (int n = 2; n <= 3; ++n)
    if (const std::string line = wrappedLine(text, width, n, true); !line.empty()) out += "???" + line;
  return out;
}

// A bank name or account cut to its field of 35; the bank names are the only quoted texts the
// format does not double quotes in, so they lose theirs.
std::string videotelBank(std::string_view bank) { return quoted(rt::RTRIM(rt::LEFT(BEZ(bank, '"'), 35))); }

bool videotelLines(const std::vector<Transfer>& transfers, ExportLines& out, bool milleNet) {
  for (size_t i = 0; i < transfers.size(); ++i) {
    const Transfer& t = transfers[i];
    if (rt::RTRIM(t.payeeAccount).size() > 35) return out.refuse(i + 1, kPayeeAccount);
    if (rt::RTRIM(t.payerAccount).size() > 35) return out.refuse(i + 1, kPayerAccount);
    const std::string amount = rt::ALLTRIM(rt::STR(t.amount.num(), 19, 2));
    if (amount.find('*') != std::string::npos) return out.refuse(i + 1, kAmount);
    std::string name = rt::ALLTRIM(t.payeeName);
    if (name.size() < 34) name = rt::PADR(name, 34);
    const std::string payee = USZY2(name + " " + rt::ALLTRIM(t.payeeAddress));
    const std::string payeeText = quoted(videotelLines(payee, 34));
    out.records.push_back(
        joinedFields({videotelBank(t.payeeBank), payeeText, quoted(rt::RTRIM(rt::LEFT(t.payeeAccount, 35))),
                      milleNet ? "1" : "75", amount, videotelBank(t.payerBank),
                      quoted(videotelLines(USZY2(rt::ALLTRIM(t.payerName)), 34)),
                      quoted(rt::RTRIM(rt::LEFT(t.payerAccount, 35))),
                      quoted(videotelLines(USZY2(rt::ALLTRIM(t.title)), 35)), quoted("PLN"),
                      quoted(wrappedLine(payee, 34, 1, true)), payeeText, quoted("N"), quoted("QZ-KVOR")},
                     ' '));
  }
  return true;
}

bool runNamedWriter(const char* name, const rt::Value& group, rt::Value& counter, const Format& format,
                    const LineBuilder& build) {
  rt::CallFrame frame(name);
  return runWriter(group, counter, format, build);
}

}  // namespace

bool PRZELBGZ(const rt::Value& group, rt::Value& counter) {
  return runNamedWriter("PRZELBGZ", group, counter, {"txt", false, kCodePage852}, bgzLines);
}

bool PHEUTHES(const rt::Value& group, rt::Value& counter) {
  return runNamedWriter("PHEUTHES", group, counter, {"imp", false, kCodePage852}, heuthesLines);
}

bool PHEUTHPOB(const rt::Value& group, rt::Value& counter) {
  return runNamedWriter("PHEUTHPOB", group, counter, {"txt", false, kCodePage852}, debitLines);
}

bool PNETBANK(const rt::Value& group, rt::Value& counter) {
  return runNamedWriter("PNETBANK", group, counter, {"txt", true, kWindows1250}, netbankLines);
}

bool DEFCOM2(const rt::Value& group, rt::Value& counter) {
  return runNamedWriter(
      "DEFCOM2", group, counter, {"txt", false, kCodePage852},
      [](const std::vector<Transfer>& t, ExportLines& out) { return defcomLines(t, out, false); });
}

bool SOLOCORP(const rt::Value& group, rt::Value& counter) {
  return runNamedWriter(
      "SOLOCORP", group, counter, {"txt", false, kCodePage852},
      [](const std::vector<Transfer>& t, ExportLines& out) { return defcomLines(t, out, true); });
}

bool INTEGRUM(const rt::Value& group, rt::Value& counter, bool plainLetters) {
  return runNamedWriter("INTEGRUM", group, counter,
                        {"CSV", false, plainLetters ? kPlainLetters : kCodePage852},
                        [plainLetters](const std::vector<Transfer>& t, ExportLines& out) {
                          return integrumLines(t, out, plainLetters);
                        });
}

bool KREDYTBANK(const rt::Value& group, rt::Value& counter) {
  return runNamedWriter("KREDYTBANK", group, counter, {"CSV", false, kWindows1250}, kb24Lines);
}

bool PVIDEOTEL(const rt::Value& group, rt::Value& counter, bool milleNet) {
  return runNamedWriter("PVIDEOTEL", group, counter, {"imp", true, kWindows1250},
                        [milleNet](const std::vector<Transfer>& t, ExportLines& out) {
                          return videotelLines(t, out, milleNet);
                        });
}

void registerEbankDelimitedWriters() {
  using Writer = bool (*)(const rt::Value&, rt::Value&);
  using FlaggedWriter = bool (*)(const rt::Value&, rt::Value&, bool);
  auto define = [](const char* name, Writer writer) {
    rt::defineRoutine(name, [writer](rt::Args& a) {
      rt::Value counter = a[1];
      const bool done = writer(a[0], counter);
      a.set(1, counter);
      return rt::Value(done);
    });
  };
  auto defineFlagged = [](const char* name, FlaggedWriter writer) {
    rt::defineRoutine(name, [writer](rt::Args& a) {
      rt::Value counter = a[1];
      const bool done = writer(a[0], counter, a[2].logicalOr(false));
      a.set(1, counter);
      return rt::Value(done);
    });
  };
  define("PRZELBGZ", PRZELBGZ);
  define("PHEUTHES", PHEUTHES);
  define("PHEUTHPOB", PHEUTHPOB);
  define("PNETBANK", PNETBANK);
  define("DEFCOM2", DEFCOM2);
  define("SOLOCORP", SOLOCORP);
  defineFlagged("INTEGRUM", INTEGRUM);
  define("KREDYTBANK", KREDYTBANK);
  defineFlagged("PVIDEOTEL", PVIDEOTEL);
}

}  // namespace kvor
