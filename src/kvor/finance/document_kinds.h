// Settlement document kinds: two-letter codes that put a document on the Wn or the Ma side of a
// settlement account.  A kind belongs to a list when the list text contains it, as the payments
// table's index conditions test it, so that every program of the suite sees the same sides.  The
// user-defined kinds of table 245 join the fixed lists once INITDRDLIST has read them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "rt/value.h"

namespace kvor {

// The kinds of cash and bank documents, of invoice-like documents and of interest notes.
inline constexpr std::string_view kCashKinds = "KP.KW.PP.PO.IP.IW.PW.PM";
inline constexpr std::string_view kInvoiceKinds = "FU.FO.FA.DO.KF.KD.FW.FP.RF.RD.PF.PD";
inline constexpr std::string_view kInterestNoteKinds = "NW.NO";

// Whether the list text contains the kind (an empty kind is in no list).
bool kindIn(std::string_view kind, std::string_view list);

// true: the document counts on the Wn side, false: on the Ma side, nothing for another kind.
// (DO_STRONA)
std::optional<bool> DO_STRONA(std::string_view kind, const rt::Value& amount);
// true for a Ma kind, false for a Wn kind, nothing otherwise.  (DO_RSTRONA)
std::optional<bool> DO_RSTRONA(std::string_view kind, const rt::Value& amount = {});
// The same over the shorter lists of the account's balance; with bank kinds BW and BM give true.
// (DO_AKTSTRONA)
std::optional<bool> DO_AKTSTRONA(std::string_view kind, const rt::Value& amount = {},
                                 bool withBankKinds = false);
// 1 when a payment between the two documents settles them, -1 otherwise.  (DZ_SIGN)
int DZ_SIGN(std::string_view kind1, const rt::Value& amount1, std::string_view kind2,
            const rt::Value& amount2);
// "N" between a cash document and an invoice-like, user-defined or interest-note one, else "K".
// (UST_RODZ)
std::string UST_RODZ(std::string_view kind1, std::string_view kind2);

// Reads the user-defined kinds from table 245 (in the directory when one is given).  (INITDRDLIST)
void INITDRDLIST(const rt::Value& directory = {});
// Forgets them.  (EMPTYDRDLIST)
void EMPTYDRDLIST();
// All user-defined kinds, those of the Wn side and those of the Ma side, each followed by ".".
// (GETDRDLIST, GETDRDWNLIST, GETDRDMALIST)
const std::string& GETDRDLIST();
const std::string& GETDRDWNLIST();
const std::string& GETDRDMALIST();

}  // namespace kvor
