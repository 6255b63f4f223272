/*
 * Spells amounts by formatting them once as text and reading the digits back in groups of three
 * from the right. SLOWNIE does that work; DEKLIZLGR runs it on the złoty and on the grosze, cuts
 * off the "/100" tail and picks each unit's form from the words themselves, and FORM_SLOWNIE
 * chooses between the two by currency. The layout of the tail is thus shared by SLOWNIE and
 * wholeWords and must change in both.
 */
#include "kvor/finance/amounts_in_words.h"

#include "kvor/finance/rates.h"
#include "rt/cp852_literal.h"
#include "rt/numbers.h"
#include "rt/routines.h"
#include "rt/strings.h"

namespace kvor {

using namespace rt::cp852_literals;

namespace {

// The digit is the index, with 0 left empty. The words for 5 to 9 are also stems: "siedem" gives
// "siedemdziesiąt" and "siedemset".
const char* const kUnits[] = {"",           "jeden",       "dwa",    "trzy",  "cztery",
                              "pięć"_cp852, "sześć"_cp852, "siedem", "osiem", "dziewięć"_cp852};
const char* const kTens[] = {"dwadzieścia"_cp852, "trzydzieści"_cp852, "czterdzieści"_cp852};
const char* const kHundreds[] = {"sto", "dwieście"_cp852, "trzysta", "czterysta"};
// Indexed by [group - 1][form], so the column order must match the form numbers of groupWords.
const char* const kScales[3][3] = {{"tysiąc"_cp852, "tysiące"_cp852, "tysięcy"_cp852},
                                   {"milion", "miliony", "milionów"_cp852},
                                   {"miliard", "miliardy", "miliardów"_cp852}};

// A text built from an out-of-range amount may hold a sign or asterisks: they count as 0.
int digitAt(std::string_view group, size_t i) {
  char c = group[i];
  return c >= '0' && c <= '9' ? c - '0' : 0;
}

std::string teenWord(int u) {
  std::string unit = kUnits[u];
  switch (u) {
    case 0:
      return "dziesięć"_cp852;
    case 2:
    case 3:
    case 7:
    case 8:
      return unit + "naście"_cp852;
    case 6:
      return "szesnaście"_cp852;
    default: {
      // Dropping one byte drops one letter, since CP852 keeps "ć" in a single byte: "jeden" gives
      // "jedenaście", "cztery" "czternaście", and "pięć" with the added "t" "piętnaście".
      std::string stem = unit.substr(0, unit.size() - 1);
      if (u == 5 || u == 9) stem += "t";
      return stem + "naście"_cp852;
    }
  }
}

// The words of one group of three digits (ending in a blank, or empty) and its form: 0 singular,
// 1 for a number ending in 2 to 4, 2 otherwise.
std::string groupWords(std::string_view group, int& form) {
  // Only exactly 1 is singular: 21 falls through and takes form 2, "dwadzieścia jeden tysięcy".
  if (group == "001") {
    form = 0;
    return "jeden ";
  }
  int h = digitAt(group, 0), t = digitAt(group, 1), u = digitAt(group, 2);
  std::string w;
  form = 2;
  if (t >= 2) w = (t <= 4 ? std::string(kTens[t - 2]) : std::string(kUnits[t]) + "dziesiąt"_cp852) + " ";
  if (u >= 1) {
    w += std::string(kUnits[u]) + " ";
    form = u >= 2 && u <= 4 ? 1 : 2;
  }
  // A teen replaces the unit word and its form: 12 first becomes "dwa" with form 1, then
  // "dwanaście" with form 2. Hundreds must be added after this step, or they would be overwritten.
  if (t == 1) {
    w = teenWord(u) + " ";
    form = 2;
  }
  if (h >= 1) w = (h <= 4 ? std::string(kHundreds[h - 1]) : std::string(kUnits[h]) + "set") + " " + w;
  return w;
}

// A spelt amount without its "  FF/100" tail: the text up to 4 characters before the last "/".
std::string wholeWords(double amount) {
  std::string s = SLOWNIE(rt::Value::number(amount));
  size_t slash = s.rfind('/');
  return rt::ALLTRIM(slash == std::string::npos || slash < 4 ? s : s.substr(0, slash - 4));
}

std::string lastWord(const std::string& words) {
  size_t blank = words.rfind(' ');
  return blank == std::string::npos ? words : words.substr(blank + 1);
}

// The unit in the form the spelt number asks for: singular only for exactly "jeden", the plural of 2
// to 4 when the number ends in "dwa", "trzy" or "cztery", the genitive plural otherwise.
const char* declined(const std::string& words, const char* one, const char* few, const char* many) {
  if (words == "jeden") return one;
  std::string last = lastWord(words);
  // An empty word has to be ruled out first, as find would report it at position 0.
  if (!last.empty() && std::string_view("dwa trzy cztery").find(last) != std::string_view::npos) return few;
  return many;
}

}  // namespace

std::string SLOWNIE(const rt::Value& amount) {
  if (!amount.isNumber()) return "0";
  // Width 13 with 2 decimals leaves 10 whole digits, hence at most four groups, the last one
  // milliards.
  std::string text = rt::LTRIM(rt::STR(amount.num(), 13, 2));
  size_t point = text.find('.');
  std::string whole = point == std::string::npos ? text : text.substr(0, point);
  std::string fraction = point == std::string::npos ? "" : text.substr(point + 1);
  if (whole.size() < 3) whole = std::string(3 - whole.size(), '0') + whole;
  if (whole == "000") return "zero  " + fraction + "/100";
  std::string result;
  int group = 0;
  // The lowest group comes first, so each new one goes in front: 1234567 is read as "567", "234"
  // and "1", which is padded to "001". The guard on end keeps the unsigned value from wrapping.
  for (size_t end = whole.size(); end > 0; end = end >= 3 ? end - 3 : 0, ++group) {
    size_t begin = end >= 3 ? end - 3 : 0;
    std::string digits = whole.substr(begin, end - begin);
    digits = std::string(3 - digits.size(), '0') + digits;
    int form = 2;
    std::string words = groupWords(digits, form);
    // A group of zeros gets no scale word, so 1000000 has no "tysięcy" in it.
    std::string scale = group >= 1 && group <= 3 && !words.empty() ? kScales[group - 1][form] : "";
    result = words + scale + " " + result;
  }
  return result + "  " + fraction + "/100";
}

std::string DEKLIZLGR(double amount) {
  double zloty = rt::INT(rt::Value::number(amount)).num();
  std::string z = wholeWords(zloty);
  // The subtraction may leave a binary remainder, such as 28.999999 for 29; the rounding to 2
  // decimals in SLOWNIE absorbs it.
  std::string g = wholeWords((amount - zloty) * 100);
  return z + declined(z, " złoty"_cp852, " złote"_cp852, " złotych"_cp852) + " " + g +
         declined(g, " grosz", " grosze", " groszy");
}

std::string FORM_SLOWNIE(const rt::Value& amount, std::string_view currency, std::string_view prefix) {
  if (currency.starts_with("ZLN")) return std::string(prefix) + ": " + DEKLIZLGR(amount.numOr(0));
  return std::string(prefix) + " " + rt::TRIM(NAZWAWALUTY(currency)) + ": " + SLOWNIE(amount);
}

void registerAmountInWordsRoutines() {
  // A missing argument becomes an empty value, which SLOWNIE spells as "0".
  auto arg = [](rt::Args& a, size_t i) { return i < a.count() ? a[i] : rt::Value(); };
  rt::defineRoutine(
      "SLOWNIE", [arg](rt::Args& a) { return rt::Value(SLOWNIE(arg(a, 0))); }, rt::kRoutinePure);
  rt::defineRoutine(
      "FORM_SLOWNIE",
      [arg](rt::Args& a) {
        rt::Value prefix = arg(a, 2);
        return rt::Value(FORM_SLOWNIE(arg(a, 0), arg(a, 1).textOr(),
                                      prefix.isText() ? prefix.text() : std::string("Słownie"_cp852)));
      },
      rt::kRoutinePure);
}

}  // namespace kvor
