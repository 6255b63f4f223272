/*
 * Builds user-facing error texts from the fields of an error object. The description and severity
 * lines come from the object alone, while the system-code line goes through a table lookup that
 * turns a DOS or network code into a Polish sentence. Literals with Polish letters carry the
 * _cp852 suffix; plain ASCII ones can do without, their bytes being the same in that code page.
 * The functions keep no state between calls.
 */
#include "kvor/base/error_texts.h"

#include <array>
#include <string_view>

#include "rt/cp852_literal.h"

namespace kvor {

using namespace rt::cp852_literals;

namespace {

// One row of the lookup table. The text is only a view, so it must refer to storage that lasts as
// long as the program.
struct DosText {
  int code;
  std::string_view text;
};

// Codes between 1 and 88 missing here are reserved.
constexpr std::array kDosTexts = {
    DosText{1, "Niepoprawny numer funkcji."_cp852},
    DosText{2, "Nie znaleziono zbioru."_cp852},
    DosText{3, "Błędna scieżka dostępu."_cp852},
    DosText{4, "Zbyt dużo otwartych zbiorów."_cp852},
    DosText{5, "Zabroniony dostęp (np. atrybut read-only)."_cp852},
    DosText{6, "Nieprawidłowa procedura obsługi."_cp852},
    DosText{7, "Zniszczony Memory Control Block."_cp852},
    DosText{8, "Zbyt mało pamięci."_cp852},
    DosText{9, "Nieprawidłowy Memory Block Adress."_cp852},
    DosText{10, "Wadliwe środowisko."_cp852},
    DosText{11, "Wadliwy format."_cp852},
    DosText{12, "Niewłaściwy kod dostępu."_cp852},
    DosText{13, "Niepoprawne dane."_cp852},
    DosText{15, "Błednie wskazano napęd."_cp852},
    DosText{16, "Próba usunięcia bieżącego katalogu."_cp852},
    DosText{17, "Urządzenie nieidentyczne."_cp852},
    DosText{18, "Nie ma więcej zbiorów."_cp852},
    DosText{19, "Próba zapisu na dyskietce zabezpieczonej."_cp852},
    DosText{20, "Nieznany moduł."_cp852},
    DosText{21, "Napęd nie jest gotowy."_cp852},
    DosText{22, "Nierozpoznana komenda."_cp852},
    DosText{23, "Błąd sumy kontrolnej danych - (CRC)."_cp852},
    DosText{24, "Niepoprawna długość wymaganej struktury."_cp852},
    DosText{25, "Błąd wyszukania na dysku - (seek)."_cp852},
    DosText{26, "Nieznany typ nośnika."_cp852},
    DosText{27, "Nie znaleziono sektora."_cp852},
    DosText{28, "Brak papieru w drukarce."_cp852},
    DosText{29, "Błąd zapisu."_cp852},
    DosText{30, "Błąd odczytu."_cp852},
    DosText{31, "Ogólne błędy systemu."_cp852},
    DosText{32, "Zbiór w użyciu z innego stanowiska (sharing)."_cp852},
    DosText{33, "Dane w użyciu z innego stanowiska (lock)."_cp852},
    DosText{34, "Nieprawidłowości zmiany dysku."_cp852},
    DosText{35, "Niedostępne FCB."_cp852},
    DosText{36, "Przepełnienie bufora podziału zbiorów - (sharing)."_cp852},
    DosText{50, "Nieobsłużone żądanie sieciowe."_cp852},
    DosText{51, "Brak kontaktu ze zdalnym komputerem."_cp852},
    DosText{52, "Powtórzony identyfikator sieciowy."_cp852},
    DosText{53, "Nieznaleziony identyfikator sieciowy."_cp852},
    DosText{54, "Sieć zajęta."_cp852},
    DosText{55, "Urządzenie sieciowe nie istnieje."_cp852},
    DosText{56, "Przekroczone ograniczenie rozkazu Net BIOS."_cp852},
    DosText{57, "Błąd sprzętowy adaptera sieci."_cp852},
    DosText{58, "Niepoprawna odpowiedź sieci."_cp852},
    DosText{59, "Nierozpoznany błąd sieci."_cp852},
    DosText{60, "Niezgodny zdalny adapter."_cp852},
    DosText{61, "Przepełnienie kolejki wydruków."_cp852},
    DosText{62, "Brak miejsca na zbiór wydruku."_cp852},
    DosText{63, "Zbiór wydruku został skasowany."_cp852},
    DosText{64, "Identyfikator sieciowy został usunięty."_cp852},
    DosText{65, "Brak dostępu."_cp852},
    DosText{66, "Niepoprawny typ urządzenia sieciowego."_cp852},
    DosText{67, "Nieznaleziony identyfikator sieciowy."_cp852},
    DosText{68, "Przekroczone ograniczenie identyfikatora sieciowego."_cp852},
    DosText{69, "Przekroczone ograniczenie sesji Net BIOS."_cp852},
    DosText{70, "Chwilowo wstrzymane."_cp852},
    DosText{71, "Nieakceptowane żądanie sieciowe."_cp852},
    DosText{72, "Skierowanie drukarki lub dysku wstrzymane."_cp852},
    DosText{80, "Zbiór istnieje."_cp852},
    DosText{82, "Błąd dostępu do katalogu."_cp852},
    DosText{83, "Błąd przerwania 24."_cp852},
    DosText{84, "Zbyt dużo skierowań."_cp852},
    DosText{85, "Powtórzone skierowanie."_cp852},
    DosText{86, "Błędne hasło."_cp852},
    DosText{87, "Błędny parametr."_cp852},
    DosText{88, "Błędne dane sieci."_cp852},
};

// Has to equal the highest code in the table: larger codes are answered before the search, so a
// row added for, say, 90 would not be found until this is raised.
constexpr int kLastKnownCode = 88;

}  // namespace

std::string ERRDOSDESC(int code) {
  if (code == 0) return "";
  // Must come before the search: 89 is reported as unrecognised here, while 81, which has no row
  // either, falls through to the reserved text.
  if (code > kLastKnownCode) return "Nierozpoznany błąd."_cp852;
  // The scan compares codes one by one, so rows need not be sorted. Gaps such as 14 or 37 to 49,
  // and negative codes, match nothing.
  for (const DosText& t : kDosTexts)
    if (t.code == code) return std::string(t.text);
  return "; Zarezerwowane.";
}

// Each optional part brings its own leading space, so a missing file name leaves no double blank:
// "Read error" with only the operation READ gives "Read error READ".
std::string ERRDESC(const rt::ErrorObject& e) {
  std::string text = e.description;
  if (!e.filename.empty()) text += " " + e.filename;
  if (!e.operation.empty()) text += " " + e.operation;
  return text;
}

std::string ERRTYPE(const rt::ErrorObject& e) {
  std::string kind;
  switch (e.severity) {
    case 1:
      kind = "Ostrzeżenie"_cp852;
      break;
    case 2:
      kind = "Błąd"_cp852;
      break;
    case 3:
      kind = "Błąd krytyczny"_cp852;
      break;
    // Severity 0 and values outside 1 to 3 get a neutral word, so the text never starts with a
    // blank.
    default:
      kind = "Sytuacja";
      break;
  }
  std::string subsystem = e.subsystem.empty() ? "???" : e.subsystem;
  return kind + " " + subsystem + "/" + std::to_string(e.subCode);
}

// Code 2 gives ";Nie znaleziono zbioru. (DOS 2)"; for code 0 the description is empty and "; (DOS
// 0)" remains.
std::string ERRDOS(const rt::ErrorObject& e) {
  return ";" + ERRDOSDESC(e.osCode) + " (DOS " + std::to_string(e.osCode) + ")";
}

}  // namespace kvor
