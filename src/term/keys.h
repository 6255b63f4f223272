// The program's numeric key codes.  Keys and mouse events reach the program as these numbers
// (the classic DOS-era key numbering), so that code written against them keeps working:
// plain characters are their code page 852 byte, Ctrl+letter is 1..26 and shares its number with
// a cursor key, function keys are 28 and negative numbers, Alt combinations are 256 and above,
// mouse events 1001..1016.
#pragma once

namespace term {

// Cursor and editing keys.
inline constexpr int K_UP = 5;
inline constexpr int K_DOWN = 24;
inline constexpr int K_LEFT = 19;
inline constexpr int K_RIGHT = 4;
inline constexpr int K_HOME = 1;
inline constexpr int K_END = 6;
inline constexpr int K_PGUP = 18;
inline constexpr int K_PGDN = 3;
inline constexpr int K_INS = 22;
inline constexpr int K_DEL = 7;
inline constexpr int K_BS = 8;
inline constexpr int K_TAB = 9;
inline constexpr int K_SH_TAB = 271;
inline constexpr int K_ENTER = 13;
inline constexpr int K_ESC = 27;
inline constexpr int K_SPACE = 32;

inline constexpr int K_CTRL_UP = 397;
inline constexpr int K_CTRL_DOWN = 401;
inline constexpr int K_CTRL_LEFT = 26;
inline constexpr int K_CTRL_RIGHT = 2;
inline constexpr int K_CTRL_HOME = 29;
inline constexpr int K_CTRL_END = 23;
inline constexpr int K_CTRL_PGUP = 31;
inline constexpr int K_CTRL_PGDN = 30;
inline constexpr int K_CTRL_INS = 402;
inline constexpr int K_CTRL_DEL = 403;
inline constexpr int K_CTRL_TAB = 404;
inline constexpr int K_CTRL_BS = 127;
inline constexpr int K_CTRL_ENTER = 10;

inline constexpr int K_ALT_UP = 408;
inline constexpr int K_ALT_DOWN = 416;
inline constexpr int K_ALT_LEFT = 411;
inline constexpr int K_ALT_RIGHT = 413;
inline constexpr int K_ALT_HOME = 407;
inline constexpr int K_ALT_END = 415;
inline constexpr int K_ALT_PGUP = 409;
inline constexpr int K_ALT_PGDN = 417;
inline constexpr int K_ALT_INS = 418;
inline constexpr int K_ALT_DEL = 419;
inline constexpr int K_ALT_TAB = 421;
inline constexpr int K_ALT_BS = 270;
inline constexpr int K_ALT_ENTER = 284;
inline constexpr int K_ALT_ESC = 257;

// Ctrl+letter: the letter's position in the alphabet.
inline constexpr int K_CTRL_A = 1;
inline constexpr int K_CTRL_B = 2;
inline constexpr int K_CTRL_C = 3;
inline constexpr int K_CTRL_L = 12;
inline constexpr int K_CTRL_O = 15;
inline constexpr int K_CTRL_P = 16;
inline constexpr int K_CTRL_Q = 17;
inline constexpr int K_CTRL_S = 19;
inline constexpr int K_CTRL_V = 22;
inline constexpr int K_CTRL_Z = 26;
constexpr int ctrlKey(char letter) { return (letter | 0x20) - 'a' + 1; }

// Alt+letter: 256 + the letter's keyboard scan code.
inline constexpr int K_ALT_A = 286;
inline constexpr int K_ALT_B = 304;
inline constexpr int K_ALT_C = 302;
inline constexpr int K_ALT_D = 288;
inline constexpr int K_ALT_E = 274;
inline constexpr int K_ALT_F = 289;
inline constexpr int K_ALT_G = 290;
inline constexpr int K_ALT_H = 291;
inline constexpr int K_ALT_I = 279;
inline constexpr int K_ALT_J = 292;
inline constexpr int K_ALT_K = 293;
inline constexpr int K_ALT_L = 294;
inline constexpr int K_ALT_M = 306;
inline constexpr int K_ALT_N = 305;
inline constexpr int K_ALT_O = 280;
inline constexpr int K_ALT_P = 281;
inline constexpr int K_ALT_Q = 272;
inline constexpr int K_ALT_R = 275;
inline constexpr int K_ALT_S = 287;
inline constexpr int K_ALT_T = 276;
inline constexpr int K_ALT_U = 278;
inline constexpr int K_ALT_V = 303;
inline constexpr int K_ALT_W = 273;
inline constexpr int K_ALT_X = 301;
inline constexpr int K_ALT_Y = 277;
inline constexpr int K_ALT_Z = 300;
// Alt+1..Alt+9 are 376..384, Alt+0 is 385.
inline constexpr int K_ALT_1 = 376;
inline constexpr int K_ALT_0 = 385;

// Function keys.  F1 is 28; F2..F10 count down from -1.
inline constexpr int K_F1 = 28;
inline constexpr int K_F2 = -1;
inline constexpr int K_F3 = -2;
inline constexpr int K_F4 = -3;
inline constexpr int K_F5 = -4;
inline constexpr int K_F6 = -5;
inline constexpr int K_F7 = -6;
inline constexpr int K_F8 = -7;
inline constexpr int K_F9 = -8;
inline constexpr int K_F10 = -9;
inline constexpr int K_F11 = -40;
inline constexpr int K_F12 = -41;
inline constexpr int K_SH_F1 = -10;   // Shift+F1..F10: -10..-19
inline constexpr int K_CTRL_F1 = -20;  // Ctrl+F1..F10: -20..-29
inline constexpr int K_ALT_F1 = -30;   // Alt+F1..F10: -30..-39
inline constexpr int K_SH_F10 = -19;
inline constexpr int K_CTRL_F10 = -29;
inline constexpr int K_ALT_F10 = -39;
inline constexpr int K_SH_F11 = -42;
inline constexpr int K_SH_F12 = -43;
inline constexpr int K_CTRL_F11 = -44;
inline constexpr int K_CTRL_F12 = -45;
inline constexpr int K_ALT_F11 = -46;
inline constexpr int K_ALT_F12 = -47;

// Mouse events; the event carries the row and column.
inline constexpr int K_MOUSEMOVE = 1001;
inline constexpr int K_LBUTTONDOWN = 1002;
inline constexpr int K_LBUTTONUP = 1003;
inline constexpr int K_RBUTTONDOWN = 1004;
inline constexpr int K_RBUTTONUP = 1005;
inline constexpr int K_LDBLCLK = 1006;
inline constexpr int K_RDBLCLK = 1007;
inline constexpr int K_MBUTTONDOWN = 1008;
inline constexpr int K_MBUTTONUP = 1009;
inline constexpr int K_MDBLCLK = 1010;
inline constexpr int K_MMLEFTDOWN = 1011;    // moved with the left button held
inline constexpr int K_MMRIGHTDOWN = 1012;   // moved with the right button held
inline constexpr int K_MMMIDDLEDOWN = 1013;  // moved with the middle button held
inline constexpr int K_MWFORWARD = 1014;     // wheel up
inline constexpr int K_MWBACKWARD = 1015;    // wheel down
inline constexpr int K_NCMOUSEMOVE = 1016;   // moved outside the current window
inline constexpr int K_RESIZE = 1101;        // the terminal changed its size

// The code of function key n (1..12) with the given modifier group.
int functionKey(int n, bool shift, bool ctrl, bool alt);
// The Alt code of a letter or digit; 0 when the character has none.
int altKey(char c);
// True for the mouse event codes.
constexpr bool isMouseKey(int key) { return key >= K_MOUSEMOVE && key <= K_NCMOUSEMOVE; }

}  // namespace term
