// The three transfer records of one payer every e-banking writer is tested with, as the export hands
// them over (texts trimmed, runs of blanks made one); the bank demo exports the same records.
#pragma once

#include <string>

#include "rt/cp852_literal.h"
#include "rt/dates.h"
#include "rt/value.h"

namespace kvor::testing {

using namespace rt::cp852_literals;

// The payer's bank number (the account's first 6 characters) and its default export directory.
inline constexpr const char* kEbankPayerBank = "12 109";
inline constexpr const char* kEbankDirectory = "C:\\EXP\\";

inline std::string ebankTitle150() {
  std::string title =
      "Faktura VAT nr 12/2026; zapłata: \"energia\" | za m-c styczeń, kwota brutto - "
      "część pierwsza: rozliczenie zaliczek za okres zimowy, zgodnie z umową nr 7"_cp852;
  title.resize(150, 'x');
  return title;
}

inline rt::Value ebankRecord(const std::string& payeeBank, const std::string& payeeName,
                             const std::string& payeeAddress, const std::string& payeeAccount, double amount,
                             const std::string& title, const char* date) {
  return rt::Value(rt::Array::of({
      rt::Value("Bank Zachodni S.A. O/Wrocław"_cp852),
      rt::Value("Przedsiębiorstwo Handlowe \"Żuraw\", Sp. z o.o. | Oddział Śląsk"_cp852),
      rt::Value(""),
      rt::Value("12 1090 1014 0000 0712 1981 2874"),
      rt::Value(payeeBank),
      rt::Value(payeeName),
      rt::Value(payeeAddress),
      rt::Value(payeeAccount),
      rt::Value(amount, 2),
      rt::Value(title),
      rt::Value(rt::STOD(date)),
      rt::Value(),
  }));
}

// The group: three records of one payer.
inline rt::Value ebankTransfers() {
  return rt::Value(rt::Array::of({
      ebankRecord("PKO BP S.A. O/Łódź"_cp852,
                  "Zakład Energetyczny \"Łódź-Miasto\" | S.A.; Rejon: Bałuty"_cp852,
                  "ul. Świętej Teresy 4, 90-001 Łódź"_cp852, "61 1140 2004 0000 3002 0135 4455", 1234.56,
                  ebankTitle150(), "20260305"),
      ebankRecord("Bank Pekao S.A."_cp852, "Jan Kowalski", "Gdańsk"_cp852, "83 1240 1037 1111 0010 2345 6789",
                  2500.00, "płace za m-c luty 2026"_cp852, "20260306"),
      ebankRecord("ING Bank Śląski"_cp852,
                  "Spółdzielnia Mieszkaniowa Przyszłość Zarząd Osiedla Południe"_cp852,
                  "Al. Jana Pawła II 12/4 00-950 Warszawa"_cp852, "27 1050 1445 1000 0022 7647 0461", 0.07,
                  "Zwrot kaucji, \"depozyt\" nr 7: częściowy"_cp852, "20260307"),
  }));
}

}  // namespace kvor::testing
