// Entry fields: text typed into a picture, and numbers, dates and times
// typed into their digit positions or from the right as on an adding
// machine. An entry field completes on Enter and Down (once it holds a value
// that can be stored), and backs out on Up and on Esc when its text is
// unchanged.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "screen/backend.h"
#include "screen/field_input.h"
#include "screen/keys.h"
#include "screen/picture_edit.h"
#include "screen/screen_def.h"
#include "screen/services.h"
#include "screen/state.h"
#include "screen/var.h"
#include "screen/window.h"

namespace screen::input {

namespace {

// Keys that type into a text field; a number field beeps at those that are
// not digits.
bool types_a_character(int k) {
  return printable(k) || k == key::kKeypadPlus || k == key::kKeypadMinus || k == key::kShiftSpace ||
         k == key::kKeypadStar;
}

// Keeps the Ins mode and the Num Lock state of the field while the cursor is
// in it, and gives the old ones back however input leaves it.
struct EntryModes {
  EntryModes(const FieldDef& f) : f(f) {
    State& s = state();
    old_insert = s.insert_mode;
    if (f.marks & kOvertype) s.insert_mode = false;
    if ((f.marks & kNumLock) && s.backend != nullptr) {
      old_num_lock = s.backend->num_lock();
      s.backend->set_num_lock(true);
    }
  }
  ~EntryModes() {
    State& s = state();
    if (f.marks & kOvertype) s.insert_mode = old_insert;
    if ((f.marks & kNumLock) && s.backend != nullptr) s.backend->set_num_lock(old_num_lock);
  }
  const FieldDef& f;
  bool old_insert = false;
  bool old_num_lock = false;
};

// Left, Right and Home over the cursor positions 0 to end (just past the
// last character or digit); false for any other key.
bool move_cursor(int k, int& pos, int end) {
  switch (k) {
    case key::kLeft:
      if (pos == 0) beep();
      else --pos;
      return true;
    case key::kRight:
      if (pos >= end) beep();
      else ++pos;
      return true;
    case key::kHome:
      pos = 0;
      return true;
    default:
      return false;
  }
}

// Text pictures: the keys of the entry table. Returns false for a key that
// is not an editing key of the field.
bool edit_text(const FieldDef& f, std::string& t, int& pos, int k) {
  const int width = static_cast<int>(t.size());
  const bool insert = state().insert_mode;
  int ch = -1;
  if (printable(k)) ch = k;
  if (k == key::kKeypadPlus) ch = '+';
  if (k == key::kKeypadMinus) ch = '-';
  if (k == key::kShiftSpace) ch = ' ';
  if (ch >= 0) {
    if (f.marks & kUpper) ch = upper(ch);
    if (pos >= width) {
      beep();
    } else if (!insert) {
      t[static_cast<std::size_t>(pos++)] = static_cast<char>(ch);
    } else if (t.back() == ' ') {
      t.pop_back();
      t.insert(t.begin() + pos++, static_cast<char>(ch));
    } else {
      beep();
    }
    return true;
  }
  if (move_cursor(k, pos, width)) return true;
  switch (k) {
    case key::kBackspace:
      if (pos == 0) break;
      --pos;
      if (insert) {
        t.erase(t.begin() + pos);
        t.push_back(' ');
      } else {
        t[static_cast<std::size_t>(pos)] = ' ';
      }
      break;
    case key::kDel:
      if (pos >= width) {
        beep();
      } else {
        t.erase(t.begin() + pos);
        t.push_back(' ');
      }
      break;
    case key::kKeypadStar:
      if (pos < width && t.back() == ' ') {
        t.pop_back();
        t.insert(t.begin() + pos, ' ');
      } else {
        beep();
      }
      break;
    case key::kEnd: {
      std::size_t last = t.find_last_not_of(' ');
      pos = last == std::string::npos ? 0 : std::min(static_cast<int>(last) + 1, width - 1);
      pos = std::max(pos, 0);
      break;
    }
    case key::kTab:
      if (pos >= width) beep();
      else pos = std::min((pos / 8 + 1) * 8, width);
      break;
    case key::kShiftTab:
      if (pos == 0) beep();
      else pos = ((pos - 1) / 8) * 8;
      break;
    case key::kCtrlHome:
      t.assign(t.size(), ' ');
      pos = 0;
      break;
    case key::kCtrlEnd:
      for (int i = pos; i < width; ++i) t[static_cast<std::size_t>(i)] = ' ';
      break;
    default:
      return false;
  }
  return true;
}

// Digit patterns, dates and times: the cursor walks the digit positions
// (`pos` counts them; the count itself is just after the last), digits
// overwrite, the fixed characters are never touched. `fill` is what an
// emptied digit position shows: 0 for a number variable, a blank for text.
// `typed` marks the digit positions holding a digit typed since the cursor
// arrived: a digit marks its position, emptying one unmarks it, and Del
// moves the marks left with the digits.
bool edit_positional(const Picture& pic, char fill, std::string& t, int& pos, int k,
                     std::vector<bool>& typed) {
  const std::string pattern = digit_pattern(pic);
  std::vector<int> at;
  for (int i = 0; i < static_cast<int>(pattern.size()) && i < static_cast<int>(t.size()); ++i)
    if (pattern[static_cast<std::size_t>(i)] == '9') at.push_back(i);
  const int count = static_cast<int>(at.size());
  typed.resize(static_cast<std::size_t>(count), false);
  auto digit = [&](int i) -> char& { return t[static_cast<std::size_t>(at[static_cast<std::size_t>(i)])]; };
  auto empty = [&](int i) {
    digit(i) = fill;
    typed[static_cast<std::size_t>(i)] = false;
  };
  if (k >= '0' && k <= '9') {
    if (pos >= count) {
      beep();
    } else {
      typed[static_cast<std::size_t>(pos)] = true;
      digit(pos++) = static_cast<char>(k);
    }
    return true;
  }
  if (move_cursor(k, pos, count)) return true;
  switch (k) {
    case key::kBackspace:
      if (pos > 0) empty(--pos);
      break;
    case key::kDel:
      if (pos >= count) {
        beep();
        break;
      }
      for (int i = pos; i + 1 < count; ++i) {
        digit(i) = digit(i + 1);
        typed[static_cast<std::size_t>(i)] = typed[static_cast<std::size_t>(i) + 1];
      }
      empty(count - 1);
      break;
    case key::kEnd: {
      int last = -1;
      for (int i = 0; i < count; ++i)
        if (digit(i) != ' ') last = i;
      pos = std::max(std::min(last + 1, count - 1), 0);
      break;
    }
    case key::kTab:
      if (pos >= count) beep();
      else pos = count;
      break;
    case key::kShiftTab:
      if (pos == 0) beep();
      else pos = 0;
      break;
    case key::kCtrlHome:
      for (int i = 0; i < count; ++i) empty(i);
      pos = 0;
      break;
    case key::kCtrlEnd:
      for (int i = pos; i < count; ++i) empty(i);
      break;
    default:
      if (types_a_character(k)) {
        beep();  // only digits go into digit positions
        return true;
      }
      return false;
  }
  return true;
}

// Numbers with leading zeros blank, money, and numbers whose digit pattern
// has no fixed characters (pack, den, age): digits come in from the right as
// on an adding machine, so that typing 7 into a pack number gives 007, never
// 700. The first digit typed after the cursor arrives (`fresh`) starts a new
// number instead of adding to the one shown; once a digit or an editing key
// has changed the field, digits add on. Backspace and Del take the last
// digit off, Ctrl+Home and Ctrl+End clear the number.
bool edit_machine(const Picture& pic, std::string& t, int k, bool& fresh) {
  if (fresh && k >= '0' && k <= '9') t = format_number(pic, 0);
  std::string digits;
  for (char c : t)
    if (c >= '0' && c <= '9') digits += c;
  std::size_t lead = digits.find_first_not_of('0');
  digits = lead == std::string::npos ? std::string() : digits.substr(lead);
  const std::size_t most = static_cast<std::size_t>(machine_digits(pic));
  if (digits.size() > most) digits.erase(0, digits.size() - most);
  auto show = [&] {
    std::int64_t v = 0;
    for (char c : digits) v = v * 10 + (c - '0');
    t = format_number(pic, v);
  };
  if (k >= '0' && k <= '9') {
    fresh = false;
    if (static_cast<int>(digits.size()) >= machine_digits(pic)) {
      beep();
    } else {
      digits += static_cast<char>(k);
      lead = digits.find_first_not_of('0');
      digits = lead == std::string::npos ? std::string() : digits.substr(lead);
      show();
    }
    return true;
  }
  switch (k) {
    case key::kBackspace:
    case key::kDel:
      fresh = false;  // the number shown is being edited: digits now add on
      if (!digits.empty()) digits.pop_back();
      show();
      break;
    case key::kCtrlHome:
    case key::kCtrlEnd:
      fresh = false;
      digits.clear();
      show();
      break;
    case key::kHome:
    case key::kEnd:
      break;
    case key::kLeft:
    case key::kRight:
    case key::kTab:
    case key::kShiftTab:
      beep();
      break;
    default:
      if (types_a_character(k)) {
        beep();
        return true;
      }
      return false;
  }
  return true;
}

}  // namespace

Outcome run_entry(Window::Impl& w, int n) {
  const FieldDef& f = w.field(n);
  FieldState& s = w.state(n);
  EntryModes modes(f);
  const Picture& pic = f.picture;
  const int width = std::max(pic.width, 0);
  s.edit.resize(static_cast<std::size_t>(width), ' ');
  const std::string entered = s.edit;
  const char fill = f.var.type == VarType::kText ? ' ' : '0';
  const bool machine = adding_machine(pic) || (f.var.type == VarType::kNumber && all_digits(pic));
  bool fresh = true;  // no key pressed in the field yet
  std::vector<bool> typed;  // positional pictures: the digit positions typed since arriving

  // A date or time the user has changed holds a value only when every
  // digit position was typed since the cursor arrived (or since it was
  // emptied): digits left over from the value shown before, or the zeros
  // of a number variable with no date, are no part of what was typed. A
  // field left as it was entered keeps its value; an emptied one holds
  // none.
  auto partly_typed = [&] {
    if (pic.kind != PictureKind::kDate && pic.kind != PictureKind::kTime) return false;
    if (s.edit == entered || holds_no_value(pic, f.var, s.edit)) return false;
    return typed.size() != digit_pattern(pic).size() ||
           std::find(typed.begin(), typed.end(), false) != typed.end();
  };

  // Where the cursor stands: a text position, a digit position, or the
  // last cell of an adding-machine picture.
  int pos = 0;
  auto column = [&]() -> int {
    if (machine) return std::max(width - 1, 0);
    if (positional(pic)) {
      const std::string pattern = digit_pattern(pic);
      int seen = 0;
      for (int i = 0; i < width && i < static_cast<int>(pattern.size()); ++i)
        if (pattern[static_cast<std::size_t>(i)] == '9' && seen++ == pos) return i;
      return width;
    }
    return pos;
  };

  w.active = n;
  w.draw_entry(n, true);
  auto leave = [&](Outcome o) {
    w.active = 0;
    w.draw_entry(n, false);
    return o;
  };

  for (;;) {
    w.cursor_row = w.top + f.row - 1;
    w.cursor_col = w.left + f.col - 1 + column();
    const int k = wait_key();
    // A date or time that does not exist, or is only partly typed, keeps
    // the cursor in the field: neither completing it nor an alerted key
    // (Ctrl+Enter's update would store the text) takes it further. Ctrl+Esc,
    // which abandons the screen, still does.
    const bool holds_value = storable(pic, f.var, s.edit) && !partly_typed();
    if (alerted(k)) {
      if (holds_value || k == key::kCtrlEsc) return leave(complete(k));  // the variable stays as it was
      beep();
      continue;
    }
    if (is_help(k)) {
      if (!field_help(w, n)) beep();
      continue;
    }
    switch (k) {
      case key::kEnter:
      case key::kDown:
        if (!holds_value) {
          beep();
          continue;
        }
        store_entry(w, n);
        return leave(complete(k));
      case key::kUp:
        s.edit = entered;
        return leave(back(k));
      case key::kEsc:
        if (s.edit == entered) return leave(back(k));
        s.edit = entered;
        pos = 0;
        fresh = true;
        typed.clear();
        w.draw_entry(n, true);
        continue;
      case key::kIns:
        state().insert_mode = !state().insert_mode;
        touch();
        continue;
      default:
        break;
    }
    bool used = machine             ? edit_machine(pic, s.edit, k, fresh)
                : positional(pic)   ? edit_positional(pic, fill, s.edit, pos, k, typed)
                                    : edit_text(f, s.edit, pos, k);
    if (!used) beep();
    w.draw_entry(n, true);
  }
}

}  // namespace screen::input
