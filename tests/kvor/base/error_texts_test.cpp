// The texts of errors and of DOS error codes.
#include "kvor/base/error_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rt/codepage852.h"

namespace kvor {
namespace {

// The sources hold UTF-8 while the tested routines return code page 852, so expected texts are
// converted before comparing.
std::string cp(const char* utf8) { return rt::utf8ToCp852(utf8); }

TEST(ErrorTexts, DosCodesHaveTheirTextsAndTheGapsAreReserved) {
  struct Case {
    int code;
    const char* text;
  };
  // The codes sit on the edges of the ranges: 36 is the last sharing text, 37 and 49 are both ends
  // of a gap, and 50 starts the network texts. From 89 upwards the error is unrecognised, while a
  // negative code counts as reserved.
  const std::vector<Case> cases = {
      {0, ""},
      {1, "Niepoprawny numer funkcji."},
      {2, "Nie znaleziono zbioru."},
      {14, "; Zarezerwowane."},
      {32, "Zbiór w użyciu z innego stanowiska (sharing)."},
      {36, "Przepełnienie bufora podziału zbiorów - (sharing)."},
      {37, "; Zarezerwowane."},
      {49, "; Zarezerwowane."},
      {50, "Nieobsłużone żądanie sieciowe."},
      {72, "Skierowanie drukarki lub dysku wstrzymane."},
      {73, "; Zarezerwowane."},
      {79, "; Zarezerwowane."},
      {80, "Zbiór istnieje."},
      {81, "; Zarezerwowane."},
      {82, "Błąd dostępu do katalogu."},
      {88, "Błędne dane sieci."},
      {89, "Nierozpoznany błąd."},
      {100000, "Nierozpoznany błąd."},
      {-1, "; Zarezerwowane."},
  };
  for (const Case& c : cases) EXPECT_EQ(ERRDOSDESC(c.code), cp(c.text)) << c.code;
}

TEST(ErrorTexts, DescriptionTypeAndDosPartOfAnError) {
  struct Case {
    const char* name;
    int severity;
    std::string subsystem;
    const char* type;
  };
  // Severities 1 to 3 choose the word and 0 falls back to "Sytuacja". An empty subsystem is shown
  // as three question marks; that literal is split because two question marks and a slash in a row
  // would form a trigraph.
  const std::vector<Case> cases = {
      {"warning", 1, "DBFNTX", "Ostrzeżenie DBFNTX/1010"},
      {"error", 2, "BASE", "Błąd BASE/1010"},
      {"catastrophic", 3, "TERM", "Błąd krytyczny TERM/1010"},
      {"other severity", 0, "BASE", "Sytuacja BASE/1010"},
      {"no subsystem", 2, "",
       "Błąd ??"
       "?/1010"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto e = rt::ErrorObject::make(rt::ErrorCode::Open, "Open error", "USE");
    e->severity = c.severity;
    e->subsystem = c.subsystem;
    e->subCode = 1010;
    EXPECT_EQ(ERRTYPE(*e), cp(c.type));
  }
  // No operation is given here, so the first check sees the bare description, before a file name
  // and operation are appended with blanks.
  auto e = rt::ErrorObject::make(rt::ErrorCode::Open, "Open error");
  EXPECT_EQ(ERRDESC(*e), "Open error");
  e->filename = "CENNIK.DBF";
  e->operation = "USE";
  e->osCode = 2;
  EXPECT_EQ(ERRDESC(*e), "Open error CENNIK.DBF USE");
  EXPECT_EQ(ERRDOS(*e), ";" + cp("Nie znaleziono zbioru.") + " (DOS 2)");
}

}  // namespace
}  // namespace kvor
