#include "kvor/print/printer_definitions.h"

namespace kvor {

void CZYT_DOD_PAR() {}
void CZYT_PAR_DRUK() {}
std::string GETDEFPRINTERNAME() { return ""; }
void SETUPN() {}

}  // namespace kvor
