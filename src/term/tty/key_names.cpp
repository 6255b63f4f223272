/*
 * Maps keys and typed characters, with their modifiers, to program key codes. characterEvent()
 * sends control bytes that have a key of their own to namedKeyEvent(), which picks a code from the
 * table in codesOf() or, for function keys, asks functionKey(). The modifiers also travel in the
 * event beside the code.
 */
#include "term/tty/key_names.h"

#include "term/keys.h"

namespace term {
namespace {

struct Codes {
  int plain, ctrl, alt, shift;
};

// Where Shift has no code of its own the plain one is repeated, and Shift shows only in the
// event's modifiers. F has no row, because its code depends on the number.
Codes codesOf(NamedKey k) {
  switch (k) {
    case NamedKey::Up: return {K_UP, K_CTRL_UP, K_ALT_UP, K_UP};
    case NamedKey::Down: return {K_DOWN, K_CTRL_DOWN, K_ALT_DOWN, K_DOWN};
    case NamedKey::Left: return {K_LEFT, K_CTRL_LEFT, K_ALT_LEFT, K_LEFT};
    case NamedKey::Right: return {K_RIGHT, K_CTRL_RIGHT, K_ALT_RIGHT, K_RIGHT};
    case NamedKey::Home: return {K_HOME, K_CTRL_HOME, K_ALT_HOME, K_HOME};
    case NamedKey::End: return {K_END, K_CTRL_END, K_ALT_END, K_END};
    case NamedKey::PgUp: return {K_PGUP, K_CTRL_PGUP, K_ALT_PGUP, K_PGUP};
    case NamedKey::PgDn: return {K_PGDN, K_CTRL_PGDN, K_ALT_PGDN, K_PGDN};
    case NamedKey::Ins: return {K_INS, K_CTRL_INS, K_ALT_INS, K_INS};
    case NamedKey::Del: return {K_DEL, K_CTRL_DEL, K_ALT_DEL, K_DEL};
    case NamedKey::Tab: return {K_TAB, K_CTRL_TAB, K_ALT_TAB, K_SH_TAB};
    case NamedKey::Enter: return {K_ENTER, K_CTRL_ENTER, K_ALT_ENTER, K_ENTER};
    case NamedKey::Esc: return {K_ESC, K_ESC, K_ALT_ESC, K_ESC};
    case NamedKey::Backspace: return {K_BS, K_CTRL_BS, K_ALT_BS, K_BS};
    case NamedKey::F: break;
  }
  return {0, 0, 0, 0};
}

}  // namespace

uint8_t xtermModifiers(int param) {
  if (param < 2) return 0;
  // The parameter is one more than a bit mask: 6 gives 5, which is 1 + 4, Shift and Ctrl.
  int bits = param - 1;
  uint8_t m = 0;
  if (bits & 1) m |= kShift;
  if (bits & (2 | 8)) m |= kAlt;  // Alt, or Meta where the terminal reports it
  if (bits & 4) m |= kCtrl;
  return m;
}

Event namedKeyEvent(NamedKey key, uint8_t mods, int fn) {
  if (key == NamedKey::F) return keyEvent(functionKey(fn, mods & kShift, mods & kCtrl, mods & kAlt), mods);
  Codes c = codesOf(key);
  // One code is chosen, Alt before Ctrl before Shift, while the event keeps all the modifiers.
  int code = (mods & kAlt) ? c.alt : (mods & kCtrl) ? c.ctrl : (mods & kShift) ? c.shift : c.plain;
  return keyEvent(code, mods);
}

Event characterEvent(int byte, uint8_t mods) {
  switch (byte) {
    case 0x0D: return namedKeyEvent(NamedKey::Enter, mods);
    case 0x0A: return namedKeyEvent(NamedKey::Enter, mods | kCtrl);
    case 0x09: return namedKeyEvent(NamedKey::Tab, mods);
    case 0x1B: return namedKeyEvent(NamedKey::Esc, mods);
    case 0x7F:
    case 0x08: return namedKeyEvent(NamedKey::Backspace, mods);
    default: break;
  }
  // Comes after the switch, so Tab, Enter and the like are not taken for Ctrl+letter. Byte 0x01
  // keeps code 1 and gains Ctrl.
  if (byte > 0 && byte < 0x20) return keyEvent(byte, mods | kCtrl);
  bool letter = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
  if ((mods & kAlt) && (letter || (byte >= '0' && byte <= '9'))) return keyEvent(altKey(static_cast<char>(byte)), mods);
  if ((mods & kCtrl) && letter) return keyEvent(ctrlKey(static_cast<char>(byte)), mods);
  return keyEvent(byte, mods);
}

}  // namespace term
