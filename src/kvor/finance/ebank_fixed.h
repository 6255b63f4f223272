// The e-banking writers whose records are fixed-width lines (Zorba, NOVUM-Bank, GONIEC, TERMIT,
// PKOBP-lista), numbered tag lines (MTMS-CITIBANK), colon-tagged payroll lines (PKOBP-płace) and XML
// (DeutscheBank).  Each takes a group of transfer records with one payer, opens its file through the
// export frame and sets `count` to the records written; false when the group was refused, no file was
// opened or a line could not be written (the lines before it stay).
#pragma once

#include <cstdint>

#include "rt/value.h"

namespace kvor {

bool PRZELZORBA(const rt::Value& group, int64_t& count);
bool PRZELNOVUM(const rt::Value& group, int64_t& count);
bool PGONIEC(const rt::Value& group, int64_t& count);
bool TERMIT(const rt::Value& group, int64_t& count);
bool PPKOBPLI(const rt::Value& group, int64_t& count);
bool PMTMSCITI(const rt::Value& group, int64_t& count);
bool PKOBPPLACE(const rt::Value& group, int64_t& count);
bool DEUTSCHEB(const rt::Value& group, int64_t& count);

// The suite's version text in the payroll header; a setting of the build (KVOR_SUITE_VERSION).
const char* suiteVersionText();

// Registers the writers by name, as the standards table calls them: (group, counter by reference).
void registerEbankFixedWriters();

}  // namespace kvor
