// The two title lines at the top of the screen (module label, title, data set, department and the
// signature or the free-memory display) and the maker line.
#pragma once

#include <string>
#include <string_view>

#include "rt/value.h"

namespace kvor {

// The signature of the top right corner: the variable S, or while MEMMEMO is true the free memory in
// kilobytes + "k" right-aligned in the width of S.
std::string signatureText();

// Frames the screen from row 3 to the row above the last in C_S, then draws the title lines.
void RAMA(const rt::Value& title = {}, const rt::Value& subtitle = {});
// Row 0: module label, title centred, signature.  Row 1: the data set's name and the department.
void RAMA0(const rt::Value& title = {}, const rt::Value& subtitle = {});
// Row 0: the title centred and the signature; row 1 blank.
void RAMA1(const rt::Value& title = {});
// The signature again at the end of row 0, the cursor kept.
void DISPMEMO();

// Free memory in kilobytes as the system reports it, for the memory display.  For now 0: the system
// layer cannot tell yet.
long long freeMemoryKb();
// The maker line on row 1: S + " sp.z o.o." and the contact text at the right end.
void SUKS();
// The contact text of the maker line (empty unless set).
void setMakerContact(std::string contact);

}  // namespace kvor
