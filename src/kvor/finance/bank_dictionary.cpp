/*
 * Keeps one dictionary array for the whole run and joins it to the fixed table of export
 * standards. ABANKINIT fills the array from the file, the ABANK routines look up and change it in
 * place, and ABANKWRITE stores it; changes stay in memory until then. A bank leads to a standard's
 * name, and ABANKBLSCAN takes that name to the row with the writer. The array is never left empty:
 * loading and removing put the placeholder pair back.
 */
#include "kvor/finance/bank_dictionary.h"

#include "kvor/base/dictionary.h"
#include "kvor/base/typed_text.h"
#include "kvor/finance/amounts_in_words.h"
#include "kvor/finance/ebank_delimited.h"
#include "kvor/finance/ebank_fixed.h"
#include "kvor/finance/ebank_frame.h"
#include "kvor/finance/transfer_print.h"
#include "kvor/finance/transfer_records.h"
#include "os/files.h"
#include "rt/cp852_literal.h"
#include "rt/routines.h"

namespace kvor {

using namespace rt::cp852_literals;

namespace {

// Made on first use and never replaced, so a handle from bankDictionary sees later loads and
// changes.
rt::ArrayRef& dictionary() {
  static rt::ArrayRef dict = DICTNEW();
  return dict;
}

// No standard's name begins with "konwersji", so ABANKBLSCAN finds no row for the placeholder.
rt::Value placeholderValue() { return rt::Value(rt::Array::of({rt::Value("konwersji"), rt::Value("")})); }

void setPlaceholder(rt::Array& dict) {
  dict.items().clear();
  DICTPUT(dict, rt::Value(kNoBankKey), placeholderValue());
}

bool isPlaceholder(const rt::Value& key) { return key.isText() && key.text() == kNoBankKey; }

// A pair as the dictionary keeps it: a text key and {standard, directory} of texts.  The earlier
// layout's bare standard name becomes {name, ""}; anything else is not a bank.
bool normalisedPair(const rt::Value& pair, rt::Value& out) {
  // Array elements count from 1. An old pair {"123456", "Zorba"} comes out as {"123456", {"Zorba",
  // ""}}.
  if (!pair.isArray() || pair.array()->size() != 2 || !pair.array()->get(1).isText()) return false;
  const rt::Value& value = pair.array()->get(2);
  rt::Value standard, directory("");
  if (value.isText()) {
    standard = value;
  } else if (value.isArray() && value.array()->size() == 2 && value.array()->get(1).isText() &&
             value.array()->get(2).isText()) {
    standard = value.array()->get(1);
    directory = value.array()->get(2);
  } else {
    return false;
  }
  out = rt::Value(rt::Array::of({pair.array()->get(1), rt::Value(rt::Array::of({standard, directory}))}));
  return true;
}

// Element n (1-based) of the bank's value, or nothing.
rt::Value valueElement(const rt::Value& bank, size_t n) {
  rt::Value value = DICTSCAN(*dictionary(), bank);
  return value.isArray() ? value.array()->get(n) : rt::Value();
}

rt::Value text(const char* s) { return rt::Value(s); }

}  // namespace

// Extra positions start at 3 because the list and the counter are arguments 1 and 2. Row order
// matters to the prefix search in ABANKBLSCAN: a stored "INTEGRUM" also begins "INTEGRUM-bez PL"
// and gets the plain row only because that comes first. The table is static, so pointers to its
// rows stay valid.
const std::vector<ExportStandard>& exportStandards() {
  static const std::vector<ExportStandard> table = {
      {"Zorba", "PRZELZORBA", {}},
      {"Multicash", "PRZELMTC", {}},
      {"MultiCash\"PL\"", "PRZELMTC", {{6, rt::Value(true)}}},
      {"SoloCorporate", "SOLOCORP", {}},
      {"NOVUM-Bank", "PRZELNOVUM", {}},
      {"BGŻ-lista"_cp852, "PRZELBGZ", {}},
      {"VideoTEL", "PVIDEOTEL", {}},
      {"VT-MilleNet", "PVIDEOTEL", {{3, rt::Value(true)}}},
      {"HEUTHES-BASET", "PHEUTHES", {}},
      {"BASET-POBORY", "PHEUTHPOB", {}},
      {"MTMS-CITIBANK", "PMTMSCITI", {}},
      {"Minibank-WBK", "PMINIBANK", {}},
      {"Minibank-IBAN", "PMINI_IBAN", {}},
      {"Minibank-UNI", "PMINI_IBAN", {{3, text("uni")}}},
      {"NetBank", "PNETBANK", {}},
      {"GONIEC", "PGONIEC", {}},
      {"DefCOM2000 ", "DEFCOM2", {}},
      {"PKOBP-lista", "PPKOBPLI", {}},
      {"BETA", "PRZELMTC", {{3, rt::Value(true)}}},
      {"BREBANK", "PRZELMTC", {{3, rt::Value(false)}, {4, rt::Value(true)}}},
      {"InterBRESOK", "PRZELBREMC", {}},
      {"TERMIT", "TERMIT", {}},
      {"INTEGRUM", "INTEGRUM", {{3, rt::Value(false)}}},
      {"INTEGRUM-bez PL", "INTEGRUM", {{3, rt::Value(true)}}},
      {"KB24", "KREDYTBANK", {}},
      {"MC-bez PL", "PRZELMTC", {{3, rt::Value(false)}, {4, rt::Value(false)}, {5, rt::Value(true)}}},
      {"PKOBP-płace"_cp852, "PKOBPPLACE", {}},
      {"DeutscheBank", "DEUTSCHEB", {}},
      {"Wox Druk", "WOXEKSPORT", {}},
  };
  return table;
}

rt::ArrayRef bankDictionary() { return dictionary(); }

void ABANKINIT() {
  rt::Array& dict = *dictionary();
  rt::Value read;
  os::Result<uint64_t> size = os::fileSize(kBankFile);
  // The checks run left to right, so the size limit is applied before anything is read.
  bool readable = os::isOrdinaryFile(kBankFile) && size.ok() && size.value <= kBankFileLimit &&
                  READARRAY(kBankFile, read) && read.isArray();
  dict.items().clear();
  if (readable)
    for (const rt::Value& pair : read.array()->items()) {
      // A pair that does not fit is skipped and the others are still loaded.
      rt::Value clean;
      if (normalisedPair(pair, clean)) DICTPUTPAIR(dict, clean);
    }
  if (dict.empty()) setPlaceholder(dict);
}

rt::Value ABANKSCAN(const rt::Value& bank) { return valueElement(bank, 1); }

const ExportStandard* ABANKBLSCAN(const rt::Value& bank) {
  rt::Value standard = ABANKSCAN(bank);
  // An empty name is a prefix of every row and would otherwise pick the first one.
  if (!standard.isText() || standard.text().empty()) return nullptr;
  for (const ExportStandard& row : exportStandards())
    if (row.name.starts_with(standard.text())) return &row;
  return nullptr;
}

rt::Value ABANKPATHSCAN(const rt::Value& bank) { return valueElement(bank, 2); }

rt::Value ABANKPUT(const rt::Value& bank, const rt::Value& value) {
  rt::Array& dict = *dictionary();
  // The placeholder has to go before the new pair is put, or it would stay in the list beside a
  // real bank.
  DICTREMOVE(dict, rt::Value(kNoBankKey));
  return DICTPUT(dict, bank, value);
}

rt::Value ABANKREMOVE(const rt::Value& bank) {
  rt::Array& dict = *dictionary();
  rt::Value removed = DICTREMOVE(dict, bank);
  if (dict.empty()) setPlaceholder(dict);
  return removed;
}

// A lone placeholder is written like any pair; its text key and two texts pass normalisedPair when
// the file is loaded again.
bool ABANKWRITE() { return WRITEARRAY(kBankFile, rt::Value(dictionary())); }

std::vector<std::string> APODPCNV() {
  std::vector<std::string> names;
  for (const ExportStandard& row : exportStandards()) names.push_back(row.name);
  return names;
}

bool ISCONVER(const rt::Value& transfers) {
  if (!transfers.isArray()) return false;
  for (const rt::Value& record : transfers.array()->items()) {
    // Entries that are no records, or have no text account, are passed over without ending the
    // search.
    if (!record.isArray() || !record.array()->get(4).isText()) continue;
    const std::string& account = record.array()->get(4).text();
    for (const rt::Value& pair : dictionary()->items()) {
      rt::Value key = DICTKEY(pair);
      // An empty key would match every account, and the placeholder is no bank, so both are
      // skipped. A key "123456" matches an account starting with these six characters.
      if (key.isText() && !isPlaceholder(key) && !key.text().empty() && account.starts_with(key.text()))
        return true;
    }
  }
  return false;
}

void registerBankRoutines() {
  rt::defineRoutine("ABANKINIT", [](rt::Args&) {
    ABANKINIT();
    return rt::Value();
  });
  registerTransferRecordRoutines();
  registerAmountInWordsRoutines();
  registerEbankFrameWriters();
  registerTransferPrintRoutines();
  registerEbankDelimitedWriters();
  registerEbankFixedWriters();
}

}  // namespace kvor
