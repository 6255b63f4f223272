/*
 * Builds the flat record that transfer printouts read and supplies the account search, amount
 * formatting and permission check used around it. ARRTOPRZ folds the line arrays of both sides
 * into single texts through joined and titleText. SEEKACCOUNT and TRANSFDEC work on their
 * arguments alone and are also registered as routines callable by name. ALLOWKAMOD opens the
 * service table and hands the reason for a refusal back as text.
 */
#include "kvor/finance/transfer_records.h"

#include "kvor/base/current_user.h"
#include "kvor/finance/service_table.h"
#include "kvor/screen/alert_items.h"
#include "rt/cp852_literal.h"
#include "rt/picture.h"
#include "rt/routines.h"
#include "rt/strings.h"
#include "rt/transform.h"

namespace kvor {

using namespace rt::cp852_literals;

namespace {

constexpr int kCashRegisters = 58;

bool accountCharacter(char c) { return (c >= '0' && c <= '9') || c == '-'; }

// Lines of a side or of the title, each as given (a line that is not text counts as empty).
std::string joined(const rt::Value& lines, size_t first, size_t last) {
  std::string out;
  if (!lines.isArray()) return out;
  for (size_t i = first; i <= last; ++i) out += lines.array()->get(i).textOr();
  return out;
}

std::string titleText(const rt::Value& lines) {
  std::string out;
  if (!lines.isArray()) return out;
  for (size_t i = 1; i <= 8; ++i) out += rt::TRIM(lines.array()->get(i).textOr()) + " ";
  // Trimming drops the padding of each line and the added space keeps words apart, so "Invoice "
  // and "7" with six empty lines give "Invoice 7" followed by seven spaces.
  return out;
}

}  // namespace

rt::Value SEEKACCOUNT(std::string_view text) {
  size_t bestStart = 0, bestLength = 0;
  // The last character is never scanned: a run reaching it ends before it.
  const size_t scanned = text.empty() ? 0 : text.size() - 1;
  for (size_t i = 0; i < scanned;) {
    if (!accountCharacter(text[i])) {
      ++i;
      continue;
    }
    size_t start = i;
    while (i < scanned && accountCharacter(text[i])) ++i;
    if (i - start > bestLength) {
      bestStart = start;
      bestLength = i - start;
    }
  }
  bool digits = text.find_first_of("0123456789") != std::string_view::npos;
  if (bestLength == 0 || !digits) return rt::Value(rt::Array::of({rt::Value(""), rt::Value("")}));
  std::string account(text.substr(bestStart, bestLength));
  // With "ab 12-34 x" the run starts at 3 and has length 5: the account is "12-34" and the rest is
  // "ab ", a space and " x".
  std::string around =
      std::string(text.substr(0, bestStart)) + " " + std::string(text.substr(bestStart + bestLength));
  return rt::Value(rt::Array::of({rt::Value(account), rt::Value(around)}));
}

std::string TRANSFDEC(const rt::Value& number, std::string_view picture, bool comma) {
  std::string out = rt::TRANSFORM(number, picture);
  if (!comma) return out;
  for (char& c : out)
    if (c == ',') c = '.';
  // The point's position in the result is its position in the template.
  const std::string tmpl = rt::parsePicture(picture).tmpl;
  // Grouping commas must already be points here, or the new decimal comma would be turned back.
  // With the picture "999,999.99" the point is at 7, so "  1,234.50" becomes "  1.234.50" and then
  // "  1.234,50".
  size_t point = tmpl.find('.');
  if (point != std::string::npos && point < out.size()) out[point] = ',';
  return out;
}

rt::Value ARRTOPRZ(const rt::Value& nameC, const rt::Value& bankC, const rt::Value& nameD,
                   const rt::Value& bankD, const rt::Value& amount, const rt::Value& title,
                   const rt::Value& date) {
  rt::ArrayRef record = rt::Array::make(12);
  // The side lines are joined untrimmed, so four full lines of 30 characters give a name of 120 in
  // which each line keeps its position.
  record->at(1) = rt::Value(joined(bankC, 1, 2));
  record->at(2) = rt::Value(joined(nameC, 1, 4));
  record->at(3) = rt::Value(joined(nameC, 5, 6));
  record->at(4) = rt::Value(joined(bankC, 3, 4));
  record->at(5) = rt::Value(joined(bankD, 1, 2));
  record->at(6) = rt::Value(joined(nameD, 1, 4));
  record->at(7) = rt::Value(joined(nameD, 5, 6));
  record->at(8) = rt::Value(joined(bankD, 3, 4));
  record->at(9) = amount;
  record->at(10) = rt::Value(titleText(title));
  record->at(11) = date;
  return rt::Value(record);
}

bool ALLOWKAMOD(const rt::Value& code, std::string& message) {
  const std::string missing = "Brak kasy w kartotece";
  std::string wanted = code.isText() ? rt::TRIM(code.text()) : std::string();
  if (wanted.empty()) {
    message = missing;
    return false;
  }
  ServiceTable registers(kCashRegisters, false);
  if (!registers.ok()) {
    message = missing;
    return false;
  }
  db::Table& t = registers.table();
  // The table may already stand on the wanted record, which saves the search.
  bool current = !t.eof() && rt::TRIM(registers.field("KASA").textOr()) == wanted;
  if (!current) {
    // The key is a one-letter prefix and the code padded to three characters: "7" is sought as "B7
    // " first and as "K7  " only when that fails.
    std::string key = rt::PADR(wanted, 3);
    current = registers.orders().seek(rt::Value("B" + key)) || registers.orders().seek(rt::Value("K" + key));
  }
  if (!current) {
    message = missing;
    return false;
  }
  // A table without the users' field lets only the administrator and users of level 0 in.
  bool allowed =
      USER_STR() == " 0" || USER_RIGHT(0) || CHOOSED(registers.field("UZYTK"), rt::Value(USER_STR()));
  if (!allowed) {
    message = "Brak uprawnień do kasy"_cp852;
    return false;
  }
  // Activity is tested after the right, so a user without the right gets that message even for an
  // inactive entry. A field without a logical value counts as active.
  if (!registers.field("AKTYWNY").logicalOr(true)) {
    message = "Nieaktywna kasa lub rachunek bankowy";
    return false;
  }
  return true;
}

void registerTransferRecordRoutines() {
  // An argument the caller left out becomes an empty value, which the defaults below turn into ""
  // or false.
  auto arg = [](rt::Args& a, size_t i) { return i < a.count() ? a[i] : rt::Value(); };
  rt::defineRoutine("SEEKACCOUNT", [arg](rt::Args& a) { return SEEKACCOUNT(arg(a, 0).textOr()); });
  rt::defineRoutine("TRANSFDEC", [arg](rt::Args& a) {
    return rt::Value(TRANSFDEC(arg(a, 0), arg(a, 1).textOr(), arg(a, 2).logicalOr(false)));
  });
}

}  // namespace kvor
