// Bounds of the periods a date falls in (month, week, quarter, ten-day period) and a date as text.
// An empty date gives an empty date.
#pragma once

#include <string_view>

#include "rt/value.h"

namespace kvor {

rt::Date BEGINMONTH(rt::Date d);
rt::Date ENDMONTH(rt::Date d);
// The Sunday on or before the date.
rt::Date BEGINWEEK(rt::Date d);
// The Friday on or after the date for Sunday to Friday; a Saturday stays itself.
rt::Date ENDWEEK(rt::Date d);
rt::Date BEGINKWART(rt::Date d);
rt::Date ENDKWART(rt::Date d);
// First and last day of the ten-day period: 1-10, 11-20, 21 to the end of the month.
rt::Date BOD(rt::Date d);
rt::Date EOD(rt::Date d);

// A date as text in the format (default "yyyy.mm.dd"), a text unchanged, anything else "".
rt::Value DATALL(const rt::Value& value, const rt::Value& format = {});

}  // namespace kvor
