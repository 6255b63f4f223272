// The price calculation's record buffers, the in-memory currency and code tables and the calculation
// sheet of the price-list register with its calculation menu.  The formulas live in price_formulas.h.
#pragma once

#include <string>
#include <vector>

#include "ui/get.h"

namespace tary {

// Declares the calculation buffers (every one emptied).
void STARTOBL();

// Loads the currency table (TABWAL, TABKURS) and the percentage-code tables (TABKOD, TABPROC,
// TABPKOD, TABKKOD) from the currencies and codes tables, as many entries as the tables hold.
void USTWAL();
void USTKOD();

// Loads the calculation buffers from the current price-list record: the fields (USTOBL0), the codes'
// values (USTOBL1), or both.
void USTOBL0();
void USTOBL1();
void USTOBL();

// Writes the calculation buffers to the current price-list record (locked by the caller).
void ZAPIOBL();
// The same, telling whether it was written: nothing is written when a value does not fit its field,
// which the user is told.
bool writeCalculation();

// The calculation sheet: captions, values, the calculated column, and the sheet's input fields of the
// menu group WYBOR added to a form.
void EKROBL();
void PISZOBL();
void PISZOBL1();
void WCZYTOBL(std::vector<ui::GetRef>& fields);
// The suggested calculation behind most of the sheet's checks: the home-currency price, the suggested
// column and the retail pair, drawn.
bool OBLC();

// The checks of a typed currency (R_WALUTA, its rate decoded) and of a typed percentage code of a
// kind held in the buffer (its percentage decoded into P_ + the buffer's last three letters); an
// unknown one, or a commission of 100 % or more, is refused with a message.
bool SPRWAL();
bool SPRKODPR(char kind, const std::string& buffer);
// The currency and every code of the sheet (costs, the list's commission, VAT) checked again by
// those checks, with their messages: the form lets a field go on its second try without its check.
// False at the first one refused.
bool calculationCodesAccepted();

// The calculation menu of the price-list register (the bar's special-functions item).
void FUN_OBL();

}  // namespace tary
