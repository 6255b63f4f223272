// The two modal pick lists in a window of their own: KVORBROWSE over the records of the current
// table (columns given by expression texts, a key-prefix scope or a condition, incremental search
// by the index) and KVORABROWSE over the rows of an array.  Both size and centre the window when no
// co-ordinates are given, pan over wide column sets and answer the mouse.
#pragma once

#include <string>
#include <vector>

#include "rt/value.h"
#include "ui/get.h"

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

// The multi-select pick list over the current table: a marker column (">" for a marked record)
// before the given columns, Space marking or unmarking the current record, "+" marking every record
// of the list and "-" none, at most 4096 marks.  seek: {fixed text in front of what is typed, start
// key, search column, index order, key prefix (text or block)}; titles as for KVORBROWSE, an empty
// footer giving the key legend.  The marked record numbers in marking order (empty after Esc); the
// index order and the colour are put back.  (MYLISTCHOOSE)
rt::ArrayRef MYLISTCHOOSE(const rt::Value& top, const rt::Value& left, const rt::Value& bottom,
                          const rt::Value& right, const rt::Value& columns, const rt::Value& seek = {},
                          const rt::Value& titles = {}, const rt::Value& alignment = {},
                          const rt::Value& flag = {}, const rt::Value& singlePass = {});
// The browse of MYLISTCHOOSE itself; it leaves the index order as member 4 of seek set it.  With
// single pass typed characters are ignored and BackSpace ends the list.  (CHOSEBROWSE)
rt::ArrayRef CHOSEBROWSE(const rt::Value& top, const rt::Value& left, const rt::Value& bottom,
                         const rt::Value& right, const rt::Value& columns, const rt::Value& seek,
                         const rt::Value& titles, const rt::Value& alignment, const rt::Value& flag,
                         const rt::Value& singlePass);
// The record numbers become the marked list of the next pick list (the first 4096 numbers); a copy
// of the array comes back.  (SETCHECK)
rt::ArrayRef SETCHECK(const rt::Value& records);
// A single-choice pick list for a field, seeking its trimmed buffer.  listBox: {fixed text, -, search
// column, -, index order (1 when not a number) or value block, value block, key prefix}.  Without
// all four co-ordinates the window is centred for the columns and `rows`.  On a choice the table
// stays on the record and the field's variable receives the value block's result.  The index order
// is left as set.  (MYLISTBOX)
void MYLISTBOX(ui::Get& field, const rt::Value& top, const rt::Value& left, const rt::Value& bottom,
               const rt::Value& right, const rt::Value& columns, const rt::Value& listBox, int rows);

}  // namespace kvor
