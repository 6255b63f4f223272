#include "tary/help_texts.h"

#include <initializer_list>

#include "kvor/start/help.h"
#include "rt/codepage852.h"
#include "rt/routines.h"
#include "rt/variables.h"

namespace tary {

namespace {
// An empty-looking line is the no-break space alone.
constexpr const char* kBlankLine = "\u00A0";

std::string joined(std::initializer_list<const char*> lines) {
  std::string text;
  for (const char* line : lines) {
    if (!text.empty()) text += "\r\n";
    text += rt::utf8ToCp852(line);
  }
  return text;
}

std::string& currentContext() {
  static std::string context = "0";
  return context;
}

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}
}  // namespace

std::string helpText(std::string_view context) {
  if (startsWith(context, "0"))
    return joined({"   Program TARVIK służy do definiowania i kalkulacji cen w oparciu",
                   "   o cenę walutową zakupu, kurs waluty oraz narzuty na zakup",
                   "   takie jak cło, podatek importowy, koszty transportu oraz", "   inne koszty.",
                   "   Przy wyliczaniu ceny można określić wartość podatku VAT",
                   "   i wysokość założonej prowizji.",
                   "   Umożliwia automatyczne lub półautomatyczne przenoszenie danych",
                   "   z Kartoteki Produktów do Cennika oraz przenoszenia skalkulowanych",
                   "   cen do Kartoteki Produktów.", kBlankLine,
                   "                                            Życzę owocnej pracy ",
                   "                                                       Autor"});
  if (startsWith(context, "OBL"))
    return joined({"   F1  Informator (ten ekran)", "   F2  Kalkulacja kosztów zakupu",
                   "   F3  Kalkulacja cen sprzedaży", "   F4  Wprowadzanie kodów dla produktów",
                   "   F5  Tabele Kodów i Kursy Walut", "   F6  Operacje na grupie", "   F7  Wybór grupy",
                   "   F8  Obliczanie cen sugerowanych    Sh F8 Przeniesienie cen sugerowanych",
                   "                                                             na detaliczne",
                   "   sh+Tab - Zmiana uporządkowania (w/g indeksu <--> w/g nazwy)",
                   "   Tab lub Alt+F1 na polu WALUTA lub KOD - podpowiedź",
                   "   strzałka w prawo - wybranie następnego pola",
                   "   strzałka w lewo  - wybranie poprzedniego pola",
                   "   Enter            - wprowadzanie danych do bieżącego pola",
                   "   alfabetyczne wyszukiwanie pozycji - jeśli nie wybrane żadne pole"});
  if (startsWith(context, "CE")) {
    rt::Value code = rt::Variables::get("ZBS");
    bool priceList = code.isText() && code.text() == "CE";
    return joined({"   F1  Informator (ten ekran)", "   F2  Kalkulacja kosztów zakupu",
                   "   F3  Kalkulacja cen sprzedaży", "   F4  Wprowadzanie kodów dla produktów",
                   "   F5  Tabele Kodów i Kursy Walut", "   F6  Operacje na grupie", "   F7  Wybór grupy",
                   "   F8  Obliczanie cen sugerowanych    Sh F8  Przeniesienie cen sugerowanych",
                   "   F9  Definiowanie cennika                                   na detaliczne",
                   "   F10 Odtworzenie ekranu             Sh F10 Sprawdzenie hasła", kBlankLine,
                   "   Tab lub Alt+F1 na polu WALUTA lub KODU - podpowiedź", kBlankLine,
                   priceList ? "   F-spec - Kalkulacja cen dla bieżącego produktu" : ""});
  }
  if (startsWith(context, "GC"))
    return joined({"   Obsługa cennika pozwala na definiowanie grup cennika",
                   "   Grupy cennika nie muszą być zgodne z grupami indeksów", "   produktów.",
                   "   Funkcja Ustaw pozwala na dowolne podłączenie indeksów produktów",
                   "   do grupy. Aby zdefiniować zawartość i kolejność pozycji w ramach",
                   "   grupy należy najpierw wybrać grupę przy pomocy klawiszy kursorów",
                   "   lub funkcji Szukaj",
                   "   Funkcja Wydruk pozwala na wydruk cennika w/g indeksów produktów",
                   "   lub zdefiniowanych grup. Wydruk w/g grup cennika nie obejmuje",
                   "   produktów nie podłączonych do żadnej grupy."});
  if (startsWith(context, "DEF"))
    return joined({"   F1  Informator (ten ekran)",
                   "   F2  Określenie naturalnej kolejności w ramach grupy cennika", kBlankLine,
                   "   Tab                - Zmiana okna", kBlankLine,
                   "   Ins w oknie prawym - przeniesienie pozycji do grupy cennika",
                   "   Del w oknie lewym  - usunięcie pozycji z grupy cennika", kBlankLine,
                   "   Ctr B              - początek/koniec bloku",
                   "   Ctr L              - zaznaczenie bloku w jednej linii",
                   "   Enter w bloku      - przesunięcie całego bloku w ramach grupy cennika",
                   "   Del w bloku        - usuniecie całego bloku z cennika ",
                   "   Ins w bloku        - wprowadzenie całego bloku do cennika"});
  return "";
}

std::string USTHLP(std::string_view context) {
  rt::CallFrame frame("USTHLP");
  kvor::HLPPUT("KLAWISZEFUNKCYJNE", helpText(context));
  std::string previous = currentContext();
  currentContext() = std::string(context);
  return previous;
}

void HELP() { kvor::DISPHELPTEXT(kvor::GETHELPITEM(rt::Value("_TARVIK"))); }

void POKAZHELP() { kvor::DISPHELPLINE(kvor::GETHELPITEM(rt::Value("_TARVIK"))); }

}  // namespace tary
