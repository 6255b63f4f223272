// The price calculation, its record buffers, the in-memory currency and code tables and the
// calculation sheet of the price-list register.  For now: the buffers are not declared, the tables
// stay empty, the sheet shows and reads nothing and the calculation menu does nothing.
#pragma once

#include <vector>

#include "ui/get.h"

namespace tary {

// Declares the calculation buffers.
void STARTOBL();

// Loads the currency table (TABWAL, TABKURS) and the percentage-code tables (TABKOD, TABPROC,
// TABPKOD) from the open currencies and codes tables.
void USTWAL();
void USTKOD();

// Loads the calculation buffers from the current price-list record.
void USTOBL();

// Writes the calculation buffers to the current price-list record (locked by the caller).
void ZAPIOBL();

// The calculation sheet: captions, values, and the sheet's input fields added to a form.
void EKROBL();
void PISZOBL();
void WCZYTOBL(std::vector<ui::GetRef>& fields);

// The calculation menu of the price-list register (F-spec).
void FUN_OBL();

}  // namespace tary
