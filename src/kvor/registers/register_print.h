// The form engine's register print: the items part of a running form printed as a table of
// its shown fields, through the print-destination menu or into a temporary print file shown in the
// text viewer; and the run of printing blocks either into the current print destination or into
// such a preview.
#pragma once

#include "rt/value.h"

namespace kvor {

// The print-destination menu over the register; its printed run and its screen view run the scoped
// blocks CZYM_DRUK and CZYM_PRZEG of the running form.  (F_FRMPRINT)
void F_FRMPRINT();
// The register printed: a column per shown field of the list (a form field array each), the records
// of the current work area in the scope (a block or value giving a text: the key prefix; a block
// giving anything else: the condition).  With preview the print goes to the viewer.
void printRegister(const rt::Value& fields, const rt::Value& scope, bool preview);
// printRegister over the running form's items part.  (F_FRMSTDPRINT)
void F_FRMSTDPRINT(const rt::Value& ignored, const rt::Value& preview);
// Runs the block (or the array of blocks) in order while the scoped UCIECZKA stays false, summing what
// they give.  With preview the blocks print into a temporary print file of the current folder that is
// then shown in the viewer (when the sum is above 0) and erased; -1 when that file cannot be claimed or
// made the print target, and nothing runs then.  (CALLPRINT)
int CALLPRINT(const rt::Value& blocks, bool preview);

// Registers F_FRMPRINT, F_FRMSTDPRINT and CALLPRINT by name.
void registerRegisterPrintRoutines();

}  // namespace kvor
