#include "kvor/data/structure_compare.h"

#include <algorithm>

#include "rt/cp852_literal.h"
#include "rt/strings.h"
#include "rt/text.h"

using namespace rt::cp852_literals;

namespace kvor {

namespace {

// The widths the format fixes for dates, logicals and memos.
int fixedWidth(char type) {
  switch (type) {
    case 'D':
      return 8;
    case 'L':
      return 1;
    case 'M':
      return 10;
    default:
      return 0;
  }
}

// Positions before the decimal point of a number field.
int wholeDigits(int len, int dec) { return dec > 0 ? len - dec - 1 : len; }

int findField(const std::vector<db::FieldDesc> &structure, const std::string &name) {
  for (size_t i = 0; i < structure.size(); ++i)
    if (rt::upperAscii(structure[i].name) == name) return static_cast<int>(i);
  return -1;
}

// Resolves an extent given by name; false (with the error text) when the field
// is not there.
bool resolve(Extent &e, const std::vector<db::FieldDesc> &structure, bool decimals, std::string &error) {
  if (!e.byName()) return true;
  std::string name = rt::upperAscii(rt::ALLTRIM(e.fieldName));
  int at = findField(structure, name);
  if (at < 0) {
    error = "Błędne odwołanie do pola "_cp852 + e.fieldName + (decimals ? " (DEC)" : " (LEN)");
    return false;
  }
  e = Extent(decimals ? structure[static_cast<size_t>(at)].dec : structure[static_cast<size_t>(at)].len);
  return true;
}

}  // namespace

StructureComparison COMPARESTRU(std::vector<FieldSpec> &fields, const std::vector<db::FieldDesc> &table,
                                bool exact) {
  StructureComparison result;
  result.structure = table;
  for (FieldSpec &entry : fields) {
    if (!resolve(entry.len, result.structure, false, result.error) ||
        !resolve(entry.dec, result.structure, true, result.error))
      return result;
    char type = static_cast<char>(rt::upperAscii(std::string(1, entry.type))[0]);
    int len = fixedWidth(type) ? fixedWidth(type) : entry.len.value;
    int dec = type == 'N' ? entry.dec.value : 0;
    std::string name = rt::upperAscii(rt::ALLTRIM(entry.name));
    int at = findField(result.structure, name);
    if (at < 0) {
      result.structure.push_back({name, type, len, dec});
      if (entry.hasInit()) result.fills.push_back({static_cast<int>(result.structure.size()) - 1, &entry});
      result.changed = true;
      continue;
    }
    db::FieldDesc &field = result.structure[static_cast<size_t>(at)];
    if (field.type != type) {
      result.error = "Niezgodność typu pola "_cp852 + field.name + " z wzorcem";
      return result;
    }
    // A width of 0 asks only that the field exist.
    if (len == 0 && type == 'C') continue;
    if (exact) {
      if (field.len != len || field.dec != dec) {
        field.len = len;
        field.dec = dec;
        result.changed = true;
      }
      continue;
    }
    if (field.len < len || field.dec < dec) {
      // Growing never narrows: the field keeps the larger decimals and the
      // larger whole part of the two, so N 10,4 against N 15,2 becomes N 17,4
      // and every value either side wrote still fits.
      int newDec = std::max(field.dec, dec);
      int newWhole = std::max(wholeDigits(field.len, field.dec), wholeDigits(len, dec));
      field.len = std::max({field.len, len, newWhole + (newDec > 0 ? newDec + 1 : 0)});
      field.dec = newDec;
      if (entry.hasInit()) result.fills.push_back({at, &entry});
      result.changed = true;
    }
  }
  return result;
}

}  // namespace kvor
