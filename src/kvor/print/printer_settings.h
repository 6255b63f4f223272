// The value lists of the printer configuration's drop-downs (each {texts, values, default}) and the
// page printer the configuration measures the page with.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kvor/screen/bget.h"
#include "rt/value.h"

namespace kvor {

class Win_StdPrn;

// The 66 paper forms with their numbers (1 to 47, 50 to 68), the orientations, the qualities.
rt::Value paperFormList();
rt::Value orientationList();
rt::Value qualityList();
// The character sets of a page printer (20 names) and of a raw printer (3).
rt::Value pageCharSetList();
rt::Value rawCharSetList();
// Font names as a list whose values are the names.
rt::Value fontList(const std::vector<std::string>& names);
// The raw printers' drivers of PRINTERS.CFG: texts their descriptions, values their names.
rt::Value WINDOTDRVRSLIST();

// The page printer WINREFRESHFONT last made, or none; dropping it frees it.
Win_StdPrn* measuringPrinter();
void dropMeasuringPrinter();

}  // namespace kvor

// --- the pieces the printer dialogs are built of ---
namespace kvor {

// A get/set block over field n of the current record.
rt::BlockRef recordField(int n);
// A drop-down over *list (which may be replaced while the dialog is open) writing through getSet;
// `valid` runs after each choice and as the final check.
BGetRef dropDownButton(const std::string& prompt, std::shared_ptr<rt::Value> list, rt::BlockRef getSet,
                       int row, int column, const std::string& help = {}, rt::BlockRef valid = nullptr,
                       rt::BlockRef when = nullptr);
// A check box showing "[X]" or "[ ]" after the prompt; pressing it flips the logical of getSet.
BGetRef checkButton(const std::string& prompt, rt::BlockRef getSet, int row, int column,
                    const std::string& help = {}, rt::BlockRef when = nullptr, rt::BlockRef valid = nullptr);
// A label whose text is asked anew at each display.
BGetRef labelButton(std::function<std::string()> text, int row, int column);
// An action button "[caption]"; with `enabled` it can be entered only while that answers true.
BGetRef pushButton(const std::string& caption, std::function<void()> action, int row, int column,
                   std::function<bool()> enabled = {});
// Every field of the form being read is shown again.
void redisplayForm();

}  // namespace kvor
