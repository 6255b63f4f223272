/*
 * Decides whether data may pass between the price list and the card file. KONTR_STRUCT grades the
 * two tables' first fields and each chosen pair, keeps the worst grade, and then goes on, refuses,
 * or offers to rebuild the price list with wider fields. The rebuild computes its new structure
 * from both open tables before it closes the price list and opens it again under the changed
 * definition. KONTRWALUT is a separate check that compares currency settings with the home
 * currency and lets the user decide.
 */
#include "tary/card_checks.h"

#include <algorithm>
#include <string>
#include <vector>

#include "db/table.h"
#include "kvor/data/catalogue.h"
#include "kvor/data/opener.h"
#include "kvor/data/work_area_access.h"
#include "kvor/screen/alert.h"
#include "kvor/screen/menus.h"
#include "kvor/screen/messages.h"
#include "rt/cp852_literal.h"
#include "rt/routines.h"
#include "rt/strings.h"
#include "rt/variables.h"
#include "tary/card_mapping.h"
#include "tary/card_pairs.h"
#include "tary/tables.h"

using namespace rt::cp852_literals;

namespace tary {

namespace {

// The values rise with severity, because the checks combine their results with std::max.
enum Outcome { kFine = 0, kRepairable = 1, kImpossible = 2 };

// The widest numeric field a table holds.
constexpr int kWidestNumber = 19;

const db::Table* tableOf(std::string_view alias) {
  db::WorkAreas& areas = kvor::workAreas();
  const int area = areas.aliasArea(alias);
  return area > 0 ? areas.tableIn(area) : nullptr;
}

// Accepts a null table and then returns null, so the checks can run with a table not open. The
// pointer leads into the table's layout and must not be used once that table is closed.
const db::FieldDesc* fieldOf(const db::Table* t, std::string_view name) {
  const int i = t ? t->fieldIndex(name) : -1;
  return i < 0 ? nullptr : &t->layout().fields()[size_t(i)];
}

// Places before the point of a numeric field.
int wholePlaces(const db::FieldDesc& f) { return f.len - (f.dec > 0 ? f.dec + 1 : 0); }

// Whether the field cannot hold every value of the other, of the same type.
bool narrower(const db::FieldDesc& f, const db::FieldDesc& other) {
  // Two fields can each be narrower than the other: length 8 with 2 decimals has 5 whole places,
  // length 8 with 3 decimals has 4, so one lacks decimals and the other whole places, and
  // checkPair warns of both.
  if (f.type != 'N') return f.len < other.len;
  return f.dec < other.dec || wholePlaces(f) < wholePlaces(other);
}

// Compares by position, whatever the fields are called, and shows no message of its own. A table
// that is not open counts as impossible.
int compareFirstFields(const db::Table* prices, const db::Table* card) {
  if (!prices || !card || prices->layout().fields().empty() || card->layout().fields().empty())
    return kImpossible;
  const db::FieldDesc& p = prices->layout().fields()[0];
  const db::FieldDesc& c = card->layout().fields()[0];
  if (p.type != c.type) return kImpossible;
  return p.len != c.len || p.dec != c.dec ? kRepairable : kFine;
}

// The outcome of one chosen pair, with its warnings.
int checkPair(const TransferPair& pair, const std::string& description, const db::Table* prices,
              const db::Table* card) {
  const bool toCard = towardsCard();
  int outcome = kFine;
  const std::string target = toCard ? pair.cardField : pair.priceField;
  // The type the expression yields must match the field being written to, which is the card's or
  // the price list's depending on the direction.
  if (storedExpressionType(pair.expression) != fieldType(targetAlias(), target)) {
    outcome = kImpossible;
    kvor::UWAGA("Przeniesienie pozycji: "_cp852 + description + " do " + (toCard ? "kartoteki" : "cennika") +
                " nie jest możliwe"_cp852);
  }
  const db::FieldDesc* p = fieldOf(prices, pair.priceField);
  const db::FieldDesc* c = fieldOf(card, pair.cardField);
  // This test and the next concern the side the data comes from: the price list when going to the
  // card file, the card file otherwise.
  if (toCard && !p) {
    outcome = kImpossible;
    kvor::UWAGA("Brak pola " + pair.priceField + " w cenniku");
  }
  if (!toCard && !c) {
    outcome = kImpossible;
    kvor::UWAGA("Brak pola " + pair.cardField + " w kartotece produktów"_cp852);
  }
  if (p && c && p->type != c->type) {
    outcome = kImpossible;
    kvor::UWAGA("Niewłaściwy typ pola "_cp852 + pair.priceField + " w cenniku");
  } else if (p && c && (p->len != c->len || p->dec != c->dec)) {
    // The maximum keeps an impossible verdict from an earlier test from being lowered to
    // repairable.
    outcome = std::max(outcome, int(kRepairable));
    // Each side that cannot hold the other's values is named: a card field narrower than the price
    // list's is one the repair does not widen.
    if (narrower(*p, *c)) kvor::UWAGA("Niewłaściwa długość pola "_cp852 + pair.priceField + " w cenniku");
    if (narrower(*c, *p))
      kvor::UWAGA("Niewłaściwa długość pola "_cp852 + pair.cardField + " w kartotece produktów"_cp852);
  }
  return outcome;
}

// The price list's structure with the index and every chosen pair's field widened to the card
// file's; false (after telling) when a pair's price-list field is missing.
bool widenedStructure(const std::vector<TransferPair>& pairs, std::vector<db::FieldDesc>& structure) {
  const db::Table* prices = tableOf("CE");
  const db::Table* card = tableOf("KC");
  if (!prices || !card) return false;
  // A copy, so the widening leaves the open table's layout untouched and fields outside the pairs
  // keep their size and place.
  structure = prices->layout().fields();
  auto widen = [&](const std::string& priceField, const std::string& cardField) {
    const db::FieldDesc* c = fieldOf(card, cardField);
    // Works on the structure as widened so far, so a price field used in several pairs grows to
    // suit each of them. A differing type or a missing card field changes nothing.
    for (db::FieldDesc& f : structure)
      if (f.name == priceField && c && c->type == f.type) f = widenedField(f, *c);
  };
  // Widened whether or not a chosen pair uses it.
  widen("SWW", "SWW");
  for (const TransferPair& pair : pairs) {
    if (!fieldOf(prices, pair.priceField)) {
      kvor::KOMENT("Brak pola " + pair.cardField + ".!!!", 0.0);
      return false;
    }
    widen(pair.priceField, pair.cardField);
  }
  return true;
}

// True only when the price list has been opened again with the new structure; each failure before
// that returns false, and KONTR_STRUCT passes it on so the transfer does not start.
bool repairPriceList(const std::vector<TransferPair>& pairs) {
  kvor::KOMENT("Proszę czekać, Trwa zmiana struktury cennika..."_cp852);
  if (!kvor::KVOROPEN(kPriceList, {}, "NX")) {
    kvor::UWAGA("Ktoś inny używa w tej chwili TARVIK - zmiana struktury nie jest możliwa"_cp852);
    return false;
  }
  std::vector<db::FieldDesc> structure;
  // Must come before KVORCLOSE below, since it reads the open price list.
  if (!widenedStructure(pairs, structure)) return false;
  std::optional<kvor::TableDefinition> def = kvor::KVORFILE(kPriceList);
  if (!def) return false;
  kvor::KVORPREPARE(*def);
  // The definition's own field list is replaced whole by the widened one; the rest of the
  // definition stays as prepared.
  def->fields.clear();
  for (const db::FieldDesc& f : structure) def->fields.emplace_back(f.name, f.type, f.len, f.dec);
  kvor::KVORCLOSE(rt::Value(kPriceList));
  // The user has just chosen the repair: the opener does not ask again.
  if (!kvor::DBFOPEN(def, "TP")) {
    kvor::KOMENT("Błąd podczas zmiany struktury cennika"_cp852, 0.0);
    return false;
  }
  return true;
}

std::string text(const rt::Value& v) { return v.isText() ? v.text() : std::string(); }

}  // namespace

// Whole places and decimals are widened separately, since the longer field may still have fewer of
// one. Price 8 with 2 decimals (5 whole) and card 10 with 4 (5 whole) give 10 with 4.
db::FieldDesc widenedField(const db::FieldDesc& price, const db::FieldDesc& card) {
  db::FieldDesc out = price;
  out.len = std::max(price.len, card.len);
  if (price.type != 'N') return out;
  int whole = std::max(wholePlaces(price), wholePlaces(card));
  out.dec = std::max(price.dec, card.dec);
  auto length = [&] { return whole + (out.dec > 0 ? out.dec + 1 : 0); };
  // Past the widest number a table holds, the card's extra places give way, decimals first: the
  // rewrite must never cut what the price list holds.
  while (length() > kWidestNumber && out.dec > price.dec) --out.dec;
  while (length() > kWidestNumber && whole > wholePlaces(price)) --whole;
  out.len = length();
  return out;
}

bool KONTR_STRUCT() {
  rt::CallFrame frame("KONTR_STRUCT");
  const db::Table* prices = tableOf("CE");
  const db::Table* card = tableOf("KC");
  int outcome = compareFirstFields(prices, card);
  std::vector<ChosenRecord> chosen = chosenRecords();
  std::vector<TransferPair> pairs;
  for (const ChosenRecord& record : chosen) {
    pairs.push_back(record.pair);
    outcome = std::max(outcome, checkPair(record.pair, record.description, prices, card));
  }
  // Stored before the verdict, so the pairs are set even when the function goes on to return
  // false.
  setTransferPairs(pairs);
  if (outcome == kImpossible) {
    kvor::UWAGA("Przenoszenie nie jest możliwe"_cp852);
    return false;
  }
  if (outcome == kFine) return true;
  const rt::Value items = rt::arrayOf({"Poprawianie struktury", "Rezygnacja"});
  // Going on would write values into fields too narrow for them.
  if (kvor::VACHOICE(20, 50, items) != 1) return false;
  return repairPriceList(pairs);
}

bool KONTRWALUT() {
  rt::CallFrame frame("KONTRWALUT");
  const std::string home = rt::ALLTRIM(text(rt::Variables::get("MEMWAL")));
  // Entry k - 1 of this list and of rows belongs to the variable MKCWAL with number k: MKCWAL1
  // goes with CENAZA and row 5, MKCWAL4 with CENAD and row 9. The three must be changed together.
  const char* prices[] = {"CENAZA", "CENAHB", "CENAH", "CENAD"};
  const size_t rows[] = {5, 6, 7, 9};
  std::vector<std::string> chosenSources;
  for (const ChosenRecord& record : chosenRecords()) chosenSources.push_back(record.source);
  std::string lines;
  for (int k = 1; k <= 4; ++k) {
    // Both sides are trimmed, so padding does not count as a different currency.
    if (rt::ALLTRIM(text(rt::Variables::get("MKCWAL" + std::to_string(k)))) == home) continue;
    // A price that is not among the chosen sources is not transferred, so its currency does not
    // matter.
    if (std::find(chosenSources.begin(), chosenSources.end(), prices[k - 1]) == chosenSources.end()) continue;
    const size_t row = rows[k - 1];
    lines += ";" + rt::PADR(mappingTable(true)[row].description, 35) +
             rt::PADR(mappingTable(false)[row].description, 30);
  }
  // With no mismatch the user is not asked at all.
  if (lines.empty()) return true;
  const char kFiller = rt::cp852_detail::cp852Byte(U'\u00A0');
  const std::string text =
      "Niezgodność waluty Cennika z walutą Kartoteki Produktów;"_cp852
      "Przeniesienie danych może spowodować błędną interpretację cen;"_cp852
      "Poniżej wykazano ceny z niezgodną walutą;;"_cp852 +
      rt::PADC("W/g Cennika", 33, kFiller) + rt::PADC("W/g Kartoteki Produktów"_cp852, 30, kFiller) + lines +
      ";";
  // Only the first answer lets the transfer go on.
  return kvor::MYALERT(rt::Value(text)) == 1;
}

}  // namespace tary
