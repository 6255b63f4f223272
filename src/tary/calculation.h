// The price calculation and its buffers.  For now the buffers are not declared.
#pragma once

namespace tary {

// Declares the calculation buffers.
void STARTOBL();

}  // namespace tary
