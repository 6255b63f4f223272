// Adding settlement documents to table 65: invoice-like documents, cash and bank documents (booked
// into their report) and interest notes, each under a fresh identifier.  Table 65 must be open.
#pragma once

#include <optional>
#include <string>

#include "rt/value.h"

namespace kvor {

// The fields of an invoice-like document.  (DOFADD's arguments)
struct InvoiceDocument {
  std::string series, document, client, kind;
  rt::Date date, dueDate;
  double amount = 0;
  std::string currency;
  double rate = 0;
  std::string original;
  rt::Date originalDate;
  rt::Value text, operationKind, accountP, account4;  // each empty when not text
  std::optional<std::string> attachedIdentifier;
  std::string contract, orderNumber;
  std::string interestFlag = " ";
};
bool DOFADD(const InvoiceDocument& doc);

// The fields of a cash or bank document.  (DOKADD's arguments)
struct CashDocument {
  std::string document, client, kind;
  rt::Date date;
  std::string registerCode, text, name;
  double amount = 0;
  std::string currency;
  double rate = 0;
  int line = 0;  // 0: the one after the report's last
  bool bank = false;
  std::string reportNumber;  // empty: the register's report for the date, found or made
  std::string operationKind, accountP, account4;
  rt::Date paymentDate;  // empty: today
};
bool DOKADD(const CashDocument& doc);

// The fields of an interest note ("NW" or "NO").  (DONADD's arguments; the twelfth is ignored)
struct InterestNote {
  std::string series, document, kind, client;
  rt::Date date, dueDate;
  std::string text, name;
  double amount = 0;
  std::string currency;
  double rate = 0;
  rt::Date originalDate;
};
bool DONADD(const InterestNote& note);
// The interest note named by a payment link (a record of table 66) gets the new amount while nothing
// of it is settled.  (DONMODI)
bool DONMODI(uint32_t linkRecord, double amount);

}  // namespace kvor
