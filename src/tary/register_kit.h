// What the module's four registers share: the record buffers (program-wide variables named R_...),
// input fields over them, the fields of the current record by name, the place of the running list
// and the check that a typed number fits the table field it is written to.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "db/dbf_format.h"
#include "kvor/registers/engine.h"
#include "rt/value.h"
#include "ui/get.h"

namespace tary {

// A buffer's value; nothing when it was never declared.
rt::Value buffer(std::string_view name);
void setBuffer(std::string_view name, const rt::Value& value);
// The buffer loaded from the field of the same name of the current record.
void loadBuffer(std::string_view bufferName, std::string_view field);
// The current record's field by name (nothing when the table has no such field).
rt::Value fieldValue(std::string_view field);
// Writes the value into the current record's field when the table has it.
void putField(std::string_view field, const rt::Value& value);
bool hasField(std::string_view field);

// An input field over a buffer, with an optional check run when the field is left.
ui::GetRef bufferField(int row, int col, const std::string& name, const std::string& picture,
                       std::function<bool(ui::Get&)> check = {});

// The running list's window and current row (the engine's scoped variables).
int listTop();
int listLeft();
// The register code of the running engine.
std::string registerCode();

// Empty when the number can be stored in the current table's numeric field as typed: neither its
// whole part (sign included) wider than the field allows nor more decimals than the field keeps.
// Otherwise the message for the user.
std::string numberFitsField(std::string_view field, const rt::Value& value);
// The same against a field's description.
std::string numberFits(const db::FieldDesc& field, const rt::Value& value);
// The message shown when a typed number does not fit its field.
std::string tooLargeMessage();

// The text of a value in a picture.
std::string pictured(const rt::Value& value, std::string_view picture);
// A picture held in a variable (PICCENA, MKCPICIND ...), empty when the variable holds no text.
std::string pictureVariable(std::string_view name);

// A form's check that keeps the cursor in a field whose typed number its table field cannot hold.
std::function<bool(ui::Get&)> fitsCheck(std::string field);

// A buffer declared with a blank value unless it exists already.
void declareBuffer(const char* name, const rt::Value& blank);
// Whether the engine's action letter handed to a callback is this one.
bool isMode(const rt::Value& mode, const char* letter);
// Text written in the current colour.
void put(int row, int col, const std::string& text);

// The engine's set-up for one of the module's registers: one row per record, deleted records
// reused, every record of the table (".t.").
kvor::RegisterSetup registerSetup(int area, const char* code);

// A register's callbacks, registered as code + "START", "UST", "EKR", "WYSW", "WCZYT", "ZAPI",
// "SZUK" and "ZGAS" (which blanks the row inside the list's window).
struct RegisterCallbacks {
  std::function<void()> start;
  std::function<void(const rt::Value& mode)> ust;
  std::function<void()> ekr;
  std::function<void(int row)> wysw;
  std::function<void(int row, const rt::Value& mode)> wczyt;
  std::function<void()> zapi;
  std::function<void(int row)> szuk;
};
void defineRegisterCallbacks(const std::string& code, const RegisterCallbacks& callbacks);

// The text cut at its first blank, padded back to its width.  (what SPRGRUPA does to a field)
std::string cutAtFirstBlank(const std::string& text);

}  // namespace tary
