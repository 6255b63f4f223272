/*
 * Tells from its two-letter kind on which side of a settlement account a document counts, and from
 * two such answers whether two documents settle each other. The side functions append user-defined
 * kinds to a fixed list at each call and seek the kind in the joined text. Those user-defined
 * kinds are shared state, empty until INITDRDLIST reads them, so the same question can be answered
 * differently before and after it.
 */
#include "kvor/finance/document_kinds.h"

#include "kvor/base/money.h"
#include "kvor/data/catalogue.h"
#include "kvor/data/work_area_access.h"
#include "kvor/finance/service_table.h"
#include "rt/strings.h"

namespace kvor {

namespace {

constexpr int kUserKinds = 245;

// The sides' fixed lists of DO_STRONA; "PWBM" and "PMBW" join two kinds without a dot, as the suite
// has them.
constexpr std::string_view kWnSide = "FU.FO.DO.KD.KP.IP.PO.NO.AM.BM.FP.RF.PD.PWBM";
constexpr std::string_view kMaSide = "FA.KF.KW.IW.PP.NW.AW.BW.FW.RD.PF.PMBW";
// Those of DO_RSTRONA, the same as table 65's index conditions.
constexpr std::string_view kWnKinds = "FU.FO.DO.KD.KP.IP.PO.NO.AM.BM.FP.RF.PD.PW";
constexpr std::string_view kMaKinds = "FA.KF.KW.IW.PP.NW.AW.BW.FW.RD.PF.PM";
// Those of DO_AKTSTRONA, and what the bank kinds add to both.
constexpr std::string_view kWnBalance = "FU.FO.DO.KD.KP.IP.PO.NO.FP.RF";
constexpr std::string_view kMaBalance = "FA.KF.KW.IW.PP.NW.FW.RD";
constexpr std::string_view kBankKinds = ";BW;BM";

struct UserKinds {
  std::string all, wn, ma;
};

UserKinds& userKinds() {
  static UserKinds kinds;
  return kinds;
}

std::string joined(std::string_view fixed, const std::string& user) { return std::string(fixed) + user; }

// The side of a kind by two lists: true for the first, false for the second, nothing for neither.
std::optional<bool> sideBy(std::string_view kind, const std::string& trueList, const std::string& falseList) {
  if (kindIn(kind, trueList)) return true;
  if (kindIn(kind, falseList)) return false;
  return std::nullopt;
}

bool nonNegative(const rt::Value& amount) { return GE(rt::Value::number(amount.numOr()), rt::Value(0)); }

}  // namespace

bool kindIn(std::string_view kind, std::string_view list) {
  // An empty kind would be found at position 0 of every list, hence the first test. The search
  // ignores dots, so "PW" is found in "PWBM".
  return !kind.empty() && list.find(kind) != std::string_view::npos;
}

std::optional<bool> DO_STRONA(std::string_view kind, const rt::Value& amount) {
  // A negative amount swaps the sides: FA with -50 makes this false and the result true, the Wn
  // side. Zero counts as positive.
  const bool up = nonNegative(amount);
  if (kindIn(kind, joined(kWnSide, userKinds().wn))) return up;
  if (kindIn(kind, joined(kMaSide, userKinds().ma))) return !up;
  return std::nullopt;
}

std::optional<bool> DO_RSTRONA(std::string_view kind, const rt::Value&) {
  return sideBy(kind, joined(kMaKinds, userKinds().ma), joined(kWnKinds, userKinds().wn));
}

std::optional<bool> DO_AKTSTRONA(std::string_view kind, const rt::Value&, bool withBankKinds) {
  std::string ma = joined(kMaBalance, userKinds().ma), wn = joined(kWnBalance, userKinds().wn);
  // sideBy tries the Ma list first, which is why BW and BM, now in both lists, give true.
  if (withBankKinds) {
    ma += kBankKinds;
    wn += kBankKinds;
  }
  return sideBy(kind, ma, wn);
}

int DZ_SIGN(std::string_view kind1, const rt::Value& amount1, std::string_view kind2,
            const rt::Value& amount2) {
  const bool sidesDiffer = DO_RSTRONA(kind1) != DO_RSTRONA(kind2);
  const bool signsAgree = nonNegative(amount1) == nonNegative(amount2);
  // KP 100 with FA 100 differ in side and agree in sign: 1. FA 100 with KF -100 share the side and
  // differ in sign: also 1. FA 100 with KF 100: -1.
  return sidesDiffer == signsAgree ? 1 : -1;
}

std::string UST_RODZ(std::string_view kind1, std::string_view kind2) {
  auto settled = [](std::string_view kind) {
    return kindIn(kind, kInvoiceKinds) || kindIn(kind, userKinds().all) || kindIn(kind, kInterestNoteKinds);
  };
  const bool cash1 = kindIn(kind1, kCashKinds), cash2 = kindIn(kind2, kCashKinds);
  return (cash1 && settled(kind2)) || (cash2 && settled(kind1)) ? "N" : "K";
}

void INITDRDLIST(const rt::Value& directory) {
  // Emptied before the open, so a failed open leaves no kinds of an earlier read, and reading
  // twice does not double them.
  EMPTYDRDLIST();
  const bool held = workAreas().used(kUserKinds);
  std::optional<std::string> where;
  if (directory.isText() && !rt::ALLTRIM(directory.text()).empty()) where = directory.text();
  if (!held && !KVOROPEN(kUserKinds, {}, "A", nullptr, where)) return;
  {
    ServiceTable table(kUserKinds, true, 0);
    UserKinds& kinds = userKinds();
    db::Table& t = table.table();
    for (t.goTop(); !t.eof(); t.skip(1)) {
      const std::string kind = std::string(table.field("RODZAJ").textOr()) + ".";
      kinds.all += kind;
      (table.field("STRONA").textOr().starts_with("W") ? kinds.ma : kinds.wn) += kind;
    }
  }
  // Only an area opened here is closed, and after the block above has destroyed its ServiceTable.
  if (!held) workAreas().close(kUserKinds);
}

void EMPTYDRDLIST() { userKinds() = {}; }

const std::string& GETDRDLIST() { return userKinds().all; }
const std::string& GETDRDWNLIST() { return userKinds().wn; }
const std::string& GETDRDMALIST() { return userKinds().ma; }

}  // namespace kvor
