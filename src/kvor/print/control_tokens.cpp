/*
 * Holds the fixed code tables and splits report text into runs of plain text and the tokens after
 * them. The splitter recognises a token only by its "~~" and takes eight bytes from there, which
 * is why the table entries and densityToken are padded with blanks to that length.
 */
#include "kvor/print/control_tokens.h"

#include <algorithm>

#include "rt/cp852_literal.h"

namespace kvor {

using namespace rt::cp852_literals;

const ControlTable& tokenTable() {
  static const ControlTable table = {"",         "",         "",         "",         "~~NL    ", "~~NP    ",
                                     "~~W10   ", "~~W12   ", "~~W17   ", "~~W20   ", "~~BON   ", "~~BOFF  ",
                                     "~~DWON  ", "~~DWOFF ", "~~ULON  ", "~~ULOFF ", "~~ION   ", "~~IOFF  ",
                                     "~~SPSON ", "~~SPSOFF", "~~SBSON ", "~~SBSOFF", "~~CR    ", "~~SNSRF ",
                                     "~~ORATOR", "~~DRAFT "};
  return table;
}

const ControlTable& fileCodeTable() {
  static const ControlTable table = [] {
    ControlTable t{};
    // Slots 5 and 6, the new line and the new page; the other slots stay empty, so asking for them
    // adds nothing to a print file.
    t[4] = "\r\n";
    t[5] = "\f\r";
    return t;
  }();
  return table;
}

const std::vector<std::string>& codeLabels() {
  // Label i names slot i + 5, so the order must follow the token table: label 2, the 10 CPI
  // density, belongs to slot 7, "~~W10   ".
  static const std::vector<std::string> labels = {
      "Zmiana wiersza"_cp852,         "Zmiana strony"_cp852,           "Gęstość 10 CPI"_cp852,
      "Gęstość 12 CPI"_cp852,         "Gęstość 17 CPI"_cp852,          "Gęstość 20 CPI"_cp852,
      "Pogrubienie - początek"_cp852, "Pogrubienie - koniec"_cp852,    "Poszerzenie - początek"_cp852,
      "Poszerzenie - koniec"_cp852,   "Podkreślenie - początek"_cp852, "Podkreślenie - koniec"_cp852,
      "Kursywa - początek"_cp852,     "Kursywa - koniec"_cp852,        "Indeks górny - początek"_cp852,
      "Indeks górny - koniec"_cp852,  "Indeks dolny - początek"_cp852, "Indeks dolny - koniec"_cp852,
      "Czcionka Courier"_cp852,       "Czcionka Sanserif"_cp852,       "Czcionka Orator"_cp852,
      "Jakość Draft"_cp852,
  };
  return labels;
}

std::string densityToken(int cpi) {
  std::string token = "~~W" + std::to_string(std::clamp(cpi, 1, 99));
  token.resize(8, ' ');
  return token;
}

std::vector<TextPiece> WINCONVERT(std::string_view text) {
  std::vector<TextPiece> pieces;
  std::size_t at = text.find("~~");
  while (at != std::string_view::npos) {
    // "ab~~BON   ~~ULON  cd" gives two pieces: "ab" with both tokens, then "cd" with none. Text
    // that begins with a token gives a first piece whose text is empty.
    TextPiece piece{std::string(text.substr(0, at)), {}};
    text.remove_prefix(at);
    while (text.starts_with("~~")) {
      // A token cut off by the end of the text is kept at its shorter length.
      const std::size_t len = std::min<std::size_t>(8, text.size());
      piece.tokens.emplace_back(text.substr(0, len));
      text.remove_prefix(len);
    }
    pieces.push_back(std::move(piece));
    at = text.find("~~");
  }
  if (!text.empty()) pieces.push_back({std::string(text), {}});
  return pieces;
}

std::vector<TextPiece> PLCONVERT(std::string_view text, int& count) {
  count = 0;
  return WINCONVERT(text);
}

}  // namespace kvor
