// The spreadsheet library lives in a module of its own (libkvor_sheet.so), opened when the first
// workbook is saved: a user who never exports a report never waits for it at start-up.
#pragma once

#include <string>
#include <vector>

namespace kvor {

// One cell of the sheet, counted from 0: a number, or a UTF-8 text.
struct SheetCell {
  int row = 0, column = 0;
  bool isNumber = false;
  double number = 0;
  std::string text;
};

// The module's one exported entry point: writes the cells as a workbook of one sheet named
// `sheet` into the host file `path`, all in one font; "" or the library's reason.
using SheetEntry = void (*)(const std::string* path, const std::string* sheet,
                            const std::vector<SheetCell>* cells, const std::string* font, int size,
                            std::string* failure);
inline constexpr const char* kSheetEntry = "kvor_sheet_write";
inline constexpr const char* kSheetModuleFile = "libkvor_sheet.so";

// Writes the workbook through the module; "" or what went wrong (the module that could not be
// opened, with the loader's reason, or the library's reason), in code page 852.  A module that
// could not be opened is tried again at the next call.
std::string writeSheet(const std::string& path, const std::vector<SheetCell>& cells, const std::string& font,
                       int size);
// Where the module is looked for: beside the program, else where the build put it; a test points
// it at another file (empty: the usual places again).
void useSheetModuleAt(const std::string& path);

}  // namespace kvor
