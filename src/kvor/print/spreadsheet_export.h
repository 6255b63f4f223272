// The spreadsheet export: a report written into a workbook of one sheet, kept in memory while the
// report runs and saved as an .xlsx file only when the user saves it (then opened with the desktop's
// program for it).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "rt/value.h"

namespace kvor {

// The workbook the report is written into: its cells by (row, column), counted from 1.
struct Workbook {
  std::map<std::pair<int, int>, std::string> cells;  // UTF-8 texts
  bool Saved = false;                                // nothing in it is left unsaved
};

class TOleDrvr {
 public:
  // Starts the workbook.  There is no application to start here, so this cannot fail.
  TOleDrvr& New();
  bool Create();
  TOleDrvr& Destroy() { return Quit(); }
  void SetFont(const rt::Value& name);
  void SetSize(const rt::Value& size);
  void SetCell(int row, int column, std::string_view utf8);
  // Showing the workbook is saving it and opening the file; true when that was done.
  bool SetVisible(const rt::Value& flag);
  // Asks until the workbook is saved or its changes are given up.
  TOleDrvr& Quit();
  // Closes a workbook that holds nothing unsaved; false while it does, or when there is none.
  bool CloseWorkBook();

  std::optional<Workbook> oWorkBook;  // the workbook, until it is closed
  bool lInitOle = false;              // the workbook was started and belongs to this object
  std::string cFont = "Arial";        // font of all cells
  int iSize = 12;                     // its size in points
  std::string cMsgErr;                // why the workbook could not be started
  std::string documentName;           // proposed as the file's name

 private:
  // Asks for a name and writes the file there; the name, or none when cancelled or failed.
  std::optional<std::string> save();
};

// Writes the workbook as an .xlsx file under the DOS name: built beside it under a temporary name
// and renamed over it when whole.  0, or the DOS code of the failed step (the user is told).
int saveWorkbook(const Workbook& book, const std::string& font, int size, const std::string& file);

// Runs the current report into a new workbook; false when it could not be started.
bool PRNTOEXCEL(const rt::Value& documentName);

}  // namespace kvor
