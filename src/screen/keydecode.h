// Key decoding: the bytes a terminal sends for key presses, turned into the
// key codes of screen/keys.h.
//
// Terminals speak several dialects at once: plain bytes and UTF-8 text, the
// default xterm escape sequences, xterm's modifyOtherKeys, the kitty keyboard
// protocol, keypad application mode and the Linux console's own sequences.
// All of them are decoded through the tables in keydecode.cpp: one table of
// fixed byte sequences, one of the parameterised CSI forms (number and final
// byte), and the rules that turn a key with Shift or Ctrl held into the codes
// the procedures test (Ctrl+Enter 280, Shift+Tab 276 ...).
//
// The decoder is a pure state machine: bytes go in as they were read, codes
// come out once a key is complete. Bytes that may begin a longer sequence are
// held; the caller decides, by time, when a held lone Esc is the Esc key
// (expire()). Unknown escape sequences are swallowed whole, never typed as
// text.
//
// Num Lock: a keypad key reported by the kitty keyboard protocol says itself
// whether the terminal's Num Lock is on (the lock bit of its modifiers, or
// else the name the terminal gives the key), and that decides whether it is
// a digit or a cursor key. For the other keypad reports (keypad application
// mode, the Linux console) the decoder keeps the program's own Num Lock
// state.
//
// Keypad + - * can only be told from the characters where the terminal sends
// them as keypad keys; Alacritty 0.11 sends all three as the plain
// characters, so there keypad * types a * instead of inserting a blank.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "screen/utf8.h"  // the typed text is UTF-8, decoded character by character

namespace screen {

// Whose conventions apply where terminals send the same bytes for different
// keys: on the Linux console SS3 P/Q/R/S are Num Lock and keypad / * -
// (elsewhere F1 to F4) and SS3 l is keypad +. CSI 23~ is Shift+F1 on every
// terminal: the Linux console and rxvt-unicode send Shift+F1 so, and F11,
// which others send so, is no key of the program.
enum class KeyboardKind : std::uint8_t { kXterm, kLinuxConsole };

// Delivered in place of a key code for a typed character that has no code
// page 437 form, or for bytes that are not valid UTF-8: the terminal beeps.
constexpr int kUntypable = -1;

// The keys that stand in for Ctrl+Enter and Ctrl+Esc on terminals that send
// those two as plain Enter and Esc (GNOME Terminal, LXTerminal, Alacritty
// 0.11, rxvt-unicode, Konsole, the Linux console, tmux without extended
// keys): F2 and F3. They clash with nothing
// the program uses and reach every terminal; F10 and F11 are taken by many
// terminal windows, and on the Linux console Shift+F1 arrives as F11.
constexpr int kCtrlEnterFallbackF = 2;
constexpr int kCtrlEscFallbackF = 3;
// The keys that stand in for Ctrl+PgUp and Ctrl+PgDn (a table's first and
// last page) where those never reach the program (LXTerminal keeps them for
// itself; the Linux console sends them as PgUp and PgDn): F4 and F5. Every
// terminal sends them, terminal windows leave them to the program (unlike
// F10 and F11), and the program gives them no other use.
constexpr int kCtrlPgUpFallbackF = 4;
constexpr int kCtrlPgDnFallbackF = 5;

class KeyDecoder {
 public:
  explicit KeyDecoder(KeyboardKind kind = KeyboardKind::kXterm);

  // Takes the bytes as they were read and appends the code of every key they
  // complete (or kUntypable) to `out`. A sequence split across calls is
  // joined.
  void feed(std::string_view bytes, std::vector<int>& out);

  // What the held bytes wait for: nothing, the rest of a sequence after a
  // lone Esc (which is the Esc key if nothing follows soon), or the rest of a
  // longer sequence or UTF-8 character.
  enum class Wait : std::uint8_t { kNothing, kAfterEsc, kRest };
  Wait waiting() const;

  // Nothing more arrived in time: a held lone Esc becomes the Esc key, a
  // broken escape sequence is dropped, a broken UTF-8 character becomes
  // kUntypable.
  void expire(std::vector<int>& out);

  // The program's Num Lock state: on, keypad digit keys type digits; off,
  // they are the cursor keys printed on them. Shift held inverts it for one
  // key, as on a PC keyboard. It serves the keypad reports that do not carry
  // the terminal's own state (not kitty's). The Linux console's Num Lock key
  // (SS3 P in keypad application mode) toggles it; kitty's Num Lock key
  // report leaves it alone, since kitty's keypad keys carry their state.
  void set_num_lock(bool on) { num_lock_ = on; }
  bool num_lock() const { return num_lock_; }
  // True once after the Num Lock key changed the state, so the console's
  // light can follow.
  bool take_num_lock_change() {
    bool changed = num_lock_changed_;
    num_lock_changed_ = false;
    return changed;
  }

  // Keys as the terminal names them, before Shift, Ctrl and Num Lock are
  // applied. Public for the tables in keydecode.cpp.
  enum class Key : std::uint8_t {
    kNone,
    kEsc, kEnter, kTab, kBackspace, kSpace,
    kIns, kDel, kHome, kEnd, kPgUp, kPgDn, kUp, kDown, kLeft, kRight,
    kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF12,
    // Keypad keys by position: digit with Num Lock on, cursor key off.
    kKp0, kKp1, kKp2, kKp3, kKp4, kKp5, kKp6, kKp7, kKp8, kKp9, kKpDecimal,
    kKpPlus, kKpMinus, kKpStar, kKpSlash, kKpEnter, kKpEqual, kKpComma,
    kNumLock,
  };

  // Whose Num Lock decides a keypad key: the program's own state, or the
  // terminal's as the key report gave it (on: the digit, off: the cursor
  // key). Public for the tables in keydecode.cpp.
  enum class Pad : std::uint8_t { kProgram, kDigit, kCursor };

 private:
  // Result of looking at the held bytes from one position.
  struct Step {
    std::size_t used;  // bytes consumed; 0 with need_more
    bool need_more;
  };

  Step step(std::string_view bytes, std::vector<int>& out);
  Step csi(std::string_view bytes, std::vector<int>& out);
  Step ss3(std::string_view bytes, std::vector<int>& out);
  void csi_key(std::string_view params, char final, std::vector<int>& out);
  void key(Key key, unsigned modifiers, std::vector<int>& out, Pad pad = Pad::kProgram);
  void key_number(long number, unsigned modifiers, std::u32string_view text, std::vector<int>& out);
  void character(char32_t code_point, unsigned modifiers, std::vector<int>& out);
  void typed(char32_t code_point, std::vector<int>& out);

  KeyboardKind kind_;
  std::string held_;
  bool skipping_ = false;  // inside an over-long CSI sequence, dropping it to its final byte
  bool num_lock_ = true;
  bool num_lock_changed_ = false;
};

}  // namespace screen
