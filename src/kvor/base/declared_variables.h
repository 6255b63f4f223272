// A memory-variable file another program of the suite keeps (the card file's parameters, say) is
// outside input: anything may have written it.  Only the variables the program declared are taken
// from it, each only with the type it was declared with, so the file can neither set the program's
// other variables (folders, colours, lock timings) nor plant a value of a wrong type that would end
// the program far from its cause.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kvor {

// A variable the program takes from such a file: its name and the type letter its value must have
// ("C", "N", "D" or "L").
struct DeclaredVariable {
  std::string name;
  char type = 'C';
};

// Assigns each declared variable the file's value of that name when the value has the declared type
// (the visible variable of the name, else a new program-wide one).  Everything else the file holds
// (other names, wrong types) is left out and named in the error output, once a run for the same file
// and findings.  A file that cannot be read or is damaged changes nothing and is reported the same
// way.  Returns whether the file was read.
bool restoreDeclaredVariables(std::string_view dosPath, const std::vector<DeclaredVariable>& declared);

}  // namespace kvor
