#include "kvor/registers/client_lookups.h"

#include <algorithm>
#include <string>

#include "db/table.h"
#include "kvor/data/work_area_access.h"
#include "kvor/registers/table_lookups.h"
#include "rt/expression.h"
#include "rt/routines.h"
#include "rt/strings.h"

namespace kvor {

namespace {

constexpr const char* kClients = "KL";

// Runs fn with the client table selected, then selects the area that was current; false (and
// nothing run) when no table is open under KL.
template <class F>
bool inClients(F&& fn) {
  const int previous = workAreas().selected();
  if (workAreas().aliasArea(kClients) <= 0) return false;
  workAreas().select(kClients);
  bool result = false;
  rt::ErrorRef error = rt::guarded([&] { result = fn(); });
  workAreas().select(previous);
  if (error) rt::throwError(error);
  return result;
}

std::string column(const char* field) { return std::string(workAreas().field(kClients, field).textOr()); }

// Heading of a column: the text padded to the field's width, at least 6.
std::string heading(const char* text, const char* field) {
  return rt::PADR(text, std::max<long long>(6, static_cast<long long>(column(field).size())));
}

// Rows "code city" by code (order 1) or "city code" by city (order 2).
LookupSetup clientList(bool byCity) {
  const char* first = byCity ? "MIASTO" : "KLIENT";
  const char* second = byCity ? "KLIENT" : "MIASTO";
  LookupSetup setup;
  setup.order = rt::Value(byCity ? 2 : 1);
  setup.heading = rt::Value(heading(byCity ? "Miasto" : "Klient", first) + " " +
                            heading(byCity ? "Klient" : "Miasto", second));
  setup.rowBlock = rt::Value(rt::makeBlock([first, second](rt::Args&) {
    return rt::Value(rt::PADR(column(first), std::max<size_t>(6, column(first).size())) + " " +
                     column(second));
  }));
  return setup;
}

}  // namespace

bool SZUK_NKL(ui::Get& field) {
  rt::CallFrame frame("SZUK_NKL");
  return inClients([&] {
    rt::Value code(rt::makeBlock([](rt::Args&) { return rt::Value(column("KLIENT")); }));
    return MYDBDEFAULT(field, code, clientList(false), {});
  });
}

bool SZUKKLKL(ui::Get& field) {
  rt::CallFrame frame("SZUKKLKL");
  inClients([&] { return MYDBSEARCH(field, clientList(false), {}); });
  return true;
}

bool SZUKKLMI(ui::Get& field) {
  rt::CallFrame frame("SZUKKLMI");
  inClients([&] { return MYDBSEARCH(field, clientList(true), {}); });
  return true;
}

void DEFAULTKL(ui::Get& field, bool takeCurrent) {
  rt::CallFrame frame("DEFAULTKL");
  if (takeCurrent)
    inClients([&] {
      field.varPut(rt::Value(column("KLIENT")));
      return true;
    });
  else
    SZUK_NKL(field);
  if (field.hasFocus()) field.updateBuffer();
  field.display();
}

}  // namespace kvor
