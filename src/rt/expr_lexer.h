// Splits expression text into tokens.  Works on code page 852 bytes: only ASCII letters form names,
// every other byte may appear inside a text literal.
#pragma once

#include <string>
#include <string_view>

namespace rt::expr {

enum class Tok {
  End,
  Name,    // identifier, upper-cased in text
  Number,  // text holds the digits as written
  Text,    // text holds the literal's bytes without delimiters
  True,
  False,
  And,
  Or,
  Not,  // .NOT. or !
  Plus,
  Minus,
  Star,
  Slash,
  Percent,
  Power,  // ** or ^
  Eq,     // =
  EqEq,   // ==
  NotEq,  // != <> #
  Less,
  LessEq,
  Greater,
  GreaterEq,
  Dollar,
  Assign,  // :=
  PlusAssign,
  MinusAssign,
  StarAssign,
  SlashAssign,
  PercentAssign,
  PowerAssign,
  Inc,    // ++
  Dec,    // --
  Arrow,  // ->
  LParen,
  RParen,
  LBracket,  // subscript; a bracket where an operand is expected opens a text literal instead
  RBracket,
  LBrace,
  RBrace,
  Pipe,
  Comma,
  Amp,       // & of a macro
  MacroDot,  // the '.' that ends a macro name
  At,        // @ of an argument passed by reference
};

struct Token {
  Tok kind = Tok::End;
  std::string text;
  size_t pos = 0;  // byte offset in the source, for error messages
};

class Lexer {
 public:
  explicit Lexer(std::string_view src) : src_(src) {}
  // The next token.  operandExpected decides whether '[' opens a text literal (xBase uses the same
  // bracket for subscripts); afterMacroName lets a '.' end a macro name.  Throws SyntaxError.
  Token next(bool operandExpected, bool afterMacroName = false);
  size_t pos() const { return pos_; }

 private:
  Token lexDotWord(size_t start);
  Token lexNumber(size_t start);
  Token lexText(size_t start, char close);
  bool peekIs(size_t at, char c) const { return at < src_.size() && src_[at] == c; }

  std::string_view src_;
  size_t pos_ = 0;  // next byte to read
};

// A compile error: the message and the byte offset where it was found.
struct SyntaxError {
  std::string message;
  size_t pos = 0;
  // Set when the text is more than the compiler takes (nested too deeply, too long): what, in
  // Polish, as UTF-8.  Such errors are described to the user in Polish, not as syntax.
  const char* tooComplex = nullptr;
};

}  // namespace rt::expr
