/*
 * Translates between a value and the text a user edits under a picture. The constructor settles
 * the value's type and builds a mask with one byte per buffer position, which then decides where
 * typing is possible and which characters are taken. The buffer itself belongs to the caller, who
 * passes it in to be read back. Formatting, mask and reading back must agree on one layout, so
 * they work from the same template and date format.
 */
#include "ui/edit_picture.h"

#include <cmath>

#include "rt/dates.h"
#include "rt/numbers.h"
#include "rt/sets.h"
#include "rt/strings.h"
#include "rt/transform.h"

namespace ui {

namespace {

bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

char typeOf(const rt::Value& v) {
  if (v.isNumber()) return 'N';
  if (v.isDate()) return 'D';
  if (v.isLogical()) return 'L';
  return 'C';
}

// The picture text TRANSFORM needs for the edit buffer: the S function only narrows the display.
std::string withoutScroll(const rt::Picture& p) {
  // The at sign goes in only when functions remain: "S!" over "XXX" gives "@! XXX", while "S"
  // alone gives "XXX".
  std::string fn;
  for (char f : p.functions)
    if (f != 'S') fn += f;
  return fn.empty() ? p.tmpl : "@" + fn + " " + p.tmpl;
}

std::string dateFormat(const rt::Picture& p) { return p.has('E') ? "dd/mm/yy" : rt::sets().dateFormat; }

// Folds both spellings of an answer into the one the field shows: typing n stores F in a T/F field
// and N in a Y/N field.
std::optional<char> logicalLetter(unsigned char ch, bool yesNo) {
  unsigned char c = rt::upperByte(ch);
  if (c == 'T' || c == 'Y') return yesNo ? 'Y' : 'T';
  if (c == 'F' || c == 'N') return yesNo ? 'N' : 'F';
  return std::nullopt;
}

// What a template position of a text field takes.
std::optional<char> acceptText(char t, unsigned char ch) {
  switch (t) {
    case 'A':
    case 'a':
      if (!rt::isLetterByte(ch)) return std::nullopt;
      break;
    case 'N':
    case 'n':
      if (!rt::isLetterByte(ch) && !isDigit(ch)) return std::nullopt;
      break;
    case '9':
      if (!isDigit(ch)) return std::nullopt;
      break;
    case '#':
      if (!isDigit(ch) && ch != ' ' && ch != '+' && ch != '-' && ch != '.') return std::nullopt;
      break;
    case '!':
      return static_cast<char>(rt::upperByte(ch));
    case 'L':
    case 'l':
      return logicalLetter(ch, false);
    case 'Y':
    case 'y':
      return logicalLetter(ch, true);
    default:
      break;
  }
  return static_cast<char>(ch);
}

}  // namespace

EditPicture::EditPicture(const rt::Value& value, std::string_view picture)
    : type_(typeOf(value)), picture_(rt::parsePicture(picture)) {
  buildMask(value);
}

void EditPicture::buildMask(const rt::Value& value) {
  const std::string& tmpl = picture_.tmpl;
  switch (type_) {
    case 'C': {
      if (tmpl.empty()) {
        // Without a template the mask is as long as the present text, so an empty text leaves no
        // position to type in.
        mask_.assign(value.isText() ? value.text().size() : 0, picture_.has('!') ? '!' : 'X');
        return;
      }
      for (char t : tmpl) mask_ += rt::isPictureCharPosition(t) ? t : kLiteral;
      return;
    }
    case 'N': {
      std::string shape = tmpl;
      if (shape.empty()) {
        // Without a template the number edits in the layout STR gives it.
        shape = rt::STR(value);
        // Blanks and signs become digit positions too, so the whole width STR chose is editable: "
        // 12.50" gives "99999.99".
        for (char& c : shape)
          if (c != '.') c = '9';
      }
      // Kept as the template so that formatNumber produces text as long as the mask.
      picture_.tmpl = shape;
      // For "999.99" decimalPos_ becomes 3 and decimals_ ends at 2; a second point would be fixed
      // text and move neither.
      for (size_t i = 0; i < shape.size(); ++i) {
        if (rt::isPictureDigitPosition(shape[i])) {
          mask_ += '9';
          if (decimalPos_ != std::string::npos) ++decimals_;
        } else {
          mask_ += kLiteral;
          if (shape[i] == '.' && decimalPos_ == std::string::npos) decimalPos_ = i;
        }
      }
      return;
    }
    case 'D': {
      // An empty date prints blanks where digits belong, so its blanks mark the editable positions
      // and its separators the fixed ones.
      std::string blank = rt::formatDate(rt::Date{}, dateFormat(picture_), rt::sets().century);
      for (char c : blank) mask_ += c == ' ' ? '9' : kLiteral;
      return;
    }
    default:
      mask_ = tmpl.find_first_of("Yy") != std::string::npos ? "Y" : "L";
      return;
  }
}

std::string EditPicture::formatNumber(const rt::Value& value) const {
  rt::Value n = value.isNumber() ? value : rt::Value(0);
  return rt::TRANSFORM(n, withoutScroll(picture_));
}

std::string EditPicture::bufferOf(const rt::Value& value) const {
  switch (type_) {
    case 'C': {
      std::string text = value.isText() ? value.text() : std::string();
      if (picture_.tmpl.empty()) {
        // The variable may have changed length since the mask was built; buffer and mask must stay
        // equally long.
        text.resize(mask_.size(), ' ');
        return picture_.has('!') ? rt::UPPER(text) : text;
      }
      return rt::TRANSFORM(rt::Value(text), withoutScroll(picture_));
    }
    case 'N':
      return formatNumber(value);
    case 'D':
      return rt::formatDate(value.isDate() ? value.date() : rt::Date{}, dateFormat(picture_),
                            rt::sets().century);
    default: {
      bool b = value.isLogical() && value.logical();
      return mask_ == "Y" ? (b ? "Y" : "N") : (b ? "T" : "F");
    }
  }
}

rt::Value EditPicture::valueOf(std::string_view buffer, const rt::Value& original) const {
  switch (type_) {
    case 'C': {
      std::string text;
      // With R the fixed characters are not part of the value: "12-34" under "99-99" gives "1234",
      // without R it gives "12-34".
      if (!picture_.tmpl.empty() && picture_.has('R')) {
        for (size_t i = 0; i < buffer.size(); ++i)
          if (editable(i)) text += buffer[i];
      } else {
        text = buffer;
      }
      // What the template could not show stays as it was.
      if (original.isText() && original.text().size() > text.size())
        text += original.text().substr(text.size());
      return rt::Value(text);
    }
    case 'N': {
      char point = picture_.has('E') ? ',' : '.';
      double whole = 0, fraction = 0, scale = 1;
      bool negative = false, afterPoint = false;
      for (size_t i = 0; i < buffer.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(buffer[i]);
        if (i == decimalPos_ && c == point) afterPoint = true;
        if (c == '-') negative = true;
        if (!editable(i)) continue;
        if (afterPoint) {
          // A blank decimal still uses up its place, so "1. 5" reads as 1.05, while blanks in the
          // whole part are skipped.
          scale /= 10;
          if (isDigit(c)) fraction += (c - '0') * scale;
        } else if (isDigit(c)) {
          whole = whole * 10 + (c - '0');
        }
      }
      // Rounding removes the binary residue of summing tenths and hundredths.
      double v = rt::roundHalfAway(whole + fraction, decimals_);
      return rt::Value(negative ? -v : v, decimals_);
    }
    case 'D':
      return rt::Value(rt::parseDate(buffer, dateFormat(picture_), rt::sets().epoch));
    default:
      return rt::Value(!buffer.empty() && (buffer[0] == 'T' || buffer[0] == 'Y'));
  }
}

bool EditPicture::badDate(std::string_view buffer) const {
  if (type_ != 'D') return false;
  // A buffer without digits counts as the empty date, which is allowed, so only one with digits
  // can be bad.
  bool digits = false;
  for (char c : buffer) digits = digits || isDigit(static_cast<unsigned char>(c));
  return digits && rt::parseDate(buffer, dateFormat(picture_), rt::sets().epoch).empty();
}

std::optional<char> EditPicture::accept(size_t pos, unsigned char ch) const {
  if (!editable(pos) || ch < 32) return std::nullopt;
  std::optional<char> out;
  switch (type_) {
    case 'N':
      // The decimal point is refused, being a fixed character of the mask.
      if (isDigit(ch) || ch == '-' || ch == ' ') out = static_cast<char>(ch);
      break;
    case 'D':
      if (isDigit(ch) || ch == ' ') out = static_cast<char>(ch);
      break;
    case 'L':
      out = logicalLetter(ch, mask_ == "Y");
      break;
    default:
      out = acceptText(mask_[pos], ch);
      if (out && picture_.has('!')) out = static_cast<char>(rt::upperByte(static_cast<uint8_t>(*out)));
      break;
  }
  return out;
}

}  // namespace ui
