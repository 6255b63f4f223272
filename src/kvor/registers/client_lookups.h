// Look-ups over the suite's client table, open under the alias KL (fields KLIENT and MIASTO, order 1
// by client code, order 2 by city): a field filled from a list, or searched by code or by city.
#pragma once

#include "ui/get.h"

namespace kvor {

// Lists the clients (rows of code and city, by code) and puts the chosen code into the field's
// variable; true when one was taken.  (SZUK_NKL)
bool SZUK_NKL(ui::Get& field);
// A field's check listing the clients whose code (SZUKKLKL) or city (SZUKKLMI) begins with what the
// field holds.  (SZUKKLKL, SZUKKLMI)
bool SZUKKLKL(ui::Get& field);
bool SZUKKLMI(ui::Get& field);
// The current client's code into the field (takeCurrent), else the look-up; the field is shown
// again.  (DEFAULTKL)
void DEFAULTKL(ui::Get& field, bool takeCurrent);

}  // namespace kvor
