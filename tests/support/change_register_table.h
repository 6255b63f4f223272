// The suite's empty change register "\QZ\INSTAL\REJZMIA.dbf" with the fields the other programs
// read; its folder must exist.
#pragma once

#include "db/table.h"

namespace kvor_test {

// Each entry gives a field's name, type letter, width and decimals. The widths add up to 202
// bytes, 203 with the deletion mark that begins every dbf record, so changing one shifts the
// fields behind it. Nothing is returned: a test that wants the table opens it by its path.
inline void createChangeRegisterTable() {
  db::Table::create("\\QZ\\INSTAL\\REJZMIA.dbf", {{"NAZWAZB", 'C', 8, 0},
                                                  {"SYMBOL", 'C', 20, 0},
                                                  {"MAG", 'C', 3, 0},
                                                  {"POZYCJA", 'C', 5, 0},
                                                  {"DATA_ZM", 'D', 8, 0},
                                                  {"GODZ_ZM", 'C', 8, 0},
                                                  {"UZYTKC", 'C', 2, 0},
                                                  {"POLE", 'C', 20, 0},
                                                  {"INFO", 'C', 40, 0},
                                                  {"PRZED", 'C', 40, 0},
                                                  {"PO", 'C', 40, 0},
                                                  {"NRREK", 'N', 8, 0}});
}

}  // namespace kvor_test
