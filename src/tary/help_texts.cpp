/*
 * Builds the help text for the part of the program the user is in and hands it to the help system.
 * The caller names a context, whose beginning selects one of five fixed texts; the lines are
 * joined, converted to code page 852 and stored under one key, so each new context supplies the
 * text for that same key. The current context is kept for the life of the process, and setting a
 * new one returns the old, which lets a caller put it back afterwards. Displaying help is
 * separate: it fetches its own item by name and does not look at the context.
 */
#include "tary/help_texts.h"

#include <initializer_list>

#include "kvor/start/help.h"
#include "rt/codepage852.h"
#include "rt/routines.h"
#include "rt/utf8_literal.h"
#include "rt/variables.h"

namespace tary {

using namespace rt::utf8_literals;

namespace {
// An empty-looking line is the no-break space alone.
constexpr const char* kBlankLine = "\u00A0";

// Takes UTF-8 lines and gives one code page 852 text with CR LF between lines and none after the
// last: "a" and "b" become "a", CR LF, "b".
std::string joined(std::initializer_list<const char*> lines) {
  std::string text;
  for (const char* line : lines) {
    // The test looks at the text so far, not at the line's position, so empty lines at the very
    // start would leave no break. An empty line later on still adds its break.
    if (!text.empty()) text += "\r\n";
    text += rt::utf8ToCp852(line);
  }
  return text;
}

// Held in a function-local static, so it starts as "0" on first use. The reference returned is the
// stored string itself, and USTHLP assigns through it.
std::string& currentContext() {
  static std::string context = "0";
  return context;
}

// substr cuts at the end of the text, so a text shorter than the prefix simply compares unequal:
// "OB" does not match "OBL", while "OBL2" does.
bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}
}  // namespace

// The comparison is case-sensitive and only the beginning counts. None of the five prefixes begins
// another, so the order of the tests does not affect the result; a new prefix that begins an
// existing one, such as "C", would have to be tested after it.
std::string helpText(std::string_view context) {
  // Matches the context that stands before the first USTHLP call.
  if (startsWith(context, "0"))
    return joined({"   Program TARVIK służy do definiowania i kalkulacji cen w oparciu"_utf8,
                   "   o cenę walutową zakupu, kurs waluty oraz narzuty na zakup"_utf8,
                   "   takie jak cło, podatek importowy, koszty transportu oraz"_utf8, "   inne koszty.",
                   "   Przy wyliczaniu ceny można określić wartość podatku VAT"_utf8,
                   "   i wysokość założonej prowizji."_utf8,
                   "   Umożliwia automatyczne lub półautomatyczne przenoszenie danych"_utf8,
                   "   z Kartoteki Produktów do Cennika oraz przenoszenia skalkulowanych"_utf8,
                   "   cen do Kartoteki Produktów."_utf8, kBlankLine,
                   "                                            Życzę owocnej pracy "_utf8,
                   "                                                       Autor"});
  if (startsWith(context, "OBL"))
    return joined({"   F1  Informator (ten ekran)", "   F2  Kalkulacja kosztów zakupu"_utf8,
                   "   F3  Kalkulacja cen sprzedaży"_utf8, "   F4  Wprowadzanie kodów dla produktów"_utf8,
                   "   F5  Tabele Kodów i Kursy Walut"_utf8, "   F6  Operacje na grupie",
                   "   F7  Wybór grupy"_utf8,
                   "   F8  Obliczanie cen sugerowanych    Sh F8 Przeniesienie cen sugerowanych",
                   "                                                             na detaliczne",
                   "   sh+Tab - Zmiana uporządkowania (w/g indeksu <--> w/g nazwy)"_utf8,
                   "   Tab lub Alt+F1 na polu WALUTA lub KOD - podpowiedź"_utf8,
                   "   strzałka w prawo - wybranie następnego pola"_utf8,
                   "   strzałka w lewo  - wybranie poprzedniego pola"_utf8,
                   "   Enter            - wprowadzanie danych do bieżącego pola"_utf8,
                   "   alfabetyczne wyszukiwanie pozycji - jeśli nie wybrane żadne pole"_utf8});
  if (startsWith(context, "CE")) {
    // ZBS is read while the text is built, so a later change of ZBS shows only after USTHLP is
    // called again.
    rt::Value code = rt::Variables::get("ZBS");
    // The type is tested first, so text() is asked only of a value that is text; anything else
    // counts as not being the price list.
    bool priceList = code.isText() && code.text() == "CE";
    // Outside the price list the last entry is an empty string, so the text ends with the blank
    // line and one more CR LF instead of the F-spec line.
    return joined({"   F1  Informator (ten ekran)", "   F2  Kalkulacja kosztów zakupu"_utf8,
                   "   F3  Kalkulacja cen sprzedaży"_utf8, "   F4  Wprowadzanie kodów dla produktów"_utf8,
                   "   F5  Tabele Kodów i Kursy Walut"_utf8, "   F6  Operacje na grupie",
                   "   F7  Wybór grupy"_utf8,
                   "   F8  Obliczanie cen sugerowanych    Sh F8  Przeniesienie cen sugerowanych",
                   "   F9  Definiowanie cennika                                   na detaliczne",
                   "   F10 Odtworzenie ekranu             Sh F10 Sprawdzenie hasła"_utf8, kBlankLine,
                   "   Tab lub Alt+F1 na polu WALUTA lub KODU - podpowiedź"_utf8, kBlankLine,
                   priceList ? "   F-spec - Kalkulacja cen dla bieżącego produktu"_utf8 : ""});
  }
  if (startsWith(context, "GC"))
    return joined({"   Obsługa cennika pozwala na definiowanie grup cennika"_utf8,
                   "   Grupy cennika nie muszą być zgodne z grupami indeksów"_utf8, "   produktów."_utf8,
                   "   Funkcja Ustaw pozwala na dowolne podłączenie indeksów produktów"_utf8,
                   "   do grupy. Aby zdefiniować zawartość i kolejność pozycji w ramach"_utf8,
                   "   grupy należy najpierw wybrać grupę przy pomocy klawiszy kursorów"_utf8,
                   "   lub funkcji Szukaj",
                   "   Funkcja Wydruk pozwala na wydruk cennika w/g indeksów produktów"_utf8,
                   "   lub zdefiniowanych grup. Wydruk w/g grup cennika nie obejmuje",
                   "   produktów nie podłączonych do żadnej grupy."_utf8});
  if (startsWith(context, "DEF"))
    return joined({"   F1  Informator (ten ekran)",
                   "   F2  Określenie naturalnej kolejności w ramach grupy cennika"_utf8, kBlankLine,
                   "   Tab                - Zmiana okna", kBlankLine,
                   "   Ins w oknie prawym - przeniesienie pozycji do grupy cennika",
                   "   Del w oknie lewym  - usunięcie pozycji z grupy cennika"_utf8, kBlankLine,
                   "   Ctr B              - początek/koniec bloku"_utf8,
                   "   Ctr L              - zaznaczenie bloku w jednej linii",
                   "   Enter w bloku      - przesunięcie całego bloku w ramach grupy cennika"_utf8,
                   "   Del w bloku        - usuniecie całego bloku z cennika "_utf8,
                   "   Ins w bloku        - wprowadzenie całego bloku do cennika"_utf8});
  // An unknown or empty context gives no text; USTHLP still passes the empty string on and records
  // the context.
  return "";
}

// Returns the context that was in force so that the caller can restore it: the first call with
// "OBL" returns "0", and calling again with "0" brings the general text back and returns "OBL".
std::string USTHLP(std::string_view context) {
  rt::CallFrame frame("USTHLP");
  kvor::HLPPUT("KLAWISZEFUNKCYJNE", helpText(context));
  // Copied before the assignment below, since currentContext gives a reference and the old value
  // would otherwise be lost.
  std::string previous = currentContext();
  currentContext() = std::string(context);
  return previous;
}

// The item is looked up afresh at each call, here and in POKAZHELP; the two differ only in the
// routine that displays it.
void HELP() { kvor::DISPHELPTEXT(kvor::GETHELPITEM(rt::Value("_TARVIK"))); }

void POKAZHELP() { kvor::DISPHELPLINE(kvor::GETHELPITEM(rt::Value("_TARVIK"))); }

}  // namespace tary
