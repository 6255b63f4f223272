/*
 * Lets the user browse and change the bank dictionary. ABANKEWID loads it, shows a copy of its
 * pairs as rows, and gives the browser three keys that add, delete or change a bank. Each key
 * works on the dictionary itself through ABANKPUT or ABANKREMOVE, after which the rows are rebuilt
 * from it, so the rows are never a source of data to save. The file is written only when the
 * browser is left with a positive result.
 */
#include "kvor/finance/bank_editor.h"

#include <memory>
#include <string>

#include "kvor/base/dictionary.h"
#include "kvor/finance/bank_dictionary.h"
#include "kvor/registers/pick_lists.h"
#include "kvor/screen/alert.h"
#include "kvor/screen/bget.h"
#include "kvor/screen/buttons.h"
#include "kvor/screen/drop_down.h"
#include "rt/cp852_literal.h"
#include "rt/routines.h"
#include "rt/strings.h"
#include "rt/variables.h"
#include "term/keys.h"

using namespace rt::cp852_literals;

namespace kvor {

namespace {

// The field shows 40 characters at a time ("@S40") and scrolls over the full 64.
constexpr int kDirectoryWidth = 64;

struct Assignment {
  std::string bank;
  std::string standard;
  std::string directory;
};

// One block both reads and writes: called with an argument it stores the text, and in either case
// it returns the member. Holding the shared pointer keeps the edited copy alive as long as a field
// has the block.
rt::BlockRef textBlock(const std::shared_ptr<Assignment>& a, std::string Assignment::*member) {
  return rt::makeBlock([a, member](rt::Args& args) {
    if (args.count() > 0) (*a).*member = std::string(args[0].textOr());
    return rt::Value((*a).*member);
  });
}

// Leaving the bank-number field on a bank that has a standard asks whether to replace it.
bool mayReplace(const std::string& bank) {
  rt::Value standard = ABANKSCAN(rt::Value(bank));
  // A bank not in the dictionary has no standard, so there is nothing to ask.
  if (!standard.isText()) return true;
  const std::string question = "Bank o numerze: "_cp852 + bank + " ma już przypisany standard;"_cp852 +
                               "standard konwersji: "_cp852 + standard.text() + ".;" +
                               "Kontynuacja spowoduje zastąpienie dotychczasowego;"_cp852 +
                               "standardu nowym.";
  // Only the first button, 1, allows the replacement; the other button or leaving the alert counts
  // as a refusal.
  return MYALERT(rt::Value(question),
                 rt::arrayOf({rt::Value("Zastąpienie"_cp852), rt::Value("Rezygnacja")})) == 1;
}

// The dialog "Przypisanie standardu"; a new bank when `adding`, else the bank shown as a label.
// True with the assignment filled in when confirmed.
bool assignmentDialog(Assignment& assignment, bool adding) {
  // The fields edit a copy, so giving up the dialog leaves the caller's assignment as it was.
  auto a = std::make_shared<Assignment>(assignment);
  // Keys are 6 characters long, so a shorter number is padded to match.
  a->bank = rt::PADR(a->bank, 6);
  a->directory = rt::PADR(a->directory, kDirectoryWidth);
  // A new bank starts with the first row of the table, "Zorba".
  if (a->standard.empty()) a->standard = exportStandards().front().name;
  BGetRef bank;
  if (adding) {
    bank = ALERTGET(textBlock(a, &Assignment::bank), rt::Value("cBank"), "XXXXXX", nullptr,
                    rt::makeBlock([a](rt::Args&) { return rt::Value(mayReplace(a->bank)); }),
                    rt::Value("Numer banku: "), {}, {}, {}, 0, 0);
  } else {
    // An existing bank's number is a label and cannot be edited, so the later put replaces the
    // same key and leaves no second pair behind.
    bank = BUTTONNEW(rt::Value(textBlock(a, &Assignment::bank)), {}, {}, 0, 0, kButtonLabel);
    setCargoSlot(*bank, kSlotPrompt, rt::Value("Numer banku: "));
  }
  rt::Value standards = DDARNEW(rt::Value(1));
  for (const ExportStandard& s : exportStandards()) DDARADD(standards, rt::Value(s.name), rt::Value(s.name));
  rt::BlockRef standardSet = textBlock(a, &Assignment::standard);
  // The caption is a block, so a redraw shows the standard chosen last. That is why the field is
  // displayed again after DDAREDIT below.
  rt::BlockRef caption = rt::makeBlock(
      [standards, standardSet](rt::Args&) { return rt::Value(DDARDISPLAY(standards, standardSet)); });
  rt::BlockRef open = rt::makeBlock([standards, standardSet](rt::Args& args) {
    if (auto field = std::dynamic_pointer_cast<ui::Get>(args[0].object())) {
      DDAREDIT(*field, standards, standardSet);
      field->display();
    }
    return rt::Value();
  });
  BGetRef standard = BUTTONNEW(rt::Value(caption), rt::Value(open), {}, 1, 0, kButtonDropDown);
  GETCARGOPREPARE(*standard, rt::Value("cIdent"), rt::Value("   Standard: "));
  BGetRef directory = ALERTGET(textBlock(a, &Assignment::directory), rt::Value("cPath"), "@S40", nullptr,
                               nullptr, rt::Value("Domyślny katalog eksportu: "_cp852), {}, {}, {}, 2, 0);
  rt::Value form = rt::arrayOf({rt::Value(bank), rt::Value(standard), rt::Value(directory),
                                rt::Value(BUTTONOK({}, {}, 4, 12)), rt::Value(BUTTONCANCEL({}, {}, 4, 25))});
  if (MYALERT(rt::Value("Przypisanie standardu"), form) == 0) return false;
  assignment.bank = a->bank;
  assignment.standard = a->standard;
  // A directory is kept blank-padded to its width; none stays empty.
  assignment.directory =
      rt::TRIM(a->directory).empty() ? std::string() : rt::PADR(a->directory, kDirectoryWidth);
  return true;
}

// The order {standard, directory} is what ABANKSCAN and ABANKPATHSCAN rely on, reading elements 1
// and 2.
void put(const Assignment& a) {
  ABANKPUT(rt::Value(a.bank), rt::arrayOf({rt::Value(a.standard), rt::Value(a.directory)}));
}

// The browsed copies {bank, standard, directory}, rebuilt in place in the browser's own array.
void rebuildRows(rt::Array& rows) {
  // Cleared in place, because the browser holds this very array; a new one would leave it showing
  // the old rows.
  rows.items().clear();
  for (const rt::Value& pair : bankDictionary()->items()) {
    rt::Value value = DICTVALUE(pair);
    rows.add(rt::arrayOf({DICTKEY(pair), value.isArray() ? value.array()->get(1) : rt::Value(""),
                          value.isArray() ? value.array()->get(2) : rt::Value("")}));
  }
}

Assignment rowAt(const rt::Array& rows, size_t n) {
  const rt::Value& row = rows.get(n);
  // A position without a row gives an assignment with empty texts.
  if (!row.isArray()) return {};
  const rt::Array& r = *row.array();
  return {std::string(r.get(1).textOr()), std::string(r.get(2).textOr()), std::string(r.get(3).textOr())};
}

// A key of the browser: the action on the highlighted row, then the rows rebuilt and redrawn.
rt::Value keyAction(int key, void (*action)(rt::Array& rows, size_t row)) {
  rt::BlockRef block = rt::makeBlock([action](rt::Args& args) {
    // The block reaches the browsed array by the variable name "aDok", the same name the Standard
    // column's expression uses.
    rt::Value rowsValue = rt::Variables::get("aDok");
    if (!rowsValue.isArray()) return rt::Value();
    rt::Array& rows = *rowsValue.array();
    action(rows, static_cast<size_t>(args[0].numOr(1)));
    rebuildRows(rows);
    // The highlighted row is kept within the rebuilt list: after deleting row 5 of 5 it becomes 4.
    // It cannot fall to 0, since an emptied dictionary holds the placeholder.
    args.set(
        0, rt::Value(static_cast<int>(std::min<size_t>(static_cast<size_t>(args[0].numOr(1)), rows.size()))));
    args.set(1, rt::Value(true));
    return rt::Value();
  });
  return rt::arrayOf({rt::Value(key), rt::Value(block)});
}

}  // namespace

void ABANKEWID() {
  rt::CallFrame frame("ABANKEWID");
  // Loading first drops changes left in memory and not written to the file.
  ABANKINIT();
  rt::Value rows(rt::Array::make());
  rebuildRows(*rows.array());
  // Columns "1" and "3" and the index [2] in the expression follow the order in which rebuildRows
  // fills a row: bank, standard, directory.
  rt::Value columns = rt::arrayOf(
      {rt::arrayOf({rt::Value("Bank"), rt::Value("1"), rt::Value("@X")}),
       rt::arrayOf({rt::Value(rt::PADL("Standard", 19)), rt::Value("PADL(aDok[CurrentPos][2], 19)"),
                    rt::Value(""), rt::Value(false), rt::Value(true)}),
       rt::arrayOf({rt::Value("Katalog"), rt::Value("3"), rt::Value("@S50"), rt::Value(false),
                    rt::Value(false), rt::Value(50)})});
  rt::Value titles =
      rt::arrayOf({rt::Value("Standardy konwersji"), rt::Value(""),
                   rt::Value("Ins-dopisanie Del-usunięcie Alt+P-zmiana   Enter-wyjście z zapisem"_cp852)});
  rt::Value keys =
      rt::arrayOf({keyAction(term::K_INS,
                             [](rt::Array&, size_t) {
                               // Adding ignores the highlighted row and starts from empty texts.
                               Assignment a;
                               if (assignmentDialog(a, true)) put(a);
                             }),
                   keyAction(term::K_DEL, [](rt::Array& rows,
                                             size_t row) { ABANKREMOVE(rt::Value(rowAt(rows, row).bank)); }),
                   keyAction(term::K_ALT_P, [](rt::Array& rows, size_t row) {
                     Assignment a = rowAt(rows, row);
                     // The placeholder is no bank: changing it would make one of "Bez   ".
                     if (a.bank == kNoBankKey) return;
                     if (assignmentDialog(a, false)) put(a);
                   })});
  rt::Value seek;
  int chosen = KVORABROWSE({}, {}, {}, {}, columns, seek, titles, rows, {}, {}, keys);
  // The file is written only when chosen is above 0, and the alert comes up only if that write
  // fails.
  if (chosen > 0 && !ABANKWRITE())
    MYALERT(rt::Value("Nie powiodło się zapisanie aktualnych;ustawień standardów konwersji,"_cp852));
}

}  // namespace kvor
