// List fields: the bar over a table's rows. It moves over the rows that are
// not blank, completes on the keys the table acts on (and on Up or Down past
// the top or bottom row, for the table to page), and backs out on Esc and on
// Shift+Tab or Left on its top row. A list with every row blank is passed,
// or, set to wait when blank, waits with no bar for a key to end it.
#include "screen/field_input.h"
#include "screen/keys.h"
#include "screen/screen_def.h"
#include "screen/services.h"
#include "screen/state.h"
#include "screen/window.h"

namespace screen::input {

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
  const bool all_blank = first == 0;
  if (all_blank && !s.wait_when_blank) return complete(arrival);  // nothing to point at: passed
  if (all_blank) {
    w.lift_bars();  // no row to point at: the bar is not shown while the field waits
  } else if (blank(s.bar)) {
    put_bar(first);
  }
  // The bar goes back on its row whichever way the field is left.
  struct BarBack {
    Window::Impl& w;
    bool lifted;
    ~BarBack() {
      if (lifted) w.draw_bars();
    }
  } bar_back{w, all_blank};

  // One step up or down, passing over blank rows; false when the step ran
  // off the top or bottom row (the bar then stands on that row), and at
  // once when every row is blank.
  auto step = [&](int dir) {
    if (all_blank) return false;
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

}  // namespace screen::input
