// The module's start procedure and start cycle, its data-set choice and its start hook, which
// declares the module parameters and pictures with their defaults.
#pragma once

#include "rt/value.h"

namespace tary {

inline constexpr int kModuleNumber = 8;

// Fixes the module identity and the date format, then runs the start cycle (start, data set, main
// menu) until the start routine says no more; closes the tables and gives the exit code 0.
int TARY(const rt::Value& argument = {});
// The data-set choice for the price list's class "00_CEN"; the pictures follow the home currency.
bool WYBORZESTAWU(const rt::Value& firstCall = {});
inline void DBCOMMITAL() {}
// The start hook found by name (module id + "START"): module parameters, pictures, card-file
// parameters and FGRUPA with their defaults, shared opens, calculation buffers, help context "0".
void TARYSTART();
inline void CEDMSTART() { TARYSTART(); }
inline void MENSTART() {}

// Registers the module's routines that are found by name.
void registerTaryRoutines();

}  // namespace tary
