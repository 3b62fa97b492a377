// Key decoding tables and the state machine that runs them.
#include "screen/keydecode.h"

#include <array>

#include "screen/cp437.h"
#include "screen/keys.h"
#include "screen/utf8.h"

namespace screen {

namespace {

using Key = KeyDecoder::Key;
using Pad = KeyDecoder::Pad;

// Modifier bits of the CSI forms (the parameter is 1 + these bits).
enum Modifier : unsigned {
  kShift = 1,
  kAlt = 2,
  kCtrl = 4,
  kSuper = 8,  // also xterm's Meta
  kHyper = 16,
  kMeta = 32,
  kCapsLockBit = 64,
  kNumLockBit = 128,
};
// Lock bits say how the keyboard's lights stand, not which keys are held.
constexpr unsigned kLockBits = kCapsLockBit | kNumLockBit;
// A key pressed with one of these has no code of its own: it is dropped.
constexpr unsigned kNoCodeBits = kAlt | kSuper | kHyper | kMeta;

// Which keyboard kinds an entry applies to.
enum Where : std::uint8_t { kXtermOnly = 1, kLinuxOnly = 2, kEvery = 3 };

constexpr std::uint8_t where_bit(KeyboardKind kind) {
  return kind == KeyboardKind::kLinuxConsole ? kLinuxOnly : kXtermOnly;
}

// ---------------------------------------------------------------------------
// Fixed byte sequences. SS3 sequences sent with a modifier digit (SS3 5 M,
// SS3 2 P) are looked up here without it.

struct Sequence {
  std::string_view bytes;
  Key key;
  unsigned modifiers = 0;
  std::uint8_t where = kEvery;
};

constexpr Sequence kSequences[] = {
    {.bytes = "\r", .key = Key::kEnter},
    // LF: keypad Enter where keypad application mode is not in force
    // (tmux), and Ctrl+J.
    {.bytes = "\n", .key = Key::kEnter},
    {.bytes = "\t", .key = Key::kTab},
    {.bytes = "\x7f", .key = Key::kBackspace},
    {.bytes = "\x08", .key = Key::kBackspace},
    // The Linux console's Shift+Tab.
    {.bytes = "\x1b\t", .key = Key::kTab, .modifiers = kShift},
    // The Linux console's F1 to F5.
    {.bytes = "\x1b[[A", .key = Key::kF1},
    {.bytes = "\x1b[[B", .key = Key::kF2},
    {.bytes = "\x1b[[C", .key = Key::kF3},
    {.bytes = "\x1b[[D", .key = Key::kF4},
    {.bytes = "\x1b[[E", .key = Key::kF5},
    // Cursor keys in application cursor mode.
    {.bytes = "\x1bOA", .key = Key::kUp},
    {.bytes = "\x1bOB", .key = Key::kDown},
    {.bytes = "\x1bOC", .key = Key::kRight},
    {.bytes = "\x1bOD", .key = Key::kLeft},
    {.bytes = "\x1bOH", .key = Key::kHome},
    {.bytes = "\x1bOF", .key = Key::kEnd},
    // Keypad application mode.
    {.bytes = "\x1bOE", .key = Key::kKp5},
    {.bytes = "\x1bOM", .key = Key::kKpEnter},
    {.bytes = "\x1bOp", .key = Key::kKp0},
    {.bytes = "\x1bOq", .key = Key::kKp1},
    {.bytes = "\x1bOr", .key = Key::kKp2},
    {.bytes = "\x1bOs", .key = Key::kKp3},
    {.bytes = "\x1bOt", .key = Key::kKp4},
    {.bytes = "\x1bOu", .key = Key::kKp5},
    {.bytes = "\x1bOv", .key = Key::kKp6},
    {.bytes = "\x1bOw", .key = Key::kKp7},
    {.bytes = "\x1bOx", .key = Key::kKp8},
    {.bytes = "\x1bOy", .key = Key::kKp9},
    {.bytes = "\x1bOn", .key = Key::kKpDecimal},
    {.bytes = "\x1bOj", .key = Key::kKpStar, .where = kXtermOnly},
    {.bytes = "\x1bOk", .key = Key::kKpPlus, .where = kXtermOnly},
    {.bytes = "\x1bOm", .key = Key::kKpMinus, .where = kXtermOnly},
    {.bytes = "\x1bOo", .key = Key::kKpSlash, .where = kXtermOnly},
    {.bytes = "\x1bOl", .key = Key::kKpComma, .where = kXtermOnly},
    {.bytes = "\x1bOX", .key = Key::kKpEqual, .where = kXtermOnly},
    {.bytes = "\x1bOP", .key = Key::kF1, .where = kXtermOnly},
    {.bytes = "\x1bOQ", .key = Key::kF2, .where = kXtermOnly},
    {.bytes = "\x1bOR", .key = Key::kF3, .where = kXtermOnly},
    {.bytes = "\x1bOS", .key = Key::kF4, .where = kXtermOnly},
    // The Linux console in keypad application mode: Num Lock sends SS3 P
    // (and leaves its light alone), the operator keys sit on P to S and l.
    {.bytes = "\x1bOP", .key = Key::kNumLock, .where = kLinuxOnly},
    {.bytes = "\x1bOQ", .key = Key::kKpSlash, .where = kLinuxOnly},
    {.bytes = "\x1bOR", .key = Key::kKpStar, .where = kLinuxOnly},
    {.bytes = "\x1bOS", .key = Key::kKpMinus, .where = kLinuxOnly},
    {.bytes = "\x1bOl", .key = Key::kKpPlus, .where = kLinuxOnly},
};

// No entry may be the start of another for the same keyboard, or the longer
// one could never be matched.
constexpr bool sequences_prefix_free() {
  for (const Sequence& a : kSequences)
    for (const Sequence& b : kSequences)
      if (&a != &b && (a.where & b.where) != 0 && b.bytes.starts_with(a.bytes)) return false;
  return true;
}
static_assert(sequences_prefix_free());

// ---------------------------------------------------------------------------
// Parameterised CSI forms: CSI [number] [; modifiers] final. The 'u' entries
// also serve kitty's CSI number ~ form and xterm modifyOtherKeys'
// CSI 27 ; modifiers ; number ~, whose numbers are key numbers too.

struct CsiForm {
  char final;
  long number;
  Key key;
  unsigned modifiers = 0;
  std::uint8_t where = kEvery;
  // Kitty's keypad keys: the name the terminal gave the key, a digit's
  // (Num Lock on) or a cursor key's (off).
  Pad pad = Pad::kProgram;
};

constexpr CsiForm kCsiForms[] = {
    // CSI 1 ; m letter (the 1 left out without modifiers).
    {.final = 'A', .number = 1, .key = Key::kUp},
    {.final = 'B', .number = 1, .key = Key::kDown},
    {.final = 'C', .number = 1, .key = Key::kRight},
    {.final = 'D', .number = 1, .key = Key::kLeft},
    {.final = 'H', .number = 1, .key = Key::kHome},
    {.final = 'F', .number = 1, .key = Key::kEnd},
    {.final = 'E', .number = 1, .key = Key::kKp5},
    {.final = 'P', .number = 1, .key = Key::kF1},
    {.final = 'Q', .number = 1, .key = Key::kF2},
    {.final = 'R', .number = 1, .key = Key::kF3},
    {.final = 'S', .number = 1, .key = Key::kF4},
    {.final = 'Z', .number = 1, .key = Key::kTab, .modifiers = kShift},
    // CSI number ; m ~ (also rxvt's ^ $ @ finals).
    {.final = '~', .number = 1, .key = Key::kHome},
    {.final = '~', .number = 2, .key = Key::kIns},
    {.final = '~', .number = 3, .key = Key::kDel},
    {.final = '~', .number = 4, .key = Key::kEnd},
    {.final = '~', .number = 5, .key = Key::kPgUp},
    {.final = '~', .number = 6, .key = Key::kPgDn},
    {.final = '~', .number = 7, .key = Key::kHome},
    {.final = '~', .number = 8, .key = Key::kEnd},
    {.final = '~', .number = 11, .key = Key::kF1},
    {.final = '~', .number = 12, .key = Key::kF2},
    {.final = '~', .number = 13, .key = Key::kF3},
    {.final = '~', .number = 14, .key = Key::kF4},
    {.final = '~', .number = 15, .key = Key::kF5},
    {.final = '~', .number = 17, .key = Key::kF6},
    {.final = '~', .number = 18, .key = Key::kF7},
    {.final = '~', .number = 19, .key = Key::kF8},
    {.final = '~', .number = 20, .key = Key::kF9},
    {.final = '~', .number = 21, .key = Key::kF10},
    // Shift+F1 on rxvt-unicode and the Linux console, F11 elsewhere: the
    // program has no F11, so it is Shift+F1 everywhere and F11 shows help.
    {.final = '~', .number = 23, .key = Key::kF1, .modifiers = kShift},
    {.final = '~', .number = 24, .key = Key::kF12},
    // CSI number ; m u: kitty keyboard protocol and tmux extended keys.
    {.final = 'u', .number = 9, .key = Key::kTab},
    {.final = 'u', .number = 13, .key = Key::kEnter},
    {.final = 'u', .number = 27, .key = Key::kEsc},
    {.final = 'u', .number = 32, .key = Key::kSpace},
    {.final = 'u', .number = 127, .key = Key::kBackspace},
    {.final = 'u', .number = 8, .key = Key::kBackspace},
    {.final = 'u', .number = 57360, .key = Key::kNumLock},
    {.final = 'u', .number = 57399, .key = Key::kKp0, .pad = Pad::kDigit},
    {.final = 'u', .number = 57400, .key = Key::kKp1, .pad = Pad::kDigit},
    {.final = 'u', .number = 57401, .key = Key::kKp2, .pad = Pad::kDigit},
    {.final = 'u', .number = 57402, .key = Key::kKp3, .pad = Pad::kDigit},
    {.final = 'u', .number = 57403, .key = Key::kKp4, .pad = Pad::kDigit},
    {.final = 'u', .number = 57404, .key = Key::kKp5, .pad = Pad::kDigit},
    {.final = 'u', .number = 57405, .key = Key::kKp6, .pad = Pad::kDigit},
    {.final = 'u', .number = 57406, .key = Key::kKp7, .pad = Pad::kDigit},
    {.final = 'u', .number = 57407, .key = Key::kKp8, .pad = Pad::kDigit},
    {.final = 'u', .number = 57408, .key = Key::kKp9, .pad = Pad::kDigit},
    {.final = 'u', .number = 57409, .key = Key::kKpDecimal, .pad = Pad::kDigit},
    {.final = 'u', .number = 57410, .key = Key::kKpSlash},
    {.final = 'u', .number = 57411, .key = Key::kKpStar},
    {.final = 'u', .number = 57412, .key = Key::kKpMinus},
    {.final = 'u', .number = 57413, .key = Key::kKpPlus},
    {.final = 'u', .number = 57414, .key = Key::kKpEnter},
    {.final = 'u', .number = 57415, .key = Key::kKpEqual},
    {.final = 'u', .number = 57416, .key = Key::kKpComma},
    // Keypad keys sent under their cursor names (Num Lock off in the
    // terminal): the same keypad positions.
    {.final = 'u', .number = 57417, .key = Key::kKp4, .pad = Pad::kCursor},
    {.final = 'u', .number = 57418, .key = Key::kKp6, .pad = Pad::kCursor},
    {.final = 'u', .number = 57419, .key = Key::kKp8, .pad = Pad::kCursor},
    {.final = 'u', .number = 57420, .key = Key::kKp2, .pad = Pad::kCursor},
    {.final = 'u', .number = 57421, .key = Key::kKp9, .pad = Pad::kCursor},
    {.final = 'u', .number = 57422, .key = Key::kKp3, .pad = Pad::kCursor},
    {.final = 'u', .number = 57423, .key = Key::kKp7, .pad = Pad::kCursor},
    {.final = 'u', .number = 57424, .key = Key::kKp1, .pad = Pad::kCursor},
    {.final = 'u', .number = 57425, .key = Key::kKp0, .pad = Pad::kCursor},
    {.final = 'u', .number = 57426, .key = Key::kKpDecimal, .pad = Pad::kCursor},
    {.final = 'u', .number = 57427, .key = Key::kKp5, .pad = Pad::kCursor},
    // tmux 3.3 leaks its own number for keypad Enter with Ctrl.
    {.final = 'u', .number = 1106361, .key = Key::kKpEnter},
};

// Kitty numbers its other non-text keys (modifier keys, media keys, F13 and
// up, Caps Lock) in this range: they are no key of the program.
constexpr long kPrivateKeysFirst = 57344;
constexpr long kPrivateKeysLast = 63743;

// ---------------------------------------------------------------------------
// From keys to key codes.

// Keys whose code changes with a modifier held. The first entry whose
// modifiers are all held wins, so Ctrl+Shift+Enter is still Ctrl+Enter.
struct Modified {
  Key key;
  unsigned modifiers;
  int code;
};

constexpr Modified kModified[] = {
    {.key = Key::kEsc, .modifiers = kCtrl, .code = key::kCtrlEsc},
    {.key = Key::kEnter, .modifiers = kCtrl, .code = key::kCtrlEnter},
    {.key = Key::kKpEnter, .modifiers = kCtrl, .code = key::kCtrlEnter},
    {.key = Key::kHome, .modifiers = kCtrl, .code = key::kCtrlHome},
    {.key = Key::kEnd, .modifiers = kCtrl, .code = key::kCtrlEnd},
    {.key = Key::kPgUp, .modifiers = kCtrl, .code = key::kCtrlPgUp},
    {.key = Key::kPgDn, .modifiers = kCtrl, .code = key::kCtrlPgDn},
    {.key = Key::kTab, .modifiers = kShift, .code = key::kShiftTab},
    {.key = Key::kSpace, .modifiers = kShift, .code = key::kShiftSpace},
    {.key = Key::kF1, .modifiers = kShift, .code = key::kShiftF1},
};

// Every key's own code; Shift and Ctrl with a key not in kModified leave it
// as it is (Ctrl+Left is Left).
struct Plain {
  Key key;
  int code;
};

constexpr Plain kPlain[] = {
    {.key = Key::kEsc, .code = key::kEsc},
    {.key = Key::kEnter, .code = key::kEnter},
    {.key = Key::kKpEnter, .code = key::kEnter},
    {.key = Key::kTab, .code = key::kTab},
    {.key = Key::kBackspace, .code = key::kBackspace},
    {.key = Key::kSpace, .code = ' '},
    {.key = Key::kIns, .code = key::kIns},
    {.key = Key::kDel, .code = key::kDel},
    {.key = Key::kHome, .code = key::kHome},
    {.key = Key::kEnd, .code = key::kEnd},
    {.key = Key::kPgUp, .code = key::kPgUp},
    {.key = Key::kPgDn, .code = key::kPgDn},
    {.key = Key::kUp, .code = key::kUp},
    {.key = Key::kDown, .code = key::kDown},
    {.key = Key::kLeft, .code = key::kLeft},
    {.key = Key::kRight, .code = key::kRight},
    {.key = Key::kF1, .code = key::kF1},
    // The stand-ins for Ctrl+Enter and Ctrl+Esc (kCtrlEnterFallbackF,
    // kCtrlEscFallbackF).
    {.key = Key::kF2, .code = key::kCtrlEnter},
    {.key = Key::kF3, .code = key::kCtrlEsc},
    // The stand-ins for Ctrl+PgUp and Ctrl+PgDn (kCtrlPgUpFallbackF,
    // kCtrlPgDnFallbackF).
    {.key = Key::kF4, .code = key::kCtrlPgUp},
    {.key = Key::kF5, .code = key::kCtrlPgDn},
    {.key = Key::kF6, .code = key::f(6)},
    {.key = Key::kF7, .code = key::f(7)},
    {.key = Key::kF8, .code = key::f(8)},
    {.key = Key::kF9, .code = key::f(9)},
    {.key = Key::kF10, .code = key::f(10)},
    {.key = Key::kF12, .code = key::f(12)},
    {.key = Key::kKpPlus, .code = key::kKeypadPlus},
    {.key = Key::kKpMinus, .code = key::kKeypadMinus},
    {.key = Key::kKpStar, .code = key::kKeypadStar},
    {.key = Key::kKpSlash, .code = '/'},
    {.key = Key::kKpEqual, .code = '='},
    {.key = Key::kKpComma, .code = ','},
};

static_assert(static_cast<int>(Key::kF2) - static_cast<int>(Key::kF1) + 1 == kCtrlEnterFallbackF);
static_assert(static_cast<int>(Key::kF3) - static_cast<int>(Key::kF1) + 1 == kCtrlEscFallbackF);
static_assert(static_cast<int>(Key::kF4) - static_cast<int>(Key::kF1) + 1 == kCtrlPgUpFallbackF);
static_assert(static_cast<int>(Key::kF5) - static_cast<int>(Key::kF1) + 1 == kCtrlPgDnFallbackF);

// Keypad keys that type a digit with Num Lock on and act as a cursor key
// with it off (keypad 5 is then no key).
struct Keypad {
  Key key;
  char digit;
  Key cursor;
};

constexpr Keypad kKeypad[] = {
    {.key = Key::kKp0, .digit = '0', .cursor = Key::kIns},
    {.key = Key::kKp1, .digit = '1', .cursor = Key::kEnd},
    {.key = Key::kKp2, .digit = '2', .cursor = Key::kDown},
    {.key = Key::kKp3, .digit = '3', .cursor = Key::kPgDn},
    {.key = Key::kKp4, .digit = '4', .cursor = Key::kLeft},
    {.key = Key::kKp5, .digit = '5', .cursor = Key::kNone},
    {.key = Key::kKp6, .digit = '6', .cursor = Key::kRight},
    {.key = Key::kKp7, .digit = '7', .cursor = Key::kHome},
    {.key = Key::kKp8, .digit = '8', .cursor = Key::kUp},
    {.key = Key::kKp9, .digit = '9', .cursor = Key::kPgUp},
    {.key = Key::kKpDecimal, .digit = '.', .cursor = Key::kDel},
};

// The character Shift gives a key of the US layout, for terminals that
// report a shifted key without the text it types.
constexpr std::string_view kUnshifted = "1234567890-=[]\\;',./`";
constexpr std::string_view kShifted = "!@#$%^&*()_+{}|:\"<>?~";
static_assert(kUnshifted.size() == kShifted.size());

char32_t shifted(char32_t c) {
  if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
  if (c < 0x80) {
    auto at = kUnshifted.find(static_cast<char>(c));
    if (at != std::string_view::npos) return static_cast<unsigned char>(kShifted[at]);
  }
  return c;
}

const CsiForm* find_form(char final, long number, std::uint8_t where) {
  for (const CsiForm& f : kCsiForms)
    if (f.final == final && f.number == number && (f.where & where) != 0) return &f;
  return nullptr;
}

// An over-long sequence is dropped (up to its final byte) instead of held.
constexpr std::size_t kMaxSequence = 256;

// The parameters of a CSI sequence: fields split by ';', sub-fields by ':';
// -1 where one is left empty. Text code points (kitty's third field) may be
// many.
constexpr int kMaxFields = 3;
constexpr int kMaxSubfields = 64;
constexpr long kNumberCap = 100'000'000;  // numbers beyond are no key

struct Params {
  long field[kMaxFields][kMaxSubfields];
  int subfields[kMaxFields] = {};
};

void parse_params(std::string_view text, Params& p) {
  for (auto& f : p.field)
    for (long& v : f) v = -1;
  int field = 0, sub = 0;
  p.subfields[0] = 1;
  for (char ch : text) {
    if (ch == ';') {
      if (++field >= kMaxFields) return;
      sub = 0;
      p.subfields[field] = 1;
    } else if (ch == ':') {
      if (++sub >= kMaxSubfields) sub = kMaxSubfields - 1;
      else p.subfields[field] = sub + 1;
    } else if (ch >= '0' && ch <= '9') {
      long& v = p.field[field][sub];
      v = v < 0 ? 0 : v;
      if (v < kNumberCap) v = v * 10 + (ch - '0');
    }
  }
}

unsigned modifiers_of(long parameter) {
  return parameter >= 1 && parameter < kNumberCap ? static_cast<unsigned>(parameter - 1) : 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// The decoder.

KeyDecoder::KeyDecoder(KeyboardKind kind) : kind_(kind) {}

void KeyDecoder::feed(std::string_view bytes, std::vector<int>& out) {
  held_.append(bytes);
  std::size_t pos = 0;
  while (pos < held_.size()) {
    if (skipping_) {
      const auto ch = static_cast<unsigned char>(held_[pos]);
      if (ch >= 0x20 && ch <= 0x3F) {
        ++pos;
        continue;
      }
      skipping_ = false;
      if (ch >= 0x40 && ch <= 0x7E) ++pos;
      continue;
    }
    Step s = step(std::string_view(held_).substr(pos), out);
    if (s.need_more) break;
    pos += s.used;
  }
  held_.erase(0, pos);
}

KeyDecoder::Wait KeyDecoder::waiting() const {
  if (skipping_) return Wait::kRest;
  if (held_.empty()) return Wait::kNothing;
  if (held_ == "\x1b") return Wait::kAfterEsc;
  return Wait::kRest;
}

void KeyDecoder::expire(std::vector<int>& out) {
  if (held_ == "\x1b")
    out.push_back(key::kEsc);
  else if (!held_.empty() && held_[0] != '\x1b')
    out.push_back(kUntypable);  // a UTF-8 character cut short
  held_.clear();
  skipping_ = false;
}

KeyDecoder::Step KeyDecoder::step(std::string_view b, std::vector<int>& out) {
  const std::uint8_t where = where_bit(kind_);
  bool may_complete = false;
  for (const Sequence& s : kSequences) {
    if ((s.where & where) == 0) continue;
    if (b.starts_with(s.bytes)) {
      key(s.key, s.modifiers, out);
      return {s.bytes.size(), false};
    }
    if (s.bytes.starts_with(b)) may_complete = true;
  }
  if (may_complete) return {0, true};

  const auto c = static_cast<unsigned char>(b[0]);
  if (c == 0x1B) {
    if (b.size() < 2) return {0, true};
    if (b[1] == '[') return csi(b, out);
    if (b[1] == 'O') return ss3(b, out);
    // Esc followed at once by something that starts no sequence: the Esc key
    // pressed alone, then the next key.
    out.push_back(key::kEsc);
    return {1, false};
  }
  if (c < 0x20) {
    // Ctrl with a letter; NUL and the other C0 controls are no key.
    if (c >= 1 && c <= 26) out.push_back(key::ctrl(static_cast<char>('A' + c - 1)));
    return {1, false};
  }
  if (c < 0x80) {
    out.push_back(c);
    return {1, false};
  }
  char32_t cp = 0;
  const std::size_t n = decode_utf8(b, &cp);
  if (n == kUtf8Incomplete) return {0, true};
  if (n == kUtf8Invalid) {
    out.push_back(kUntypable);
    return {1, false};
  }
  typed(cp, out);
  return {n, false};
}

KeyDecoder::Step KeyDecoder::csi(std::string_view b, std::vector<int>& out) {
  // ESC [ [ letter: a Linux console function key the fixed table does not
  // name.
  if (b.size() >= 3 && b[2] == '[') {
    if (b.size() < 4) return {0, true};
    return {4, false};
  }
  std::size_t i = 2;
  bool numbers_only = true;  // rxvt ends CSI number $ with '$'
  for (; i < b.size(); ++i) {
    const auto ch = static_cast<unsigned char>(b[i]);
    if (ch == '$' && numbers_only && i > 2) break;
    if (ch >= 0x20 && ch <= 0x3F) {
      if (!((ch >= '0' && ch <= '9') || ch == ';')) numbers_only = false;
      continue;
    }
    if (ch >= 0x40 && ch <= 0x7E) break;
    // A control or non-ASCII byte cannot be inside a sequence: the broken
    // start is dropped and the byte decoded afresh.
    return {i, false};
  }
  if (i == b.size()) {
    if (b.size() > kMaxSequence) {
      skipping_ = true;
      return {b.size(), false};
    }
    return {0, true};
  }
  csi_key(b.substr(2, i - 2), b[i], out);
  return {i + 1, false};
}

void KeyDecoder::csi_key(std::string_view params, char final, std::vector<int>& out) {
  // Private markers start replies and mouse reports, never keys; an
  // intermediate byte marks a control function. Both are dropped.
  if (!params.empty() && params[0] >= '<' && params[0] <= '?') return;
  for (char ch : params)
    if (ch >= 0x20 && ch <= 0x2F) return;

  Params p;
  parse_params(params, p);
  const long number = p.field[0][0];
  unsigned modifiers = modifiers_of(p.field[1][0]);
  // Kitty's event type: 1 press, 2 repeat (a key held down, which types
  // again as it does without the protocol), 3 release (no key).
  if (p.field[1][1] == 3) return;

  if (final == 'u') {
    // CSI number ; modifiers ; text u, the text as code points.
    std::u32string text;
    for (int i = 0; i < p.subfields[2]; ++i)
      if (p.field[2][i] > 0 && p.field[2][i] <= 0x10FFFF) text += static_cast<char32_t>(p.field[2][i]);
    if (number < 0 && text.empty()) return;
    key_number(number < 0 ? 0 : number, modifiers, text, out);
    return;
  }
  if (final == '~' || final == '^' || final == '$' || final == '@') {
    if (final == '^') modifiers |= kCtrl;
    if (final == '$') modifiers |= kShift;
    if (final == '@') modifiers |= kCtrl | kShift;
    // xterm modifyOtherKeys: CSI 27 ; modifiers ; key number ~.
    if (number == 27 && p.field[2][0] >= 0) {
      key_number(p.field[2][0], modifiers, U"", out);
      return;
    }
    if (const CsiForm* f = find_form('~', number, where_bit(kind_))) {
      key(f->key, modifiers | f->modifiers, out);
      return;
    }
    if (number >= kPrivateKeysFirst) key_number(number, modifiers, U"", out);
    return;
  }
  if (number > 1) return;  // CSI 2 ; 5 A and the like are no key
  if (const CsiForm* f = find_form(final, 1, where_bit(kind_))) key(f->key, modifiers | f->modifiers, out);
}

KeyDecoder::Step KeyDecoder::ss3(std::string_view b, std::vector<int>& out) {
  std::size_t i = 2;
  for (; i < b.size(); ++i) {
    const auto ch = static_cast<unsigned char>(b[i]);
    if (ch >= 0x30 && ch <= 0x3F) continue;  // a modifier digit: SS3 5 M, SS3 2 P
    if (ch >= 0x40 && ch <= 0x7E) break;
    return {i, false};  // broken: dropped, the byte decoded afresh
  }
  if (i == b.size()) {
    if (b.size() > kMaxSequence) {
      skipping_ = true;
      return {b.size(), false};
    }
    return {0, true};
  }
  Params p;
  parse_params(b.substr(2, i - 2), p);
  // The modifier is the last number given (SS3 5 M, SS3 1 ; 5 M).
  long parameter = p.field[0][0];
  for (int f = kMaxFields - 1; f > 0; --f)
    if (p.field[f][0] >= 0) {
      parameter = p.field[f][0];
      break;
    }
  const char seq[3] = {'\x1b', 'O', b[i]};
  const std::string_view bytes(seq, 3);
  const std::uint8_t where = where_bit(kind_);
  for (const Sequence& s : kSequences)
    if ((s.where & where) != 0 && s.bytes == bytes) {
      key(s.key, s.modifiers | modifiers_of(parameter), out);
      break;
    }
  return {i + 1, false};
}

void KeyDecoder::key(Key k, unsigned modifiers, std::vector<int>& out, Pad pad) {
  modifiers &= ~kLockBits;
  if ((modifiers & kNoCodeBits) != 0) return;
  if (k == Key::kNumLock) {
    num_lock_ = !num_lock_;
    num_lock_changed_ = true;
    return;
  }
  for (const Keypad& kp : kKeypad) {
    if (kp.key != k) continue;
    // Shift inverts the program's Num Lock for this key and is used up doing
    // so; a state the terminal reported has Shift applied already.
    const bool digits = pad == Pad::kProgram ? num_lock_ != ((modifiers & kShift) != 0) : pad == Pad::kDigit;
    if (digits) {
      out.push_back(kp.digit);
      return;
    }
    if (kp.cursor == Key::kNone) return;
    k = kp.cursor;
    modifiers &= ~kShift;
    break;
  }
  for (const Modified& m : kModified)
    if (m.key == k && (modifiers & m.modifiers) == m.modifiers) {
      out.push_back(m.code);
      return;
    }
  for (const Plain& p : kPlain)
    if (p.key == k) {
      out.push_back(p.code);
      return;
    }
}

void KeyDecoder::key_number(long number, unsigned modifiers, std::u32string_view text,
                            std::vector<int>& out) {
  if (const CsiForm* f = find_form('u', number, where_bit(kind_))) {
    // Kitty's keypad keys carry the terminal's Num Lock: in the lock bit,
    // with Shift inverting it as on a PC keyboard, or, where the terminal
    // leaves the lock bits out, in the key's own name (the digit names come
    // only with Num Lock on or Shift held). So kitty's Num Lock key itself
    // has nothing to tell.
    if (f->key == Key::kNumLock) return;
    Pad pad = f->pad;
    if (pad != Pad::kProgram && (modifiers & kNumLockBit) != 0)
      pad = (modifiers & kShift) != 0 ? Pad::kCursor : Pad::kDigit;
    key(f->key, modifiers | f->modifiers, out, pad);  // a named key: its text, if any, is not typed
    return;
  }
  if (number >= kPrivateKeysFirst && number <= kPrivateKeysLast) return;
  if (!text.empty()) {
    // The terminal says what the key typed (Shift and Caps Lock applied, in
    // the user's keyboard layout).
    for (char32_t c : text) typed(c, out);
    return;
  }
  if (number <= 0 || number > 0x10FFFF) return;
  character(static_cast<char32_t>(number), modifiers, out);
}

void KeyDecoder::character(char32_t c, unsigned modifiers, std::vector<int>& out) {
  modifiers &= ~kLockBits;
  if ((modifiers & kNoCodeBits) != 0) return;
  if ((modifiers & kCtrl) != 0) {
    if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
    if (c >= 'A' && c <= 'Z') out.push_back(key::ctrl(static_cast<char>(c)));
    return;  // Ctrl with anything but a letter is no key
  }
  if ((modifiers & kShift) != 0) c = shifted(c);
  typed(c, out);
}

void KeyDecoder::typed(char32_t c, std::vector<int>& out) {
  if (c >= 0x20 && c < 0x7F) {
    out.push_back(static_cast<int>(c));
    return;
  }
  if (c < 0x20 || c == 0x7F) return;  // control characters type nothing
  // Printable code page 437 characters deliver their byte (128 to 255); the
  // glyphs of bytes 1 to 31 and 127 are no typed character.
  const int byte = unicode_to_cp437(c);
  out.push_back(byte >= 0x80 ? byte : kUntypable);
}

}  // namespace screen
