// The user's function-key texts: eleven texts for F2 to F12 kept in TARYDEF.MEM, edited in a form
// and installed as program-wide hot keys that type the text, or the result of a code block written
// in it, into the key queue.  The texts come from a file anyone can write, so a block compiles only
// in restricted mode and the file sets no other variable.
#pragma once

#include "rt/value.h"

namespace kvor {

inline constexpr int kFirstKeyText = 2;
inline constexpr int kLastKeyText = 12;

// F2 to F10 are -1 to -9, F11 -40, F12 -41: the key of member n (2 to 12).
int functionKeyCode(int member);
// Makes the program-wide arrays TKLAWSTRING, TKLAWBLOCK and TKLAWEVAL of twelve members; member n
// of TKLAWEVAL types what member n of TKLAWBLOCK gives.
void createFunctionKeyArrays();
// Compiles member n's trimmed text into TKLAWBLOCK[n]: empty types nothing; "{...}" that compiles
// in restricted mode to a block is that block; anything else types the text as it stands.
void compileKeyText(int member);
// Loads DEFMEM2 to DEFMEM12 from the file (default the module's TARYDEF.MEM) into members 2 to 12
// and compiles them; a missing or damaged file leaves them empty.
void READTKLAW(const rt::Value& file = {});
// Writes the texts as DEFMEM2 to DEFMEM12 through the retrying variable save; true when written.
bool SAVETKLAW(const rt::Value& file = {});
// The function-key dialog: confirmed, the texts are compiled and written.
void DEFF();
// Installs TKLAWEVAL[2] to [12] as the hot keys of F2 to F12; ZER_DEF_KLAW removes them.
void CZYT_DEF_KLAW();
void ZER_DEF_KLAW();

}  // namespace kvor
