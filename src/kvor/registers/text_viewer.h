// The text viewer: a file of any size paged through by byte offset in a one-column browse, with
// horizontal moves and a search forward and backward.  Lines end at CR LF or at LF alone; a longer
// line than 1024 characters shows as pieces of 1024 (kvor/base/text_pieces.h).
#pragma once

#include <string>

namespace kvor {

// Over the whole screen: title lines "Przeglądanie zbioru: " + name, a frame from the bar row to the
// row above the last, the viewer inside it; the screen is put back afterwards.  (VIEWFILE)
void VIEWFILE(const std::string& fileName);
// The viewer over the area; the last screen row carries its key legend.  A file that cannot be
// opened is reported and nothing more happens.  (VIEWTXT)
void VIEWTXT(const std::string& fileName, int top, int left, int bottom, int right);

}  // namespace kvor
