// Must not compile: the euro sign has no form in code page 852, and a program text holding it
// would otherwise reach the screen or a file as '?'.
#include "rt/cp852_literal.h"

using namespace rt::cp852_literals;

const char* price() { return "Cena w €"_cp852; }
