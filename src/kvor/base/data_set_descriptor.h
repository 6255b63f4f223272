// The data-set descriptor: which department and data set the module works in, with the directory of
// each data class of the set.  The choice that fixes it at start and from the menu is the start
// folder's (kvor/start/data_set.h); every folder reads the descriptor.
//
// Descriptor members (1-based): 1 set number, 2 set name, 3 department code, 4 department number,
// 5 department name, 6 class dictionary (class code -> {directory, class number, class name, class
// code}), 7-9 company-name lines, 10 postal code, 11 city, 12 street, 13 telephone, 14 fax, 15 tax
// number, 16-20 full-name lines 1-5, 21 home currency, 22 systems allowed in the set, 23 department
// directory, 24 statistical number, 25-26 full-name lines 6-7.
#pragma once

#include <string>
#include <string_view>

#include "rt/value.h"

namespace kvor {

inline constexpr size_t kDescriptorSize = 26;

// The descriptor before any choice: 0 for members 1 and 4, an empty dictionary for 6, texts elsewhere.
rt::ArrayRef emptyDescriptor();

// Member n of the current descriptor.
rt::Value SETDRVRPAR(int n);
// The trimmed directory of the class in the current data set; "" and found false when it lacks it.
std::string SETDRVRPATH(std::string_view dataClass, bool* found = nullptr);
// The class's dictionary entry {directory, class number, class name, class code}, or nothing.
rt::Value SETDRVRCLASS(std::string_view dataClass, bool* found = nullptr);
// Replaces the current descriptor with a copy of the given one.
void SETDRVRNEW(const rt::Value& descriptor);
// The current descriptor itself.
rt::ArrayRef SETDRVRTAKE();

// The trimmed directory of the class in the given descriptor; "" and found false when it lacks it.
std::string descriptorClassPath(const rt::ArrayRef& descriptor, std::string_view dataClass,
                                bool* found = nullptr);

}  // namespace kvor
