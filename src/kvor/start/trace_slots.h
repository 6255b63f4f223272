// The trace slots: a table of values (49 empty slots at start) written to LAST_TRC.CFG in the current
// directory at the end of the run, and a dictionary of entries keyed by a work-area alias that forms
// keep their table positions in.  LAST_TRC.CFG is never read.
#pragma once

#include <string_view>

#include "rt/value.h"

namespace kvor {

inline constexpr size_t kTraceSlots = 49;

// Empties the slot table to 49 empty slots.
void TRACEINIT();
// Stores a value in the slot (the table grows to reach it); without a slot number it appends.
void TRACESET(const rt::Value& slot, const rt::Value& value);
// Whether the slot is given, within the table and not empty.
bool TRACEEXIST(const rt::Value& slot);
rt::Value TRACEGET(const rt::Value& slot);
// Writes the slots to LAST_TRC.CFG; false when the write failed.
bool writeTraceSlots();

void TR35INIT();
void TR35SET(std::string_view alias, const rt::Value& value);
rt::Value TR35GET(std::string_view alias);
bool TR35EXIST(std::string_view alias);
void TR35CLEAR(std::string_view alias);
inline void TR35SAVE() {}

}  // namespace kvor
