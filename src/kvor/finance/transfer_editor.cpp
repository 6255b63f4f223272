/*
 * Lets the user edit a money transfer in a dialog and builds the transfer's record from the
 * result. PPMODIFY brings the order's text arrays to a fixed shape, then lays out fields whose
 * blocks read and write those arrays directly, while the amount and the date pass through shared
 * values copied back at the end. Look-up blocks attached to some fields fill several lines at once
 * and then redraw them. Every way out of PPMODIFY goes through one closing step that builds the
 * record.
 */
#include "kvor/finance/transfer_editor.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "db/table.h"
#include "kvor/data/work_area_access.h"
#include "kvor/finance/amounts_in_words.h"
#include "kvor/finance/service_table.h"
#include "kvor/finance/transfer_records.h"
#include "kvor/registers/table_lookups.h"
#include "kvor/screen/alert.h"
#include "kvor/screen/bget.h"
#include "kvor/screen/buttons.h"
#include "rt/cp852_literal.h"
#include "rt/routines.h"
#include "rt/strings.h"
#include "ui/memo_text.h"

using namespace rt::cp852_literals;

namespace kvor {

namespace {

constexpr int kLineWidth = 30;
constexpr int kTitleWidth = 62;
constexpr int kWordsWidth = 50;
// The title's fields are shown this wide, so that the place for the stamp fits beside them.
constexpr int kTitleShown = 55;
constexpr int kCashRegisters = 58;
constexpr int kCustomers = 33;
// Side C fills columns 7 to 36 and side D starts at 38, which leaves column 37 for the
// one-character mark in front of side D.
constexpr int kSideC = 7;
constexpr int kSideD = 38;
const std::string kLinePicture(kLineWidth, 'X');

// The array made at least n long, every member a text padded to the width.
void prepareLines(rt::ArrayRef& lines, size_t n, int width) {
  if (!lines) lines = rt::Array::make();
  if (lines->size() < n) lines->resize(n);
  for (size_t i = 1; i <= lines->size(); ++i)
    lines->at(i) = rt::Value(rt::PADR(lines->get(i).textOr(), width));
}

// Fills lines first..last from the text word-wrapped at the line width (blank lines past its end).
void wrapInto(rt::Array& lines, size_t first, size_t last, const std::string& text, int width) {
  std::vector<std::string> wrapped = ui::wrapParagraph(text, width);
  // Text that needs more lines than the range has is dropped, and lines left over are blanked, so
  // nothing of the former content remains.
  for (size_t i = first; i <= last; ++i) {
    size_t k = i - first;
    lines.at(i) = rt::Value(rt::PADR(k < wrapped.size() ? wrapped[k] : std::string(), width));
  }
}

rt::BlockRef memberBlock(const rt::ArrayRef& lines, size_t n) {
  // One block serves for reading and writing: called with a text it stores it first, and in both
  // cases it returns the member. Other types are ignored, so the member stays a text. The block
  // shares the array, so an edit shows at once to everyone who holds it.
  return rt::makeBlock([lines, n](rt::Args& a) {
    if (a.count() > 0 && a[0].isText()) lines->at(n) = a[0];
    return lines->get(n);
  });
}

// The same scheme for a single value, which is shared so that the field, other blocks and PPMODIFY
// all see the latest entry.
rt::BlockRef valueBlock(const std::shared_ptr<rt::Value>& v) {
  return rt::makeBlock([v](rt::Args& a) {
    if (a.count() > 0) *v = a[0];
    return *v;
  });
}

void redisplay(const std::vector<std::weak_ptr<BGet>>& fields) {
  // The references are weak because the look-up blocks holding this list are themselves stored in
  // fields of the list; strong ones would keep the fields alive in a circle. The focused field has
  // its edit buffer refreshed first, or it would still show the old text.
  for (const auto& weak : fields)
    if (BGetRef f = weak.lock()) {
      if (f->hasFocus()) f->updateBuffer();
      f->display();
    }
}

// The firm's bank accounts the user may use, as "name account"; the chosen bank name goes into bank
// lines 1 and 2 and the account into lines 3 and 4.
void chooseOwnAccount(rt::Array& bank) {
  ServiceTable registers(kCashRegisters, false);
  if (!registers.ok()) return;
  db::Table& t = registers.table();
  std::vector<std::pair<std::string, std::string>> accounts;
  rt::ArrayRef items = rt::Array::make();
  int nameWidth = 0;
  for (t.goTop(); !t.eof(); t.skip(1)) {
    // Only registers marked as banks are listed, and of these only the ones ALLOWKAMOD admits; its
    // message is not shown, the register is just left out.
    if (!registers.field("CZYBANK").logicalOr(false)) continue;
    std::string message;
    if (!ALLOWKAMOD(registers.field("KASA"), message)) continue;
    std::string name(registers.field("NAZWA").textOr());
    nameWidth = static_cast<int>(name.size());
    // accounts and items grow together, so choice n of the list is accounts[n - 1].
    accounts.emplace_back(rt::TRIM(name), rt::TRIM(registers.field("NRRACHB").textOr()));
    items->add(rt::Value(rt::TRIM(name + " " + std::string(registers.field("NRRACHB").textOr()))));
  }
  if (items->empty()) return;
  // The items are as wide as the heading at least, so that the list's window never cuts it.
  const std::string heading = rt::PADR("Nazwa banku", nameWidth) + " Nr rachunku bankowego";
  for (rt::Value& item : items->items())
    if (item.text().size() < heading.size())
      item = rt::Value(rt::PADR(item.text(), static_cast<long long>(heading.size())));
  AlertOptions options;
  options.fifth = rt::Value(1);
  options.footer = rt::Value(heading);
  options.trim = false;
  int chosen = MYALERT(rt::Value("Wybierz rachunek bankowy: "), rt::Value(items), options);
  // Leaving the list without a choice keeps the bank lines as they were.
  if (chosen < 1 || chosen > static_cast<int>(accounts.size())) return;
  const auto& [name, account] = accounts[static_cast<size_t>(chosen - 1)];
  wrapInto(bank, 1, 2, name, kLineWidth);
  wrapInto(bank, 3, 4, account, kLineWidth);
}

// Reads the current record under the alias KL, so the customers table has to be open and
// positioned.
std::string customerField(const char* name) { return std::string(workAreas().field("KL", name).textOr()); }

std::string paddedHeading(const char* text, const char* field, size_t least) {
  // The column is as wide as the field's text in the current record, but not narrower than least.
  return rt::PADR(text, static_cast<long long>(std::max(least, customerField(field).size())));
}

// The contractors' list; a choice fills the side's name lines and its bank lines.
void chooseContractor(rt::Array& names, rt::Array& bank) {
  ServiceTable customers(kCustomers, false);
  if (!customers.ok()) return;
  LookupSetup setup;
  setup.heading = rt::Value(paddedHeading("Symbol", "KLIENT", 6) + paddedHeading(" Nazwa", "NAZWA1", 6) +
                            paddedHeading("  Konto", "NUMER_K", 7));
  setup.message = rt::Value("Wykaz kontrahentów"_cp852);
  setup.rowBlock = rt::Value(rt::makeBlock([](rt::Args&) {
    return rt::Value(customerField("KLIENT") + " " + customerField("NAZWA1") + " " +
                     customerField("NUMER_K"));
  }));
  setup.alwaysList = true;
  // The choice is taken from the table's current record, so it has to be read before customers
  // goes out of scope and gives back the earlier record or closes the table.
  if (MYDBCHOOSE(setup, rt::Value("")) == 0) return;
  std::string name = rt::TRIM(customerField("NAZWA1")) + " " + rt::TRIM(customerField("NAZWA2")) + " " +
                     rt::TRIM(customerField("NAZWA3"));
  // The three name parts are joined and wrapped anew to the line width. The range covers all the
  // name lines, so address lines left from an earlier contractor are blanked too.
  wrapInto(names, 1, names.size(), name, kLineWidth);
  wrapInto(bank, 1, 4, rt::TRIM(customerField("KONTO")), kLineWidth);
}

// "Treść przelewu": the eight title lines beside the place for the stamp; Cancel keeps them as they
// were.
void editTitle(rt::ArrayRef& title) {
  // The fields edit a deep copy, which is what lets Cancel drop the changes.
  rt::ArrayRef edited = rt::Value(title).deepCopy().array();
  rt::ArrayRef form = rt::Array::make();
  // The fields take rows 0 to 7 from column 0, the stamp rows 3 to 6 from column 55, and the
  // buttons row 9.
  for (size_t i = 1; i <= 8; ++i)
    form->add(rt::Value(ALERTGET(memberBlock(edited, i), rt::Value("aText[" + std::to_string(i) + "]"),
                                 "@S" + std::to_string(kTitleShown), nullptr, nullptr, {}, {}, {}, {},
                                 static_cast<int>(i - 1), 0)));
  const char* stamp[] = {"   ┌────────────┐"_cp852, "   │ miejsce na │"_cp852, "   │ stempel    │"_cp852,
                         "   └────────────┘"_cp852};
  for (size_t i = 0; i < 4; ++i) {
    BGetRef label =
        BUTTONNEW(rt::Value(rt::makeBlock([s = std::string(stamp[i])](rt::Args&) { return rt::Value(s); })),
                  {}, {}, static_cast<int>(i + 3), kTitleShown, kButtonLabel);
    form->add(rt::Value(label));
  }
  form->add(rt::Value(BUTTONOK({}, {}, 9, 20)));
  form->add(rt::Value(BUTTONCANCEL({}, {}, 9, 30)));
  // The members are copied back into the same array instead of replacing it, because the order
  // shares that array.
  if (MYALERT(rt::Value("Treść przelewu"_cp852), rt::Value(form)) != 0) title->items() = edited->items();
}

}  // namespace

rt::ArrayRef amountInWordsLines(const rt::Value& amount) {
  rt::ArrayRef lines = rt::Array::make(2);
  // Words that do not fit into two lines of 50 characters are left out.
  wrapInto(*lines, 1, 2, SLOWNIE(amount), kWordsWidth);
  return lines;
}

bool PPMODIFY(TransferOrder& order, const TransferEditorOptions& options, rt::Value& record) {
  rt::CallFrame frame("PPMODIFY");
  prepareLines(order.nameC, 6, kLineWidth);
  prepareLines(order.bankC, 4, kLineWidth);
  prepareLines(order.nameD, 6, kLineWidth);
  prepareLines(order.bankD, 4, kLineWidth);
  prepareLines(order.title, 8, kTitleWidth);
  // Builds the record from what the order holds at the moment of the call, so the amount and the
  // date must be back in the order first. It is built also when nothing was confirmed; the result
  // tells the caller which it was.
  auto finish = [&](bool confirmed) {
    record = ARRTOPRZ(rt::Value(order.nameC), rt::Value(order.bankC), rt::Value(order.nameD),
                      rt::Value(order.bankD), order.amount, rt::Value(order.title), order.date);
    return confirmed;
  };
  rt::ArrayRef words = amountInWordsLines(order.amount);
  // Without askFirst there is no question and no dialog: the record is built from the order as it
  // came.
  if (!options.askFirst) return finish(false);
  if (MYALERT(rt::Value("Czy chcesz zmienić zawartość przelewu?"_cp852),
              rt::arrayOf({rt::Value("Tak"), rt::Value("Nie")})) != 1)
    return finish(false);

  // ownSide says whose account is the firm's: true for side C, false for side D. When it is not
  // logical neither side is, and no look-up is attached to the names or bank lines.
  const bool ownC = order.ownSide.isLogical() && order.ownSide.logical();
  const bool ownD = order.ownSide.isLogical() && !order.ownSide.logical();
  const size_t nameLines = options.showAddress ? 6 : 4;
  auto amount = std::make_shared<rt::Value>(order.amount);
  auto date = std::make_shared<rt::Value>(order.date);
  rt::ArrayRef form = rt::Array::make();
  auto add = [&form](const BGetRef& f) { form->add(rt::Value(f)); };

  BGetRef heading = ALERTGET(
      rt::makeBlock([](rt::Args&) { return rt::Value(""); }), rt::Value("cPusty"), "",
      rt::makeBlock([](rt::Args&) { return rt::Value(false); }), nullptr, {},
      rt::Value(rt::PADC("W ciężar rachunku"_cp852, kLineWidth) + rt::PADC("Na dobro rachunku", kLineWidth)),
      {}, {}, 0, kSideC);
  add(heading);

  // The array references are shared with the order. column is where the fields begin; prompts are
  // placed to its left.
  struct Side {
    rt::ArrayRef names, bank;
    int column;
    bool own;
    bool c;
  };
  std::vector<std::weak_ptr<BGet>> wordsFields;
  for (const Side& side : {Side{order.nameC, order.bankC, kSideC, ownC, true},
                           Side{order.nameD, order.bankD, kSideD, ownD, false}}) {
    std::vector<std::weak_ptr<BGet>> sideFields;
    std::vector<BGetRef> bankFields;
    BGetRef firstName;
    for (size_t i = 1; i <= nameLines; ++i) {
      std::string prompt = side.c && i == 1 ? "Nazwa: " : side.c && i == 5 ? "Adres: " : "";
      std::string name = std::string(side.c ? "aNazwaC[" : "aNazwaD[") + std::to_string(i) + "]";
      // The prompt's length is taken off the column so that the field itself begins at it. "Nazwa:
      // " has 7 characters and starts at column 0 on side C, where the field starts at 7.
      BGetRef f = ALERTGET(memberBlock(side.names, i), rt::Value(name), kLinePicture, nullptr, nullptr,
                           prompt.empty() ? rt::Value() : rt::Value(prompt), {}, {}, {}, static_cast<int>(i),
                           side.column - static_cast<int>(prompt.size()));
      if (i == 1) firstName = f;
      sideFields.push_back(f);
      add(f);
    }
    for (size_t i = 1; i <= 4; ++i) {
      std::string prompt;
      // On the own side each bank line is marked with ">", at column 6 on side C and 37 on side D.
      // The prompts "Bank: >" and "Konto:>" are 7 long, so the mark falls in the same column.
      if (side.own)
        prompt = !side.c ? ">" : i == 1 ? "Bank: >" : i == 3 ? "Konto:>" : ">";
      else if (side.c && (i == 1 || i == 3))
        prompt = i == 1 ? "Bank:  " : "Konto: ";
      std::string name = std::string(side.c ? "aBankC[" : "aBankD[") + std::to_string(i) + "]";
      BGetRef f = ALERTGET(memberBlock(side.bank, i), rt::Value(name), kLinePicture, nullptr, nullptr,
                           prompt.empty() ? rt::Value() : rt::Value(prompt), {},
                           side.own ? rt::Value("PPNASZBANK") : rt::Value(), {},
                           static_cast<int>(nameLines + i), side.column - static_cast<int>(prompt.size()));
      sideFields.push_back(f);
      bankFields.push_back(f);
      add(f);
    }
    if (!options.lookUps) continue;
    // The look-ups copy sideFields, so they can be made only after both loops have filled it. On
    // the own side all four bank lines open the list of accounts; on the other side only the first
    // name line opens the contractors.
    if (side.own) {
      rt::ArrayRef bank = side.bank;
      rt::BlockRef lookUp = rt::makeBlock([bank, sideFields](rt::Args&) {
        chooseOwnAccount(*bank);
        redisplay(sideFields);
        return rt::Value();
      });
      for (const BGetRef& f : bankFields) setCargoSlot(*f, kSlotValueBlock, rt::Value(lookUp));
    } else if (order.ownSide.isLogical()) {
      rt::ArrayRef names = side.names, bank = side.bank;
      rt::BlockRef lookUp = rt::makeBlock([names, bank, sideFields](rt::Args&) {
        chooseContractor(*names, *bank);
        redisplay(sideFields);
        return rt::Value();
      });
      setCargoSlot(*firstName, kSlotValueBlock, rt::Value(lookUp));
    }
  }

  // With 6 name lines the bank lines end at row 10, the date is at 13 and the amount at 14. Words
  // take rows 15 and 16 and move the buttons from row 16 to 18.
  int row = static_cast<int>(nameLines) + 4 + 3;
  add(ALERTGET(valueBlock(date), rt::Value("dData"), "@D", nullptr, nullptr, rt::Value("Data: "), {}, {}, {},
               row, 0));
  BGetRef sum = ALERTGET(valueBlock(amount), rt::Value("nSuma"), options.picture, nullptr, nullptr,
                         rt::Value("Kwota złotych: "_cp852), {}, {}, {}, row + 1, 0);
  add(sum);
  if (options.showWords) {
    for (size_t i = 1; i <= 2; ++i) {
      BGetRef label =
          BUTTONNEW(rt::Value(memberBlock(words, i)), {}, {}, row + 1 + static_cast<int>(i), 0, kButtonLabel);
      if (i == 1) setCargoSlot(*label, kSlotPrompt, rt::Value("Słownie: "_cp852));
      wordsFields.push_back(label);
      add(label);
    }
    row += 2;
  }
  if (options.lookUps) {
    // Leaving the amount spells it anew.
    sum->postBlock = rt::makeBlock([amount, words, wordsFields](rt::Args&) {
      rt::ArrayRef fresh = amountInWordsLines(*amount);
      words->items() = fresh->items();
      redisplay(wordsFields);
      return rt::Value(true);
    });
  }
  rt::ArrayRef title = order.title;
  add(BUTTONNEW(rt::Value("Treść przelewu"_cp852), rt::Value(rt::makeBlock([title](rt::Args&) mutable {
                  editTitle(title);
                  return rt::Value();
                })),
                {}, row + 3, 0));
  add(BUTTONOK({}, {}, row + 3, 20));
  add(BUTTONCANCEL({}, {}, row + 3, 28));
  const bool confirmed = MYALERT(rt::Value(""), rt::Value(form)) != 0;
  // The shared values are copied back whichever way the dialog ended, and before finish, which
  // reads them from the order.
  order.amount = *amount;
  order.date = *date;
  return finish(confirmed);
}

}  // namespace kvor
