// The e-banking writers whose records are fields separated by a character (",", ";", "|" or a
// blank): the BGŻ list, the two BASET packages, NetBank, DefCOM2000 and SoloCorporate, INTEGRUM,
// KB24 and the two VideoTEL forms.
//
// Each takes a group of transfer records (one payer) and a counter it sets to the records written;
// it refuses a group whose account digits or amounts its fields would cut, before any file is
// chosen, and stops at the first line that cannot be written.  False when nothing or not everything
// was written.
#pragma once

#include "rt/value.h"

namespace kvor {

bool PRZELBGZ(const rt::Value& group, rt::Value& counter);
bool PHEUTHES(const rt::Value& group, rt::Value& counter);
// Direct debits.
bool PHEUTHPOB(const rt::Value& group, rt::Value& counter);
// The contractor code comes from the customers table when it is open under KL.
bool PNETBANK(const rt::Value& group, rt::Value& counter);
bool DEFCOM2(const rt::Value& group, rt::Value& counter);
bool SOLOCORP(const rt::Value& group, rt::Value& counter);
bool INTEGRUM(const rt::Value& group, rt::Value& counter, bool plainLetters);
bool KREDYTBANK(const rt::Value& group, rt::Value& counter);
bool PVIDEOTEL(const rt::Value& group, rt::Value& counter, bool milleNet);

// Registers the writers above under their names, called as (group, counter by reference, the
// standard's extra argument).
void registerEbankDelimitedWriters();

}  // namespace kvor
