// Saving and restoring screen regions, cleared and framed windows, the cursor shape, hot keys saved
// and put back, and the vertical scroll bar of lists.
#pragma once

#include <string>

#include "rt/value.h"

namespace kvor {

// {top, left, bottom, right, saved cells}; a co-ordinate that is not a number defaults to the whole
// screen's (0, 0, last row, last column).
rt::Value SSCREEN(const rt::Value& top = {}, const rt::Value& left = {}, const rt::Value& bottom = {},
                  const rt::Value& right = {});
// Restores a save record; false, doing nothing, for anything that is not one.
bool RSCREEN(const rt::Value& record);

// Clears the region in C_S and draws the frame (1 single, 2 double, or a frame text) in the colour
// given, else C_R1 for frame 2, else C_R.  Returns the region's saved cells as they were before.
std::string WINDOW(int top, int left, int bottom, int right, const rt::Value& frame = {},
                   const rt::Value& colour = {});
// Windows have no shadows here.
inline void SHADOW(int, int, int, int) {}
// Sets the cursor shape (0 off, 1 normal); returns the previous one.
int CURSOR(int shape);

// Installs the handler (nothing: removes any) on every key of the array; returns the list of
// {key, previous handler} that RESTSETKEY puts back.
rt::ArrayRef SAVESETKEY(const rt::Value& keyCodes, const rt::Value& handler);
void RESTSETKEY(const rt::Value& saved);

// The scroll bar of a list of `count` items shown in rows top..bottom of `column`, whose current item
// stands on `rowInWindow` (0 the top row).  The cursor stays where it was.
void VSCROLLBAR(int top, int column, int bottom, int count, int current, int rowInWindow);

}  // namespace kvor
