/*
 * Builds the screen's top two rows as full 80-column strings and draws them in the colour pair
 * C_K. RAMA0 and RAMA1 compose both rows and pass them to titleRows, which also has the bar on row
 * 2 redrawn; RAMA puts a frame underneath first. DISPMEMO and SUKS redraw just the signature or
 * row 1. All but SUKS take the signature from signatureText, whose length sets the room left for
 * the title.
 */
#include "kvor/screen/title_lines.h"

#include "kvor/base/data_set_descriptor.h"
#include "kvor/base/module_identity.h"
#include "kvor/base/upward_calls.h"
#include "kvor/screen/colours.h"
#include "kvor/screen/draw.h"
#include "rt/cp852_literal.h"
#include "rt/strings.h"
#include "rt/variables.h"

using namespace rt::cp852_literals;

namespace kvor {

namespace {
constexpr int kWidth = 80;

// Built on first use and shared by setMakerContact and SUKS.
std::string &makerContact() {
  static std::string contact;
  return contact;
}

std::string textOf(const rt::Value &v) { return v.isText() ? v.text() : ""; }

int len(const std::string &s) { return static_cast<int>(s.size()); }

void titleRows(const std::string &row0, const std::string &row1) {
  term::Attr attr = variablePair("C_K");
  term::ScreenBatch batch(scr());
  scr().put(0, 0, row0, attr);
  scr().put(1, 0, row1, attr);
  // The bar row belongs to the registers.
  callAbove("MW_LINIA", {rt::Value(2)});
}
}  // namespace

// With a 12-character S and 0 KB free, the display is ten blanks and "0k", so the layout does not
// shift when MEMMEMO is switched.
std::string signatureText() {
  std::string signature = textOf(rt::Variables::get("S"));
  rt::Value memo = rt::Variables::get("MEMMEMO");
  if (memo.isLogical() && memo.logical())
    return rt::PADL(std::to_string(freeMemoryKb()) + "k", len(signature));
  return signature;
}

void RAMA(const rt::Value &title, const rt::Value &subtitle) {
  std::string frame = std::string(term::kFrameSingle) + " ";
  scr().box(3, 0, scr().maxRow() - 1, scr().maxCol(), frame, variablePair("C_S"));
  RAMA0(title, subtitle);
}

// Row 0 adds up to 80: label, blank, centred title, blank, signature. With a label of 10, a date
// of 10 and a signature of 12, titleRoom is 78 - 21 - 12 = 45; a title of 46 drops the date and
// gets 56 columns. A text subtitle takes the date's place whatever the title's length.
void RAMA0(const rt::Value &title, const rt::Value &subtitle) {
  std::string signature = signatureText();
  std::string label = textOf(GCFGNSS());
  std::string dateText = textOf(GCFGNSSSS());
  // The date gives way to a title that would be cut beside it.
  const int titleRoom = 78 - len(label + " " + dateText) - len(signature);
  if (subtitle.isText())
    label += " " + subtitle.text();
  else if (!dateText.empty() && len(textOf(title)) <= titleRoom)
    label += " " + dateText;
  std::string row0 =
      label + " " + rt::PADC(textOf(title), 78 - len(label) - len(signature)) + " " + signature;

  std::string name = rt::ALLTRIM(textOf(SETDRVRPAR(2)));
  std::string department = rt::ALLTRIM(textOf(SETDRVRPAR(3)));
  std::string left = "Zestaw danych:" + (name.empty() ? "" : rt::STRTRAN(name, "  ", " "));
  std::string right = " Oddział:"_cp852 + department;
  titleRows(row0, rt::PADR(left, kWidth - len(right)) + right);
}

void RAMA1(const rt::Value &title) {
  std::string signature = signatureText();
  titleRows(" " + rt::PADC(textOf(title), 78 - len(signature)) + " " + signature, rt::SPACE(kWidth));
}

long long freeMemoryKb() { return 0; }

// The column counts back from the right edge: with maxCol 79 and a signature of 12 it starts at
// 68.
void DISPMEMO() {
  std::string signature = signatureText();
  scr().put(0, scr().maxCol() + 1 - len(signature), signature, variablePair("C_K", "W/N"));
}

void SUKS() {
  const std::string &contact = makerContact();
  std::string maker = textOf(rt::Variables::get("S")) + " sp.z o.o.";
  scr().put(1, 0, rt::PADR(maker, kWidth - len(contact)) + contact, variablePair("C_K"));
}

void setMakerContact(std::string contact) { makerContact() = std::move(contact); }

}  // namespace kvor
