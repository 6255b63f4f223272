/*
 * Computes key codes from a function key number or a character and gives 0 for input without a
 * code.
 */
#include "term/keys.h"

namespace term {

int functionKey(int n, bool shift, bool ctrl, bool alt) {
  if (n < 1 || n > 12) return 0;
  if (n <= 10) {
    // Alt wins over Ctrl, and Ctrl over Shift. Codes count down from the base: Shift+F3 is -10 - 2
    // = -12.
    int base = alt ? K_ALT_F1 : ctrl ? K_CTRL_F1 : shift ? K_SH_F1 : 0;
    if (base != 0) return base - (n - 1);
    // F1 lies outside the run, so F2 gives -(2 - 1) = -1.
    return n == 1 ? K_F1 : -(n - 1);
  }
  int offset = n - 11;  // 0 for F11, 1 for F12
  if (alt) return K_ALT_F11 - offset;
  if (ctrl) return K_CTRL_F11 - offset;
  if (shift) return K_SH_F11 - offset;
  return K_F11 - offset;
}

int altKey(char c) {
  // Scan codes of the letters on the keyboard, in alphabetical order.
  static constexpr int kLetter[26] = {K_ALT_A, K_ALT_B, K_ALT_C, K_ALT_D, K_ALT_E, K_ALT_F, K_ALT_G,
                                      K_ALT_H, K_ALT_I, K_ALT_J, K_ALT_K, K_ALT_L, K_ALT_M, K_ALT_N,
                                      K_ALT_O, K_ALT_P, K_ALT_Q, K_ALT_R, K_ALT_S, K_ALT_T, K_ALT_U,
                                      K_ALT_V, K_ALT_W, K_ALT_X, K_ALT_Y, K_ALT_Z};
  if (c >= 'a' && c <= 'z') return kLetter[c - 'a'];
  if (c >= 'A' && c <= 'Z') return kLetter[c - 'A'];
  // '3' gives 376 + 2 = 378.
  if (c >= '1' && c <= '9') return K_ALT_1 + (c - '1');
  if (c == '0') return K_ALT_0;
  return 0;
}

}  // namespace term
