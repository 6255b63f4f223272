/*
 * Decodes the button number's bits into modifiers, wheel, movement, release or press, and
 * remembers the last press to recognise a double click.
 */
#include "term/tty/mouse_decoder.h"

#include "term/keys.h"

namespace term {

std::optional<Event> MouseDecoder::decode(int button, int col, int row, bool release, double now) {
  uint8_t mods = 0;
  if (button & 4) mods |= kShift;
  if (button & 8) mods |= kAlt;
  if (button & 16) mods |= kCtrl;
  int low = button & 3;
  int r = row - 1;
  int c = col - 1;
  // Tested before the buttons, because with this bit set the low two bits give the wheel's
  // direction.
  if (button & 64) {
    if (low == 0) return mouseEvent(K_MWFORWARD, r, c, mods);
    if (low == 1) return mouseEvent(K_MWBACKWARD, r, c, mods);
    return std::nullopt;  // sideways wheel
  }
  if (button & 32) {
    // Low bits of 3 mean no button is held: 35 is 32 + 3, a plain move.
    static constexpr int kMove[4] = {K_MMLEFTDOWN, K_MMMIDDLEDOWN, K_MMRIGHTDOWN, K_MOUSEMOVE};
    return mouseEvent(kMove[low], r, c, mods);
  }
  if (release) {
    static constexpr int kUp[4] = {K_LBUTTONUP, K_MBUTTONUP, K_RBUTTONUP, K_LBUTTONUP};
    return mouseEvent(kUp[low], r, c, mods);
  }
  // Must precede the tables below, which have three entries.
  if (low == 3) return std::nullopt;
  // The initial lastButton_ of -1 equals no button, so a first press is single.
  bool dbl = low == lastButton_ && r == lastRow_ && c == lastCol_ && now - lastTime_ <= kDoubleClickSeconds;
  static constexpr int kDown[3] = {K_LBUTTONDOWN, K_MBUTTONDOWN, K_RBUTTONDOWN};
  static constexpr int kDouble[3] = {K_LDBLCLK, K_MDBLCLK, K_RDBLCLK};
  if (dbl) {
    lastButton_ = -1;  // a third press starts afresh
    return mouseEvent(kDouble[low], r, c, mods);
  }
  lastButton_ = low;
  lastTime_ = now;
  lastRow_ = r;
  lastCol_ = c;
  return mouseEvent(kDown[low], r, c, mods);
}

}  // namespace term
