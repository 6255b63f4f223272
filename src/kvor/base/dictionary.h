// The dictionary: an array of {key, value} pairs in insertion order.  Keys match by exact equality
// (texts by case and every blank); the first matching pair counts.  What a look-up hands out is a deep
// copy, so changing it never changes the dictionary.
#pragma once

#include <string_view>

#include "rt/value.h"

namespace kvor {

rt::ArrayRef DICTNEW();

// The key and the value of a pair (nothing when the argument is not a pair).
rt::Value DICTKEY(const rt::Value& pair);
rt::Value DICTVALUE(const rt::Value& pair);

// A deep copy of the value under the key, or nothing.
rt::Value DICTSCAN(const rt::Array& dict, const rt::Value& key);
// Stores a deep copy of {key, value}: replaces the pair with that key in its place or appends a new one.
// Returns a copy of the replaced pair, or nothing.
rt::Value DICTPUT(rt::Array& dict, const rt::Value& key, const rt::Value& value);
rt::Value DICTPUTPAIR(rt::Array& dict, const rt::Value& pair);
// Replaces the pair with that key by {newKey, newValue} as given (not copied).  Returns a copy of the
// old pair, or nothing (and no change) when the key is absent.
rt::Value DICTCHANGE(rt::Array& dict, const rt::Value& key, const rt::Value& newKey,
                     const rt::Value& newValue);
// Removes the pair and shortens the dictionary; returns a copy of the removed pair, or nothing.
rt::Value DICTREMOVE(rt::Array& dict, const rt::Value& key);
// Calls the block with (value, key) for every pair in order.
void DICTEVAL(const rt::Array& dict, const rt::Value& block);

// Reads a dictionary written by DICTWRITE into `dict`; true only when the file was read and holds an
// array (otherwise `dict` is as READARRAY leaves it).
bool DICTREAD(std::string_view fileName, rt::Value& dict);
bool DICTWRITE(std::string_view fileName, const rt::Value& dict);

}  // namespace kvor
