// Block work of the composition editor: a run of items marked in either window, then moved within the
// group, added to it or taken out of it.
#pragma once

#include <cstdint>
#include <vector>

namespace tary {

// Marks a block from the highlighted item (straight to the pointer with `single`), then runs the
// action of the key that ended the work.  (CE1BLOK)
void CE1BLOK(bool single);

// The block's actions; each writes all of its items or none.  The block is given top to bottom.
// (CE1PRZENBL, CE1INSBL, CE1KASBL)
void CE1PRZENBL(const std::vector<uint32_t>& block, uint32_t pointed);
void CE1INSBL(const std::vector<uint32_t>& block);
void CE1KASBL(const std::vector<uint32_t>& block);

// Renumbers the group in product-index order.  (CE1F2)
void CE1F2();

}  // namespace tary
