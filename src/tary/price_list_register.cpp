/*
 * Two registers are served here by sets of callbacks, one under the code "CE" for the price list
 * and one under "GC" for its groups. In both, values go from the record to the R_ buffers, from
 * there to the screen or through an entry form back into the buffers, and last from the buffers to
 * the record. The two share the buffer name R_NAZWA, and the groups can be opened from within the
 * price list. LOCALSET ties the function keys to POMOC, which runs the chosen operation and then
 * redraws the price-list screen.
 */
#include "tary/price_list_register.h"

#include <vector>

#include "db/order_list.h"
#include "db/table.h"
#include "kvor/base/current_user.h"
#include "kvor/data/field_checks.h"
#include "kvor/data/work_area_access.h"
#include "kvor/registers/engine.h"
#include "kvor/registers/list_variables.h"
#include "kvor/registers/register_list.h"
#include "kvor/registers/table_list.h"
#include "kvor/screen/colours.h"
#include "kvor/screen/draw.h"
#include "kvor/screen/forms.h"
#include "kvor/screen/messages.h"
#include "kvor/screen/title_lines.h"
#include "rt/cp852_literal.h"
#include "rt/routines.h"
#include "rt/strings.h"
#include "rt/variables.h"
#include "tary/calculation.h"
#include "tary/code_tables.h"
#include "tary/help_texts.h"
#include "tary/register_kit.h"
#include "tary/registers.h"
#include "tary/tables.h"
#include "term/keys.h"

using namespace rt::cp852_literals;

namespace tary {

namespace {

constexpr const char* kWeightPicture = "@E 999999.999";

int dsww() { return kvor::listInt("DSWW"); }
int dlg() { return kvor::listInt("DLG", 4); }
std::string indexPicture() { return pictureVariable("MKCPICIND"); }

// False also when WS_WYS holds no logical value. CEUST and CEWYSW then handle the index column
// alone.
bool fullDisplay() { return kvor::listVar("WS_WYS").logicalOr(false); }

// --- the price list ---

const std::pair<const char*, const char*> kPriceBuffers[] = {
    {"R_CENAD", "CENAD"}, {"R_RODZT", "RODZT"},   {"R_JEDNMIARY", "JEDNMIARY"},
    {"R_NAZWA", "NAZWA"}, {"R_NAZWA1", "NAZWA1"}, {"R_WAGA", "WAGA"}};

void CESTART() {
  rt::CallFrame frame("CESTART");
  declareBuffer("R_SWW", rt::Value(""));
  declareBuffer("R_CENAD", rt::Value(0.0, 2));
  declareBuffer("R_RODZT", rt::Value(""));
  declareBuffer("R_JEDNMIARY", rt::Value(""));
  declareBuffer("R_NAZWA", rt::Value(""));
  declareBuffer("R_NAZWA1", rt::Value(""));
  declareBuffer("R_WAGA", rt::Value(0.0, 3));
  STARTOBL();
}

// The list rows load only the index.  An edit ("A", "D") always starts from the record as it is
// now: the lock has just read it again, and a register nested in the meantime may have left its
// own values in the buffers of the same name.
void CEUST(const rt::Value& mode) {
  rt::CallFrame frame("CEUST");
  loadBuffer("R_SWW", "SWW");
  if (!fullDisplay() && !isMode(mode, "A") && !isMode(mode, "D")) return;
  for (const auto& [name, field] : kPriceBuffers) loadBuffer(name, field);
  USTOBL();
}

void CEEKR() {
  rt::CallFrame frame("CEEKR");
  const bool retail = rt::Variables::get("MEMCZYD").logicalOr(false);
  kvor::RAMA0(rt::Value(std::string("Obsługa cennika"_cp852) + (retail ? " detalicznego" : " hurtowego")));
  const int w = dsww();
  put(4, 79 - w, "Indeks");
  put(4, 3, "Nazwa produktu");
  put(7, 3, "Indeks");
  put(7, 5 + w, "JM");
  put(7, 13 + w, "Rodzaj");
  // The label ends where the weight does: the picture has ten characters from 27 + w, so both end
  // at column 36 + w.
  put(7, 33 + w, "Waga");
  EKROBL();
}

void CEWYSW(int row) {
  rt::CallFrame frame("CEWYSW");
  put(row, listLeft() + 1, pictured(buffer("R_SWW"), indexPicture()));
  // The fields below the frame belong to buffers that CEUST loads for the full display or an edit,
  // so without the full display just the index is drawn.
  if (!fullDisplay()) return;
  const int w = dsww();
  const std::string namePicture = pictureVariable("MKCPICN");
  put(5, 3, pictured(buffer("R_NAZWA"), namePicture));
  put(6, 3, pictured(buffer("R_NAZWA1"), namePicture));
  put(8, 3, pictured(buffer("R_SWW"), indexPicture()));
  put(8, 5 + w, pictured(buffer("R_JEDNMIARY"), pictureVariable("MKCPICJM")));
  put(8, 13 + w, pictured(buffer("R_RODZT"), "@S13"));
  put(8, 27 + w, pictured(buffer("R_WAGA"), kWeightPicture));
  PISZOBL();
}

// NKONTRW runs on both sides of SPRGRUPA because that call can change what the field holds.
// NKONTRD comes last and so judges the index in its final form.
bool checkIndex(ui::Get& field, bool append) {
  if (!kvor::NKONTRW(field)) return false;
  SPRGRUPA(field);
  // An index typed after a blank would be cut to nothing.
  if (!kvor::NKONTRW(field)) return false;
  return kvor::NKONTRD(field, append, rt::Value(1));
}

void CEWCZYT(int row, const rt::Value& mode) {
  rt::CallFrame frame("CEWCZYT");
  const bool append = isMode(mode, "D");
  const int w = dsww();
  const std::string namePicture = pictureVariable("MKCPICN");
  std::vector<ui::GetRef> fields = {
      bufferField(5, 3, "R_NAZWA", namePicture),
      bufferField(6, 3, "R_NAZWA1", namePicture),
      bufferField(8, 3, "R_SWW", indexPicture(), [append](ui::Get& f) { return checkIndex(f, append); }),
      bufferField(8, 5 + w, "R_JEDNMIARY", pictureVariable("MKCPICJM")),
      bufferField(8, 13 + w, "R_RODZT", "@S13"),
      bufferField(8, 27 + w, "R_WAGA", kWeightPicture, fitsCheck("WAGA"))};
  // The calculation's fields join the form only for a new product; in any other mode the form has
  // just the six above.
  if (append) WCZYTOBL(fields);
  kvor::READMODAL(fields, 0, 0, {}, true);
  // Redraws the row from the buffers, since the record is not written until CEZAPI.
  WYSW1(row);
}

// Writes back each buffer that CEUST loads, changed or not. That is why CEUST must load them all
// for an edit even without the full display: a stale buffer would overwrite the product's field.
void CEZAPI() {
  rt::CallFrame frame("CEZAPI");
  putField("SWW", buffer("R_SWW"));
  for (const auto& [name, field] : kPriceBuffers) putField(field, buffer(name));
  ZAPIOBL();
}

// --- the price-list search ---

bool searchByName() {
  // The choice is a global made on first use, so the next search starts the way the last one was
  // left. By name is the default.
  rt::Value* flag = rt::Variables::find("WSKNAZ");
  if (!flag) flag = &rt::Variables::declareGlobal("WSKNAZ", rt::Value(true));
  return flag->logicalOr(true);
}

void PODP() {
  rt::CallFrame frame("PODP");
  const bool byName = searchByName();
  // Taken before the list opens, as the list may have active fields of its own.
  ui::GetRef field = kvor::GETACTIVE();
  kvor::ListOptions o;
  o.letterSearch = rt::Value(true);
  o.frame = rt::Value(true);
  o.hint = rt::Value(true);
  o.helpKey = rt::Value("_TARVIK");
  o.searchLength = rt::Value(byName ? 35 : dsww());
  // These are the offsets at which DS_CEX draws the two columns: the index at 1, the name at 2 +
  // w.
  o.searchColumn = rt::Value(byName ? 2 + dsww() : 1);
  // The list leaves the table on the chosen product, whose field goes into the search field; any
  // other result leaves that field alone.
  if (kvor::EWIDTAB(4, 1, 22, 78, {}, {}, "CEx", o) == 1 && field)
    field->varPut(fieldValue(byName ? "NAZWA" : "SWW"));
}

void PODPST() {
  rt::CallFrame frame("PODPST");
  const bool byName = searchByName();
  // CESZUK reads the flag again at the start of its next pass, which is how the other field comes
  // up.
  rt::Variables::assign("WSKNAZ", rt::Value(!byName));
  ui::GetRef field = kvor::GETACTIVE();
  if (field) {
    // Stores the typed text before READKILL ends the form, so it is still there when the user
    // switches back.
    field->assign();
    kvor::scr().put(field->row, field->col, pictured(field->varGet(), field->picture()),
                    kvor::variablePair("C_1"));
  }
  kvor::READKILL();
}

rt::BlockRef keyBlock(void (*fn)()) {
  return rt::makeBlock([fn](rt::Args&) {
    fn();
    return rt::Value();
  });
}

// Esc keeps the field's variable as it was; the search seeks the value shown all the same.
rt::BlockRef escapeKeepingShownValue(rt::Value& shown) {
  // The block holds a reference to a local of CESZUK, so it must not stay set once that returns.
  // CESZUK puts the earlier Esc block back after each read.
  return rt::makeBlock([&shown](rt::Args&) {
    if (ui::GetRef field = kvor::GETACTIVE()) shown = field->varGet();
    kvor::READKILL();
    return rt::Value();
  });
}

void CESZUK() {
  rt::CallFrame frame("CESZUK");
  db::Table& t = kvor::workAreas().current();
  db::OrderList& orders = kvor::workAreas().orders();
  const uint32_t before = t.recNo();
  rt::Scope scope;
  // The search types into copies under names of its own, so the register's R_ buffers keep their
  // values.
  rt::Value& name = scope.declare("SZ_NAZWA", buffer("R_NAZWA"));
  rt::Value& index = scope.declare("SZ_SWW", buffer("R_SWW"));
  rt::Value shown;
  term::HotKeys& hot = kvor::keys().hotKeys();
  const int keys[] = {term::K_TAB, term::K_ALT_F1, term::K_SH_TAB, term::K_ESC};
  std::vector<rt::BlockRef> saved;
  for (int k : keys) saved.push_back(hot.get(k));
  bool byName = searchByName();
  // Starting with Shift+Tab makes the first pass run. After that the loop repeats only while
  // Shift+Tab, which swaps name and index, was the key that ended the read.
  for (int last = term::K_SH_TAB; last == term::K_SH_TAB; last = kvor::keys().lastKey()) {
    byName = searchByName();
    orders.setOrder(byName ? 2 : 1);
    kvor::KOMENT(byName ? std::string("Podaj początek nazwy szukanego produktu"_cp852)
                        : std::string("Podaj indeks szukanego produktu "));
    // Set in each pass, because the end of the pass puts back the blocks that were there before.
    hot.set(term::K_TAB, keyBlock(PODP));
    hot.set(term::K_ALT_F1, keyBlock(PODP));
    hot.set(term::K_SH_TAB, keyBlock(PODPST));
    hot.set(term::K_ESC, escapeKeepingShownValue(shown));
    std::vector<ui::GetRef> fields = {byName ? bufferField(5, 3, "SZ_NAZWA", pictureVariable("MKCPICN"))
                                             : bufferField(8, 3, "SZ_SWW", "@K " + indexPicture())};
    kvor::READMODAL(fields);
    for (size_t i = 0; i < saved.size(); ++i) hot.set(keys[i], saved[i]);
  }
  if (kvor::keys().lastKey() == term::K_ESC && shown.isText()) (byName ? name : index) = shown;
  // Trailing blanks go so that the beginning of a name can match; "kaw" padded with blanks is
  // sought as "KAW". An index is cut at its first blank and keeps its case.
  const std::string wanted =
      byName ? rt::UPPER(rt::TRIM(name.textOr())) : rt::TRIM(cutAtFirstBlank(std::string(index.textOr())));
  // Set again because the read, with the list that can open inside it, has run since the loop set
  // it.
  orders.setOrder(byName ? 2 : 1);
  if (!orders.seek(rt::Value(wanted))) {
    kvor::KOMENT("Brak rekordu");
    kvor::PRZERWA();
    // A failed seek moves the table, so the register is put back on the record it showed.
    t.goTo(before);
  }
  // The search by name used order 2; the register goes on in order 1, by index.
  orders.setOrder(1);
  kvor::scr().clear(kvor::scr().maxRow(), 0, kvor::scr().maxRow(), kvor::scr().maxCol());
}

void DS_CEX(int row) {
  rt::CallFrame frame("DS_CEX");
  const int left = listLeft();
  const int w = dsww();
  put(row, left + 1, pictured(fieldValue("SWW"), indexPicture()));
  const std::string text =
      rt::TRIM(fieldValue("NAZWA").textOr()) + " " + std::string(fieldValue("NAZWA1").textOr());
  // Padded to a fixed width to wipe a longer text drawn there before. Text starting at left + w +
  // 2 and 76 - w wide ends at left + 77 whatever w is.
  put(row, left + w + 2, rt::PADR(text, 76 - w));
}

// --- the groups ---

void GCSTART() {
  rt::CallFrame frame("GCSTART");
  declareBuffer("R_GRUPA", rt::Value(""));
  declareBuffer("R_NAZWA", rt::Value(""));
}

void GCUST() {
  rt::CallFrame frame("GCUST");
  loadBuffer("R_GRUPA", "GRUPA");
  loadBuffer("R_NAZWA", "NAZWA");
}

void GCEKR() {
  rt::CallFrame frame("GCEKR");
  kvor::RAMA0(rt::Value("Definiowanie grup w cenniku"));
  put(listTop() - 1, listLeft() + 1, "Grupa");
  // Column 7 is where GCWYSW puts the name when DLG is 4: 4 + 3.
  put(listTop() - 1, listLeft() + 7, "Nazwa");
}

void GCWYSW(int row) {
  rt::CallFrame frame("GCWYSW");
  put(row, listLeft() + 2, pictured(buffer("R_GRUPA"), "@X"));
  put(row, listLeft() + dlg() + 3, pictured(buffer("R_NAZWA"), "@X"));
}

// SPRGRUPA goes first so that both tests see the group as it left it; NKONTRD is not reached when
// NKONTRW refuses.
bool checkGroup(ui::Get& field, bool append) {
  SPRGRUPA(field);
  return kvor::NKONTRW(field) && kvor::NKONTRD(field, append, rt::Value(1));
}

void GCWCZYT(int row, const rt::Value& mode) {
  rt::CallFrame frame("GCWCZYT");
  const bool append = isMode(mode, "D");
  std::vector<ui::GetRef> fields = {bufferField(row, listLeft() + 2, "R_GRUPA", "@!",
                                                [append](ui::Get& f) { return checkGroup(f, append); }),
                                    bufferField(row, listLeft() + dlg() + 3, "R_NAZWA", "@X")};
  kvor::READMODAL(fields, 0, 0, {}, true);
  WYSW1(row);
}

void GCZAPI() {
  rt::CallFrame frame("GCZAPI");
  putField("GRUPA", buffer("R_GRUPA"));
  putField("NAZWA", buffer("R_NAZWA"));
}

void GCSZUK(int row) {
  rt::CallFrame frame("GCSZUK");
  db::Table& t = kvor::workAreas().current();
  const uint32_t before = t.recNo();
  // The message for a group not found is written on this row, so what it covered is put back at
  // the end, whichever way the search went.
  const std::string saved = kvor::scr().save(23, 5, 23, 65);
  rt::Scope scope;
  // The blanks set how much can be typed: with DLG 4, four characters.
  rt::Value& group = scope.declare("SZ_GRUPA", rt::Value(std::string(size_t(dlg()), ' ')));
  kvor::READMODAL({bufferField(row, listLeft() + 2, "SZ_GRUPA", "@!")});
  // After Esc nothing is sought and the register stays on its record.
  if (kvor::keys().lastKey() != term::K_ESC) {
    const std::string wanted = rt::TRIM(cutAtFirstBlank(std::string(group.textOr())));
    if (!kvor::workAreas().orders().seek(rt::Value(wanted))) {
      kvor::KOMENT("Nie ma takiej grupy !", kvor::warningSeconds(), true, 23);
      t.goTo(before);
    }
  }
  kvor::scr().restore(23, 5, 23, 65, saved);
}

// --- the function keys ---

constexpr int kFunctionKeys[] = {-1, -2, -3, -4, -5, -6, -7, -8, -9, -11, -12, -13, -14, -15, -16, -17, -18};

// A routine of the column views and group operations, reached by name.
void callOperation(std::string_view name, const std::vector<rt::Value>& args = {}) {
  // Operations are looked up by name when the key is pressed, so one that isn't registered gives a
  // message instead of a failed call.
  if (!rt::routineExists(name)) {
    kvor::UWAGA(std::string("Funkcja nie jest dostępna w tym programie."_cp852));
    return;
  }
  rt::Args a(args);
  rt::callRoutine(name, a);
}

void drawIndexColumnBox() {
  // Inside the frame lie columns 78 - w to 78, one more than the index needs.
  kvor::scr().box(3, 77 - dsww(), 23, 79, term::kFrameDouble, kvor::variablePair("C_R1"));
}

void nestedGroups() {
  // USTHLP hands back the help set before, which is restored once the groups are closed.
  const std::string help = USTHLP("GC");
  kvor::workAreas().select(kGroups);
  rt::Scope scope;
  // The scope gives the groups register its own code and field length, and the price list's values
  // show again when it ends. The selected work area is not put back here; redrawAfterKey does
  // that.
  scope.declare("ZBS", rt::Value("GC"));
  scope.declare("DLG", 4);
  kvor::scr().clear(4, 9, 22, 59);
  kvor::scr().box(3, 10, 23, 60, term::kFrameDouble, kvor::variablePair("C_R1"));
  runGroupsRegister(5, 11, 22, 59);
  USTHLP(help);
}

void redrawAfterKey(const std::string& titleRows) {
  // An operation may have left another work area selected, and the rows below are drawn from the
  // current one.
  kvor::workAreas().select(kvor::listInt("SELS", kPriceList));
  kvor::RAMA();
  drawIndexColumnBox();
  CEEKR();
  {
    // The batch lasts for this block only, so the rows are complete before ZAPL_REK goes on.
    term::ScreenBatch batch(kvor::scr());
    kvor::CZPOL();
    kvor::WYSCAL(-kvor::listInt("PR"), listTop(), kvor::listInt("X_IL"));
  }
  kvor::ZAPL_REK();
  kvor::scr().setCursorShape(0);
  kvor::SETT();
  // Comes last, so that whatever the redraw put on rows 0 to 2 gives way to the titles saved
  // before the operation.
  kvor::scr().restore(0, 0, 2, kvor::scr().maxCol(), titleRows);
}

}  // namespace

// The register's own row callback, not slot 1: the buffers hold what the form read, and the
// buffer callback would load them again from the record not yet written.
void WYSW1(int row) {
  rt::CallFrame frame("WYSW1");
  const std::string previous = kvor::scr().setColour(kvor::colourVariable("C_1"));
  rt::Args args({rt::Value(row)});
  // For the code "CE" this is "CEWYSW". Without such a routine nothing is drawn and only the
  // colour is set and put back.
  const std::string name = registerCode() + "WYSW";
  if (rt::routineExists(name)) rt::callRoutine(name, args);
  kvor::scr().setColour(previous);
}

void POMOC() {
  rt::CallFrame frame("POMOC");
  const std::string titleRows = kvor::scr().save(0, 0, 2, kvor::scr().maxCol());
  // Read before anything else runs, since keys pressed inside an operation would replace it.
  const int key = kvor::keys().lastKey();
  const std::string code = registerCode();
  rt::Scope scope;
  scope.declare("ZBS", rt::Value(code));
  // Paired with SETT in redrawAfterKey, so each path through the switch has to reach that call.
  kvor::UNSETT();
  kvor::scr().clear(3, 77 - dsww(), 23, 79);
  kvor::scr().box(3, 0, 23, 79, term::kFrameSingle, kvor::variablePair("C_S"));
  // Without this right the guarded keys do nothing but still go on to the redraw. Keys -4 and -6
  // don't ask for it.
  const bool level3 = kvor::USER_RIGHT(3);
  switch (key) {
    case -1:
      if (level3) callOperation("TARY_OBL", {rt::Value("CE3")});
      break;
    case -2:
      if (level3) callOperation("TARY_OBL", {rt::Value("CE5")});
      break;
    case -3:
      if (level3) callOperation("TARY_OBL", {rt::Value("CE4")});
      break;
    case -4:
      USTKODY();
      break;
    case -5:
      if (level3) callOperation("OPER_GRUPA");
      break;
    case -6:
      callOperation("USTGRUPY");
      break;
    case -7:
      if (level3) callOperation("PRZELICZ_GR");
      break;
    case -8:
      // The groups register is not opened a second time from within itself.
      if (level3 && code != "GC") nestedGroups();
      break;
    case -17:
      if (level3) callOperation("PRZEN_TARYSUG");
      break;
    case -18:
      if (level3) callOperation("TARY_OBL", {rt::Value("CE6")});
      break;
    default:
      break;
  }
  redrawAfterKey(titleRows);
}

void LOCALSET() {
  rt::CallFrame frame("LOCALSET");
  // Only the first two characters count, so a longer code beginning with "CE" gets the keys too;
  // any other register drops them.
  if (registerCode().substr(0, 2) != "CE") {
    LOCALUNSET();
    return;
  }
  rt::BlockRef handler = rt::makeBlock([](rt::Args&) {
    POMOC();
    return rt::Value();
  });
  // One block serves all the keys, and POMOC tells them apart by the last key pressed.
  for (int key : kFunctionKeys) kvor::keys().hotKeys().set(key, handler);
}

void LOCALUNSET() {
  rt::CallFrame frame("LOCALUNSET");
  for (int key : kFunctionKeys)
    if (key != -9) kvor::keys().hotKeys().remove(key);
}

void registerPriceListCallbacks() {
  // The position in the list decides the role: start, load, screen, row, form, write, search. The
  // lambdas only drop an argument the function doesn't take, such as the row for CESZUK or the
  // mode for GCUST.
  defineRegisterCallbacks("CE", {CESTART, CEUST, CEEKR, CEWYSW, CEWCZYT, CEZAPI, [](int) { CESZUK(); }});
  defineRegisterCallbacks(
      "GC", {GCSTART, [](const rt::Value&) { GCUST(); }, GCEKR, GCWYSW, GCWCZYT, GCZAPI, GCSZUK});
  // Registered by name for the product list that PODP opens; a row that isn't a number is taken as
  // 0.
  rt::defineRoutine("DS_CEX",
                    [](rt::Args& a) { return DS_CEX(static_cast<int>(a[0].numOr(0))), rt::Value(); });
}

}  // namespace tary
