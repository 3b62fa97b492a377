// Choice fields: a highlight moved over the items by Up, Down, Left, Right,
// Tab, Home, End and a typed first letter; Enter chooses the item under it.
// The choice completes on Enter (and on Down or Tab past its end), and backs
// out on Esc, Up above its top and Shift+Tab before its first item.
#include <algorithm>
#include <cstring>
#include <span>

#include "screen/backend.h"
#include "screen/field_input.h"
#include "screen/keys.h"
#include "screen/screen_def.h"
#include "screen/services.h"
#include "screen/state.h"
#include "screen/var.h"
#include "screen/window.h"

namespace screen::input {

namespace {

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

}  // namespace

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

}  // namespace screen::input
