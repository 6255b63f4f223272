/*
 * Turns expression text into tokens one call at a time, keeping only a position into text that the
 * caller must keep alive. After skipping blanks, next decides by the first byte and hands numbers,
 * dot words and text literals to a helper that moves the position past the token or throws a
 * SyntaxError. Operators are tried longest first. No earlier token is remembered, so the caller
 * has to say whether an operand is expected and whether a macro name has just ended; this settles
 * what '[' and '.' mean.
 */
#include "rt/expr_lexer.h"

#include <cctype>

#include "rt/text.h"

namespace rt::expr {

namespace {
// The cast keeps bytes above 127, common in code page 852 text, from reaching isalpha as negative
// values, for which its behaviour is undefined.
bool isNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool isNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

Token Lexer::next(bool operandExpected, bool afterMacroName) {
  while (pos_ < src_.size() &&
         (src_[pos_] == ' ' || src_[pos_] == '\t' || src_[pos_] == '\r' || src_[pos_] == '\n')) {
    // A macro name is ended by the first blank, so a dot after a blank is an operator again.
    afterMacroName = false;
    ++pos_;
  }
  size_t start = pos_;
  // The position stays at the end, so further calls keep giving End.
  if (pos_ >= src_.size()) return {Tok::End, {}, start};
  char c = src_[pos_];
  auto one = [&](Tok k) {
    ++pos_;
    return Token{k, {}, start};
  };
  auto two = [&](Tok k) {
    pos_ += 2;
    return Token{k, {}, start};
  };
  if (isNameStart(c)) {
    while (pos_ < src_.size() && isNameChar(src_[pos_])) ++pos_;
    return {Tok::Name, upperAscii(src_.substr(start, pos_ - start)), start};
  }
  if (isDigit(c)) return lexNumber(start);
  switch (c) {
    case '.':
      // Tested before numbers and dot words: after a macro name the dot in "&V.5" ends the name,
      // and 5 is read as the next token.
      if (afterMacroName) return one(Tok::MacroDot);
      // ".5" is a number without leading digits: lexNumber finds none before the dot and goes
      // straight on to the decimal part.
      if (peekIs(pos_ + 1, '0') || (pos_ + 1 < src_.size() && isDigit(src_[pos_ + 1])))
        return lexNumber(start);
      return lexDotWord(start);
    case '"':
    case '\'':
      return lexText(start, c);
    case '[':
      if (operandExpected) return lexText(start, ']');
      return one(Tok::LBracket);
    case ']':
      return one(Tok::RBracket);
    case '(':
      return one(Tok::LParen);
    case ')':
      return one(Tok::RParen);
    case '{':
      return one(Tok::LBrace);
    case '}':
      return one(Tok::RBrace);
    case '|':
      return one(Tok::Pipe);
    case ',':
      return one(Tok::Comma);
    case '&':
      return one(Tok::Amp);
    case '@':
      return one(Tok::At);
    case '$':
      return one(Tok::Dollar);
    case '#':
      return one(Tok::NotEq);
    case '+':
      if (peekIs(pos_ + 1, '+')) return two(Tok::Inc);
      if (peekIs(pos_ + 1, '=')) return two(Tok::PlusAssign);
      return one(Tok::Plus);
    case '-':
      if (peekIs(pos_ + 1, '-')) return two(Tok::Dec);
      if (peekIs(pos_ + 1, '=')) return two(Tok::MinusAssign);
      if (peekIs(pos_ + 1, '>')) return two(Tok::Arrow);
      return one(Tok::Minus);
    case '*':
      // The third byte is looked at before Power is settled, or "**=" would come out as Power and
      // Eq.
      if (peekIs(pos_ + 1, '*')) {
        if (peekIs(pos_ + 2, '=')) {
          pos_ += 3;
          return {Tok::PowerAssign, {}, start};
        }
        return two(Tok::Power);
      }
      if (peekIs(pos_ + 1, '=')) return two(Tok::StarAssign);
      return one(Tok::Star);
    case '/':
      if (peekIs(pos_ + 1, '=')) return two(Tok::SlashAssign);
      return one(Tok::Slash);
    case '%':
      if (peekIs(pos_ + 1, '=')) return two(Tok::PercentAssign);
      return one(Tok::Percent);
    case '^':
      if (peekIs(pos_ + 1, '=')) return two(Tok::PowerAssign);
      return one(Tok::Power);
    case '=':
      if (peekIs(pos_ + 1, '=')) return two(Tok::EqEq);
      return one(Tok::Eq);
    case '!':
      if (peekIs(pos_ + 1, '=')) return two(Tok::NotEq);
      return one(Tok::Not);
    case '<':
      if (peekIs(pos_ + 1, '=')) return two(Tok::LessEq);
      if (peekIs(pos_ + 1, '>')) return two(Tok::NotEq);
      return one(Tok::Less);
    case '>':
      if (peekIs(pos_ + 1, '=')) return two(Tok::GreaterEq);
      return one(Tok::Greater);
    case ':':
      if (peekIs(pos_ + 1, '=')) return two(Tok::Assign);
      // A lone ':' is no operator and reaches the throw below.
      break;
    default:
      break;
  }
  throw SyntaxError{"nieoczekiwany znak", start};
}

// .T. .F. .Y. .N. .AND. .OR. .NOT., letters in any case.
Token Lexer::lexDotWord(size_t start) {
  size_t end = start + 1;
  while (end < src_.size() && std::isalpha(static_cast<unsigned char>(src_[end]))) ++end;
  if (end >= src_.size() || src_[end] != '.') throw SyntaxError{"nieoczekiwana kropka", start};
  std::string word = upperAscii(src_.substr(start + 1, end - start - 1));
  pos_ = end + 1;
  if (word == "T" || word == "Y") return {Tok::True, {}, start};
  if (word == "F" || word == "N") return {Tok::False, {}, start};
  if (word == "AND") return {Tok::And, {}, start};
  if (word == "OR") return {Tok::Or, {}, start};
  if (word == "NOT") return {Tok::Not, {}, start};
  throw SyntaxError{"unknown ." + word + ".", start};
}

// Digits with an optional decimal part; a dot belongs to the number only when a digit follows, so
// that "1.AND.x" reads as 1 .AND. x.
Token Lexer::lexNumber(size_t start) {
  while (pos_ < src_.size() && isDigit(src_[pos_])) ++pos_;
  if (pos_ + 1 < src_.size() && src_[pos_] == '.' && isDigit(src_[pos_ + 1])) {
    ++pos_;
    while (pos_ < src_.size() && isDigit(src_[pos_])) ++pos_;
  }
  // "12AB" is an error here instead of a number followed by a name.
  if (pos_ < src_.size() && isNameChar(src_[pos_])) throw SyntaxError{"malformed number", start};
  return {Tok::Number, std::string(src_.substr(start, pos_ - start)), start};
}

Token Lexer::lexText(size_t start, char close) {
  // There is no escape: the first closing byte ends the text. For "ab" at offset 0, end is 3, the
  // token holds the two bytes between and the position moves to 4.
  size_t end = src_.find(close, start + 1);
  if (end == std::string_view::npos) throw SyntaxError{"unterminated text", start};
  pos_ = end + 1;
  return {Tok::Text, std::string(src_.substr(start + 1, end - start - 1)), start};
}

}  // namespace rt::expr
