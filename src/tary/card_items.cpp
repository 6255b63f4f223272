#include "tary/card_items.h"

#include <string>
#include <vector>

#include "db/order_list.h"
#include "db/table.h"
#include "kvor/data/locks.h"
#include "kvor/data/work_area_access.h"
#include "kvor/registers/list_variables.h"
#include "kvor/registers/table_list.h"
#include "kvor/screen/alert.h"
#include "kvor/screen/draw.h"
#include "kvor/screen/messages.h"
#include "kvor/screen/progress.h"
#include "kvor/screen/regions.h"
#include "rt/cp852_literal.h"
#include "rt/dates.h"
#include "rt/routines.h"
#include "rt/strings.h"
#include "rt/variables.h"
#include "tary/card_mapping.h"
#include "tary/card_pairs.h"
#include "tary/group_operations.h"
#include "tary/register_kit.h"
#include "term/keys.h"
#include "term/terminal.h"

using namespace rt::cp852_literals;

namespace tary {

namespace {

constexpr const char* kCountPicture = "99999";

std::string variableText(std::string_view name) { return std::string(rt::Variables::get(name).textOr()); }
int variableInt(std::string_view name) { return static_cast<int>(rt::Variables::get(name).numOr(0)); }
void addTo(std::string_view name) { rt::Variables::assign(name, rt::Value(variableInt(name) + 1)); }

bool messagesOn() {
  const rt::Value v = rt::Variables::get("WSKU");
  return v.isLogical() && v.logical();
}

// Positions the target table on the record of the index; false when it has none.  The index is
// compared whole, so a shorter index never lands on a longer one that begins with it.
bool seekIndex(db::Table& target, int area, const std::string& index) {
  db::OrderList& orders = kvor::workAreas().orders(area);
  orders.setOrder(1);
  if (!orders.seek(rt::Value(index))) return false;
  const int f = target.fieldIndex("SWW");
  return f >= 0 && rt::RTRIM(target.get(f).textOr()) == index;
}

// The default material account into an empty (or new) card record's account, when the card file
// keeps one.
void defaultAccount(db::Table& card, bool onlyWhenEmpty) {
  const int f = card.fieldIndex("KONTOMAT");
  if (f < 0 || card.layout().fields()[size_t(f)].type != 'C') return;
  if (onlyWhenEmpty && !rt::ALLTRIM(card.get(f).textOr()).empty()) return;
  card.put(f, rt::Value(variableText("MKCKONMAT")));
}

// Why the item cannot be written whole, or empty.
std::string refusal(const std::string& index, const db::Table& target, const std::vector<TransferPair>& pairs,
                    const std::vector<rt::Value>& values) {
  if (index.empty()) return "Pusty indeks - pominięto"_cp852;
  const int f = target.fieldIndex("SWW");
  if (f < 0 || int(index.size()) > target.layout().fields()[size_t(f)].len)
    return index + " - indeks za długi, pominięto"_cp852;
  if (std::string message = valuesFit(pairs, values); !message.empty())
    return index + " - " + rt::STRTRAN(message, ";", " ");
  return {};
}

// The pairs' values on the target's current record (an expression may read it), or why the item
// cannot take them.
std::string valuesOnTarget(const std::string& index, const db::Table& target,
                           const std::vector<TransferPair>& pairs, std::vector<rt::Value>& values) {
  if (!evaluatePairs(pairs, values)) return index + " - błąd wyrażenia, pominięto"_cp852;
  return refusal(index, target, pairs, values);
}

ItemOutcome writeFound(db::Table& target, const std::vector<TransferPair>& pairs, const std::string& index) {
  const bool toCard = towardsCard();
  if (!toCard) UWAG("Aktualizacja danych w cenniku");
  if (!kvor::LOCKREC(false)) {
    UWAG(index + " - pozycja zajęta przez inne stanowisko, pominięto"_cp852);
    return ItemOutcome::skipped;
  }
  // The lock read the record again: the values are taken from what it holds now.
  std::vector<rt::Value> values;
  if (std::string why = valuesOnTarget(index, target, pairs, values); !why.empty()) {
    target.unlock(target.recNo());
    UWAG(why);
    return ItemOutcome::skipped;
  }
  addTo("LICZA");
  if (toCard) defaultAccount(target, true);
  writePairs(pairs, values);
  target.commit();
  if (toCard) UWAG(index + " - przepisano do Kartoteki Produktów"_cp852);
  target.unlock(target.recNo());
  return ItemOutcome::written;
}

ItemOutcome addNew(db::Table& target, const std::vector<TransferPair>& pairs, const rt::Value& index) {
  const bool toCard = towardsCard();
  const std::string shown = rt::RTRIM(index.textOr());
  if (!kvor::ADDREC(false)) {
    UWAG(shown + " - dopisanie odmówione, pominięto"_cp852);
    return ItemOutcome::skipped;
  }
  target.put(target.fieldIndex("SWW"), index);
  if (toCard) {
    const int date = target.fieldIndex("DATAPOCZ");
    if (date >= 0 && target.layout().fields()[size_t(date)].type == 'D')
      target.put(date, rt::Value(rt::DATE()));
    defaultAccount(target, false);
  }
  // The values were checked on the blank record before the append; an expression reading the
  // index, date or account just set can still refuse, and the record then goes again.
  std::vector<rt::Value> values;
  if (std::string why = valuesOnTarget(shown, target, pairs, values); !why.empty()) {
    kvor::CZYSCREK();
    target.markDeleted();
    target.commit();
    target.unlock(target.recNo());
    UWAG(why);
    return ItemOutcome::skipped;
  }
  writePairs(pairs, values);
  target.commit();
  target.unlock(target.recNo());
  addTo("LICZA");
  addTo("LICZD");
  UWAG(toCard ? "Dopisano pozycję do Kartoteki Produktów"_cp852 : "Dopisanie pozycji do cennika");
  return ItemOutcome::added;
}

// The current item of the source table into the target table.  The expressions are evaluated on
// the target's record the item goes to: the one found, or, for a new one, the blank record past the
// end before the append and the new record after it.
ItemOutcome transferItem() {
  db::WorkAreas& areas = kvor::workAreas();
  const int sourceArea = areas.aliasArea(sourceAlias()), targetArea = areas.aliasArea(targetAlias());
  if (sourceArea <= 0 || targetArea <= 0) return ItemOutcome::skipped;
  db::Table& source = *areas.tableIn(sourceArea);
  db::Table& target = *areas.tableIn(targetArea);
  const int indexField = source.fieldIndex("SWW");
  const rt::Value index = indexField >= 0 ? source.get(indexField) : rt::Value("");
  const std::string shown = rt::RTRIM(index.textOr());
  const std::vector<TransferPair> pairs = transferPairs();
  areas.select(targetArea);
  const bool found = !shown.empty() && seekIndex(target, targetArea, shown);
  if (!found) target.goTo(target.recCount() + 1);
  ItemOutcome outcome = ItemOutcome::skipped;
  std::vector<rt::Value> values;
  if (!evaluatePairs(pairs, values)) {
    UWAG(shown + " - błąd wyrażenia, pominięto"_cp852);
  } else if (found && targetMatches(pairs, values)) {
    UWAG(towardsCard() ? "Dane w Cenniku zgodne z Kartoteką Produktów"_cp852
                       : "Dane w kartotece produktów zgodne z cennikiem"_cp852);
    outcome = ItemOutcome::same;
  } else if (std::string why = refusal(shown, target, pairs, values); !why.empty()) {
    UWAG(why);
  } else {
    outcome = found ? writeFound(target, pairs, shown) : addNew(target, pairs, index);
  }
  areas.select(sourceArea);
  return outcome;
}

// Esc waiting in the queue stops a run; it is taken so that it ends nothing else.
bool escapeWaiting() {
  if (!term::hasTerminal() || kvor::keys().nextKey() != term::K_ESC) return false;
  kvor::keys().inkey();
  return true;
}

// The user's confirmation of the card prices a transfer to the card file changes.
bool pricesConfirmed(const std::string& prefix) {
  std::string lines;
  for (const TransferPair& pair : transferPairs())
    if (pair.cardField.rfind("CENA", 0) == 0)
      lines += ";" + rt::PADR(rt::SUBSTR(NAZWAPOLA(pair.cardField, "KC"), 6), 25) +
               rt::cp852_detail::cp852Byte(U'\u00A0');
  if (lines.empty()) return true;
  std::string text = "Uwaga!!!;Przeniesienie Cen do Kartoteki;zmieni w Kartotece Produktów"_cp852;
  if (!prefix.empty()) text += ";dla produktów których symbole rozpoczynają się od "_cp852 + prefix;
  text += ";następujące ceny:"_cp852 + lines;
  return kvor::MYALERT(rt::Value(text), rt::arrayOf({"Rezygnacja", "Kontynuacja"})) == 2;
}

struct ProgressBox {
  term::Attr colour = kvor::variablePair("C_K");
  void open(bool toCard, uint32_t total) {
    kvor::scr().clear(10, 20, 20, 60, colour);
    kvor::scr().box(10, 20, 20, 60, term::kFrameSingle, colour);
    kvor::scr().put(11, 21, "Proszę czekać - trwa aktualizacja"_cp852, colour);
    kvor::scr().put(12, 22, "Przeniesiono pozycji      /" + std::to_string(total), colour);
    kvor::scr().put(13, 22, toCard ? "  w tym dopisano      " : "      w tym dopisano      ", colour);
    kvor::scr().put(14, 22, "Indeks ", colour);
    kvor::scr().put(15, 22, "Pominięto"_cp852, colour);
  }
  void show(const std::string& index, int skipped) {
    kvor::scr().put(12, 43, pictured(rt::Value(variableInt("LICZA")), kCountPicture), colour);
    kvor::scr().put(13, 43, pictured(rt::Value(variableInt("LICZD")), kCountPicture), colour);
    kvor::scr().put(14, 30, index, colour);
    kvor::scr().put(15, 43, pictured(rt::Value(skipped), kCountPicture), colour);
  }
};

void transferGroup(bool toCard) {
  if (!USTGRUPY()) return;
  const std::string prefix = rt::RTRIM(variableText("FGRUPA"));
  db::WorkAreas& areas = kvor::workAreas();
  const int area = areas.aliasArea(sourceAlias());
  if (area <= 0) return;
  areas.select(area);
  db::Table& t = areas.current();
  areas.orders(area).setOrder(1);
  if (prefix.empty())
    t.goTop();
  else
    areas.orders(area).seek(rt::Value(prefix), true);
  const int indexField = t.fieldIndex("SWW");
  auto inGroup = [&] { return !t.eof() && t.get(indexField).textOr().rfind(prefix, 0) == 0; };
  if (indexField < 0 || !inGroup()) {
    kvor::UWAGA("Brak pozycji do przeniesienia");
    return;
  }
  if (toCard && !pricesConfirmed(prefix)) return;
  rt::Variables::assign("WSKU", rt::Value(false));
  rt::Variables::assign("LICZA", rt::Value(0));
  rt::Variables::assign("LICZD", rt::Value(0));
  const rt::Value screen = kvor::SSCREEN();
  ProgressBox box;
  box.open(toCard, t.recCount());
  int skipped = 0;
  bool stopped = false;
  std::string lastIndex;
  kvor::ProgressPace pace;
  for (; inGroup(); t.skip(1)) {
    if (escapeWaiting()) {
      stopped = true;
      break;
    }
    const std::string index(t.get(indexField).textOr());
    lastIndex = index;
    const bool due = pace.due();
    // Into the price list the box shows the counts from before the item.
    if (due && !toCard) box.show(index, skipped);
    if (transferItem() == ItemOutcome::skipped) ++skipped;
    if (due && toCard) box.show(index, skipped);
  }
  // The counts of the whole run stay on the box, also where they were shown before each item.
  box.show(lastIndex, skipped);
  kvor::scr().clear(11, 21, 11, 55, box.colour);
  if (stopped)
    kvor::MYALERT(rt::Value("Przerwano!!!"));
  else
    kvor::KOMENT("Naciśnij dowolny klawisz..."_cp852, 0.0);
  kvor::RSCREEN(screen);
}

// Enter transfers the highlighted item; the other keys go to the letter search.
int OBSKLAW0() {
  rt::CallFrame frame("OBSKLAW0");
  if (kvor::listInt("ZN") != term::K_ENTER) return kvor::SZUKLIT();
  transferItem();
  return 2;
}

void DS_CE0(int row) {
  rt::CallFrame frame("DS_CE0");
  const int dsww = variableInt("DSWW"), dlc = variableInt("DLC"), dln = variableInt("DLN");
  kvor::scr().put(row, 3, pictured(fieldValue("SWW"), pictureVariable("MKCPICIND")));
  const std::string name =
      rt::TRIM(fieldValue("NAZWA").textOr()) + " " + std::string(fieldValue("NAZWA1").textOr());
  kvor::scr().put(row, 4 + dsww, rt::LEFT(name, dln > 0 ? dln : 0));
  kvor::scr().put(row, 78 - dlc, pictured(fieldValue("CENAD"), pictureVariable("PICCENA")));
}

void chooseItems(bool toCard) {
  rt::Scope scope;
  rt::Variables::assign("WSKU", rt::Value(true));
  const int dsww = variableInt("DSWW"), dlc = variableInt("DLC");
  const int dln = 72 - dlc - dsww;
  scope.declare("DLN", rt::Value(dln));
  const std::string heading = " " + rt::PADR("Indeks", dsww + 1) + rt::PADR(" Nazwa", dln + 1) +
                              rt::PADL(toCard ? "Cena sprz." : "Cena det.", dlc);
  kvor::KOMENT(toCard ? "Enter-przeniesienie danych    Esc-wyjście"_cp852
                      : "Enter-przeniesienie pozycji     Esc-wyjście"_cp852);
  db::WorkAreas& areas = kvor::workAreas();
  const int area = areas.aliasArea(sourceAlias());
  if (area <= 0) return;
  areas.select(area);
  areas.orders(area).setOrder(1);
  areas.current().goTop();
  kvor::ListOptions o;
  o.userRoutine = rt::Value("OBSKLAW0");
  o.letterSearch = rt::Value(true);
  o.heading = rt::Value(heading);
  o.helpKey = rt::Value("_TARVIK");
  kvor::EWIDTAB(5, 1, 22, 78, {}, {}, "CE0", o);
}

}  // namespace

void UWAG(const std::string& text) {
  rt::CallFrame frame("UWAG");
  if (messagesOn()) kvor::KOMENT(text);
}

ItemOutcome TARYPRZE0() { return transferItem(); }
ItemOutcome TARYUZUP0() { return transferItem(); }
void TARYPRZE1() { transferGroup(true); }
void TARYUZUP1() { transferGroup(false); }
void TARYPRZE2() { chooseItems(true); }
void TARYUZUP2() { chooseItems(false); }

void registerCardItemRoutines() {
  rt::CallFrame frame("TARYUZUP0");
  rt::defineRoutine("OBSKLAW0", [](rt::Args&) { return rt::Value(OBSKLAW0()); });
  rt::defineRoutine("DS_CE0", [](rt::Args& a) {
    DS_CE0(static_cast<int>(a[0].numOr(0)));
    return rt::Value();
  });
}

}  // namespace tary
