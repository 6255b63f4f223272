// The selection editor of a transfer's field pairs: the selection table as a list, Enter choosing
// or dropping a pair, Tab switching between descriptions and expressions, F2 editing a pair's
// source expression.
#pragma once

namespace tary {

// Runs the editor over the running direction's selection table (open).
void WYBPOL();

// Registers the editor's row and key routines (DS_POL, OBSKLAWPOL).
void registerCardSelectionRoutines();

}  // namespace tary
