/*
 * Exports transfer records in two stages. The list is split by payer and tidied, and the first six
 * characters of each payer's account choose a writer routine, called by name with the group and a
 * counter it fills. WOXEKSPORT, defined here, is one such writer: it asks for a file name and
 * stores the records as sections of an INI file, or a single summary order in collective mode. The
 * slip symbol is one static string shared by dialog, setter and file writer.
 * registerTransferExportRoutines has to run before the export, because a writer that is not
 * registered is passed over.
 */
#include "kvor/finance/transfer_export.h"

#include <memory>
#include <vector>

#include "kvor/base/data_set_descriptor.h"
#include "kvor/base/paths.h"
#include "kvor/data/output_file_names.h"
#include "kvor/finance/bank_dictionary.h"
#include "kvor/finance/directory_browser.h"
#include "kvor/finance/transfer_print.h"
#include "kvor/screen/alert.h"
#include "kvor/screen/bget.h"
#include "kvor/screen/buttons.h"
#include "kvor/screen/drop_down.h"
#include "kvor/start/plain_ini_file.h"
#include "os/files.h"
#include "rt/cp852_literal.h"
#include "rt/dates.h"
#include "rt/numbers.h"
#include "rt/routines.h"
#include "rt/sets.h"
#include "rt/strings.h"
#include "rt/transform.h"

namespace kvor {

using namespace rt::cp852_literals;

namespace {

// A parameter file longer than this is not the partner program's and is not read.
constexpr uint64_t kParameterFileLimit = uint64_t{1} << 20;
constexpr int kNameWidth = 64;
// The symbols SETFPRZ4 accepts. READFORMPRZ offers the same three, so a symbol added to its list
// has to be added here too, or choosing it would change nothing.
constexpr const char* kSlipSymbols[] = {"BPW_1", "BPW2_1", "BPW4_1"};

// Empty means that no format has been chosen yet, which makes WOXWRITETO open the dialog.
std::string& slipSymbol() {
  static std::string symbol;
  return symbol;
}

std::string element(const rt::Value& record, size_t n) {
  return record.isArray() ? std::string(record.array()->get(n).textOr()) : std::string();
}

// Runs of blanks reduced to one, the ends trimmed; what is not text becomes empty text.
rt::Value tidied(const rt::Value& v) {
  if (!v.isText()) return rt::Value("");
  std::string out;
  // A blank is kept only after some other character, so "  AB   C  " becomes "AB C ". The one
  // blank that can remain at the end is left to TRIM.
  for (char c : v.text())
    if (c != ' ' || (!out.empty() && out.back() != ' ')) out += c;
  return rt::Value(rt::TRIM(out));
}

std::string twoDigits(int n) { return rt::PADL(std::to_string(n), 2, '0'); }

// One group a payer: records of equal payer's bank name and account, in the order the payers first
// appear.
std::vector<rt::ArrayRef> payerGroups(const rt::Array& transfers) {
  std::vector<rt::ArrayRef> groups;
  for (const rt::Value& record : transfers.items()) {
    // Entries that are not arrays drop out here, which lets PRZEKSPORT read the elements of a
    // grouped record without checking.
    if (!record.isArray()) continue;
    rt::ArrayRef* home = nullptr;
    for (rt::ArrayRef& g : groups)
      if (element(g->get(1), 1) == element(record, 1) && element(g->get(1), 4) == element(record, 4))
        home = &g;
    // The pointer is used at once and found anew for the next record, because emplace_back may
    // move the groups. A new group gets its record right away, so get(1) above never meets an
    // empty group.
    if (home == nullptr) home = &groups.emplace_back(rt::Array::make());
    (*home)->add(record);
  }
  return groups;
}

// The number of records the writer of the group's bank wrote; 0 when the bank has none.
int exportGroup(const rt::ArrayRef& group, int mode, const rt::Value& layout) {
  const ExportStandard* standard = ABANKBLSCAN(rt::Value(rt::LEFT(element(group->get(1), 4), 6)));
  if (standard == nullptr || !rt::routineExists(standard->writer)) return 0;
  rt::Value counter(0);
  rt::Args args;
  args.push(rt::Value(group));
  args.pushRef(counter);
  std::vector<rt::Value> variant;
  for (const auto& [position, value] : standard->extra) {
    // Positions count from 1 in the writer's argument list, and the first two belong to the group
    // and the counter. A lone entry for position 5 grows the list to three values and fills the
    // third; positions 3 and 4 go out as default values.
    if (position < 3) continue;
    if (variant.size() < size_t(position - 2)) variant.resize(size_t(position - 2));
    variant[size_t(position - 3)] = value;
  }
  // Only the partner program's writer reads the print mode and the attachment layout.
  if (standard->writer == "WOXEKSPORT") variant = {rt::Value(mode), layout};
  for (const rt::Value& v : variant) args.push(v);
  rt::callRoutine(standard->writer, args);
  // The writer reports through the reference pushed above. If it leaves the counter alone, as
  // WOXEKSPORT does when the user gives up, the 0 stands.
  return static_cast<int>(counter.numOr(0));
}

// The value of a data file's key: numbers right-aligned in their default width, dates as the date
// format stands, texts as they are.
std::string keyValue(const rt::Value& v) {
  if (v.isNumber()) return rt::STR(v);
  if (v.isDate()) return rt::DTOC(v.date());
  return std::string(v.textOr());
}

// The transfer-record elements the partner program reads, in element order, with their key numbers.
constexpr std::pair<size_t, int> kWoxFields[] = {{2, 9}, {4, 8}, {6, 1},   {7, 99},
                                                 {8, 4}, {9, 7}, {10, 11}, {11, 23}};

// Guard that switches the global date settings, which keyValue's DTOC follows, and puts the former
// ones back when it goes out of scope, also on an early return. While it lives, day 7 of month 3
// is written as 07-03 and the four-digit year.
class DateFormatKept {
 public:
  DateFormatKept() : format_(rt::sets().dateFormat), century_(rt::sets().century) {
    rt::sets().dateFormat = "dd-mm-yyyy";
    rt::sets().century = true;
  }
  ~DateFormatKept() {
    rt::sets().dateFormat = format_;
    rt::sets().century = century_;
  }
  DateFormatKept(const DateFormatKept&) = delete;
  DateFormatKept& operator=(const DateFormatKept&) = delete;

 private:
  std::string format_;
  bool century_;
};

// Sections are numbered from 1 (form_1, form_2), and their count is stored apart under
// "formularze". The entries of `forms` must be arrays.
bool writeForms(PlainIniFile& ini, const std::vector<rt::Value>& forms) {
  bool ok = ini.SETVALUE("formularze", "count", std::to_string(forms.size())).has_value();
  for (size_t i = 0; i < forms.size(); ++i) {
    const std::string section = "form_" + std::to_string(i + 1);
    const rt::Value& form = forms[i];
    // The call stands before `&& ok`, so it runs even after an earlier failure; the other way
    // round, the first failure would keep the remaining keys from being set.
    ok = ini.SETVALUE(section, "wox_ident", rt::ALLTRIM(element(form, 6))).has_value() && ok;
    ok = ini.SETVALUE(section, "symbol", slipSymbol()).has_value() && ok;
    ok = ini.SETVALUE(section, "edit", "1").has_value() && ok;
    ok = ini.SETVALUE(section, "calc", "1").has_value() && ok;
    ok = ini.SETVALUE(section, "CodePage", "CP852").has_value() && ok;
    // A pair holds the element and its key number: {6, 1} stores element 6 under "P1", {11, 23}
    // stores the date under "P23".
    for (const auto& [n, key] : kWoxFields)
      ok = ini.SETVALUE(section, "P" + std::to_string(key), keyValue(form.array()->get(n))).has_value() && ok;
  }
  return ok;
}

}  // namespace

bool PRZEKSPORT(const rt::Value& transfers, int mode, const rt::Value& layout) {
  rt::CallFrame frame("PRZEKSPORT");
  int total = 0;
  if (transfers.isArray()) {
    for (const rt::ArrayRef& group : payerGroups(*transfers.array())) {
      // Elements 9 (the amount) and 11 (the date) are left out because tidied turns whatever is
      // not text into an empty string, which would wipe them.
      for (const rt::Value& record : group->items())
        for (size_t n = 1; n <= record.array()->size(); ++n)
          if (n != 9 && n != 11) record.array()->at(n) = tidied(record.array()->get(n));
      total += exportGroup(group, mode, layout);
    }
  }
  MYALERT(rt::Value("Zakończono eksport przelewów.;Poprawnie przepisano "_cp852 +
                    rt::TRANSFORM(rt::Value(total), "99999") + " przelewów."_cp852));
  return true;
}

std::string SETFPRZ4(const rt::Value& symbol) {
  std::string before = slipSymbol();
  if (symbol.isText())
    for (const char* s : kSlipSymbols)
      if (symbol.text() == s) slipSymbol() = s;
  return before;
}

void forgetSlipSymbol() { slipSymbol().clear(); }

void READFORMPRZ() {
  rt::CallFrame frame("READFORMPRZ");
  // The default goes in before the dialog opens, so WOXWRITETO has a symbol to write even when the
  // dialog is left without a choice.
  if (slipSymbol().empty()) slipSymbol() = "BPW4_1";
  rt::Value list = DDARNEW(rt::Value(1));
  DDARADD(list, rt::Value("1 odcinek na stronie"), rt::Value("BPW_1"));
  DDARADD(list, rt::Value("2 odcinki na stronie"), rt::Value("BPW2_1"));
  DDARADD(list, rt::Value("4 odcinki na stronie"), rt::Value("BPW4_1"));
  // The choice takes effect as it is made, not on leaving the dialog.
  rt::BlockRef getSet = rt::makeBlock([](rt::Args& a) {
    if (a.count() > 0) SETFPRZ4(a[0]);
    return rt::Value(slipSymbol());
  });
  rt::BlockRef caption =
      rt::makeBlock([list, getSet](rt::Args&) { return rt::Value(DDARDISPLAY(list, getSet)); });
  rt::BlockRef open = rt::makeBlock([list, getSet](rt::Args& a) {
    if (auto field = std::dynamic_pointer_cast<ui::Get>(a[0].object())) {
      DDAREDIT(*field, list, getSet);
      field->display();
    }
    return rt::Value();
  });
  BGetRef choice = BUTTONNEW(rt::Value(caption), rt::Value(open), {}, 0, 0, kButtonDropDown);
  GETCARGOPREPARE(*choice, rt::Value("RKB_PRZ"), rt::Value("Format wydruku przelewów: "_cp852));
  rt::Value form = rt::arrayOf({rt::Value(choice), rt::Value(BUTTONOK({}, {}, 2, 14))});
  if (MYALERT(rt::Value("Format przelewów"_cp852), form) == 0)
    MYALERT(rt::Value("Zrezygnowano z ustawienia formatu przelewów."_cp852));
}

rt::Value GETDTAPATH() {
  rt::CallFrame frame("GETDTAPATH");
  const std::string file = PATHSLASH(SETDRVRPAR(23).textOr()) + "WXPARAM.INI";
  const os::Result<uint64_t> size = os::fileSize(file);
  // A file that cannot be read gives nothing, a directory that is not named gives an empty text;
  // READFILENAME treats both alike and falls back to the bank's directory.
  if (!os::isOrdinaryFile(file) || !size.ok() || size.value > kParameterFileLimit) return {};
  PlainIniFile ini;
  if (!ini.OPENFILE(file, PlainIniFile::kReadOnly)) return {};
  const rt::Value set = SETDRVRPAR(1);
  // STR pads the number on the left, so the blanks are taken out: set 3 gives the section
  // "PARAMS_3_Generator formularzy".
  const std::string number = rt::STRTRAN(set.isNumber() ? rt::STR(set) : std::string(set.textOr()), " ");
  std::string path = ini.GETVALUE("PARAMS_" + number + "_Generator formularzy", "DirKvor", "");
  ini.CLOSE();
  // A directory name holds no control characters; a value with them names none.
  for (unsigned char c : path)
    if (c < ' ') return rt::Value("");
  return rt::Value(path);
}

bool CHECKFILE(std::string& name, bool required, const std::string& extension) {
  rt::CallFrame frame("CHECKFILE");
  std::string field = name;
  const int code = NEWVALIDFILE(field, rt::Value(extension), rt::Value(required), rt::Value(1));
  const std::string shown = rt::ALLTRIM(field);
  switch (code) {
    case kNameValid:
      name = field;
      if (!shown.empty() && os::exists(shown)) {
        if (MYALERT(rt::Value("Zbiór:;"_cp852 + shown + ";istnieje."),
                    rt::arrayOf({rt::Value("Kasowanie"), rt::Value("Rezygnacja")})) == 1)
          (void)os::eraseFile(shown);
        // The disk is asked again, because after "Rezygnacja" or a failed erase the file is still
        // there and the name must be refused.
        return !os::exists(shown);
      }
      return true;
    case kNameEmpty:
      MYALERT(rt::Value("Nazwa tabeli musi być wypełniona."_cp852));
      return false;
    case kNameWildcard:
      MYALERT(rt::Value("Błędna nazwa tabeli:;"_cp852 + shown));
      return false;
    default:
      MYALERT(rt::Value("Tabela:;"_cp852 + shown + ";" + "nie istnieje i nie można jej utworzyć."_cp852));
      return false;
  }
}

bool READFILENAME(std::string& name, const rt::Value& bank) {
  rt::CallFrame frame("READFILENAME");
  rt::Value directory = GETDTAPATH();
  if (!directory.isText() || rt::ALLTRIM(directory.text()).empty()) directory = ABANKPATHSCAN(bank);
  const std::string time = rt::TIME();  // "hh:mm:ss"
  // The name is BP, the day, the minutes and the seconds: on day 7 at 14:35:09 it is BP073509.DTA.
  // The hour is not part of it.
  const std::string proposed = PATHSLASH(directory.textOr()) + "BP" + twoDigits(rt::DAY(rt::DATE())) +
                               time.substr(3, 2) + time.substr(6, 2) + ".DTA";
  auto field = std::make_shared<std::string>(rt::PADR(proposed, kNameWidth));
  rt::BlockRef value = rt::makeBlock([field](rt::Args& a) {
    if (a.count() > 0 && a[0].isText()) *field = std::string(a[0].text());
    return rt::Value(*field);
  });
  rt::BlockRef valid = rt::makeBlock([field](rt::Args&) {
    std::string checked = *field;
    const bool ok = CHECKFILE(checked);
    *field = rt::PADR(checked, kNameWidth);
    return rt::Value(ok);
  });
  BGetRef get = ALERTGET(value, rt::Value("cNameFile"), "@!S48", nullptr, valid, rt::Value("Nazwa zbioru: "));
  // The block is stored in the field itself, so it holds a plain pointer; a counted reference
  // would make the field keep itself alive. The pointer stays valid as long as the field that owns
  // the block.
  BGet* shown = get.get();
  setCargoSlot(*get, kSlotValueBlock, rt::Value(rt::makeBlock([field, shown](rt::Args&) {
    const std::string chosen = SZPERACZ("*.DTA", "", true);
    if (!chosen.empty()) {
      *field = rt::PADR(chosen, kNameWidth);
      shown->display();
    }
    return rt::Value();
  })));
  rt::Value form = rt::arrayOf(
      {rt::Value(get), rt::Value(BUTTONOK({}, {}, 2, 14)), rt::Value(BUTTONCANCEL({}, {}, 2, 27))});
  if (MYALERT(rt::Value("Plik eksportu"), form) == 0) return false;
  name = rt::ALLTRIM(*field);
  return true;
}

int WOXWRITETO(const rt::Value& transfers, const std::string& file, int mode, const rt::Value& layout) {
  rt::CallFrame frame("WOXWRITETO");
  // The symbol goes into each section, so it must be known before the file is made.
  if (slipSymbol().empty()) READFORMPRZ();
  std::vector<rt::Value> forms;
  // A copy of the list, because PREPSERIAL inserts a summary at its front; the caller's list keeps
  // its length.
  rt::ArrayRef list =
      transfers.isArray() ? std::make_shared<rt::Array>(*transfers.array()) : rt::Array::make();
  // Only the summary is written in this mode, so ten transfers give one form and the result is 1.
  if (mode == kCollectiveOrders) {
    PREPSERIAL(list);
    if (!list->empty()) forms.push_back(list->get(1));
  } else {
    for (const rt::Value& record : list->items())
      if (record.isArray()) forms.push_back(record);
  }
  {
    // The inner block ends before the attachment is printed, so the printing already runs with the
    // former date settings.
    DateFormatKept dates;
    PlainIniFile ini;
    if (!ini.OPENFILE(file, PlainIniFile::kNewFile)) return 0;
    const bool set = writeForms(ini, forms);
    // CLOSE stands first so that it also runs after a failed SETVALUE.
    if (!ini.CLOSE() || !set) return 0;
  }
  // The list is passed on with the summary still in front, because PRZDRUKZAL starts from element
  // 2.
  if (mode == kCollectiveOrders)
    printThroughMenu(rt::Value(rt::makeBlock([list, layout](rt::Args&) {
                       PRZDRUKZAL(rt::Value(list), "9999999999.99", false, layout);
                       return rt::Value(1);
                     })),
                     {});
  return static_cast<int>(forms.size());
}

bool WOXEKSPORT(const rt::Value& transfers, rt::Value& counter, int mode, const rt::Value& layout) {
  rt::CallFrame frame("WOXEKSPORT");
  const rt::Value first = transfers.isArray() ? transfers.array()->get(1) : rt::Value();
  std::string name;
  if (!READFILENAME(name, rt::Value(rt::LEFT(element(first, 4), 6)))) {
    MYALERT(rt::Value("Rezygnacja z eksportu"));
    return true;
  }
  counter = rt::Value(WOXWRITETO(transfers, name, mode, layout));
  return true;
}

void registerTransferExportRoutines() {
  rt::defineRoutine("PRZEKSPORT", [](rt::Args& a) {
    return rt::Value(PRZEKSPORT(a[0], static_cast<int>(a[1].numOr(2)), a[2]));
  });
  rt::defineRoutine("WOXEKSPORT", [](rt::Args& a) {
    // The counter is worked on as a copy and stored back with set, which is how the number reaches
    // the variable exportGroup pushed by reference.
    rt::Value counter = a[1];
    const bool done = WOXEKSPORT(a[0], counter, static_cast<int>(a[2].numOr(2)), a[3]);
    a.set(1, counter);
    return rt::Value(done);
  });
  rt::defineRoutine("WOXWRITETO", [](rt::Args& a) {
    return rt::Value(WOXWRITETO(a[0], std::string(a[1].textOr()), static_cast<int>(a[2].numOr(2)), a[3]));
  });
  rt::defineRoutine("SETFPRZ4", [](rt::Args& a) { return rt::Value(SETFPRZ4(a[0])); });
  rt::defineRoutine("READFORMPRZ", [](rt::Args&) {
    READFORMPRZ();
    return rt::Value();
  });
  rt::defineRoutine("READFILENAME", [](rt::Args& a) {
    std::string name(a[0].textOr());
    const bool done = READFILENAME(name, a[1]);
    if (done) a.set(0, rt::Value(name));
    return rt::Value(done);
  });
  rt::defineRoutine("CHECKFILE", [](rt::Args& a) {
    std::string name(a[0].textOr());
    return rt::Value(CHECKFILE(name, a[1].logicalOr(true), a[2].isText() ? std::string(a[2].text()) : "DTA"));
  });
  rt::defineRoutine("GETDTAPATH", [](rt::Args&) { return GETDTAPATH(); });
}

}  // namespace kvor
