// Reports: the destination menu, the printed run with its pages, the screen preview and the
// temporary report of text lines.
#pragma once

#include <functional>
#include <string>

#include "rt/value.h"

namespace kvor {

// The destination menu of a report over the current table (screen, printer, print file, exports,
// the print-file manager); each choice runs one whole output and comes back to it until Esc.
void WYDRUK(const rt::Value& exportBlock = {}, const rt::Value& exportCaption = {},
            const rt::Value& documentName = {});

// Sets field 1 of the printer record and the print target back to what they were before a printout
// into a file of its own.
void restoreTarget(const std::string& target);

// The temporary report: `fill` adds its lines with TMPADDLINE to the temporary table TMP and sets
// the heading TMPHEAD; an empty result ends the report without output.  With a file name the report
// is printed into that file first.  `fields` ({name, type, length, decimals} each) replaces the
// single text field TXT.  The table is made anew for each run and erased after it.
void TMPREPORT(const std::function<rt::Value()>& fill, const rt::Value& fields = {},
               const std::string& fileName = {});
// Appends a line to the temporary report's table (alias TMP).
void TMPADDLINE(const std::string& text);

// Registers WYDRUK and the report routines by name.
void registerPrintLoopRoutines();

}  // namespace kvor
