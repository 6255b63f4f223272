/*
 * Checks COMPARESTRU, which sets a list of wanted fields against a table's structure and returns
 * an error text or the merged structure, a changed flag and the fills. A table of cases covers
 * added, widened, narrowed and mismatched fields, and widths or decimals given as another field's
 * name. A second test shows that the call also writes resolved widths back into the caller's list.
 */
#include <gtest/gtest.h>

#include "kvor/data/structure_compare.h"
#include "rt/cp852_literal.h"

using namespace rt::cp852_literals;

namespace kvor {
namespace {

// Turns a field list into one comparable string, so a failing case prints the whole structure at
// once.
std::string describe(const std::vector<db::FieldDesc> &s) {
  std::string out;
  for (const db::FieldDesc &f : s)
    out += f.name + " " + f.type + std::to_string(f.len) + "," + std::to_string(f.dec) + ";";
  return out;
}

TEST(StructureComparison, CasesOfTheFieldList) {
  // Fields that a case does not mention stay in the result, in this order, and new ones follow at
  // the end.
  const std::vector<db::FieldDesc> table = {{"CODE", 'C', 5, 0},
                                            {"PRICE", 'N', 10, 4},
                                            {"TOTAL", 'N', 17, 4},
                                            {"DAY", 'D', 8, 0},
                                            {"LINIA", 'C', 60, 0}};
  struct Case {
    const char *name;
    std::vector<FieldSpec> fields;
    // Without exact a field can only grow; with it the definition's size is taken even if smaller,
    // as TOTAL going from N17,4 to N15,2 shows. Width 0 leaves the field alone in both modes.
    bool exact;
    std::string error;
    bool changed;
    std::string structure;  // empty: the table's own
    // Initial values to be evaluated: 1 for the new KIND and for PRICE growing to N17,4, but 0 for
    // TOTAL narrowed exactly, although it has one too, and 0 for fields added without one.
    size_t fills;
  } cases[] = {
      {"all present and wide enough", {{"code", 'C', 3, 0}, {"DAY", 'D', 8, 0}}, false, "", false, "", 0},
      {"missing field appended with its fill",
       {{"KIND", 'C', 1, 0, "\"X\""}},
       false,
       "",
       true,
       "CODE C5,0;PRICE N10,4;TOTAL N17,4;DAY D8,0;LINIA C60,0;KIND C1,0;",
       1},
      {"narrower text widened",
       {{"CODE", 'C', 8, 0}},
       false,
       "",
       true,
       "CODE C8,0;PRICE N10,4;TOTAL N17,4;DAY D8,0;LINIA C60,0;",
       0},
      {"wider field stays", {{"CODE", 'C', 2, 0}, {"TOTAL", 'N', 15, 2}}, false, "", false, "", 0},
      {"smaller width but larger decimals keeps decimals and whole part",
       {{"PRICE", 'N', 15, 2, "1"}},
       false,
       "",
       true,
       "CODE C5,0;PRICE N17,4;TOTAL N17,4;DAY D8,0;LINIA C60,0;",
       1},
      {"type mismatch fails",
       {{"CODE", 'N', 5, 0}},
       false,
       "Niezgodność typu pola CODE z wzorcem"_cp852,
       false,
       "",
       0},
      {"exact narrows and takes the definition",
       {{"TOTAL", 'N', 15, 2, "1"}},
       true,
       "",
       true,
       "CODE C5,0;PRICE N10,4;TOTAL N15,2;DAY D8,0;LINIA C60,0;",
       0},
      {"width 0 asks only that the field exist", {{"LINIA", 'C', 0, 0}}, true, "", false, "", 0},
      {"width by name takes the table's width",
       {{"COPY", 'C', "CODE", 0}},
       false,
       "",
       true,
       "CODE C5,0;PRICE N10,4;TOTAL N17,4;DAY D8,0;LINIA C60,0;COPY C5,0;",
       0},
      {"width by name of a field added before",
       {{"KIND", 'C', 3, 0}, {"KIND2", 'C', "KIND", 0}},
       false,
       "",
       true,
       "CODE C5,0;PRICE N10,4;TOTAL N17,4;DAY D8,0;LINIA C60,0;KIND C3,0;KIND2 "
       "C3,0;",
       0},
      {"decimals by name",
       {{"RATE", 'N', 12, "PRICE"}},
       false,
       "",
       true,
       "CODE C5,0;PRICE N10,4;TOTAL N17,4;DAY D8,0;LINIA C60,0;RATE N12,4;",
       0},
      {"missing width reference",
       {{"COPY", 'C', "NOSUCH", 0}},
       false,
       "Błędne odwołanie do pola NOSUCH (LEN)"_cp852,
       false,
       "",
       0},
      {"missing decimals reference",
       {{"COPY", 'N', 5, "NOSUCH"}},
       false,
       "Błędne odwołanie do pola NOSUCH (DEC)"_cp852,
       false,
       "",
       0},
  };
  // The cases are not const because COMPARESTRU modifies the entries it is given. Entries are
  // resolved in order, which lets KIND2 take its width 3 from KIND added just before it.
  for (Case &c : cases) {
    StructureComparison r = COMPARESTRU(c.fields, table, c.exact);
    EXPECT_EQ(r.error, c.error) << c.name;
    // After an expected error only the message counts; the other columns of such a row are not
    // compared.
    if (!c.error.empty()) continue;
    EXPECT_EQ(r.changed, c.changed) << c.name;
    EXPECT_EQ(describe(r.structure), c.structure.empty() ? describe(table) : c.structure) << c.name;
    EXPECT_EQ(r.fills.size(), c.fills) << c.name;
  }
}

TEST(StructureComparison, ResolvedWidthsStayInTheEntries) {
  std::vector<FieldSpec> fields = {{"COPY", 'C', "CODE", 0}};
  COMPARESTRU(fields, {{"CODE", 'C', 7, 0}}, false);
  // The entry named CODE as its width; after the call it holds the plain number 7 taken from the
  // table, so a later use of the same list needs no lookup.
  EXPECT_FALSE(fields[0].len.byName());
  EXPECT_EQ(fields[0].len.value, 7);
}

}  // namespace
}  // namespace kvor
