// How an input field edits a value under a picture: the edit buffer of a value, which buffer
// positions take characters and what each accepts, and how the buffer becomes a value again.
// Texts, numbers, dates (in the SET DATE format) and logicals follow the same picture rules as
// TRANSFORM; positions are 0-based here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "rt/picture.h"
#include "rt/value.h"

namespace ui {

class EditPicture {
 public:
  // The picture is read against the type of the value: C, N, D or L (anything else edits as an
  // empty text).
  EditPicture(const rt::Value& value, std::string_view picture);

  char type() const { return type_; }
  const rt::Picture& picture() const { return picture_; }
  // The display width of the S function, 0 when the whole buffer shows.
  int scroll() const { return picture_.scroll; }

  std::string bufferOf(const rt::Value& value) const;
  // The value the buffer holds; `original` keeps what the buffer cannot show (a text longer than
  // its template).  A date buffer that is not a date gives the empty date (see badDate).
  rt::Value valueOf(std::string_view buffer, const rt::Value& original) const;
  // True when a date buffer holds digits that do not make a valid date.
  bool badDate(std::string_view buffer) const;

  size_t size() const { return mask_.size(); }
  bool editable(size_t pos) const { return pos < mask_.size() && mask_[pos] != kLiteral; }
  // The byte stored at pos for a typed character, or nothing when the position refuses it.
  std::optional<char> accept(size_t pos, unsigned char ch) const;
  // Index of the decimal point of a number's buffer, npos when it has none.
  size_t decimalPos() const { return decimalPos_; }
  // Numbers, and any field with the K function, start afresh on the first typed character.
  bool clearsOnFirstKey() const { return type_ == 'N' || picture_.has('K'); }
  // The byte a cleared editable position holds.
  static constexpr char kBlank = ' ';

 private:
  static constexpr char kLiteral = '\0';

  void buildMask(const rt::Value& value);
  std::string formatNumber(const rt::Value& value) const;

  char type_ = 'C';
  rt::Picture picture_;
  std::string mask_;  // template character per buffer position, kLiteral for fixed characters
  size_t decimalPos_ = std::string::npos;
  int decimals_ = 0;  // digit positions after the decimal point
};

}  // namespace ui
