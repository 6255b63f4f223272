/*
 * Keeps a fixed table of data classes and a list of class codes per module number, and answers
 * questions about both with newly built arrays. A lookup by code finds the static entry and
 * converts it to nested arrays; a lookup by module builds the list from a switch and appends the
 * currency class. DEFCLASSES uses the module list to fill an empty class list, falling back on the
 * data set descriptor, and MINUSCLASSES subtracts given codes from the result. The table is built
 * once and not changed afterwards, so callers may alter the arrays they receive without affecting
 * later lookups.
 */
#include "kvor/archive/data_set_catalogue.h"

#include <cmath>
#include <string>
#include <vector>

#include "kvor/base/current_user.h"
#include "kvor/base/data_set_descriptor.h"
#include "rt/cp852_literal.h"
#include "rt/routines.h"
#include "rt/strings.h"

namespace kvor {

using namespace rt::cp852_literals;

namespace {

// A file of an entry: a table number, or (table 0) a file name.
struct SetFile {
  // Nonzero makes valueOf give out the number; zero makes it give out the name, so a file with
  // table 0 must carry a name.
  int table;
  // Null for a numbered table. The bare pointer is enough because the names in the catalogue are
  // string literals, which live as long as the program.
  const char* name;
  int level;
  // ISCLASSREST looks for the value 1 here once the entry has become an array.
  int flag;
};

// Tables of a class, all at one level with one flag.
std::vector<SetFile> tables(std::initializer_list<int> numbers, int level = 4, int flag = 1) {
  // With the defaults, tables({76, 77}) gives {76, null, 4, 1} and {77, null, 4, 1}. A class with
  // mixed levels joins several calls: "01_BA1" adds a second group at level 5 to its level 4
  // tables.
  std::vector<SetFile> files;
  for (int n : numbers) files.push_back({n, nullptr, level, flag});
  return files;
}

// Joins file groups in reading order, left before right, and that order reaches the caller through
// valueOf. A bare braced list cannot be an operand of +, which is why the entries below spell out
// std::vector<SetFile>.
std::vector<SetFile> operator+(std::vector<SetFile> a, const std::vector<SetFile>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Table 0 is what marks the entry as a file name for valueOf.
SetFile file(const char* name, int level, int flag) { return {0, name, level, flag}; }

// A form definition is a line table and a variable file of the same name; both are kept when present.
std::vector<SetFile> forms(std::initializer_list<const char*> names) {
  // The names are taken as given and no extension is added, so both halves of a form must be
  // listed: {"{PZ.DBF", "{PZ.MEM"} gives two files, each at level 1 with flag 2.
  std::vector<SetFile> files;
  for (const char* name : names) files.push_back({0, name, 1, 2});
  return files;
}

// One data class as it stands in the static table; valueOf turns it into the array form that
// callers see. The member order matters, because the catalogue fills it by position.
struct SetEntry {
  const char* code;
  const char* description;
  const char* subdirectory;  // null: nothing
  int kind;                  // -1: nothing
  // May be empty, as for "16_EPP"; valueOf then gives an empty array rather than nothing, and
  // ISCLASSREST answers false.
  std::vector<SetFile> files;
};

// Built on the first call and kept until the program ends. The vector is const, so pointers that
// findEntry returns into it stay valid.
const std::vector<SetEntry>& catalogue() {
  // The order of the entries is visible outside: setCatalogueCodes returns the codes in it. Each
  // code should stay unique, since findEntry stops at the first match.
  static const std::vector<SetEntry> entries = {
      {"00_000", "Instalacja", nullptr, 0,
       tables({1, 6, 7}, 0, 0) + std::vector<SetFile>{file("ZAKRES.INS", 0, 0)} +
           tables({3, 20, 21, 22, 23}, 0, 1) + std::vector<SetFile>{file("PRINTERS.CFG", 0, 1)}},
      {"05_WAL", "Informacje walutowe", "GM\\", 0, tables({15, 16}, 5)},
      {"00_FIN", "Finanse - parametry", "FK\\", 0,
       std::vector<SetFile>{file("FKMEM.MEM", 5, 2)} + tables({125})},
      {"01_BA1", "Księgowość - dane roku"_cp852, "FK\\", 0,
       tables({117, 118, 119, 128, 130, 131, 132, 133, 134, 136, 138, 231}) +
           tables({122, 147, 148, 149}, 5)},
      {"01_DO2", "Księgowość - dokumenty zamknięte"_cp852, "FK\\DOK\\", 0,
       std::vector<SetFile>{file("DOW*.DBF", 2, 2)}},
      {"01_DO1", "Księgowość - dokumenty"_cp852, "FK\\", 0, tables({123, 129})},
      {"01_RA5", "Księgowość - algorytmy"_cp852, "FK\\", 0,
       tables({142, 143}, 5) + std::vector<SetFile>{file("*.ALG", 2, 2)}},
      {"01_RA1", "Księgowość - raporty"_cp852, "FK\\", 0,
       tables({120}, 5) + std::vector<SetFile>{file("*.RIF", 2, 2), file("*.EDY", 2, 2)}},
      {"09_FIN", "Księgowość - bilans otwarcia"_cp852, "FK\\", 0,
       std::vector<SetFile>{file("BO*.DBF", 2, 2)}},
      {"00_MAG", "Magazyn - parametry", "GM\\", 0,
       std::vector<SetFile>{file("GMMEM.MEM", 5, 2)} + tables({70})},
      {"05_BA1", "Produkty", "GM\\", 0, std::vector<SetFile>{file("KCMEM.MEM", 2, 2)} + tables({71})},
      {"05_BA2", "Magazyn - kartoteki", "GM\\", 0,
       tables({18, 48, 54, 57, 72, 73, 84, 85, 86, 87, 88, 89, 90, 247})},
      {"05_DO1", "Magazyn - dokumenty", "GM\\", 0, tables({76, 77, 78, 79, 80})},
      {"08_KPR", "Magazyn - Kody", "GM\\", 0, tables({75}, 5)},
      {"08_KOP", "Magazyn - Rodzaje operacji", "GM\\", 0, tables({108}, 5)},
      {"08_KJO", "Magazyn - Jednostki", "GM\\", 0, tables({83}, 5)},
      {"09_MAG", "Magazyn - obroty archiwalne", "GM\\", 0, tables({81, 82})},
      {"04_BA0", "Klienci", "KL\\", 0, tables({33, 17, 19, 63, 214, 225, 244})},
      {"04_BA1", "Klienci - historia", "KL\\", 0, tables({34, 35, 55})},
      {"04_BA5", "Klienci - korespondencja", "KL\\", 0, std::vector<SetFile>{file("*.TXT", 2, 2)}},
      {"08_KBR", "Branże"_cp852, "GM\\", 0, tables({50}, 5)},
      {"00_SE0", "Sprzedaż - parametry"_cp852, "SE\\", 0,
       std::vector<SetFile>{file("SEMEM.MEM", 5, 2)} + tables({49})},
      {"03_BA2", "Zakupy - dokumenty", "SE\\", 0,
       tables({40, 41, 44, 45, 100, 101, 111, 217, 218, 219, 224, 228, 229, 230, 233, 243, 249, 250})},
      {"06_DO1", "Rabaty i promocje", "SE\\", 0, tables({28, 29, 51, 216, 238, 239, 240})},
      {"03_BA1", "Sprzedaż - faktury"_cp852, "SE\\", 0, tables({36, 37, 46, 47, 110, 112, 227, 232, 242})},
      {"03_BA5", "Noty korygujące"_cp852, "SE\\", 0, tables({210})},
      {"03_BA4", "Umowy i zlecenia", "SE\\", 0, tables({38, 39, 212, 14})},
      {"04_KOD", "Kody klientów"_cp852, "KL\\", 0, tables({62, 213}, 5)},
      {"06_KAS", "Kasy", "KA\\", 0, tables({58})},
      {"06_BA6", "Rozrachunki", "RO\\", 0, tables({59, 60, 61, 64, 65, 66, 67, 68, 69, 245})},
      {"06_BA7", "Rozrachunki - archiwum", "RO\\ARC\\", 0, std::vector<SetFile>{file("ROZ*.DBF", 2, 2)}},
      {"00_ZA2", "Kadry i płace"_cp852, "KP\\", 0,
       tables({150, 151, 152, 153, 154, 155, 156, 157, 158, 160, 161,
               163, 164, 167, 175, 179, 226, 236, 237, 241, 246, 52}) +
           std::vector<SetFile>{file("L*.DBF", 2, 2)}},
      {"00_KAL", "Kalendarz", "KP\\", 0, tables({165, 171})},
      {"00_ZA3", "Kadry - opisy", "KP\\", 0, tables({166, 215}, 5)},
      {"00_CEN", "Tarvik", "TARVIK\\", 0,
       std::vector<SetFile>{file("TARYMEM.MEM", 5, 1)} + tables({170, 172}) + tables({173, 174}, 5)},
      {"ZE_EKR", "Definicje ekranów"_cp852, "EKRANY\\", 1, std::vector<SetFile>{file("*.EKR", 1, 2)}},
      {"ZR_FKA", "Formularze kadrowe", "WZORY\\KP\\", 1,
       forms({"{KARTA.DBF", "{KARTA.MEM", "{$*.DBF", "{$*.MEM"})},
      {"ZR_FFA", "Formularze faktur", "WZORY\\SE\\", 1,
       forms({"{FAKTURA.DBF", "{FAKTURA.MEM", "{$*.DBF", "{$*.MEM"})},
      {"ZR_FUM", "Formularze umów"_cp852, "WZORY\\UM\\", 1, forms({"{UMOWA.DBF", "{UMOWA.MEM"})},
      {"ZR_FRO", "Formularze rozrachunków"_cp852, "WZORY\\RO\\", 1,
       forms({"{WEZWANI.DBF", "{WEZWANI.MEM", "{NOTA.DBF", "{NOTA.MEM"})},
      {"ZR_FZA", "Formularze przelewów"_cp852, "WZORY\\", 1, forms({"{PRZ*.DBF", "{PRZ*.MEM"})},
      {"ZR_FFK", "Formularze księgowe"_cp852, "WZORY\\FK\\", 1, forms({"{DOWOD.DBF", "{DOWOD.MEM"})},
      {"ZR_FMG", "Formularze magazynowe", "WZORY\\GM\\", 1,
       forms({"{PZ.DBF", "{PZ.MEM", "{WZ.DBF", "{WZ.MEM", "{$*.DBF", "{$*.MEM"})},
      {"ZR_FPL", "Formularze płacowe"_cp852, "WZORY\\KP\\", 1,
       forms({"{LISTA.DBF", "{LISTA.MEM", "{PASEK.DBF", "{PASEK.MEM"})},
      {"ZR_FFZ", "Formularze faktur zakupu", "WZORY\\SE\\", 1, forms({"{FAKZAK.DBF", "{FAKZAK.MEM"})},
      {"00_PRO", "Produkcja - parametry", "PR\\", 0, std::vector<SetFile>{file("PRMEM.MEM", 5, 2)}},
      {"13_BA1", "Produkcja - dane", "PR\\", 0,
       tables({26,  27,  109, 180, 181, 182, 183, 184, 185, 189, 190, 191, 195, 196, 197, 198,
               199, 201, 202, 203, 204, 205, 206, 207, 208, 209, 220, 221, 222, 223, 234})},
      {"13_BA4", "Produkcja - naprawy", "PR\\", 0, tables({186, 187, 188, 192, 193, 194})},
      {"ZR_PRO", "Formularze produkcji", "WZORY\\PR\\", 1, forms({"{ZLECEN.DBF", "{ZLECEN.MEM"})},
      {"ST_DAT", "Środki trwałe"_cp852, "ST\\", 0,
       tables({91, 92, 93, 94, 95, 96, 97, 98, 99, 102, 103, 104, 105, 106, 107})},
      {"ZR_ST0", "Formularze środków trwałych"_cp852, "WZORY\\ST\\", 1,
       forms({"{OT.DBF", "{OT.MEM", "{LT.DBF", "{LT.MEM"})},
      {"ST_ARC", "Środki trwałe - archiwum"_cp852, "ST\\ARC\\", 0,
       std::vector<SetFile>{file("ARC*.DBF", 2, 2)}},
      {"15_KPR", "Książka przychodów i rozchodów"_cp852, "KPR\\", 0,
       tables({31, 32, 114, 115, 116, 168, 169})},
      {"AR_KPR", "Książka przychodów - archiwum"_cp852, "KPR\\ARC\\", 0,
       std::vector<SetFile>{file("KPR*.DBF", 2, 2)}},
      {"WX_ALG", "Algorytmy wymiany", "WX\\", 0, std::vector<SetFile>{file("*.ALG", 2, 2)}},
      {"17_KSI", "Księgi inwentarzowe"_cp852, "KSI\\", 0, tables({176, 177, 178})},
      {"17_KIF", "Formularze ksiąg"_cp852, "WZORY\\KSI\\", 1, forms({"{KSI*.DBF", "{KSI*.MEM"})},
      {"16_EPP", "Ewidencja pojazdów"_cp852, "EPP\\", 0, {}},
      {"AR_EPP", "Ewidencja pojazdów - archiwum"_cp852, "EPP\\ARC\\", 0, {}},
      {"KP_ARC", "Kadry i płace - archiwum"_cp852, "KP\\ARC\\", 0, {}},
      {"17_ARC", "Księgi inwentarzowe - archiwum"_cp852, "KSI\\ARC\\", 0,
       std::vector<SetFile>{file("KSI*.DBF", 2, 2)}},
      {"03_BA3", "Zamówienia"_cp852, "SE\\", 0, tables({42, 43, 211})},
      {"ZZ_ZZZ", "Katalog bieżący"_cp852, nullptr, -1, {}},
  };
  return entries;
}

// Compares the whole code, with case and blanks counting: "05_BA" does not find "05_BA1". Null
// means the code is unknown, and callers must test for it.
const SetEntry* findEntry(std::string_view code) {
  for (const SetEntry& entry : catalogue())
    if (code == entry.code) return &entry;
  return nullptr;
}

// Builds new arrays on each call. "05_WAL" becomes {"05_WAL", "Informacje walutowe", "GM\", 0,
// {{15, 5, 1}, {16, 5, 1}}}. "ZZ_ZZZ", with a null subdirectory and kind -1, gets empty values in
// places 3 and 4 and an empty file list.
rt::Value valueOf(const SetEntry& entry) {
  rt::ArrayRef files = rt::Array::make();
  for (const SetFile& f : entry.files)
    files->add(rt::Value(rt::Array::of({f.table ? rt::Value(f.table) : rt::Value(f.name), f.level, f.flag})));
  // The places must follow the SetCatalogueEntry enumerators, and the inner arrays above the
  // SetCatalogueFile ones, because readers index by those numbers.
  return rt::Value(rt::Array::of({rt::Value(entry.code), rt::Value(entry.description),
                                  entry.subdirectory ? rt::Value(entry.subdirectory) : rt::Value(),
                                  entry.kind >= 0 ? rt::Value(entry.kind) : rt::Value(), rt::Value(files)}));
}

// The array must be new each time, since KVORSETSYSTEMS appends to the list it gets; a shared one
// would grow with every call.
rt::Value textList(std::initializer_list<const char*> codes) {
  rt::ArrayRef list = rt::Array::make();
  for (const char* code : codes) list->add(rt::Value(code));
  return rt::Value(list);
}

// The module table without the currency class, which every module archives.
rt::Value moduleClasses(int module) {
  // A code added to a list here needs an entry in the catalogue, or KVORSETFILES returns nothing
  // for it. Do not add "05_WAL" to a list: KVORSETSYSTEMS appends it and it would appear twice.
  switch (module) {
    case 1:
      return textList({"08_KJO", "05_BA2", "08_KPR", "05_DO1", "08_KOP", "05_BA1", "00_SE0", "08_KBR",
                       "ZE_EKR", "03_BA1", "03_BA5", "ZR_FFA", "ZR_FFZ", "ZR_FRO", "ZR_FUM", "ZR_FZA",
                       "04_BA0", "04_BA1", "04_KOD", "03_BA4", "06_BA6", "06_KAS", "06_DO1", "03_BA3"});
    case 2:
      return textList({"08_KJO", "05_BA2", "08_KPR", "05_DO1", "08_KOP", "05_BA1", "00_SE0", "08_KBR",
                       "03_BA2", "03_BA5", "ZE_EKR", "ZR_FRO", "ZR_FUM", "ZR_FZA", "04_BA0", "04_BA1",
                       "04_KOD", "06_DO1", "06_BA6", "06_KAS", "ZR_FFA", "03_BA3"});
    case 3:
      return textList({"00_SE0", "ZR_FRO", "ZR_FZA", "06_BA6", "06_KAS", "04_BA0"});
    case 4:
      return textList({"00_FIN", "01_RA5", "09_FIN", "01_BA1", "01_DO1", "ZR_FFK", "01_RA1"});
    case 5:
      return textList({"00_MAG", "09_MAG", "ZR_FMG", "08_KJO", "05_BA2", "08_KPR", "05_DO1", "08_KOP",
                       "05_BA1", "08_KBR", "04_BA0", "04_BA1", "03_BA4"});
    // Modules 6 and 7 share one list, so a change here affects both.
    case 6:
    case 7:
      return textList({"00_ZA2", "ZR_FKA", "ZR_FZA", "06_KAS", "ZR_FPL", "00_ZA3", "00_KAL", "KP_ARC"});
    case 8:
      return textList({"00_CEN", "08_KPR", "05_BA1"});
    case 11:
      return textList({"00_SE0", "04_BA0", "04_BA1", "08_KBR", "ZE_EKR"});
    case 12:
      return textList(
          {"08_KPR", "05_DO1", "05_BA1", "00_SE0", "ZE_EKR", "03_BA1", "03_BA2", "ZR_FFA", "04_BA0"});
    case 13:
      return textList({"00_PRO", "13_BA1", "13_BA4", "ZR_PRO", "08_KJO", "05_BA2", "08_KPR", "05_DO1",
                       "08_KOP", "05_BA1", "08_KBR", "04_BA0", "00_ZA2", "03_BA4"});
    case 14:
      return textList({"ST_DAT", "ST_ARC", "ZR_ST0", "WX_ALG"});
    case 15:
      return textList({"15_KPR", "AR_KPR", "01_RA5", "04_BA0", "08_KBR", "04_BA1"});
    case 17:
      return textList({"17_KSI", "17_KIF", "17_ARC"});
    // Numbers without a case, such as 9, 10 and 16, give an empty value and not an empty array.
    // KVORSETSYSTEMS and DEFCLASSES test for an array to tell the two apart.
    default:
      return {};
  }
}

// Exact text comparison; members that are not text are passed over. When codes is not an array the
// answer is false, so MINUSCLASSES then removes nothing.
bool listed(const rt::Value& codes, const rt::Value& code) {
  if (!codes.isArray() || !code.isText()) return false;
  for (const rt::Value& c : codes.array()->items())
    if (c.isText() && c.text() == code.text()) return true;
  return false;
}

}  // namespace

rt::Value KVORSETSYSTEMS(const rt::Value& module) {
  // Module numbers are small whole numbers; anything else names no module.
  const double n = module.isNumber() ? module.num() : -1;
  // The range is tested in the negated form so that NaN is refused too, and before the cast below,
  // because converting an out-of-range double to int is undefined. 4 passes; 4.5 fails since its
  // floor is 4; a value that is not a number arrives as -1 and fails.
  if (!(n >= 0 && n <= 99) || n != std::floor(n)) return {};
  rt::Value classes = moduleClasses(static_cast<int>(n));
  // Only a module with a list gets the currency class. Module 17 ends up with "17_KSI", "17_KIF",
  // "17_ARC", "05_WAL".
  if (classes.isArray()) classes.array()->add(rt::Value("05_WAL"));
  return classes;
}

rt::Value KVORSETFILES(const rt::Value& code) {
  // The type is tested first because text() is meant for text values; another type is treated like
  // an unknown code.
  if (!code.isText()) return {};
  const SetEntry* entry = findEntry(code.text());
  return entry ? valueOf(*entry) : rt::Value();
}

// Includes "ZZ_ZZZ", which has no files and no kind, so a caller walking all codes must cope with
// such an entry.
rt::ArrayRef setCatalogueCodes() {
  rt::ArrayRef codes = rt::Array::make();
  for (const SetEntry& entry : catalogue()) codes->add(rt::Value(entry.code));
  return codes;
}

// One file with flag 1 is enough. "00_000" qualifies through table 3 although its first files have
// flag 0; "01_DO2" does not, because its only file has flag 2.
bool ISCLASSREST(const rt::Value& entry) {
  if (!entry.isArray() || !entry.array()->get(kSetFiles).isArray()) return false;
  for (const rt::Value& f : entry.array()->get(kSetFiles).array()->items())
    if (f.isArray() && f.array()->get(kSetFileFlag).numOr(0) == 1) return true;
  return false;
}

// Afterwards the argument is an array in every case, possibly an empty one; MINUSCLASSES relies on
// this. A list that already has members is left alone, while a value that is not an array is
// overwritten.
void DEFCLASSES(rt::Value& classes) {
  if (classes.isArray() && !classes.array()->empty()) return;
  classes = KVORSETSYSTEMS(rt::Value(USER_SYSTEM()));
  // A module list is never empty here, as it holds at least "05_WAL", so it needs no further
  // check.
  if (classes.isArray()) return;
  rt::ArrayRef codes = rt::Array::make();
  // The class codes are the keys of this hash; its values are not used. If the member is not a
  // hash, the resulting list stays empty.
  const rt::Value& dictionary = SETDRVRPAR(6);
  if (dictionary.isHash())
    for (const auto& [code, ignored] : dictionary.hash()->pairs()) codes->add(code);
  classes = rt::Value(codes);
}

rt::ArrayRef MINUSCLASSES(const rt::Value& codes) {
  // Starts out empty on purpose, so that DEFCLASSES fills it with the module's own list and never
  // with the caller's codes.
  rt::Value own;
  DEFCLASSES(own);
  rt::ArrayRef left = rt::Array::make();
  // Keeps the order of the module's list. For module 17, taking away "17_ARC" leaves "17_KSI",
  // "17_KIF", "05_WAL".
  for (const rt::Value& code : own.array()->items())
    if (!listed(codes, code)) left->add(code);
  return left;
}

// Each wrapper passes on the first argument and ignores further ones.
void registerDataSetCatalogueRoutines() {
  rt::defineRoutine("KVORSETFILES", [](rt::Args& args) { return KVORSETFILES(args[0]); });
  rt::defineRoutine("KVORSETSYSTEMS", [](rt::Args& args) { return KVORSETSYSTEMS(args[0]); });
}

}  // namespace kvor
