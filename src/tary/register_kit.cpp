/*
 * Moves data between the forms' buffers, which are variables found by name, and the fields of the
 * table in the selected work area. A form field edits its buffer through a block, and an optional
 * check, such as the one comparing a typed number with its table field, runs when the field is
 * left. The field functions look the table up at each call, so the right area must be selected
 * first. A register's callbacks are published as named routines made of its code and a suffix.
 */
#include "tary/register_kit.h"

#include <cmath>

#include "db/table.h"
#include "kvor/data/work_area_access.h"
#include "kvor/registers/list_variables.h"
#include "kvor/screen/bget.h"
#include "kvor/screen/draw.h"
#include "kvor/screen/messages.h"
#include "rt/cp852_literal.h"
#include "rt/routines.h"
#include "rt/strings.h"
#include "rt/transform.h"
#include "rt/variables.h"

using namespace rt::cp852_literals;

namespace tary {

rt::Value buffer(std::string_view name) { return rt::Variables::get(name); }

void setBuffer(std::string_view name, const rt::Value& value) { rt::Variables::assign(name, value); }

// A table without the field sets the buffer to nil, so an old value from another record does not
// linger.
void loadBuffer(std::string_view bufferName, std::string_view field) {
  setBuffer(bufferName, fieldValue(field));
}

rt::Value fieldValue(std::string_view field) {
  db::Table& t = kvor::workAreas().current();
  const int i = t.fieldIndex(field);
  return i < 0 ? rt::Value() : t.get(i);
}

// A nil value leaves the field as it is, so a buffer that was never filled does not overwrite
// stored data.
void putField(std::string_view field, const rt::Value& value) {
  db::Table& t = kvor::workAreas().current();
  if (const int i = t.fieldIndex(field); i >= 0 && !value.isNil()) t.put(i, value);
}

// The used() test comes first: current() is asked only when the selected area holds a table.
bool hasField(std::string_view field) {
  return kvor::workAreas().used() && kvor::workAreas().current().fieldIndex(field) >= 0;
}

ui::GetRef bufferField(int row, int col, const std::string& name, const std::string& picture,
                       std::function<bool(ui::Get&)> check) {
  // One block both sets and gets: with an argument it assigns the variable first, then returns its
  // value in either case. The name is captured by copy because the block outlives this call.
  auto block = std::make_shared<rt::NativeBlock>([name](rt::Args& a) {
    if (a.count() > 0) rt::Variables::assign(name, a[0]);
    return rt::Variables::get(name);
  });
  // A field of the forms' own kind, whose help name is its buffer's name: F1 shows that entry.
  kvor::BGetRef field = kvor::GETNEW(row, col, block, name, picture);
  kvor::GETCARGOPREPARE(*field);
  // The field owns this block, so the block keeps only a plain pointer back to it; an owning
  // reference would tie the two together and neither would be freed.
  if (check)
    field->postBlock = std::make_shared<rt::NativeBlock>(
        [raw = field.get(), check](rt::Args&) { return rt::Value(check(*raw)); });
  return field;
}

int listTop() { return kvor::listInt("X_WP"); }
int listLeft() { return kvor::listInt("X_KP"); }
std::string registerCode() { return kvor::listText("NT"); }

std::string tooLargeMessage() {
  return std::string("Za duża wartość w polu;należy poprawić strukturę bazy"_cp852);
}

std::string numberFitsField(std::string_view field, const rt::Value& value) {
  db::Table& t = kvor::workAreas().current();
  const int i = t.fieldIndex(field);
  // A field the table lacks sets no limit, so the value passes.
  if (i < 0) return {};
  return numberFits(t.layout().fields()[size_t(i)], value);
}

std::string numberFits(const db::FieldDesc& f, const rt::Value& value) {
  if (!value.isNumber() || f.type != 'N') return {};
  // The decimal point takes a place too: length 8 with 2 decimals leaves 8 - 2 - 1 = 5 whole
  // places, so 99999.99 fits, but of the negative numbers only those above -100000 / 10.
  const int whole = f.len - f.dec - (f.dec > 0 ? 1 : 0);
  const double v = value.num();
  // A minus sign takes one of the places of the whole part.
  const int digits = v < 0 ? whole - 1 : whole;
  // When no place is left for whole digits, only zero passes.
  if (digits <= 0 ? v != 0 : std::fabs(v) >= std::pow(10.0, digits)) return tooLargeMessage();
  const double scale = std::pow(10.0, f.dec);
  // Rounding to the field's decimals must give the number back. With 2 decimals 12.34 passes and
  // 12.345 is refused; the small tolerance, which grows with the number, absorbs binary fractions
  // that are not exact.
  if (std::fabs(std::round(v * scale) / scale - v) > 1e-9 * std::max(1.0, std::fabs(v)))
    return std::string("Za dużo miejsc po przecinku w polu;należy poprawić strukturę bazy"_cp852);
  return {};
}

std::string pictured(const rt::Value& value, std::string_view picture) {
  return rt::TRANSFORM(value, picture);
}

std::string pictureVariable(std::string_view name) {
  rt::Value v = rt::Variables::get(name);
  return v.isText() ? v.text() : std::string();
}

// The table is looked up when the check runs, not when it is made, so the table written to must be
// selected while the form is open.
std::function<bool(ui::Get&)> fitsCheck(std::string field) {
  return [field](ui::Get& get) {
    const std::string message = numberFitsField(field, get.varGet());
    if (message.empty()) return true;
    kvor::UWAGA(message);
    return false;
  };
}

void declareBuffer(const char* name, const rt::Value& blank) {
  if (!rt::Variables::exists(name)) rt::Variables::assign(name, blank);
}

bool isMode(const rt::Value& mode, const char* letter) { return mode.isText() && mode.text() == letter; }

void put(int row, int col, const std::string& text) { kvor::scr().put(row, col, text); }

kvor::RegisterSetup registerSetup(int area, const char* code) {
  kvor::RegisterSetup setup;
  setup.area = area;
  setup.endCondition = rt::Value(".t.");
  setup.code = code;
  setup.reuseDeleted = rt::Value(true);
  setup.rowsPerRecord = rt::Value(1);
  return setup;
}

// Every function in the structure must be set: an empty one is registered all the same and throws
// std::bad_function_call when called. ZGAS has no member, as it is built here.
void defineRegisterCallbacks(const std::string& code, const RegisterCallbacks& cb) {
  auto row = [](rt::Args& a) { return static_cast<int>(a[0].numOr(0)); };
  rt::defineRoutine(code + "START", [f = cb.start](rt::Args&) { return f(), rt::Value(); });
  rt::defineRoutine(code + "UST", [f = cb.ust](rt::Args& a) { return f(a[0]), rt::Value(); });
  rt::defineRoutine(code + "EKR", [f = cb.ekr](rt::Args&) { return f(), rt::Value(); });
  rt::defineRoutine(code + "WYSW", [f = cb.wysw, row](rt::Args& a) { return f(row(a)), rt::Value(); });
  rt::defineRoutine(code + "WCZYT",
                    [f = cb.wczyt, row](rt::Args& a) { return f(row(a), a[1]), rt::Value(); });
  rt::defineRoutine(code + "ZAPI", [f = cb.zapi](rt::Args&) { return f(), rt::Value(); });
  rt::defineRoutine(code + "SZUK", [f = cb.szuk, row](rt::Args& a) { return f(row(a)), rt::Value(); });
  rt::defineRoutine(code + "ZGAS", [row](rt::Args& a) {
    kvor::scr().clear(row(a), listLeft() + 1, row(a), kvor::listInt("X_KK"));
    return rt::Value();
  });
}

// "AB CD" becomes "AB" and three blanks; a text that starts with a blank becomes all blanks.
std::string cutAtFirstBlank(const std::string& text) {
  const size_t blank = text.find(' ');
  if (blank == std::string::npos) return text;
  return rt::PADR(text.substr(0, blank), static_cast<long long>(text.size()));
}

}  // namespace tary
