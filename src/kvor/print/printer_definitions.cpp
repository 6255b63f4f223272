#include "kvor/print/printer_definitions.h"

namespace kvor {

void CZYT_DOD_PAR() {}
void CZYT_PAR_DRUK() {}
std::string GETDEFPRINTERNAME() { return ""; }
void SETUPN() {}
int PRNSGETDEFAULT() { return 0; }
bool WININITPRN() { return false; }
void WINENDPRN() {}
void STARTPRINTDOC(const std::string&) {}
void ENDPRINTDOC() {}
bool USTAW_SETPRN(const std::string&, bool) { return false; }

}  // namespace kvor
