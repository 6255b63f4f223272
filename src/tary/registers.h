// The module's registers: the price list "CE", its groups "GC", the percentage codes "KP" and the
// currencies "WA".  The kernel opens the tables and runs the register engine; the engine reaches
// this module through its hooks with fixed names and the ten callback slots, which lead to each
// register's own callbacks (code + "UST", "WYSW", "WCZYT", "ZAPI", "EKR", "SZUK").
#pragma once

#include <optional>
#include <string_view>

#include "rt/value.h"
#include "ui/get.h"

namespace tary {

// The register entry of the main menu ("CE", "GC").
void TARYEWID(std::string_view registerCode);
// Opens the tables of the register named by ZBS and runs the engine over them.
void EWIDKER();
// Opens the register's tables; false when one failed or the price list lacks its field ZAO.
bool EWIDUSE();

// The table openers (each gives the opener's result).
bool OPENCE();
bool OPENKC(std::string_view mode = {});
bool OPENWA();
bool OPENKP();
bool OPENGC();
// Takes the card file's parameters this module declared from KCMEM.MEM of the class "05_BA1",
// each only as a text; anything else in that file is left out and reported.
bool OPENKCMEM();

// The recalculation flag: set when an update changed a percentage or a rate.
bool SETOSTRZEZENIE(std::optional<bool> flag = std::nullopt);

// Blanks the field's text from its first blank on; always true.
bool SPRGRUPA(ui::Get& field);
// Width of the value shown in the index picture MKCPICIND.
int LEN1(const rt::Value& value);
inline void KONEWID() {}
inline void NIC() {}

// Draws the row through the register's row callback in the highlighted colour.
void WYSW1(int row);
// The groups register over the window (the groups table open).
void runGroupsRegister(int top, int left, int bottom, int right);

// Registers the hooks and callbacks the register engine finds by name.
void registerRegisterCallbacks();

}  // namespace tary
