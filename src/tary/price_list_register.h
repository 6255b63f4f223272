// The price-list register "CE" and its groups register "GC": headings, rows, forms, writes and
// searches, and the function keys of the price list (POMOC), which open the column views, the code
// tables and the nested groups register.
#pragma once

namespace tary {

// The function key that ran last (F2 .. Shift+F9) handled as the price list's function keys.
void POMOC();
// Binds the price list's function keys while the action bar waits; LOCALUNSET releases them.
void LOCALSET();
void LOCALUNSET();

// Registers the callbacks of the price-list and groups registers.
void registerPriceListCallbacks();

}  // namespace tary
