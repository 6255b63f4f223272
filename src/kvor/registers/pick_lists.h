// The two modal pick lists in a window of their own: KVORBROWSE over the records of the current
// table (columns given by expression texts, a key-prefix scope or a condition, incremental search
// by the index) and KVORABROWSE over the rows of an array.  Both size and centre the window when no
// co-ordinates are given, pan over wide column sets and answer the mouse.
#pragma once

#include <string>
#include <vector>

#include "rt/value.h"

namespace kvor {

// The chosen record's number, 0 after Esc or when the list shows nothing.  columns: {heading,
// expression text, picture, frozen, -, width} each; seek: {typed-text prefix, start key, search
// column, scope}; titles: a title or {title, header, footer} (";" splits lines); alignment of the
// header and footer lines 0 centred, 1 right, 2 left; condition: a block every listed record
// satisfies.  (KVORBROWSE)
int KVORBROWSE(const rt::Value& top, const rt::Value& left, const rt::Value& bottom, const rt::Value& right,
               const rt::Value& columns, const rt::Value& seek = {}, const rt::Value& titles = {},
               const rt::Value& alignment = {}, const rt::Value& flag = {}, const rt::Value& condition = {});
// The chosen row (Enter), -1 after Ctrl+Enter, 0 after Esc.  The array is browsed as a copy named
// aDok with the row in CurrentPos; with `array` passed by reference the copy is handed back.  seek:
// {prefix, start value, search column, start row, highlighted window row} (member 5 receives the
// highlighted row).  userKeys: {key code, block} pairs run with (row, redraw, continue) by
// reference.  (KVORABROWSE)
int KVORABROWSE(const rt::Value& top, const rt::Value& left, const rt::Value& bottom, const rt::Value& right,
                const rt::Value& columns, rt::Value& seek, const rt::Value& titles, rt::Value& array,
                const rt::Value& alignment = {}, const rt::Value& flag = {}, const rt::Value& userKeys = {});

// The lines of a ";"-separated text as {length, line} pairs; count and width receive the number of
// lines and the longest line.  (FRMHEAD)
rt::ArrayRef FRMHEAD(const std::string& text, int& count, int& width);
// The centred window {top, left, bottom, right} for the columns and the rows wanted.  (UST_WSP)
rt::ArrayRef UST_WSP(const rt::Value& columns, int rowsWanted, int& width, bool& tooWide, int extraWidth = 0);
// Opens a modal browse window with (bottom - top) rows and (right - left) columns at (top, left);
// BROWSEEPILOG closes the innermost one, keeping the key that ended it.
void BROWSEPROLOG(int top, int left, int bottom, int right);
void BROWSEEPILOG();
int browseDepth();

// Skips n records (0: none) and on while the condition fails; at an end the last record that held
// is taken again.  Returns how many records that held were passed.  (CONDSKIP)
long CONDSKIP(long n, const rt::Value& condition);

}  // namespace kvor
