// One printer's configuration: the value lists of its drop-downs, the live page size, the margin
// check, and the page printer conversions report code asks for.
#include "kvor/print/printer_settings.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "kvor/base/text_files.h"
#include "kvor/print/page_printer.h"
#include "kvor/print/printer_definitions.h"
#include "kvor/print/printer_dialogs.h"
#include "kvor/print/printer_fonts.h"
#include "kvor/print/printer_list.h"
#include "kvor/print/printer_record.h"
#include "kvor/screen/alert.h"
#include "kvor/screen/bget.h"
#include "kvor/screen/buttons.h"
#include "kvor/screen/drop_down.h"
#include "kvor/screen/forms.h"
#include "rt/cp852_literal.h"
#include "rt/strings.h"
#include "rt/transform.h"

namespace kvor {

using namespace rt::cp852_literals;

namespace {

// A page printer made only to measure the page: it draws nowhere.
struct Measure {
  // Empty before the first measurement, after a printer that could not be created and once the
  // dialog has closed, so users of it must test for null.
  std::unique_ptr<Win_StdPrn> printer;
  // First the page height in rows, then its width in columns; both blank while there is no valid
  // measurement.
  std::vector<std::string> texts{"", ""};
};
Measure& measure() {
  static Measure m;
  return m;
}

// Nil or text in the field counts as 0.
double number(int field) { return PRNCONFGET(field).numOr(0); }

rt::Value listOf(const std::vector<std::pair<std::string, rt::Value>>& entries) {
  rt::Value list = DDARNEW();
  for (const auto& [text, value] : entries) DDARADD(list, rt::Value(text), value);
  return list;
}

}  // namespace

rt::Value paperFormList() {
  static const char* const kNames[] = {"LETTER",
                                       "LETTERSMALL",
                                       "TABLOID",
                                       "LEDGER",
                                       "LEGAL",
                                       "STATEMENT",
                                       "EXECUTIVE",
                                       "A3",
                                       "A4",
                                       "A4SMALL",
                                       "A5",
                                       "B4",
                                       "B5",
                                       "FOLIO",
                                       "QUARTO",
                                       "10X14",
                                       "11X17",
                                       "NOTE",
                                       "ENVELOPE_9",
                                       "ENVELOPE_10",
                                       "ENVELOPE_11",
                                       "ENVELOPE_12",
                                       "ENVELOPE_14",
                                       "CSHEET",
                                       "DSHEET",
                                       "ESHEET",
                                       "ENVELOPE_DL",
                                       "ENVELOPE_C5",
                                       "ENVELOPE_C3",
                                       "ENVELOPE_C4",
                                       "ENVELOPE_C6",
                                       "ENVELOPE_C65",
                                       "ENVELOPE_B4",
                                       "ENVELOPE_B5",
                                       "ENVELOPE_B6",
                                       "ENVELOPE_ITALY",
                                       "ENVELOPE_MONARCH",
                                       "ENVELOPE_PERS",
                                       "FANFOLD_US",
                                       "FANFOLD_GER",
                                       "FANFOLD_LGL_GER",
                                       "ISO_B4",
                                       "JAPANESE_POSTCARD",
                                       "9X11",
                                       "10X11",
                                       "15X11",
                                       "ENVELOPE_INV",
                                       "LETTER_EXTRA",
                                       "LEGAL_EXTRA",
                                       "TABLOID_EXTRA",
                                       "A4_EXTRA",
                                       "LETTER_TRANSVERSE",
                                       "A4_TRANSVERSE",
                                       "LETTER_XTRA_TRANS",
                                       "A_PLUS",
                                       "B_PLUS",
                                       "LETTER_PLUS",
                                       "A4_PLUS",
                                       "A5_TRANSVERSE",
                                       "B5_TRANSVERSE",
                                       "A3_EXTRA",
                                       "A5_EXTRA",
                                       "B5_EXTRA",
                                       "A2",
                                       "A3_TRANSVERSE",
                                       "A3_EXTRA_TRANS"};
  std::vector<std::pair<std::string, rt::Value>> entries;
  // The number follows from the place in the list, so the order of the names must not change. A4
  // is the ninth and gets 9, the default of field 18; ENVELOPE_INV gets 47, LETTER_EXTRA 50 and
  // A3_EXTRA_TRANS 68.
  int number = 0;
  for (const char* name : kNames) {
    // The numbers 48 and 49 name no paper.
    number = number == 47 ? 50 : number + 1;
    entries.emplace_back(rt::PADR(name, 17), rt::Value(number));
  }
  return listOf(entries);
}

// The values are logical because field 19 holds whether the page is landscape.
rt::Value orientationList() { return listOf({{"Pionowo", rt::Value(false)}, {"Poziomo", rt::Value(true)}}); }

// The values are dots per inch, as field 20 stores them; the first entry is the default of a new
// record.
rt::Value qualityList() {
  return listOf({{"Szybki (300)", rt::Value(300)},
                 {"Normalny (600)", rt::Value(600)},
                 {"Lepszy (720)", rt::Value(720)},
                 {"Najlepszy (1200)", rt::Value(1200)}});
}

rt::Value pageCharSetList() {
  // HANGEUL_CHARSET and HANGUL_CHARSET are two names of one number, 129, so a record holding 129
  // cannot tell which of them was picked.
  static const std::pair<const char*, int> kSets[] = {
      {"ANSI_CHARSET", 0},          {"DEFAULT_CHARSET", 1},    {"SYMBOL_CHARSET", 2},
      {"MAC_CHARSET", 77},          {"SHIFTJIS_CHARSET", 128}, {"HANGEUL_CHARSET", 129},
      {"HANGUL_CHARSET", 129},      {"JOHAB_CHARSET", 130},    {"GB2312_CHARSET", 134},
      {"CHINESEBIG5_CHARSET", 136}, {"GREEK_CHARSET", 161},    {"TURKISH_CHARSET", 162},
      {"VIETNAMESE_CHARSET", 163},  {"HEBREW_CHARSET", 177},   {"ARABIC_CHARSET", 178},
      {"BALTIC_CHARSET", 186},      {"RUSSIAN_CHARSET", 204},  {"THAI_CHARSET", 222},
      {"EASTEUROPE_CHARSET", 238},  {"OEM_CHARSET", 255}};
  std::vector<std::pair<std::string, rt::Value>> entries;
  for (const auto& [name, value] : kSets) entries.emplace_back(rt::PADR(name, 19), rt::Value(value));
  return listOf(entries);
}

// MAZOVIA has 256, a number above those of the page printer's sets, so it cannot be mistaken for
// one of them in field 14.
rt::Value rawCharSetList() {
  return listOf({{"EASTEUROPE_CHARSET ", rt::Value(238)},
                 {"CP 852       ", rt::Value(255)},
                 {"MAZOVIA      ", rt::Value(256)}});
}

rt::Value fontList(const std::vector<std::string>& names) {
  rt::Value list = DDARNEW();
  for (const std::string& name : names) DDARADD(list, rt::Value(name), rt::Value(name));
  return list;
}

// Shows the second field of a driver line and stores the first, the name by which PRNGETDOTDRIVER
// finds the driver. The block never returns true, so reading goes on past each driver, and a file
// that cannot be read leaves the list empty.
rt::Value WINDOTDRVRSLIST() {
  rt::Value list = DDARNEW();
  int dataLines = 0;
  READTEXTFILE(installationDirectory() + "PRINTERS.CFG", rt::Value(rt::makeBlock([&](rt::Args& a) {
                 if (!a[0].isArray() || a[0].array()->size() == 0) return rt::Value();
                 const rt::Array& fields = *a[0].array();
                 // Blank lines are left out of the count, as in PRNGETDOTDRIVER; otherwise one
                 // above the headings would make the label line pass for a driver.
                 if (fields.size() == 1 && fields.get(1).textOr().empty()) return rt::Value();
                 // The first two lines are the code numbers and their labels, not drivers.
                 if (++dataLines > 2 && fields.size() >= 2)
                   DDARADD(list, rt::Value(std::string(fields.get(2).textOr())),
                           rt::Value(std::string(fields.get(1).textOr())));
                 return rt::Value();
               })));
  return list;
}

// The pointer stays owned here and ends with the next WINREFRESHFONT or dropMeasuringPrinter, so
// ask for it each time instead of keeping it.
Win_StdPrn* measuringPrinter() { return measure().printer.get(); }

void dropMeasuringPrinter() { measure().printer.reset(); }

const std::vector<std::string>& pageSizeTexts() { return measure().texts; }

// Builds the warning for the flagged sides, or "" when there are none, which CHKMARGINS takes as
// nothing to ask.
std::string marginQuestion(bool left, bool right, bool top, bool bottom) {
  std::string names;
  if (left) names += "lewy,";
  if (right) names += "prawy,";
  if (top) names += "górny,"_cp852;
  if (bottom) names += "dolny,";
  if (names.empty()) return "";
  // Takes off the comma left after the last name.
  names.pop_back();
  // The length tells one name from several: a single one has at most 5 letters, while the shortest
  // pair, "lewy,prawy", has 10. That chooses between the singular and the plural sentence.
  return (names.size() < 7 ? "Margines " + names + " może"_cp852 : "Marginesy " + names + " mogą"_cp852) +
         " leżeć poza obszarem drukowania."_cp852;
}

// Takes the margins of the named sides from the record, gives them to the measuring printer and
// tests them against its printable area. False sends the user back to the field. Without a
// measuring printer there is nothing to test and the field passes.
bool CHKMARGINS(bool final, const std::string& sides) {
  Win_StdPrn* printer = measuringPrinter();
  if (printer == nullptr) return true;
  const double(&before)[4] = printer->margins();
  // Copied before SetMargins is called, since `before` refers to the printer's own margins; the
  // copy is what "Powrót" puts back.
  const double kept[4] = {before[0], before[1], before[2], before[3]};
  double mm[4] = {kept[0], kept[1], kept[2], kept[3]};
  bool flagged[4] = {false, false, false, false};
  // Dots per millimetre: 300 dpi gives about 11.81.
  const double dots = printer->dpi() / 25.4;
  for (const char side : rt::UPPER(sides)) {
    const std::size_t at = std::string_view("LRTB").find(side);
    if (at == std::string_view::npos) continue;
    // L, R, T and B stand at 0 to 3, matching fields 23 to 26. Sides not named keep the printer's
    // margin and are not flagged.
    mm[at] = number(23 + static_cast<int>(at));
    // A PDF page is printable to its edges: only a margin off the page lies outside.
    const bool across = at < 2;
    // Left and top margins are measured from the page's start, right and bottom ones back from its
    // far edge. On a page 2480 dots wide at 300 dpi a right margin of 10 mm ends at about 2361.9,
    // which must not exceed MaxRightMargin.
    const double edge = at == 0 || at == 2
                            ? mm[at] * dots
                            : (across ? printer->pageWidth() : printer->pageHeight()) - mm[at] * dots;
    const double low = across ? printer->MinLeftMargin : printer->MinTopMargin;
    const double high = across ? printer->MaxRightMargin : printer->MaxBottomMargin;
    flagged[at] = edge < low || edge > high;
  }
  printer->SetMargins(mm);
  const std::string question = marginQuestion(flagged[0], flagged[1], flagged[2], flagged[3]);
  // While the user is still moving between fields the margins are applied without a question; it
  // waits for the final check.
  if (!final || question.empty()) return true;
  AlertOptions options;
  options.fourth = rt::Value(3);
  const int answer = MYALERT(
      rt::Value(question),
      rt::arrayOf({rt::Value("Powrót"_cp852), rt::Value("Domyślny"_cp852), rt::Value("Zatwierdź"_cp852)}),
      options);
  // "Powrót" restores the printer's margins but not the record, whose fields still hold what was
  // typed for the user to correct.
  if (answer == 1) {
    printer->SetMargins(kept);
    return false;
  }
  if (answer == 2) {
    // The edges of the printable area turned back into millimetres. "Domyślny" replaces the four
    // margins together, in printer and record, even when a single one was flagged.
    const double limits[4] = {
        printer->MinLeftMargin / dots, (printer->pageWidth() - printer->MaxRightMargin) / dots,
        printer->MinTopMargin / dots, (printer->pageHeight() - printer->MaxBottomMargin) / dots};
    printer->SetMargins(limits);
    for (int m = 0; m < 4; ++m) PRNCONFGET(23 + m, rt::Value::number(limits[m]));
  }
  // "Zatwierdź", or an answer other than the first two, keeps the margins as entered.
  return true;
}

bool WINREFRESHFONT(bool final, const std::string& name, int, int, const std::string& sides) {
  Measure& m = measure();
  // The page is measured afresh with everything the record now says: paper, orientation,
  // quality, the font and its character set, and the margins.
  PrinterSettings settings = settingsFromRecord();
  // Replaces the previous measuring printer, so pointers to that one end here.
  m.printer = std::make_unique<Win_StdPrn>("/dev/null", settings);
  // Blanked first, so a failed or refused measurement does not leave the sizes of the old settings
  // on the screen.
  m.texts = {"", ""};
  if (!m.printer->Create()) {
    m.printer.reset();
    // True although nothing was measured: a printer that cannot be created must not hold the user
    // in the field. CHKMARGINS then finds no printer and passes too.
    return true;
  }
  (void)name;
  if (!sides.empty() && !CHKMARGINS(final, sides)) return false;
  // Rows and columns count from 0, so the highest one plus 1 is the number that fits: a MaxRow of
  // 65 shows 66.
  m.texts = {" wyliczona wys. str. w znakach:" + rt::TRANSFORM(rt::Value(m.printer->MaxRow() + 1), "999"),
             "wyliczona szer. str. w znakach:" + rt::TRANSFORM(rt::Value(m.printer->MaxCol() + 1), "999")};
  return true;
}

// Makes the get/set block that ties a form field to record field n: a value sets it, nil or no
// argument just reads. False is a value here, which the check boxes need. The block holds the
// number and not the record, so it follows the current record even after that has been replaced.
rt::BlockRef recordField(int n) {
  return rt::makeBlock([n](rt::Args& a) {
    if (a.count() > 0 && !a[0].isNil()) PRNCONFGET(n, a[0]);
    return PRNCONFGET(n);
  });
}

// The list comes as a shared pointer so that its contents can be exchanged while the form is open;
// caption and action look into it when they run. Mind the order of the last two parameters:
// `valid` comes before `when`, the reverse of checkButton.
BGetRef dropDownButton(const std::string& prompt, std::shared_ptr<rt::Value> list, rt::BlockRef getSet,
                       int row, int column, const std::string& help, rt::BlockRef valid, rt::BlockRef when) {
  auto caption = rt::makeBlock([list, getSet](rt::Args&) { return rt::Value(DDARDISPLAY(*list, getSet)); });
  auto action = rt::makeBlock([list, getSet](rt::Args& a) {
    if (auto field = std::dynamic_pointer_cast<ui::Get>(a[0].object())) {
      DDAREDIT(*field, *list, getSet);
      // Shown again at once, because the caption is worked out from the stored value and has just
      // changed.
      field->display();
    }
    return rt::Value();
  });
  BGetRef field =
      BUTTONNEW(rt::Value(caption), rt::Value(action), help.empty() ? rt::Value() : rt::Value(help),
                rt::Value(row), rt::Value(column), kButtonDropDown, std::move(when), std::move(valid));
  setCargoSlot(*field, kSlotPrompt, rt::Value(prompt));
  return field;
}

BGetRef checkButton(const std::string& prompt, rt::BlockRef getSet, int row, int column,
                    const std::string& help, rt::BlockRef when, rt::BlockRef valid) {
  auto caption = rt::makeBlock([prompt, getSet](rt::Args&) {
    return rt::Value(prompt + (getSet->call().logicalOr(false) ? "[X]" : "[ ]"));
  });
  auto toggle = rt::makeBlock([getSet](rt::Args&) {
    // Reads the field and writes its opposite; a field that holds no logical value counts as off,
    // so the first toggle switches it on.
    getSet->call(rt::Value(!getSet->call().logicalOr(false)));
    return rt::Value(true);
  });
  return BUTTONNEW(rt::Value(caption), rt::Value(toggle), help.empty() ? rt::Value() : rt::Value(help),
                   rt::Value(row), rt::Value(column), kButtonCheck, std::move(when), std::move(valid));
}

// The text is a function asked at display time, which lets a label follow values that change while
// the form is open, such as the page size.
BGetRef labelButton(std::function<std::string()> text, int row, int column) {
  auto caption = rt::makeBlock([text](rt::Args&) { return rt::Value(text()); });
  return BUTTONNEW(rt::Value(caption), {}, {}, rt::Value(row), rt::Value(column), kButtonLabel);
}

BGetRef pushButton(const std::string& caption, std::function<void()> action, int row, int column,
                   std::function<bool()> enabled) {
  auto run = rt::makeBlock([action](rt::Args&) {
    action();
    return rt::Value();
  });
  // Stays empty when no `enabled` was given, which leaves the button without a condition.
  rt::BlockRef when;
  if (enabled) when = rt::makeBlock([enabled](rt::Args&) { return rt::Value(enabled()); });
  return BUTTONNEW(rt::Value(caption), rt::Value(run), {}, rt::Value(row), rt::Value(column), kButtonAction,
                   std::move(when));
}

void redisplayForm() {
  // Walks the form's fields from 1 until GETFROMLIST has no more to give.
  for (int i = 1; ui::GetRef field = GETFROMLIST(i); ++i) field->display();
}

namespace {

// Runs WINREFRESHFONT from a field's check: the second argument says whether it is the final one.
rt::BlockRef refreshing(const std::string& name, const std::string& sides,
                        std::function<bool()> accept = {}) {
  return rt::makeBlock([name, sides, accept](rt::Args& a) {
    // The extra test comes first, so a refused value causes no measurement.
    if (accept && !accept()) return rt::Value(false);
    // A call without the second argument counts as one made during editing, so no margin question
    // comes up.
    const bool final = a.count() > 1 && a[1].logicalOr(false);
    const bool ok = WINREFRESHFONT(final, name, 4, 40, sides);
    // Done even when the check failed: the size labels may have been blanked, and "Domyślny" may
    // have rewritten margins shown in other fields.
    redisplayForm();
    return rt::Value(ok);
  });
}

// The field edits the record directly through recordField, so by the time `valid` runs the new
// number is already there to be measured.
rt::Value numberField(int n, const std::string& picture, const std::string& prompt, int row, int column,
                      rt::BlockRef valid, const std::string& help = {}, const std::string& after = {}) {
  const std::string variable = "nPrn" + std::to_string(n);
  return rt::Value(ALERTGET(recordField(n), rt::Value(variable), picture, nullptr, std::move(valid),
                            rt::Value(prompt), after.empty() ? rt::Value() : rt::Value(after),
                            help.empty() ? rt::Value() : rt::Value(help), {}, rt::Value(row),
                            rt::Value(column)));
}

void pagePrinterForm(rt::Array& form, const std::string& name) {
  // The font lists depend on the measuring printer and on the character set in field 14, so
  // WINREFRESHFONT has to run before this form is built.
  auto fonts = std::make_shared<rt::Value>(fontList(WINFONTSLIST(measuringPrinter(), int(number(14)))));
  auto oemFonts = std::make_shared<rt::Value>(fontList(WINOEMFONTSLIST(measuringPrinter())));
  auto charSets = std::make_shared<rt::Value>(pageCharSetList());
  const auto shared = [](rt::Value list) { return std::make_shared<rt::Value>(std::move(list)); };
  form.add(labelButton([] { return std::string(70, '-'); }, 0, 0)->self());
  // Entering the character set shows the page size again; its final check lists the set's fonts.
  auto showSize = rt::makeBlock([name](rt::Args&) {
    WINREFRESHFONT(false, name, 4, 40);
    redisplayForm();
    return rt::Value(true);
  });
  // Puts new lists behind the shared pointers, so the two font drop-downs built below show them
  // without being made again. Before the final check the lists stay as they are.
  auto rebuildFonts = rt::makeBlock([fonts, oemFonts](rt::Args& a) {
    if (a.count() > 1 && a[1].logicalOr(false)) {
      *fonts = fontList(WINFONTSLIST(measuringPrinter(), int(number(14))));
      *oemFonts = fontList(WINOEMFONTSLIST(measuringPrinter()));
    }
    return rt::Value(true);
  });
  form.add(dropDownButton("                    Zestaw znaków: "_cp852, charSets, recordField(14), 1, 0, {},
                          rebuildFonts, showSize)
               ->self());
  form.add(dropDownButton("                         Czcionka: ", fonts, recordField(13), 2, 0)->self());
  form.add(dropDownButton("  Czcionka dla wydruku formularzy: ", oemFonts, recordField(21), 3, 0)->self());
  // With no sides named the page is measured again but its margins are not questioned.
  form.add(numberField(15, "99", "   Wielkość czcionki (w punktach): "_cp852, 4, 0, refreshing(name, "")));
  form.add(numberField(16, "99", "Szerokość czcionki (znaki na cal): "_cp852, 5, 0, refreshing(name, "")));
  form.add(dropDownButton("                   Rodzaj papieru: ", shared(paperFormList()), recordField(18), 6,
                          0, {}, refreshing(name, ""))
               ->self());
  form.add(dropDownButton("                       Orientacja: ", shared(orientationList()), recordField(19),
                          7, 0, {}, refreshing(name, ""))
               ->self());
  // No check is attached here, so a new quality shows its effect at the next measurement, started
  // by another field.
  form.add(dropDownButton("                   Jakość wydruku: "_cp852, shared(qualityList()), recordField(20),
                          8, 0)
               ->self());
  form.add(checkButton("     Wysunięcie strony po wydruku: "_cp852, recordField(6), 9, 0)->self());
  form.add(labelButton([] { return std::string("Marginesy (w mm)"); }, 10, 0)->self());
  // The left margin's check goes over all four sides; the other three test just their own.
  form.add(numberField(23, "9999", " Lewy: ", 10, 16, refreshing(name, "LRTB")));
  form.add(numberField(24, "9999", "Prawy: ", 10, 28, refreshing(name, "R")));
  form.add(numberField(25, "9999", "Górny: "_cp852, 10, 40, refreshing(name, "T")));
  form.add(numberField(26, "9999", "Dolny: ", 10, 52, refreshing(name, "B")));
  // These two labels stand beside the font size and density fields and read the texts anew at
  // display, so redisplayForm is enough to bring them up to date.
  form.add(labelButton([] { return pageSizeTexts()[0]; }, 4, 40)->self());
  form.add(labelButton([] { return pageSizeTexts()[1]; }, 5, 40)->self());
  form.add(pushButton(
               "Test raportu",
               [name] {
                 WINASSISTRPT(name);
                 redisplayForm();
               },
               12, 0)
               ->self());
  form.add(pushButton(
               "Test formularza", [] { WINTSTFRM(); }, 12, 15)
               ->self());
  form.add(BUTTONOK({}, {}, rt::Value(12), rt::Value(35))->self());
}

// No measuring is needed here: page width and length are typed in directly as characters and
// lines, so the fields test plain lower bounds instead of calling WINREFRESHFONT.
void rawPrinterForm(rt::Array& form) {
  const auto shared = [](rt::Value list) { return std::make_shared<rt::Value>(std::move(list)); };
  form.add(labelButton([] { return std::string(67, '-'); }, 0, 0)->self());
  form.add(dropDownButton("                     Sterownik: ", shared(WINDOTDRVRSLIST()), recordField(2), 1, 0,
                          "_PRNDRVR")
               ->self());
  form.add(dropDownButton("                 Zestaw znaków: "_cp852, shared(rawCharSetList()), recordField(14),
                          2, 0)
               ->self());
  // Tests the value already stored in the record, and the bound itself is refused: the smallest
  // width taken is 31 and the smallest length 6.
  const auto above = [](int n, double low) {
    return rt::makeBlock([n, low](rt::Args&) { return rt::Value(number(n) > low); });
  };
  form.add(numberField(4, "999", "              Szerokość strony: "_cp852, 3, 0, above(4, 30), "_PRNWIDTH",
                       " znaków trybu podstawowego"_cp852));
  form.add(numberField(3, "99999", "                Długość strony: "_cp852, 4, 0, above(3, 5), "_PRNLENGTH",
                       " linii"));
  // Paper fed automatically is the rule; only a printer the server knows may do otherwise.
  auto feedWhen = rt::makeBlock([](rt::Args&) {
    // Set on entering the field, before the answer is given, so when the server does not know the
    // printer the record is left with automatic feed on.
    PRNCONFGET(5, rt::Value(true));
    return rt::Value(ISPRNDEVICE(std::string(PRNCONFGET(1).textOr())) > 0);
  });
  form.add(
      checkButton("Automatyczne podawanie papieru: ", recordField(5), 5, 0, "_PRNFANFOL", feedWhen)->self());
  form.add(checkButton("  Wysunięcie strony po wydruku: "_cp852, recordField(6), 6, 0, "_PRNEJECT")->self());
  form.add(pushButton(
               "Test raportu", [] { WINTSTRPT(); }, 8, 0)
               ->self());
  form.add(pushButton(
               "Test formularza", [] { WINTSTFRM(); }, 8, 15)
               ->self());
  form.add(BUTTONOK({}, {}, rt::Value(8), rt::Value(35))->self());
}

}  // namespace

void WINPRNSETPARAM(int, const std::string& name, int) {
  // The form's fields write straight into the current record, so a copy must be taken before it
  // opens; it is the only way back when the user gives up.
  const rt::Value kept = PRNCONFSG();
  // Field 22 set to 1 means a raw printer; other values get the page printer's form.
  const bool raw = number(22) == 1;
  // Must come before the form is built, which lists fonts for the measuring printer and shows the
  // measured page size.
  if (!raw) WINREFRESHFONT(false, name, 4, 40);
  rt::ArrayRef form = rt::Array::make();
  if (raw)
    rawPrinterForm(*form);
  else
    pagePrinterForm(*form, name);
  const std::string title = (raw ? "Drukarka igłowa: "_cp852 : "Drukarka standardowa: ") + name;
  // Answer 1 keeps the changes; with a different answer, leaving by Esc included, the record goes
  // back to the copy.
  if (MYALERT(rt::Value(title), rt::Value(form)) != 1) PRNCONFSG(kept);
  // Dropped last, since the form's fields use it as long as the dialog runs.
  dropMeasuringPrinter();
}

namespace {

// The object passed serves as a sign that there is a printer; the one used is the default printer.
// Null when the object is nil or that printer is not a page printer, and the functions below then
// return 0 or do nothing.
Win_StdPrn* currentPagePrinter(const rt::Value& object) {
  if (object.isNil()) return nullptr;
  return dynamic_cast<Win_StdPrn*>(GETDEFPRINTER());
}

// Cuts the fraction off: 10 mm at 300 dpi is 118.11 and gives 118.
int dotsAcross(const Win_StdPrn& p, double mm) { return static_cast<int>(std::trunc(mm * p.dpi() / 25.4)); }

}  // namespace

int RECALCLEFTMARGIN(const rt::Value& object, double mm) {
  const Win_StdPrn* p = currentPagePrinter(object);
  return p == nullptr ? 0 : dotsAcross(*p, mm);
}

// Same sum as for the left margin, because one dpi value serves both directions.
int RECALCTOPMARGIN(const rt::Value& object, double mm) { return RECALCLEFTMARGIN(object, mm); }

int RECALCRIGHTMARGIN(const rt::Value& object, double mm) {
  const Win_StdPrn* p = currentPagePrinter(object);
  if (p == nullptr) return 0;
  // The left margin is taken off as well, so the result counts from there and not from the paper's
  // edge. On a page 2480 dots wide at 300 dpi, with 10 mm on both sides: 2480 - 118 - 118 + 1 =
  // 2245.
  return static_cast<int>(p->pageWidth()) - dotsAcross(*p, mm) - dotsAcross(*p, p->margins()[0]) + 1;
}

int RECALCBOTTOMMARGIN(const rt::Value& object, double mm) {
  const Win_StdPrn* p = currentPagePrinter(object);
  if (p == nullptr) return 0;
  // The counterpart downwards, with the top margin taken off: 3508 dots at 300 dpi, 10 mm at the
  // bottom and 20 mm at the top give 3508 - 118 - 236 + 1 = 3155.
  return static_cast<int>(p->pageHeight()) - dotsAcross(*p, mm) - dotsAcross(*p, p->margins()[2]) + 1;
}

int RECALCWIDTH(const rt::Value& object) {
  const Win_StdPrn* p = currentPagePrinter(object);
  // Asks the printer for its density instead of reading field 16, which the script functions leave
  // unchanged.
  return p == nullptr ? 0 : p->cpi();
}

namespace {
void scriptOnPagePrinter(const rt::Value& object, bool on, bool super) {
  Win_StdPrn* p = currentPagePrinter(object);
  if (p == nullptr) return;
  // Taken from the record and not from the printer, so switching on twice does not double twice:
  // with 10 in field 16 the density is 20 while on and 10 again once off.
  const int cpi = static_cast<int>(number(16));
  // Half the height at twice the density keeps the letters' shape.
  p->SetDensity(on ? 2 * cpi : cpi);
  if (super)
    p->SuperScript(on);
  else
    p->SubScript(on);
}
}  // namespace

void WINSUPERSCRIPT(const rt::Value& object, bool on) { scriptOnPagePrinter(object, on, true); }
void WINSUBSCRIPT(const rt::Value& object, bool on) { scriptOnPagePrinter(object, on, false); }

}  // namespace kvor
