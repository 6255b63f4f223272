// The change register: who appended, changed or deleted which record of which table, kept in the
// suite-wide table REJZMIA.dbf of "\QZ\INSTAL\" on the current drive.  It is on for the run when
// that table exists at start, watches work areas 1 to 250 only, and may be limited by three lists of
// watched table names (listaZbA.txt updates, listaZbD.txt appends, listaZbK.txt deletions).  The
// register never stops the operation it records: when its table cannot be opened or appended to,
// the change is simply not recorded.
#pragma once

#include <string>
#include <string_view>

#include "rt/value.h"

namespace kvor {

// Reads the switch and the lists; called once at the first set-up of the environment.  (ZMIAINI)
void ZMIAINI();
// Whether the register is on for the run.
bool changeRegisterActive();

// Before a change of kind "D" (append), "A" (update) or "K" (delete): false when the register is off
// or the area is above 250; otherwise the snapshot receives the current record's field values when
// the table is watched for that kind, and the result is true.  (REJZMIA_START)
bool REJZMIA_START(rt::Value& snapshot, std::string_view kind);
// After the change: adds {field name, before, after} to the changes for every field whose value
// differs exactly from the snapshot's (so text appended to a memo counts); false when off.
// (REJZMIA_END)
bool REJZMIA_END(const rt::Value& snapshot, rt::Value& changes);
// Writes the rows of one change of the current record: the change list for "A", one "DOPISANO" or
// "SKASOWANO" row for "D" and "K".  (REJZMIA_ZAP)
void REJZMIA_ZAP(const rt::Value& changes, std::string_view kind);
// A memo change of tables 33, 34, 35 or 89, recorded when the new text differs exactly from the
// stored one; always true.  (REJMEMO)
bool REJMEMO(int table, const std::string& newText);
// For work area 37 only: one row "NOWY" / "REKORD" with the record number.  (REJZMIA_NOWY)
void REJZMIA_NOWY();
// Kept for callers of the suite; they do nothing.  (REJZMIA, REJKAS)
inline void REJZMIA(const rt::Value&, const rt::Value&, const rt::Value&, const rt::Value&) {}
inline void REJKAS(const rt::Value&, const rt::Value&, const rt::Value&, const rt::Value&) {}

// The watched lists shown in the dialog.  (LZBA, LZBD, LZBK)
void LZBA();
void LZBD();
void LZBK();
// The text those show for one kind: the heading and "WSZYSTKIE", or the list's first three lines of
// 60 characters joined by ";".
std::string watchedListText(char kind);

// A value as the register stores it: text as it is, a number in 15 characters with 4 decimals, a
// date in the current format, a logical "T" or "N", anything else "".  (KONW)
std::string KONW(const rt::Value& v);

// The register's table name of a work area: the catalogue's DBF name of the area's number without
// its extension, in lower case (the open file's name for an area the catalogue does not know).
std::string registerTableName(int area);

// The register's DBF path, and the first free work area from 251 up (0 when none is free), where it
// is opened for each change.
inline constexpr const char* kChangeRegisterDbf = "\\QZ\\INSTAL\\REJZMIA.dbf";
int firstFreeRegisterArea();

// Lays out the register's empty table when there is none (an installation being set up); false when
// it cannot be made.
bool createChangeRegisterTable();

// Forgets the switch and the lists (tests).
void resetChangeRegister();

}  // namespace kvor
