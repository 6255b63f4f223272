#include "kvor/print/printer_dialogs.h"

#include "kvor/print/printer_definitions.h"
#include "kvor/print/printer_list.h"
#include "kvor/print/printer_record.h"
#include "kvor/screen/alert.h"
#include "rt/cp852_literal.h"
#include "rt/strings.h"

namespace kvor {

using namespace rt::cp852_literals;

namespace {

std::string field(const rt::Value& record, int n) {
  if (!record.isArray() || record.array()->size() < static_cast<std::size_t>(n)) return "";
  return std::string(record.array()->get(static_cast<std::size_t>(n)).textOr());
}

// A server printer's name counts for a record when it begins with the record's printer name.
bool knownToServer(const std::string& name) {
  for (const std::string& printer : serverPrinters()) {
    if (!name.empty() && rt::UPPER(printer).starts_with(rt::UPPER(name))) return true;
  }
  return false;
}

}  // namespace

void SETUP() {}
int WINPRNSET(int) { return 2; }

int PRNSCHOICE() {
  const int position = PRNSGETDEFAULT();
  return position > 0 ? position : PRNSLIST();
}

rt::Value PRNSLISTCONFIG(bool installedOnly) {
  rt::ArrayRef names = rt::Array::make(), positions = rt::Array::make();
  const rt::Array& list = *printerList().array();
  for (std::size_t i = 1; i <= list.size(); ++i) {
    const std::string name = field(list.get(i), 11);
    if (installedOnly && !knownToServer(name)) continue;
    names->add(rt::Value(name));
    positions->add(rt::Value(static_cast<int>(i)));
  }
  return rt::arrayOf({rt::Value(names), rt::Value(positions)});
}

void TMP(const rt::Value& record, const rt::Value& position, rt::Array& names, rt::Array& positions) {
  names.add(completePrinterRecord(record).array()->get(11));
  positions.add(position);
}

int PRNSLIST(bool mark) {
  const rt::Value config = PRNSLISTCONFIG(true);
  const rt::Array& names = *config.array()->get(1).array();
  const rt::Array& positions = *config.array()->get(2).array();
  const rt::Array& list = *printerList().array();
  if (names.size() == 0) return 0;
  rt::ArrayRef shown = rt::Array::make();
  int preselected = 1;
  for (std::size_t i = 1; i <= names.size(); ++i) {
    std::string name(names.get(i).textOr());
    if (mark) {
      const rt::Value& record = list.get(static_cast<std::size_t>(positions.get(i).num()));
      const bool isDefault =
          record.isArray() && record.array()->size() >= 12 && record.array()->get(12).logicalOr(false);
      if (isDefault && preselected == 1) preselected = static_cast<int>(i);
      name = (isDefault ? "■ "_cp852 : "  ") + name;
    }
    shown->add(rt::Value(name));
  }
  AlertOptions options;
  options.fifth = rt::Value(preselected);
  const int chosen = MYALERT(rt::Value("Proszę wybrać drukarkę."_cp852), rt::Value(shown), options);
  if (chosen < 1 || static_cast<std::size_t>(chosen) > names.size()) return 0;
  const int position = static_cast<int>(positions.get(static_cast<std::size_t>(chosen)).num());
  const rt::Value record = list.get(static_cast<std::size_t>(position));
  PRNCONFSG(record);
  setDefPrinterName(std::string(names.get(static_cast<std::size_t>(chosen)).textOr()));
  USTAW_SETPRN(field(record, 1), true);
  return position;
}

}  // namespace kvor
