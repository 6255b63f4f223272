// The search and range dialog: the user fills fields describing the records wanted (values, values
// with "?" and "*", from-to ranges) and picks an ordering; the dialog seeks in the index that serves
// best, builds a conditional index of what matches and lets the user pick one record, or leaves an
// index of the range ("szukrob.ntx") for a report.  Also the field look-up over the browse columns.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "rt/value.h"
#include "ui/get.h"

namespace kvor {

// What the dialog is for (the seventh argument: nothing, false, true).
enum class SearchMode { Choose, Conditions, Range };

// The arguments of SZUKAJ_OG.
struct SearchRequest {
  std::vector<ui::GetRef> fields;
  rt::Value entries;       // the index list, one entry per field
  rt::Value orderings;     // the drop-down {texts, values, default position}
  rt::Value orderingKeys;  // the key expression of each ordering
  rt::Value columns;       // browse columns {heading, expression, picture, frozen}
  bool offerLookups = false;
  SearchMode mode = SearchMode::Choose;
  rt::Value top, left, bottom, right;  // the browse window; computed unless all four are numbers
  rt::Value countedArea;               // the work area searched, when not the current one
  std::string extraCondition;          // joined to the FOR condition
  rt::Value beforeSeek;                // block run with the fields before the seek
  bool secondArea = false;             // choose in a second copy of the table ("ttmmpp")
};

// The name of the index file a range search leaves for its report.
inline constexpr const char* kRangeIndexFile = "szukrob.ntx";

// True when the dialog was confirmed (a record chosen, or the conditions or range set).  The
// description receives the range description in range mode; the ordering the position chosen (it
// gives the one shown first; 1 when it is no number).  (SZUKAJ_OG)
bool SZUKAJ_OG(const SearchRequest& request, rt::Value& description, rt::Value& ordering);

// orderings: {texts, values, keys, default position}.  (STD_SZUKAJ, STD_ZAKRES)
bool STD_SZUKAJ(const std::vector<ui::GetRef>& fields, const rt::Value& entries, const rt::Value& orderings,
                const rt::Value& columns, bool offerLookups, const rt::Value& top, const rt::Value& left,
                const rt::Value& bottom, const rt::Value& right, const rt::Value& countedArea,
                const std::string& extraCondition = {});
bool STD_ZAKRES(const std::vector<ui::GetRef>& fields, const rt::Value& entries, const rt::Value& orderings,
                const rt::Value& columns, bool offerLookups, const rt::Value& top, const rt::Value& left,
                const rt::Value& bottom, const rt::Value& right, const rt::Value& countedArea,
                rt::Value& description, const std::string& extraCondition = {});

// Runs the table pick list for the field (in the order from the field's text, or from the start) and
// puts the chosen record's first column (with an order) or second column (without) into the field's
// variable.  (MYKVORBROWSE)
void MYKVORBROWSE(ui::Get& field, const rt::Value& top, const rt::Value& left, const rt::Value& bottom,
                  const rt::Value& right, const rt::Value& columns, int order);

// A temporary index name of this workstation, "$ft" + seconds since midnight + ".ntx", claimed by
// creating the file exclusively; nothing when no name can be created.  The caller alone erases it.
std::optional<std::string> claimTemporaryIndexName();

}  // namespace kvor
