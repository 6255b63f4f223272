/*
 * Builds a window whose cells start as blanks in the standard colour pair.
 */
#include "term/window.h"

namespace term {

Window::Window(int rows, int cols, ColourSpec c)
    : colour(c), cells_(rows, cols, Cell{' ', c.pairs[kStandard]}) {}

}  // namespace term
