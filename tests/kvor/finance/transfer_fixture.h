// Transfer records for the printout and export tests, and the comparison with golden files kept in
// tests/kvor/finance/golden (a differing result is left beside the test's folder for a look).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "rt/codepage852.h"
#include "rt/dates.h"
#include "rt/value.h"

namespace kvor::testing {

struct Transfer {
  std::string payerBank = "PKO BP O/1 Warszawa";
  std::string payer = "Firma Dąb";
  std::string payerAddress = "ul. Polna 1, 20-001 Lublin";
  std::string payerAccount = "10201055-00001234-5678";
  std::string payeeBank = "ING O/Katowice";
  std::string payee = "Hurtownia Żak Sp. z o.o.";
  std::string payeeAddress = "Kraków, ul. Długa 5";
  std::string payeeAccount = "10501234-11112222";
  double amount = 1234.56;
  std::string title = "Faktura 12/2024";
  std::string date = "20240315";
};

// The record of 12 elements, texts in code page 852.
inline rt::Value record(const Transfer& t) {
  rt::ArrayRef r = rt::Array::make(12);
  const auto text = [](const std::string& utf8) { return rt::Value(rt::utf8ToCp852(utf8)); };
  r->at(1) = text(t.payerBank);
  r->at(2) = text(t.payer);
  r->at(3) = text(t.payerAddress);
  r->at(4) = text(t.payerAccount);
  r->at(5) = text(t.payeeBank);
  r->at(6) = text(t.payee);
  r->at(7) = text(t.payeeAddress);
  r->at(8) = text(t.payeeAccount);
  r->at(9) = rt::Value(t.amount, 2);
  r->at(10) = text(t.title);
  r->at(11) = rt::Value(rt::STOD(t.date));
  r->at(12) = rt::Value("");
  return rt::Value(r);
}

inline rt::Value records(std::initializer_list<Transfer> list) {
  rt::ArrayRef a = rt::Array::make();
  for (const Transfer& t : list) a->add(record(t));
  return rt::Value(a);
}

inline std::string goldenFile(const std::string& name) {
  std::ifstream in(std::string(KVOR_EBANK_GOLDEN) + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The bytes against the golden file; on a difference the bytes are written to <temp>/<name>.
inline void expectGolden(const std::string& bytes, const std::string& name) {
  const std::string expected = goldenFile(name);
  EXPECT_FALSE(expected.empty()) << "no golden file " << name;
  EXPECT_TRUE(bytes == expected) << name << " differs; written to "
                                 << (std::filesystem::temp_directory_path() / name).string();
  if (bytes != expected)
    std::ofstream(std::filesystem::temp_directory_path() / name, std::ios::binary) << bytes;
}

}  // namespace kvor::testing
