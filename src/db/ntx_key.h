// Index key values: how a character, numeric or date value becomes the fixed-length key text stored
// in an NTX file, and the collation weights under which the index code compares keys.
#pragma once

#include <string>
#include <string_view>

#include "rt/value.h"

namespace db {

// A character key: the text cut or padded with blanks to the key size.
std::string characterKey(std::string_view text, size_t keySize);

// A numeric key in the public NTX form: the number as STR(value, width, decimals) gives it with the
// leading blanks as zeros; a negative number has every byte c replaced by 92 - c, which puts it
// below every positive one and reverses its digits so that text order is numeric order.  A number
// too wide for the key is stored as asterisks, as STR shows it.
std::string numericKey(double value, size_t width, size_t decimals);

// A date key: YYYYMMDD, eight blanks for the empty date.
std::string dateKey(rt::Date date);

// Key bytes to their collation weights and back.  The index keeps keys weighted in memory so that
// every comparison is a plain byte comparison.
std::string weighKey(std::string_view raw);
std::string unweighKey(std::string_view weighted);
void weighInPlace(std::string& key);
void weighInPlace(char* key, size_t size);
void unweighInPlace(char* key, size_t size);

}  // namespace db
