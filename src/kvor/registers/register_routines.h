// The register routines other folders and texts reach by name: the pick lists (the change-register
// viewer of the data folder calls KVORBROWSE), the letter search a list's user routine names, the
// register's key switch around a nested dialog, the list moves, the key names and the text viewer
// (the print-file manager shows a print file in it).
#pragma once

namespace kvor {

// Registers MW_LINIA, CHECKMTEWID, KVORBROWSE, KVORABROWSE, SZUKLIT, SECSETT, SECUNSETT, FKEYDESC, ISE_F, the
// scope test (ISINSCOPE, SCOPEHOME), the list moves, the text viewer (VIEWFILE, VIEWTXT) and the search
// dialog's MYLIKE, CZYSTE, MAXTRIM and PR_WYP in the routine registry.
void registerRegisterRoutines();

}  // namespace kvor
