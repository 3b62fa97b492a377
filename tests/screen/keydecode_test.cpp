// Byte sequences from terminals to key codes.
#include "screen/keydecode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/keys.h"

namespace screen {
namespace {

using Kind = KeyboardKind;
constexpr Kind kX = Kind::kXterm;
constexpr Kind kLinux = Kind::kLinuxConsole;
// Expected where a typed character has no code the program can take; an empty list of codes means
// instead that the bytes are dropped in silence.
constexpr int kBeep = kUntypable;

// One row of a table: the bytes sent and the codes they must give. Kind and Num Lock come last
// with defaults, so that an ordinary row needs just three values.
struct Case {
  std::string what;
  std::string bytes;
  std::vector<int> codes;
  Kind kind = kX;
  // The decoder's own Num Lock state before the first byte. It matters for keypad reports that do
  // not carry the terminal's state.
  bool num_lock = true;
};

// Feeds the bytes whole or one at a time, then lets the Esc wait run out.
std::vector<int> decode(const Case& c, bool one_at_a_time) {
  // A new decoder for each call keeps held bytes and Num Lock changes from leaking into the next
  // case.
  KeyDecoder d(c.kind);
  d.set_num_lock(c.num_lock);
  std::vector<int> out;
  if (one_at_a_time) {
    // Models the worst split a terminal read can give: the decoder has to hold every unfinished
    // sequence between calls.
    for (char ch : c.bytes) d.feed(std::string_view(&ch, 1), out);
  } else {
    d.feed(c.bytes, out);
  }
  // A lone Esc stays held after feed, because it could begin a sequence; expire is what turns it
  // into kEsc. The same call settles a UTF-8 character cut short.
  d.expire(out);
  return out;
}

// Both ways of feeding must give the same codes, so a decoder that looks ahead only within one
// buffer fails the second check. The trace puts the name of the row into the failure message.
void run(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(decode(c, false), c.codes) << "whole";
    EXPECT_EQ(decode(c, true), c.codes) << "split into single bytes";
  }
}

using namespace key;

// The modifier number in these sequences is 1 plus Shift 1, Alt 2 and Ctrl 4, so 2 is Shift and 5
// is Ctrl. A modifier the program has no code for is dropped and the plain key remains: Ctrl+Left
// gives kLeft. F2 to F5 give the codes of Ctrl+Enter, Ctrl+Esc, Ctrl+PgUp and Ctrl+PgDn, which
// keeps those reachable where a terminal cannot send the combination.
TEST(KeyDecode, EveryKeyOfTheTableInDefaultXterm) {
  run({
      {"Esc", "\x1b", {kEsc}},
      {"Enter", "\r", {kEnter}},
      {"keypad Enter, application mode", "\x1bOM", {kEnter}},
      {"keypad Enter as LF (tmux without keypad mode)", "\n", {kEnter}},
      {"Backspace DEL", "\x7f", {kBackspace}},
      {"Backspace BS", "\x08", {kBackspace}},
      {"Tab", "\t", {kTab}},
      {"Home", "\x1b[H", {kHome}},
      {"Home SS3", "\x1bOH", {kHome}},
      {"Home vt220", "\x1b[1~", {kHome}},
      {"Home rxvt", "\x1b[7~", {kHome}},
      {"Up", "\x1b[A", {kUp}},
      {"Up SS3", "\x1bOA", {kUp}},
      {"PgUp", "\x1b[5~", {kPgUp}},
      {"Left", "\x1b[D", {kLeft}},
      {"Right", "\x1b[C", {kRight}},
      {"End", "\x1b[F", {kEnd}},
      {"End SS3", "\x1bOF", {kEnd}},
      {"End vt220", "\x1b[4~", {kEnd}},
      {"Down", "\x1b[B", {kDown}},
      {"PgDn", "\x1b[6~", {kPgDn}},
      {"Ins", "\x1b[2~", {kIns}},
      {"Del", "\x1b[3~", {kDel}},
      {"Shift+Tab", "\x1b[Z", {kShiftTab}},
      {"Ctrl+Home", "\x1b[1;5H", {kCtrlHome}},
      {"Ctrl+End", "\x1b[1;5F", {kCtrlEnd}},
      {"Ctrl+PgUp", "\x1b[5;5~", {kCtrlPgUp}},
      {"Ctrl+PgDn", "\x1b[6;5~", {kCtrlPgDn}},
      {"F1", "\x1bOP", {kF1}},
      {"F1 vt220", "\x1b[11~", {kF1}},
      {"Shift+F1", "\x1b[1;2P", {kShiftF1}},
      {"Shift+F1 old konsole", "\x1bO2P", {kShiftF1}},
      {"Ctrl+Q", "\x11", {kCtrlQ}},
      {"Ctrl+C is a key", "\x03", {ctrl('C')}},
      {"Ctrl+S", "\x13", {ctrl('S')}},
      {"Ctrl+Z", "\x1a", {ctrl('Z')}},
      {"printable", "a~ 7", {'a', '~', ' ', '7'}},
      {"Ctrl+Enter fallback F2", "\x1bOQ", {kCtrlEnter}},
      {"Ctrl+Esc fallback F3", "\x1bOR", {kCtrlEsc}},
      {"F3 vt220 is the fallback too", "\x1b[13~", {kCtrlEsc}},
      {"Ctrl+F2 is still Ctrl+Enter", "\x1b[1;5Q", {kCtrlEnter}},
      {"Ctrl+PgUp fallback F4", "\x1bOS", {kCtrlPgUp}},
      {"Ctrl+PgDn fallback F5", "\x1b[15~", {kCtrlPgDn}},
      {"F4 vt220 and Ctrl+F5 are the fallbacks too", "\x1b[14~\x1b[15;5~", {kCtrlPgUp, kCtrlPgDn}},
      {"F6 to F10", "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~", {f(6), f(7), f(8), f(9), f(10)}},
      {"CSI 23~ is Shift+F1 (F11 is no key of the program)", "\x1b[23~", {kShiftF1}},
      {"rxvt Shift+F11 is Shift+F1 too", "\x1b[23$", {kShiftF1}},
      {"F12", "\x1b[24~", {f(12)}},
      {"keypad + - * in application mode", "\x1bOk\x1bOm\x1bOj", {kKeypadPlus, kKeypadMinus, kKeypadStar}},
      {"keypad / = , in application mode", "\x1bOo\x1bOX\x1bOl", {'/', '=', ','}},
      {"the characters + - * are not the keypad keys", "+-*", {'+', '-', '*'}},
      {"Ctrl+keypad Enter (xterm)", "\x1bO5M", {kCtrlEnter}},
      {"Ctrl+Left is Left", "\x1b[1;5D", {kLeft}},
      {"Shift+Del is Del", "\x1b[3;2~", {kDel}},
      {"rxvt Shift+Ins", "\x1b[2$", {kIns}},
      {"rxvt Ctrl+Home, Ctrl+PgUp", "\x1b[7^\x1b[5^", {kCtrlHome, kCtrlPgUp}},
      {"keys run together", "ab\x1b[A\rc", {'a', 'b', kUp, kEnter, 'c'}},
  });
}

// Two layouts carry the same facts in a different order: CSI 27 ; modifier ; character ~ and CSI
// character ; modifier u. In 27;6;13 the 6 is 1 + Shift 1 + Ctrl 4 and 13 is Enter; Shift is
// ignored there since Ctrl+Enter has no shifted code. Ctrl+letter gives the same control code from
// 'a' (97) as from a capital (81 is 'Q'). Alt combinations give nothing, not the bare letter.
TEST(KeyDecode, ModifyOtherKeysAndTmuxExtendedKeys) {
  run({
      {"Ctrl+Esc", "\x1b[27;5;27~", {kCtrlEsc}},
      {"Ctrl+Enter", "\x1b[27;5;13~", {kCtrlEnter}},
      {"Ctrl+Shift+Enter", "\x1b[27;6;13~", {kCtrlEnter}},
      {"Shift+Tab", "\x1b[27;2;9~", {kShiftTab}},
      {"Shift+Space", "\x1b[27;2;32~", {kShiftSpace}},
      {"Ctrl+a", "\x1b[27;5;97~", {ctrl('A')}},
      {"Ctrl+Shift+q", "\x1b[27;6;81~", {kCtrlQ}},
      {"Alt+a has no code", "\x1b[27;3;97~", {}},
      {"tmux Ctrl+Enter", "\x1b[13;5u", {kCtrlEnter}},
      {"tmux Shift+Tab", "\x1b[9;2u", {kShiftTab}},
      {"tmux Shift+Space", "\x1b[32;2u", {kShiftSpace}},
      {"tmux leaking Ctrl+keypad Enter", "\x1b[1106361;5u", {kCtrlEnter}},
  });
}

// The fields are key ; modifier : event ; text. Caps Lock adds 64 and Num Lock 128 to the
// modifier, so 197 is 1 + Ctrl 4 + 64 + 128 and must still read as Ctrl. Where text is sent it
// decides the character: 252 is ü, 0x81 in code page 437. Without text, Shift is applied to the
// key itself, as 49 with Shift gives '!'. Event 2 is a repeat and types again; event 3 is a
// release and must give nothing, or a press would count twice.
TEST(KeyDecode, KittyProtocol) {
  run({
      {"Esc", "\x1b[27u", {kEsc}},
      {"Ctrl+Esc", "\x1b[27;5u", {kCtrlEsc}},
      {"Enter", "\x1b[13u", {kEnter}},
      {"Ctrl+Enter", "\x1b[13;5u", {kCtrlEnter}},
      {"keypad Enter", "\x1b[57414u", {kEnter}},
      {"Ctrl+keypad Enter", "\x1b[57414;5u", {kCtrlEnter}},
      {"keypad + - *", "\x1b[57413u\x1b[57412u\x1b[57411u", {kKeypadPlus, kKeypadMinus, kKeypadStar}},
      {"Tab, Shift+Tab, Backspace", "\x1b[9u\x1b[9;2u\x1b[127u", {kTab, kShiftTab, kBackspace}},
      {"Shift+Space with its text", "\x1b[32;2;32u", {kShiftSpace}},
      {"letter with its text", "\x1b[97;;97u", {'a'}},
      {"Shift+a with its text", "\x1b[97;2;65u", {'A'}},
      {"Shift+a without text", "\x1b[97;2u", {'A'}},
      {"Shift+1 without text", "\x1b[49;2u", {'!'}},
      {"text from another layout", "\x1b[252;;252u", {0x81}},
      {"text with no code page 437 form", "\x1b[8364;;8364u", {kBeep}},
      {"Ctrl+q", "\x1b[113;5u", {kCtrlQ}},
      {"Ctrl+q with Caps and Num Lock on", "\x1b[113;197u", {kCtrlQ}},
      {"Enter with Num Lock on", "\x1b[13;129u", {kEnter}},
      {"Ctrl+Enter with Caps Lock on", "\x1b[13;69u", {kCtrlEnter}},
      {"Home, Ctrl+Home", "\x1b[H\x1b[1;5H", {kHome, kCtrlHome}},
      {"F1 without its 1", "\x1b[P", {kF1}},
      {"Shift+F1", "\x1b[1;2P", {kShiftF1}},
      {"release events are no key", "\x1b[97;1:3u\x1b[13;5:3u\x1b[1;1:3A", {}},
      {"press events with their type", "\x1b[13;5:1u", {kCtrlEnter}},
      {"a held key types again", "\x1b[97;1:2;97u", {'a'}},
      {"modifier keys alone are no key", "\x1b[57441;2u\x1b[57442;5u", {}},
      {"Caps Lock, media keys and F13 are no key", "\x1b[57358u\x1b[57428u\x1b[57376u", {}},
      {"Alt+a has no code", "\x1b[97;3u", {}},
      {"keypad begin as CSI 57427 ~ (Num Lock off: no key)", "\x1b[57427~", {}},
  });
}

// After SS3 the letters p to y are the digits 0 to 9 and n is the point. These reports do not tell
// the state of Num Lock, so the decoder's own state picks digit or cursor key, and Shift flips the
// choice for that one key. With the lock off, eleven reports give ten codes, since the 5 has no
// cursor key.
TEST(KeyDecode, KeypadReportsWithoutTheTerminalsStateFollowTheProgramsNumLock) {
  run({
      {"Shift inverts Num Lock", "\x1bOx\x1bO2x", {'8', kUp}},
      {"Shift inverts Num Lock off", "\x1bO2x", {'8'}, kX, false},
      {"Ctrl+keypad 7, Num Lock off", "\x1bO5w", {kCtrlHome}, kX, false},
      {"keypad 5 with Num Lock off is no key", "\x1bOu", {}, kX, false},
      {"SS3 digits, Num Lock on", "\x1bOp\x1bOq\x1bOr\x1bOs\x1bOt\x1bOu\x1bOv\x1bOw\x1bOx\x1bOy\x1bOn",
       {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', '.'}},
      {"SS3 digits, Num Lock off", "\x1bOp\x1bOq\x1bOr\x1bOs\x1bOt\x1bOu\x1bOv\x1bOw\x1bOx\x1bOy\x1bOn",
       {kIns, kEnd, kDown, kPgDn, kLeft, kRight, kHome, kUp, kPgUp, kDel}, kX, false},
  });
}

// Kitty reports the terminal's Num Lock in every keypad key; the program's
// own state must not matter, so each case runs with it on and off.
TEST(KeyDecode, KittyKeypadFollowsTheTerminalsNumLock) {
  // Kitty has separate numbers for the digit and the cursor meaning of a keypad key, and adds 128
  // to the modifier while Num Lock is on. Shift swaps the two: 130 is 1 + Shift 1 + 128, so a key
  // named End stays End, while the digit name with 2 (Shift, no lock) types the digit. With no
  // lock bit and no Shift the name alone decides. The eleven cursor names give ten codes because
  // 57427 is the 5.
  const std::vector<Case> cases = {
      {"digit names with the lock bit", "\x1b[57399;129u\x1b[57400;129;49u\x1b[57404;129u\x1b[57409;129;46u",
       {'0', '1', '5', '.'}},
      {"cursor names without it", "\x1b[57425u\x1b[57424u\x1b[57420u\x1b[57422u\x1b[57417u\x1b[57427u"
       "\x1b[57418u\x1b[57423u\x1b[57419u\x1b[57421u\x1b[57426u",
       {kIns, kEnd, kDown, kPgDn, kLeft, kRight, kHome, kUp, kPgUp, kDel}},
      {"Shift with Num Lock on: the cursor key", "\x1b[57424;130u", {kEnd}},
      {"Shift with Num Lock off: the digit", "\x1b[57400;2u", {'1'}},
      {"Ctrl+keypad 7, Num Lock off", "\x1b[57423;5u", {kCtrlHome}},
      {"Ctrl+keypad Enter, Num Lock on", "\x1b[57414;133u", {kCtrlEnter}},
      {"a terminal that leaves the lock bits out: the name decides", "\x1b[57400u\x1b[57424u", {'1', kEnd}},
      {"the Num Lock key is no key and changes nothing",
       "\x1b[57360u\x1b[57400;129;49u\x1b[57360;129u\x1b[57424u\x1b[57360u\x1b[57360u\x1b[57424u",
       {'1', kEnd, kEnd}},
      // Keypad 1, Del, 7, Ctrl+Enter with Num Lock off, Num Lock, the same
      // with it on, Num Lock, keypad 1 and a space, as kitty 0.26 sent them.
      {"kitty's keypad log",
       "\x1b[57424u\x1b[57426u\x1b[57423u\x1b[57442u\x1b[57414;5u\x1b[57360u"
       "\x1b[57400;129;49u\x1b[57409;129;46u\x1b[57406;129;55u\x1b[57360;129u\x1b[57424u\x1b[32;;32u",
       {kEnd, kDel, kHome, kCtrlEnter, '1', '.', '7', kEnd, ' '}},
  };
  for (bool program_num_lock : {true, false}) {
    SCOPED_TRACE(program_num_lock ? "program's Num Lock on" : "program's Num Lock off");
    // Works on a copy so that the shared table keeps its rows as written while the lock state is
    // set for this round.
    std::vector<Case> with = cases;
    for (Case& c : with) c.num_lock = program_num_lock;
    run(with);
  }
  // Three presses of the Num Lock key would leave a toggling decoder switched off. Here the state
  // must stay on with no change to report, unlike on the Linux console, where the decoder does
  // keep track of the key.
  KeyDecoder d;
  std::vector<int> out;
  d.feed("\x1b[57360u\x1b[57360;129u\x1b[57360u", out);
  EXPECT_TRUE(d.num_lock());
  EXPECT_FALSE(d.take_num_lock_change());
}

// What six terminal emulators sent for the keys the program uses, pressed as
// a person would after the program switched its keyboard modes on: xterm
// 379, kitty 0.26.5, rxvt-unicode 9.30, Alacritty 0.11.0, LXTerminal 0.4.0
// and GNOME Terminal 3.46.8 (both on VTE 0.70.6). One case a key, with the
// program's Num Lock on as it starts; the logger pressed a space after the
// last key. Kitty reports Ctrl and Shift pressed alone: they are no key.
TEST(KeyDecodeLogged, Xterm379) {
  run({
      {"ctrl+Return", "\x1b[27;5;13~", {kCtrlEnter}},
      {"ctrl+Escape", "\x1b[27;5;27~", {kCtrlEsc}},
      {"shift+Tab", "\x1b[Z", {kShiftTab}},
      {"F1", "\x1bOP", {kF1}},
      {"shift+F1", "\x1b[1;2P", {kShiftF1}},
      {"F2", "\x1bOQ", {kCtrlEnter}},
      {"F3", "\x1bOR", {kCtrlEsc}},
      {"KP_Enter", "\x1bOM", {kEnter}},
      {"ctrl+KP_Enter", "\x1bO5M", {kCtrlEnter}},
      {"KP_Multiply", "\x1bOj", {kKeypadStar}},
      {"KP_Add", "\x1bOk", {kKeypadPlus}},
      {"KP_Subtract", "\x1bOm", {kKeypadMinus}},
      {"Insert", "\x1b[2~", {kIns}},
      {"Delete", "\x1b[3~", {kDel}},
      {"ctrl+Prior", "\x1b[5;5~", {kCtrlPgUp}},
      {"ctrl+Next", "\x1b[6;5~", {kCtrlPgDn}},
      {"ctrl+Home", "\x1b[1;5H", {kCtrlHome}},
      {"Return", "\r", {kEnter}},
      {"Escape", "\x1b", {kEsc}},
      {"Tab", "\t", {kTab}},
      {"KP_End, Num Lock off", "\x1bOF", {kEnd}},
      {"KP_Delete, Num Lock off", "\x1b[3~", {kDel}},
      {"KP_1, Num Lock on", "\x1bOq", {'1'}},
      {"KP_Decimal, Num Lock on", "\x1bOn", {'.'}},
      {"a", "a", {'a'}},
      {"shift+a", "\x1b[27;2;65~ ", {'A', ' '}},
      {"keypad 7 and 1, Num Lock off", "\x1bOH\x1bOF", {kHome, kEnd}},
      {"keypad 7, Num Lock on", "\x1bOw", {'7'}},
  });
}

// The reports 57441 and 57442 ahead of a combination are Shift and Ctrl going down by themselves;
// they must vanish without disturbing the key that follows. Each row starts with a new decoder, so
// a keypad digit has to be read from the lock bit in its own report, not from Num Lock presses in
// earlier rows.
TEST(KeyDecodeLogged, Kitty0265) {
  run({
      {"ctrl+Return", "\x1b[57442u\x1b[13;5u", {kCtrlEnter}},
      {"ctrl+Escape", "\x1b[57442u\x1b[27;5u", {kCtrlEsc}},
      {"shift+Tab", "\x1b[57441u\x1b[9;2u", {kShiftTab}},
      {"F1", "\x1b[P", {kF1}},
      {"shift+F1", "\x1b[57441u\x1b[1;2P", {kShiftF1}},
      {"F2", "\x1b[Q", {kCtrlEnter}},
      {"F3", "\x1b[R", {kCtrlEsc}},
      {"KP_Enter", "\x1b[57414u", {kEnter}},
      {"ctrl+KP_Enter", "\x1b[57442u\x1b[57414;5u", {kCtrlEnter}},
      {"KP_Multiply", "\x1b[57411;;42u", {kKeypadStar}},
      {"KP_Add", "\x1b[57413;;43u", {kKeypadPlus}},
      {"KP_Subtract", "\x1b[57412;;45u", {kKeypadMinus}},
      {"Insert", "\x1b[2~", {kIns}},
      {"Delete", "\x1b[3~", {kDel}},
      {"ctrl+Prior", "\x1b[57442u\x1b[5;5~", {kCtrlPgUp}},
      {"ctrl+Next", "\x1b[57442u\x1b[6;5~", {kCtrlPgDn}},
      {"ctrl+Home", "\x1b[57442u\x1b[1;5H", {kCtrlHome}},
      {"Return", "\x1b[13u", {kEnter}},
      {"Escape", "\x1b[27u", {kEsc}},
      {"Tab", "\x1b[9u", {kTab}},
      {"KP_End, Num Lock off", "\x1b[57424u", {kEnd}},
      {"KP_Delete, Num Lock off", "\x1b[57426u", {kDel}},
      {"Num_Lock", "\x1b[57360u", {}},
      {"KP_1, Num Lock on", "\x1b[57360;129u\x1b[57400;129;49u", {'1'}},
      {"KP_Decimal, Num Lock on", "\x1b[57360u\x1b[57409;129;46u", {'.'}},
      {"Num_Lock again", "\x1b[57360;129u", {}},
      {"a", "\x1b[97;;97u", {'a'}},
      {"shift+a", "\x1b[57441u\x1b[97;2;65u\x1b[32;;32u", {'A', ' '}},
  });
}

// Ctrl+Return and Ctrl+Escape send the same bytes as the plain keys, so the decoder cannot tell
// them apart and F2 and F3 are the way to those codes. Shift+F1 arrives as CSI 23~, and Ctrl is
// marked by a closing ^ where other terminals send a modifier number: CSI 5^ is Ctrl+PgUp.
TEST(KeyDecodeLogged, RxvtUnicode930) {
  run({
      {"ctrl+Return arrives as Return", "\r", {kEnter}},
      {"ctrl+Escape arrives as Escape", "\x1b", {kEsc}},
      {"shift+Tab", "\x1b[Z", {kShiftTab}},
      {"F1", "\x1b[11~", {kF1}},
      {"shift+F1", "\x1b[23~", {kShiftF1}},
      {"F2", "\x1b[12~", {kCtrlEnter}},
      {"F3", "\x1b[13~", {kCtrlEsc}},
      {"KP_Enter", "\x1bOM", {kEnter}},
      {"ctrl+KP_Enter arrives as KP_Enter", "\x1bOM", {kEnter}},
      {"KP_Multiply", "\x1bOj", {kKeypadStar}},
      {"KP_Add", "\x1bOk", {kKeypadPlus}},
      {"KP_Subtract", "\x1bOm", {kKeypadMinus}},
      {"Insert", "\x1b[2~", {kIns}},
      {"Delete", "\x1b[3~", {kDel}},
      {"ctrl+Prior", "\x1b[5^", {kCtrlPgUp}},
      {"ctrl+Next", "\x1b[6^", {kCtrlPgDn}},
      {"ctrl+Home", "\x1b[7^", {kCtrlHome}},
      {"Return", "\r", {kEnter}},
      {"Escape", "\x1b", {kEsc}},
      {"Tab", "\t", {kTab}},
      // Num Lock off, rxvt-unicode sends the keypad in application mode and
      // the program's own Num Lock (on) decides; on, it sends the digits.
      {"KP_End, Num Lock off", "\x1bOq", {'1'}},
      {"KP_Delete, Num Lock off", "\x1bOn", {'.'}},
      {"KP_End, Num Lock off, the program's Num Lock off", "\x1bOq", {kEnd}, kX, false},
      {"KP_1, Num Lock on", "1", {'1'}},
      {"KP_Decimal, Num Lock on", ".", {'.'}},
      {"a", "a", {'a'}},
      {"shift+a", "A ", {'A', ' '}},
      {"keypad 7, Num Lock off and on", "\x1bOw7", {'7', '7'}},
  });
}

// The keypad operators come as ordinary characters here, so they give '*', '+' and '-' and not the
// keypad codes. Keypad Enter comes as LF, which therefore has to mean Enter and not Ctrl+J.
TEST(KeyDecodeLogged, Alacritty0110) {
  run({
      {"ctrl+Return arrives as Return", "\r", {kEnter}},
      {"ctrl+Escape arrives as Escape", "\x1b", {kEsc}},
      {"shift+Tab", "\x1b[Z", {kShiftTab}},
      {"F1", "\x1bOP", {kF1}},
      {"shift+F1", "\x1b[1;2P", {kShiftF1}},
      {"F2", "\x1bOQ", {kCtrlEnter}},
      {"F3", "\x1bOR", {kCtrlEsc}},
      {"KP_Enter arrives as LF", "\n", {kEnter}},
      {"ctrl+KP_Enter arrives as Return", "\r", {kEnter}},
      {"KP_Multiply arrives as the character", "*", {'*'}},
      {"KP_Add arrives as the character", "+", {'+'}},
      {"KP_Subtract arrives as the character", "-", {'-'}},
      {"Insert", "\x1b[2~", {kIns}},
      {"Delete", "\x1b[3~", {kDel}},
      {"ctrl+Prior", "\x1b[5;5~", {kCtrlPgUp}},
      {"ctrl+Next", "\x1b[6;5~", {kCtrlPgDn}},
      {"ctrl+Home", "\x1b[1;5H", {kCtrlHome}},
      {"Return", "\r", {kEnter}},
      {"Escape", "\x1b", {kEsc}},
      {"Tab", "\t", {kTab}},
      {"KP_End, Num Lock off", "\x1bOF", {kEnd}},
      {"KP_Delete, Num Lock off", "\x1b[3~", {kDel}},
      {"KP_1, Num Lock on", "1", {'1'}},
      {"KP_Decimal, Num Lock on", ".", {'.'}},
      {"a", "a", {'a'}},
      {"shift+a", "A ", {'A', ' '}},
      {"keypad 7, Num Lock off and on", "\x1bOH7", {kHome, '7'}},
  });
}

// LXTerminal and GNOME Terminal both run on VTE and sent the same bytes,
// except that LXTerminal kept Ctrl+PgUp and Ctrl+PgDn (F4 and F5 stand in).
std::vector<Case> vte_log(const char* terminal, bool ctrl_page_keys) {
  // Holds the rows both terminals share. Ctrl+keypad Enter still arrives as a sequence of its own,
  // although Ctrl+Return does not differ from Return.
  std::vector<Case> cases = {
      {"ctrl+Return arrives as Return", "\r", {kEnter}},
      {"ctrl+Escape arrives as Escape", "\x1b", {kEsc}},
      {"shift+Tab", "\x1b[Z", {kShiftTab}},
      {"F1", "\x1bOP", {kF1}},
      {"shift+F1", "\x1b[1;2P", {kShiftF1}},
      {"F2", "\x1bOQ", {kCtrlEnter}},
      {"F3", "\x1bOR", {kCtrlEsc}},
      {"KP_Enter", "\x1bOM", {kEnter}},
      {"ctrl+KP_Enter", "\x1bO5M", {kCtrlEnter}},
      {"KP_Multiply", "\x1bOj", {kKeypadStar}},
      {"KP_Add", "\x1bOk", {kKeypadPlus}},
      {"KP_Subtract", "\x1bOm", {kKeypadMinus}},
      {"Insert", "\x1b[2~", {kIns}},
      {"Delete", "\x1b[3~", {kDel}},
      {"ctrl+Home", "\x1b[1;5H", {kCtrlHome}},
      {"Return", "\r", {kEnter}},
      {"Escape", "\x1b", {kEsc}},
      {"Tab", "\t", {kTab}},
      {"KP_End, Num Lock off", "\x1bOF", {kEnd}},
      {"KP_Delete, Num Lock off", "\x1b[3~", {kDel}},
      {"KP_1, Num Lock on", "1", {'1'}},
      {"KP_Decimal, Num Lock on", ".", {'.'}},
      {"a", "a", {'a'}},
      {"shift+a", "A ", {'A', ' '}},
      {"keypad 7, Num Lock off and on", "\x1bOH7", {kHome, '7'}},
  };
  if (ctrl_page_keys) {
    cases.push_back({"ctrl+Prior", "\x1b[5;5~", {kCtrlPgUp}});
    cases.push_back({"ctrl+Next", "\x1b[6;5~", {kCtrlPgDn}});
  }
  // Runs after the optional rows are added so that they get the prefix as well; without it a
  // failure would not show which terminal's log it came from.
  for (Case& c : cases) c.what = std::string(terminal) + " " + c.what;
  return cases;
}

TEST(KeyDecodeLogged, Lxterminal040AndGnomeTerminal3468) {
  run(vte_log("LXTerminal", false));
  run(vte_log("GNOME Terminal", true));
}

// The console gives several SS3 letters another meaning, so the kind has to be known before
// decoding: SS3 S is keypad minus here and F4 on xterm, and SS3 P is the Num Lock key here and F1
// there. Function keys F1 to F5 have a second bracket, so the byte after it still belongs to the
// sequence. In the toggle row the lock starts on: SS3 x gives '8', SS3 P switches it off, and the
// same SS3 x then gives Up.
TEST(KeyDecode, LinuxConsole) {
  run({
      {"F1 to F5", "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E", {kF1, kCtrlEnter, kCtrlEsc, kCtrlPgUp, kCtrlPgDn}, kLinux},
      {"Shift+F1 arrives as F11", "\x1b[23~", {kShiftF1}, kLinux},
      {"Shift+Tab", "\x1b\t", {kShiftTab}, kLinux},
      {"Home, End", "\x1b[1~\x1b[4~", {kHome, kEnd}, kLinux},
      {"Ins, Del, PgUp, PgDn", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {kIns, kDel, kPgUp, kPgDn}, kLinux},
      {"keypad + - * / Enter", "\x1bOl\x1bOS\x1bOR\x1bOQ\x1bOM", {kKeypadPlus, kKeypadMinus, kKeypadStar, '/', kEnter},
       kLinux},
      {"Num Lock key toggles", "\x1bOx\x1bOP\x1bOx", {'8', kUp}, kLinux},
      {"keypad digits, Num Lock off", "\x1bOw\x1bOn", {kHome, kDel}, kLinux, false},
      {"Backspace, Enter", "\x7f\r", {kBackspace, kEnter}, kLinux},
      {"elsewhere SS3 l is the keypad comma", "\x1bOl", {','}},
  });
}

// Most rows end in a plain letter that must come out alone. If the decoder gave up too early, the
// tail of the sequence would be typed as text; if too late, the letter would be lost. A known
// final letter is not enough either: CSI 2;5A is dropped because its first number is not 1. The
// paste marks go, but the text between them is kept.
TEST(KeyDecode, UnknownSequencesAreSwallowedWhole) {
  // Four hundred digits exceed what any real key sends. The final A must still end the sequence,
  // leaving neither digits nor a cursor key behind.
  std::string long_csi = "\x1b[" + std::string(400, '1') + "A";
  run({
      {"device attributes reply", "\x1b[?1;2cx", {'x'}},
      {"mouse report", "\x1b[<0;10;20Mx", {'x'}},
      {"bracketed paste marks", "\x1b[200~ab\x1b[201~", {'a', 'b'}},
      {"unknown final byte", "\x1b[1;5Xy", {'y'}},
      {"unknown tilde number", "\x1b[99;5~y", {'y'}},
      {"CSI with a number before a letter", "\x1b[2;5Ay", {'y'}},
      {"intermediate byte", "\x1b[2 qy", {'y'}},
      {"unknown SS3", "\x1bOzy", {'y'}},
      {"unknown Linux function key", "\x1b[[Zy", {'y'}},
      {"focus events", "\x1b[I\x1b[Oy", {'y'}},
      {"over-long CSI", long_csi + "b", {'b'}},
      {"a control byte breaks a sequence and is decoded", "\x1b[12\rX", {kEnter, 'X'}},
      {"Esc then a key that starts no sequence", "\x1bx", {kEsc, 'x'}},
      {"Esc Esc then a sequence", "\x1b\x1b[A", {kEsc, kUp}},
      {"NUL and other C0 controls", std::string("\0\x1c\x1d\x1e\x1f", 5), {}},
  });
}

// Characters are mapped from Unicode to one byte, and two may share it: ß and β both give 0xE1.
// The smiley and the house do have places in code page 437, 0x01 and 0x7F, but those are control
// values and so they beep when typed. Bad UTF-8 beeps once for each byte that cannot start a
// character, three times for E0 80 AF, while a valid start cut short beeps once. The literals
// before "a" are split because a hex escape would take the letter in as another digit.
TEST(KeyDecode, TypedCharactersBecomeCodePage437) {
  run({
      {"e acute", "\xc3\xa9", {0x82}},
      {"sharp s and beta", "\xc3\x9f\xce\xb2", {0xE1, 0xE1}},
      {"no-break space", "\xc2\xa0", {0xFF}},
      {"box drawing", "\xe2\x95\x94", {0xC9}},
      {"euro sign has no form", "\xe2\x82\xac", {kBeep}},
      {"smiley is a glyph, not a typed character", "\xe2\x98\xba", {kBeep}},
      {"house is a glyph, not a typed character", "\xe2\x8c\x82", {kBeep}},
      {"emoji", "\xf0\x9f\x98\x80", {kBeep}},
      {"invalid byte", "\xff" "a", {kBeep, 'a'}},
      {"overlong form", "\xe0\x80\xaf", {kBeep, kBeep, kBeep}},
      {"surrogate", "\xed\xa0\x80", {kBeep, kBeep, kBeep}},
      {"character cut short", "\xc3", {kBeep}},
      {"character cut short by a key", "\xc3" "a", {kBeep, 'a'}},
  });
}

// Follows what is held between calls. After a bare Esc the state is kAfterEsc, because the Esc may
// already be a whole key; once more bytes have come it is kRest, where the input can no longer be
// just Esc. expire treats the two differently: the first becomes kEsc, the second is thrown away.
// Both must return to kNothing.
TEST(KeyDecode, HeldBytesWaitAndExpire) {
  KeyDecoder d;
  std::vector<int> out;
  d.feed("\x1b", out);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(d.waiting(), KeyDecoder::Wait::kAfterEsc);
  d.feed("[1;5", out);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(d.waiting(), KeyDecoder::Wait::kRest);
  d.feed("H", out);
  EXPECT_EQ(out, std::vector<int>{key::kCtrlHome});
  EXPECT_EQ(d.waiting(), KeyDecoder::Wait::kNothing);

  out.clear();
  d.feed("\x1b", out);
  d.expire(out);
  EXPECT_EQ(out, std::vector<int>{key::kEsc});
  EXPECT_EQ(d.waiting(), KeyDecoder::Wait::kNothing);

  // A sequence cut short is dropped, not typed; what follows decodes.
  out.clear();
  d.feed("\x1b[1;", out);
  // Without this call the q would be taken as the final byte of the held CSI and swallowed with
  // it.
  d.expire(out);
  d.feed("q", out);
  EXPECT_EQ(out, std::vector<int>{'q'});

  out.clear();
  // An unfinished UTF-8 character is held in the same state as an unfinished sequence. The bytes
  // E2 95 90 make U+2550, the double horizontal line, which is 0xCD in code page 437.
  d.feed("\xe2\x95", out);
  EXPECT_EQ(d.waiting(), KeyDecoder::Wait::kRest);
  d.feed("\x90", out);
  EXPECT_EQ(out, std::vector<int>{0xCD});
}

// On the Linux console the key itself gives no code; it flips the lock, which starts on, and
// leaves a note that it changed. Taking the note clears it, so the second call answers false and a
// caller acts once for one press.
TEST(KeyDecode, NumLockKeyReportsTheChange) {
  KeyDecoder d(KeyboardKind::kLinuxConsole);
  std::vector<int> out;
  EXPECT_FALSE(d.take_num_lock_change());
  d.feed("\x1bOP", out);
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(d.num_lock());
  EXPECT_TRUE(d.take_num_lock_change());
  EXPECT_FALSE(d.take_num_lock_change());
}

// The result is the number of bytes used, 1 to 4, or one of two markers. Incomplete means more
// bytes could still finish the character, and empty input counts as that. Invalid is reported as
// soon as no continuation could help: E0 80 would be overlong, ED A0 starts a surrogate and F4 90
// lies above 10FFFF, so all three fail at two bytes without waiting for the rest.
TEST(KeyDecode, Utf8Decoding) {
  struct Utf8Case {
    std::string bytes;
    std::size_t result;
    char32_t code_point;
  };
  const Utf8Case cases[] = {
      {"A", 1, U'A'},
      {"\xc3\xa9", 2, 0xE9},
      {"\xe2\x95\x94", 3, 0x2554},
      {"\xf4\x8f\xbf\xbf", 4, 0x10FFFF},
      {"", kUtf8Incomplete, 0},
      {"\xe2\x95", kUtf8Incomplete, 0},
      {"\xf0\x9f\x98", kUtf8Incomplete, 0},
      {"\x80", kUtf8Invalid, 0},
      {"\xc0\xaf", kUtf8Invalid, 0},
      {"\xc1", kUtf8Invalid, 0},
      {"\xe0\x80", kUtf8Invalid, 0},
      {"\xed\xa0", kUtf8Invalid, 0},
      {"\xf4\x90", kUtf8Invalid, 0},
      {"\xf5", kUtf8Invalid, 0},
      {"\xc3\x41", kUtf8Invalid, 0},
  };
  for (const Utf8Case& c : cases) {
    char32_t cp = 0;
    EXPECT_EQ(decode_utf8(c.bytes, &cp), c.result) << testing::PrintToString(c.bytes);
    // The code point is compared just where a length came back. For E2 95 94 it is 2 * 4096 + 21 *
    // 64 + 20 = 0x2554.
    if (c.result < 5) {
      EXPECT_EQ(static_cast<std::uint32_t>(cp), static_cast<std::uint32_t>(c.code_point))
          << testing::PrintToString(c.bytes);
    }
  }
}

}  // namespace
}  // namespace screen
