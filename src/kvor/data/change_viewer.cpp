/*
 * Shows the recorded changes in a browse window, one ordering at a time. POKAZZMIA opens the
 * register in a free work area as RZ, asks for one of four orders and passes the choice to browse,
 * which builds a temporary index and hands KVORBROWSE the columns from columnsFor. Every column
 * expression names the alias RZ, so the two must change together. Key bindings, date format and
 * selected area are shared state, changed for the viewer's time and put back afterwards.
 */
#include "kvor/data/change_viewer.h"

#include <optional>

#include "kvor/base/upward_calls.h"
#include "kvor/data/change_register.h"
#include "kvor/data/index_helpers.h"
#include "kvor/data/opener.h"
#include "kvor/data/temp_stem.h"
#include "kvor/data/work_area_access.h"
#include "kvor/screen/alert.h"
#include "os/files.h"
#include "rt/cp852_literal.h"
#include "rt/sets.h"

using namespace rt::cp852_literals;

namespace kvor {

namespace {

constexpr const char *kInstal = "\\QZ\\INSTAL\\";
constexpr const char *kRegisterDbf = kChangeRegisterDbf;

// The column counts from 1 in the order columnsFor lists them, so moving a column there means
// changing it here: Data is seventh, hence 7 for the order by date.
struct ViewOrder {
  const char *key;
  int column;  // the column the cursor starts in
};
// By table, by user, by date, by field.
constexpr ViewOrder kOrders[] = {
    {"FIELD->nazwazb", 1}, {"UZYTKC", 2}, {"dtos(FIELD->data_zm)", 7}, {"FIELD->POLE", 6}};

rt::Value column(const char *heading, const char *expression, const char *picture) {
  return rt::arrayOf({heading, expression, picture});
}

// In the order by date the column shows the same dtos text as the index key, so 5 March 2024 reads
// 20240305.
rt::Value columnsFor(int choice) {
  bool byDate = choice == 3, byField = choice == 4;
  return rt::arrayOf(
      {column("Zb", "RZ->NAZWAZB", "XXXXXXXX"), column("Uz", "RZ->UZYTKC", "99"),
       column("Symbol", "RZ->SYMBOL", "@X"), column("Mag.", "RZ->MAG", "@X"),
       column("Poz.", "RZ->POZYCJA", "@X"), column("Pole", "RZ->POLE", byField ? "@!" : "@X"),
       column("Data", byDate ? "dtos(RZ->DATA_ZM)" : "RZ->DATA_ZM", byDate || byField ? "99999999" : "@X"),
       column("Godz", "RZ->GODZ_ZM", "@X"), column("Przed", "RZ->PRZED", "@X"),
       column("Po", "RZ->PO", "@X")});
}

// The choice must be 1 to 4, since it indexes kOrders without a check; the caller tests it.
void browse(int choice) {
  std::optional<TempStem> stem = TempStem::claim(kInstal);
  if (!stem) return;
  const std::string index = stem->with("NTX");
  ConditionalIndex order;
  order.file = index;
  order.key = kOrders[choice - 1].key;
  if (ADDINDEX(order)) {
    // The format is a run-wide setting, so it is saved here and restored once the browse returns.
    std::string dateFormat = rt::sets().dateFormat;
    if (choice == 3) rt::sets().dateFormat = "yyyy.mm.dd";
    rt::Value seek = rt::arrayOf({"", "", kOrders[choice - 1].column});
    rt::guarded([&] { callAbove("KVORBROWSE", {{}, {}, {}, {}, columnsFor(choice), seek}); });
    rt::sets().dateFormat = dateFormat;
  }
  // Done even when ADDINDEX gave false; the index is let go before its file is erased.
  DELINDEX(index);
  os::eraseFile(index);
}

}  // namespace

void POKAZZMIA() {
  const int previous = workAreas().selected();
  // The register list's navigation keys would act inside the viewer's own list: they are released
  // for its time and put back after it.
  callAbove("SECUNSETT");
  const int area = firstFreeRegisterArea();
  // Area 0 means none was free; this path still reaches the restoring calls at the end.
  if (area != 0 && os::exists(kRegisterDbf)) {
    TableDefinition d;
    d.number = area;
    d.alias = "RZ";
    d.directory = "";
    d.dbf = kRegisterDbf;
    if (DBFOPEN(d)) {
      rt::Value choices = rt::arrayOf({"wg kartoteki", "wg użytkownika"_cp852, "wg daty", "wg pola"});
      AlertOptions list;
      list.fifth = rt::Value(1);  // a choice list, the first order highlighted
      int choice = MYALERT(rt::Value(""), choices, list);
      // Leaving the list without a choice skips the browse, but the register is still closed
      // below.
      if (choice >= 1 && choice <= 4) browse(choice);
      rt::guarded([&] { workAreas().close(area); });
    }
  }
  callAbove("SECSETT");
  workAreas().select(previous);
}

}  // namespace kvor
