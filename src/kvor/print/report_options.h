// The report-options dialog: before a report runs over the current work area the user sets the
// report type, the index order, a filter of condition rows, the screen report's summing, the print
// currency and the printer parameters on one screen, and can keep the settings under a name as a
// standard (a memory-variable file prefix + name + ".DEW") to load them again.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "kvor/print/report_filter.h"
#include "rt/value.h"

namespace kvor {

// The settings a standard keeps.
struct ReportSettings {
  std::string type;            // DEW_WERS
  int order = 1;               // DEW_SORT
  bool caseSensitive = false;  // DEW_FCASE
  std::string sum = "NIE";     // DEW_SUM
  std::vector<FilterRow> rows;
  std::string standard;  // the file name of the standard in use, 6 blanks for none

  bool operator==(const ReportSettings&) const = default;
};

// The defaults from the calling report: the first of TTYP (else ZBS), the active index order (at
// least 1), no filter.
ReportSettings defaultReportSettings();

// Writes the settings as the standard file (the DEW_ variables: the rows encoded and ended by "!",
// the order as text, the filter text built from the rows).  The file is replaced whole; 0 or the
// DOS code of the failed step.
int saveReportStandard(const std::string& fileName, const ReportSettings& settings,
                       const std::vector<FilterField>& fields);
// Reads a standard over the settings.  A standard that cannot be read, holds a setting of the
// wrong type, a type the report does not know, a row that cannot be decoded or a filter that fails
// on the current record is not used: nothing comes back.  The filter text stored in the file is
// never compiled: the filter is rebuilt from the rows.  (DEFWYD)
std::optional<ReportSettings> DEFWYD(const std::string& fileName, const std::vector<FilterField>& fields);
// The standard files of the prefix in the current directory, sorted by name.
std::vector<std::string> reportStandards(const std::string& prefix);

// Empties the condition rows.  (ZEROTAB)
void ZEROTAB(ReportSettings& settings);
// Asks "Kasować?" with "TAK" and "NIE"; true for "TAK".  (TKASOW)
bool TKASOW();

// The dialog.  prefix: the standards' file-name prefix; master: a filter text of the program that
// is always joined to the user's.  (OBWYDR)
void OBWYDR(const std::string& prefix, const std::string& master = {});

// Registers OBWYDR, JAKIFILTR, WYDLIBSUM, SETFONT and TKASOW by name.
void registerReportOptionRoutines();

}  // namespace kvor
