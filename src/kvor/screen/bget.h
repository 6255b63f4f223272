// The form layer's input field BGet: the generic field with a text selection made by Shift+arrows or
// the mouse, the clipboard (cut, copy, paste as text under the picture) and a context menu, and with
// help name, prompt, description, key check, button and value properties kept in its cargo.  Every
// field of a form comes from GETNEW, so every field is a BGet.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "rt/value.h"
#include "term/event.h"
#include "ui/get.h"

namespace kvor {

// The eleven cargo slots (the cargo is an array whose first member is the array of slots).
enum CargoSlot : int {
  kSlotHelpName = 1,
  kSlotHelpItem = 2,
  kSlotHelpLooked = 3,
  kSlotPrompt = 4,
  kSlotDescription = 5,
  kSlotKeyCheck = 6,
  kSlotButtonType = 7,
  kSlotValueBlock = 8,
  kSlotAction = 9,
  kSlotButtonValue = 10,
  kSlotComboPicture = 11,
  kCargoSlots = 11,
};

class BGet : public ui::Get, public std::enable_shared_from_this<BGet> {
 public:
  using ui::Get::Get;
  std::string className() const override { return "BGET"; }

  // A reader of the field's own (buttons); nothing for ordinary fields, which the form's field
  // reader reads.
  rt::BlockRef reader;

  void display() override;
  void home() override;
  void end() override;
  void left() override;
  void right() override;
  // Deletes the selection when there is one, else the character under the cursor.
  void deleteChar() override;
  void killFocus() override;

  // Before a key is applied: a drag with the left button, or a key with Shift held, makes (or
  // extends) a selection from the cursor; the drag also moves the cursor a step towards the pointer.
  void CheckSelected(const term::Event& event);
  // After a key: with Shift held the selection stays (and is shown); otherwise it is dropped.
  void CheckUnSelected(const term::Event& event);
  void ClearSelected();
  bool IsSelected() const;
  // The selected characters of the buffer ("" without a selection).
  std::string selectedText() const;

  void ClipboardDel();
  void ClipboardCut();
  bool ClipboardCopy();
  // Types the text into the buffer under the picture from the cursor on, by the insert mode; control
  // bytes are dropped (a paste never acts as keys) and typing stops at the field's end.
  void paste(std::string_view cp852);
  // The menu "Wytnij", "Kopiuj", "Wklej" on the cell below (row, column).
  void ContextMenu(int row, int column);

  // --- the extra messages every field answers ---
  // Looks the help item up once (only while no key is waiting) and shows its hint line.
  void HELPDISPLINE();
  void HELPDISPTXT();
  void HELPEDIT();
  // Display width of the value under the picture; 0 when the value is nothing.
  int WIDTH() const;
  void PUTVALUE();
  void PUTDEFAULT();

  // Selection ends, as buffer positions (1-based; 0 none).  The selected characters run from the
  // smaller to one before the larger, so the end may lie one past the buffer.
  int beginSelect() const { return nBeginSelect; }
  int endSelect() const { return nEndSelect; }

  // The field as a value for the blocks it is handed to (nothing when no shared pointer owns it).
  rt::Value self();

 private:
  void extendTo(int end);

  bool lIsSelect = false;     // a selection exists or is being made
  bool lMouseSelect = false;  // the selection is being made with the mouse
  bool extending_ = false;    // the key being applied extends the selection (Shift or a drag)
  int nBeginSelect = 0;       // where the selection started
  int nEndSelect = 0;         // the other end; -1 after clearing
};

using BGetRef = std::shared_ptr<BGet>;

// Types text into a focused field from the cursor on, by the insert mode and under the picture;
// control bytes are dropped and typing stops at the field's end.
void typeText(ui::Get& field, std::string_view cp852);

// The field as a value for the blocks it is handed to.
rt::Value fieldValue(const ui::GetRef& field);
// The key code a mouse setting (DODMOUSEBTN, DODMOUSEDBLREV ...) holds, else the fallback.
int mouseVariableKey(std::string_view variable, int fallback);

// The field as a BGet, or nothing for a field of another class.
BGet* asBGet(ui::Get& field);

// --- cargo ---
// Slot n of the field's cargo; nothing when the cargo has no slots.
rt::Value cargoSlot(const ui::Get& field, int slot);
// Sets slot n, making the slot array first when the cargo has none.
void setCargoSlot(ui::Get& field, int slot, const rt::Value& value);
// Text slots as text ("" when not text).
std::string fieldPrompt(const ui::Get& field);
std::string fieldDescription(const ui::Get& field);
// The button type of slot 7, -1 for an ordinary field.
int buttonType(const ui::Get& field);

// --- constructors ---
BGetRef GETNEW(int row, int column, rt::BlockRef block, std::string name, std::string picture = {},
               std::string colour = {});
// A field at the cursor; the cursor then moves right by the field's width, so consecutive calls line
// fields up.  The name is the text after the first "->", cut before the last "[", upper-cased and
// cut to 10 characters.
BGetRef NORMALGET(rt::BlockRef block, const rt::Value& name, const std::string& picture = {},
                  rt::BlockRef valid = nullptr, rt::BlockRef when = nullptr);
BGetRef ALERTGET(rt::BlockRef block, const rt::Value& name, const std::string& picture = {},
                 rt::BlockRef when = nullptr, rt::BlockRef valid = nullptr, const rt::Value& prompt = {},
                 const rt::Value& description = {}, const rt::Value& helpName = {},
                 const rt::Value& keyCheck = {}, const rt::Value& row = {}, const rt::Value& column = {});
// Makes the slot array (anew unless the cargo already is one of eleven) and sets the help name
// (else the field's name), prompt and description ("" when not given), key check and value block.
ui::Get& GETCARGOPREPARE(ui::Get& field, const rt::Value& helpName = {}, const rt::Value& prompt = {},
                         const rt::Value& description = {}, const rt::Value& keyCheck = {},
                         const rt::Value& valueBlock = {});

}  // namespace kvor
