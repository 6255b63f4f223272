// Must not compile: a text kept in UTF-8 is shown in code page 852 in the end, and the euro sign has
// no form there.
#include "rt/utf8_literal.h"

using namespace rt::utf8_literals;

const char* price() { return "Cena w €"_utf8; }
