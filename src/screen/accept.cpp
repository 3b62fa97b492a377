// Field input: accept() and the four kinds of field it visits.
//
// Input moves from field to field until one ends it:
//  - a hidden field completes at once, reporting the key that brought input
//    to it (0 right after the screen opened);
//  - a choice field completes on Enter (and on Down or Tab past its end),
//    and backs out on Esc, Up above its top and Shift+Tab before its first
//    item;
//  - an entry field completes on Enter and Down, and backs out on Up and on
//    Esc when its text is unchanged;
//  - a list field completes on the keys the table acts on, and backs out on
//    Esc and on Shift+Tab or Left on its top row;
//  - an alerted key ends input in any field at once.
// Backing out moves to the field before (or the field the FieldDef names in
// `back`) with that key as the key that brought input there; backing into a
// hidden field therefore completes it, which is how Esc leaves a screen.
#include <algorithm>
#include <cstring>

#include "screen/backend.h"
#include "screen/keys.h"
#include "screen/picture.h"
#include "screen/screen.h"
#include "screen/state.h"

namespace screen {

namespace {

struct Outcome {
  enum Kind { kComplete, kBack } kind;
  int key;
};

Outcome complete(int key) { return {Outcome::kComplete, key}; }
Outcome back(int key) { return {Outcome::kBack, key}; }

bool printable(int k) { return (k >= 32 && k <= 126) || (k >= 128 && k <= 255); }
bool is_help(int k) { return k == key::kF1 || k == key::kShiftF1; }

int upper(int c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }
// Keys that type into a text field; a number field beeps at those that are
// not digits.
bool types_a_character(int k) {
  return printable(k) || k == key::kKeypadPlus || k == key::kKeypadMinus || k == key::kShiftSpace ||
         k == key::kKeypadStar;
}

// ---------------------------------------------------------------------------
// Choice fields.

int text_len(const ChoiceItem& it) {
  int n = it.text != nullptr ? static_cast<int>(std::strlen(it.text)) : 0;
  return std::max(n, 1);
}

int distance(const ChoiceItem& a, const ChoiceItem& b) {
  int dr = (a.row - b.row) * 80 / 25;  // truncates toward zero
  int dc = a.col - b.col;
  return dr * dr + dc * dc;
}

bool overlaps(const ChoiceItem& a, const ChoiceItem& b) {
  return a.col <= b.col + text_len(b) - 1 && b.col <= a.col + text_len(a) - 1;
}

// The nearest (or farthest) item from `from` among those `pick` accepts;
// among equals the earlier in screen order. -1 when none.
template <class Pick>
int by_distance(std::span<const ChoiceItem> items, int from, bool farthest, Pick pick) {
  int best = -1, best_d = 0;
  for (int i = 0; i < static_cast<int>(items.size()); ++i) {
    if (i == from || !pick(items[static_cast<std::size_t>(i)])) continue;
    int d = distance(items[static_cast<std::size_t>(i)], items[static_cast<std::size_t>(from)]);
    if (best < 0 || (farthest ? d > best_d : d < best_d)) {
      best = i;
      best_d = d;
    }
  }
  return best;
}

// Up (dir -1) or Down (dir +1) in row order: the nearest item on the next
// row above (below) that has items, or past the top (bottom) on the farthest
// row on the other side; -1 when every item stands on the current row.
int row_move(const FieldDef& f, int h, int dir) {
  auto items = f.items;
  const int row = items[static_cast<std::size_t>(h)].row;
  int next = 0, wrapped = 0;  // 0: none found yet
  for (const ChoiceItem& it : items) {
    if (it.row == row) continue;
    const bool ahead = dir < 0 ? it.row < row : it.row > row;
    if (ahead && (next == 0 || (dir < 0 ? it.row > next : it.row < next))) next = it.row;
    if (!ahead && (wrapped == 0 || (dir < 0 ? it.row > wrapped : it.row < wrapped))) wrapped = it.row;
  }
  const int target = next != 0 ? next : wrapped;
  if (target == 0) return -1;
  return by_distance(items, h, false, [&](const ChoiceItem& it) { return it.row == target; });
}

// Up (dir -1) or Down (dir +1): the item to move to, or -1 when no item lies
// on that side at all.
int vertical_move(const FieldDef& f, int h, int dir) {
  if (f.by_row) return row_move(f, h, dir);
  auto items = f.items;
  const ChoiceItem& cur = items[static_cast<std::size_t>(h)];
  auto on_side = [&](const ChoiceItem& it, int side) { return side < 0 ? it.row < cur.row : it.row > cur.row; };
  int t = by_distance(items, h, false,
                      [&](const ChoiceItem& it) { return on_side(it, dir) && overlaps(it, cur); });
  if (t >= 0) return t;
  if (f.wrap) {
    t = by_distance(items, h, true, [&](const ChoiceItem& it) { return on_side(it, -dir) && overlaps(it, cur); });
    if (t >= 0) return t;
  }
  return by_distance(items, h, false, [&](const ChoiceItem& it) { return on_side(it, dir); });
}

// Left (dir -1) or Right (dir +1) along the row, wrapping at its ends; an
// item alone on its row goes to the nearest other item.
int horizontal_move(const FieldDef& f, int h, int dir) {
  auto items = f.items;
  const ChoiceItem& cur = items[static_cast<std::size_t>(h)];
  auto same_row = [&](const ChoiceItem& it) { return it.row == cur.row; };
  int t = by_distance(items, h, false, [&](const ChoiceItem& it) {
    return same_row(it) && (dir < 0 ? it.col < cur.col : it.col > cur.col);
  });
  if (t >= 0) return t;
  t = by_distance(items, h, true, [&](const ChoiceItem& it) { return same_row(it); });
  if (t >= 0) return t;
  return by_distance(items, h, false, [](const ChoiceItem&) { return true; });
}

// The next item, from the one after `h` round to `h` itself, whose first
// non-blank character is `ch` (letters in either case); -1 when none.
int search(const FieldDef& f, int h, int ch) {
  const int n = static_cast<int>(f.items.size());
  for (int step = 1; step <= n; ++step) {
    int i = (h + step) % n;
    const char* t = f.items[static_cast<std::size_t>(i)].text;
    if (t == nullptr) continue;
    while (*t == ' ') ++t;
    if (*t != 0 && upper(static_cast<unsigned char>(*t)) == upper(ch)) return i;
  }
  return -1;
}

Outcome run_choice(Window::Impl& w, int n, int arrival) {
  const FieldDef& f = w.field(n);
  FieldState& s = w.state(n);
  const int count = static_cast<int>(f.items.size());
  if (count == 0) return complete(arrival);

  auto move_to = [&](int item) {
    if (item == s.hilite) return;
    w.draw_item(n, s.hilite, false);
    s.hilite = item;
    w.draw_item(n, s.hilite, true);
  };
  auto unhighlight = [&] {
    w.draw_item(n, s.hilite, false);
    s.hilite = -1;
  };
  auto choose = [&](int key) {
    s.chosen = s.hilite;
    store_choice(f, s.hilite);
    w.draw_field(n);
    w.choice = s.hilite + 1;
    return complete(key);
  };
  auto without_choice = [&](int key) {
    unhighlight();
    w.choice = 0;
    return complete(key);
  };

  // A form's choice field starts on the item its variable holds; a menu on
  // its first item every time.
  w.draw_item(n, s.hilite, false);
  const bool has_var = f.var.type == VarType::kText && f.var.p != nullptr;
  if (has_var) s.chosen = matching_item(f);
  s.hilite = has_var && s.chosen >= 0 ? s.chosen : 0;
  w.draw_item(n, s.hilite, true);
  w.choice = 0;

  for (;;) {
    const int k = wait_key();
    if (alerted(k)) {
      unhighlight();
      w.choice = s.chosen + 1;  // the previous choice stands
      return complete(k);
    }
    if (is_help(k)) {
      if (!field_help(w, n)) beep();
      continue;
    }
    switch (k) {
      case key::kUp:
      case key::kDown: {
        const int dir = k == key::kUp ? -1 : 1;
        int t = vertical_move(f, s.hilite, dir);
        if (t >= 0) {
          move_to(t);
        } else if (k == key::kUp) {
          unhighlight();
          return back(k);
        } else if (f.wrap) {
          return choose(k);
        } else {
          return without_choice(k);
        }
        break;
      }
      case key::kLeft:
      case key::kRight: {
        int t = horizontal_move(f, s.hilite, k == key::kLeft ? -1 : 1);
        if (t >= 0) move_to(t);
        break;
      }
      case key::kTab:
        if (s.hilite + 1 < count) move_to(s.hilite + 1);
        else if (f.wrap) move_to(0);
        else return without_choice(k);
        break;
      case key::kShiftTab:
        if (s.hilite > 0) {
          move_to(s.hilite - 1);
        } else if (f.wrap) {
          move_to(count - 1);
        } else {
          unhighlight();
          return back(k);
        }
        break;
      case key::kHome:
        move_to(0);
        break;
      case key::kEnd:
        move_to(count - 1);
        break;
      case key::kEnter:
        return choose(k);
      case key::kEsc:
        unhighlight();
        return back(k);
      default:
        if (printable(k)) {
          int t = search(f, s.hilite, k);
          if (t >= 0) move_to(t);
          else beep();
        } else {
          beep();
        }
        break;
    }
  }
}

// ---------------------------------------------------------------------------
// List fields.

Outcome run_list(Window::Impl& w, int n, int arrival) {
  const FieldDef& f = w.field(n);
  FieldState& s = w.state(n);
  const int rows = f.rows;
  auto blank = [&](int r) { return w.row_blank(n, r); };
  auto put_bar = [&](int r) {
    w.lift_bars();
    s.bar = r;
    w.draw_bars();
  };
  int first = 0;
  for (int r = rows; r >= 1; --r)
    if (!blank(r)) first = r;
  if (first == 0) return complete(arrival);  // nothing to point at: passed
  if (blank(s.bar)) put_bar(first);

  // One step up or down, passing over blank rows; false when the step ran
  // off the top or bottom row (the bar then stands on that row).
  auto step = [&](int dir) {
    if ((dir < 0 && s.bar == 1) || (dir > 0 && s.bar == rows)) return false;
    int r = s.bar + dir;
    while (r > 1 && r < rows && blank(r)) r += dir;
    put_bar(r);
    return !blank(r);
  };

  for (;;) {
    const int k = wait_key();
    if (alerted(k)) return complete(k);
    if (is_help(k)) {
      if (!field_help(w, n)) beep();
      continue;
    }
    switch (k) {
      case key::kUp:
        if (!step(-1)) return complete(k);
        break;
      case key::kDown:
      case key::kTab:
      case key::kRight:
        if (!step(1)) return complete(k);
        break;
      case key::kShiftTab:
      case key::kLeft:
        if (!step(-1)) return back(k);
        break;
      case key::kHome:
      case key::kEnd: {
        int target = 0;
        for (int r = 1; r <= rows; ++r)
          if (!blank(r) && (target == 0 || k == key::kEnd)) target = r;
        if (target > 0) put_bar(target);
        break;
      }
      case key::kEnter:
      case key::kCtrlEnter:
      case key::kIns:
      case key::kDel:
      case key::kPgUp:
      case key::kPgDn:
      case key::kCtrlPgUp:
      case key::kCtrlPgDn:
      case key::kBackspace:
        return complete(k);
      case key::kEsc:
        return back(k);
      default:
        if (printable(k)) return complete(k);
        beep();
        break;
    }
  }
}

// ---------------------------------------------------------------------------
// Entry fields.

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
bool edit_positional(const Picture& pic, char fill, std::string& t, int& pos, int k) {
  const std::string pattern = digit_pattern(pic);
  std::vector<int> at;
  for (int i = 0; i < static_cast<int>(pattern.size()) && i < static_cast<int>(t.size()); ++i)
    if (pattern[static_cast<std::size_t>(i)] == '9') at.push_back(i);
  const int count = static_cast<int>(at.size());
  auto digit = [&](int i) -> char& { return t[static_cast<std::size_t>(at[static_cast<std::size_t>(i)])]; };
  if (k >= '0' && k <= '9') {
    if (pos >= count) beep();
    else digit(pos++) = static_cast<char>(k);
    return true;
  }
  if (move_cursor(k, pos, count)) return true;
  switch (k) {
    case key::kBackspace:
      if (pos > 0) digit(--pos) = fill;
      break;
    case key::kDel:
      if (pos >= count) {
        beep();
        break;
      }
      for (int i = pos; i + 1 < count; ++i) digit(i) = digit(i + 1);
      digit(count - 1) = fill;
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
      for (int i = 0; i < count; ++i) digit(i) = fill;
      pos = 0;
      break;
    case key::kCtrlEnd:
      for (int i = pos; i < count; ++i) digit(i) = fill;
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
    const bool holds_value = storable(pic, f.var, s.edit);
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
                : positional(pic)   ? edit_positional(pic, fill, s.edit, pos, k)
                                    : edit_text(f, s.edit, pos, k);
    if (!used) beep();
    w.draw_entry(n, true);
  }
}

// Runs one field; `arrival` is the key that brought input to it.
Outcome run_field(Window::Impl& w, int n, int arrival) {
  switch (w.field(n).kind) {
    case FieldKind::kHidden:
      return complete(arrival);
    case FieldKind::kChoice:
      return run_choice(w, n, arrival);
    case FieldKind::kEntry:
      return run_entry(w, n);
    case FieldKind::kList:
      return run_list(w, n, arrival);
  }
  return complete(arrival);
}

}  // namespace

int Window::accept() {
  Impl& w = *impl_;
  const int count = w.field_count();
  if (count == 0) return 0;
  int f = std::clamp(w.next, 1, count);
  int arrival = state().last_key;
  for (;;) {
    w.active = f;
    Outcome o = run_field(w, f, arrival);
    w.active = 0;
    if (o.kind == Outcome::kBack) {
      const FieldDef& def = w.field(f);
      int to = def.back > 0 ? std::min(def.back, count) : f - 1;
      if (to >= 1 && to != f) {
        f = to;
        arrival = o.key;
        continue;
      }
      beep();  // nothing to back into: the field goes on
      arrival = o.key;
      continue;
    }
    state().last_key = o.key;
    w.completed = f;
    w.next = std::min(f + 1, count);
    return f;
  }
}

}  // namespace screen
