// Key codes: the number each key press delivers to the procedures.
// Printable characters deliver their own code page 437 code (32 to 126, and
// 128 to 255 for the other characters of the code page).
#pragma once

namespace screen::key {

constexpr int kEsc = 256;
constexpr int kEnter = 257;  // also keypad Enter
constexpr int kBackspace = 258;
constexpr int kTab = 259;
constexpr int kKeypadStar = 260;
constexpr int kHome = 261;
constexpr int kUp = 262;
constexpr int kPgUp = 263;
constexpr int kLeft = 265;
constexpr int kRight = 266;
constexpr int kEnd = 268;
constexpr int kDown = 269;
constexpr int kPgDn = 270;
constexpr int kIns = 271;
constexpr int kDel = 272;
constexpr int kKeypadPlus = 273;
constexpr int kKeypadMinus = 274;
constexpr int kShiftSpace = 275;
constexpr int kShiftTab = 276;
constexpr int kCtrlEsc = 279;
constexpr int kCtrlEnter = 280;  // also Ctrl with keypad Enter
constexpr int kCtrlHome = 283;
constexpr int kCtrlPgUp = 284;
constexpr int kCtrlEnd = 287;
constexpr int kCtrlPgDn = 288;
// Ctrl with a letter: 512 + the upper-case letter (Ctrl+Q is 593).
constexpr int ctrl(char letter) { return 512 + (letter & ~0x20); }
constexpr int kCtrlQ = ctrl('Q');
// Function keys: F1 is 2049, F2 2050 ... F12 2060; Shift+F1 is 3585.
constexpr int f(int n) { return 2048 + n; }
constexpr int shift_f(int n) { return 3584 + n; }
constexpr int kF1 = f(1);
constexpr int kShiftF1 = shift_f(1);
// Not a key: the terminal changed size and the screen was drawn again.
constexpr int kResize = 4095;

}  // namespace screen::key
