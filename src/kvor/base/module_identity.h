// The module's identity: id, short name, title, date text of the title line, version and build stamp.
// Each slot starts as the empty text and is fixed by the module's start procedure; file names, title
// lines, messages and error reports read it from here.
#pragma once

#include <string>

#include "rt/value.h"

namespace kvor {

// Each returns the slot's value; an argument of the slot's current type replaces it first, an
// argument of any other type (nothing, a number for a text slot) only reads.
rt::Value GCFGNS(const rt::Value& value = {});        // module id, "TARY"
rt::Value GCFGNSS(const rt::Value& value = {});       // short name, "TARVIK"
rt::Value GCFGNSSS(const rt::Value& value = {});      // title with the version
rt::Value GCFGNSSSS(const rt::Value& value = {});     // date text of the title line
rt::Value GCFGINTERNAL(const rt::Value& value = {});  // module version
rt::Value GCFGDATETIME(const rt::Value& value = {});  // build stamp

// The library's own version and build stamp; fixed.
std::string GCFGLIBINTERNAL();
std::string GCFGLIBDATETIME();

// The module id as text ("" while it is not text).
std::string moduleId();

// Puts every slot back to the empty text (tests use it between cases).
void resetModuleIdentity();

}  // namespace kvor
