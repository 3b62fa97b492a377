// The program-wide screen services: the display and its terminal, alerted
// keys, the last key code, the output colour of the status line, centring,
// window placement and the end of the program.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "screen/backend.h"
#include "screen/keys.h"
#include "screen/screen_def.h"
#include "screen/services.h"
#include "screen/state.h"
#include "screen/window.h"

namespace screen {

namespace {

// Holds the one State shared by the windows and the status output, and carries it to and from the
// terminal backend. Output changes display cells and marks the state dirty; refresh() first
// settles the cursor, which may itself mark it dirty, and then presents the display only if
// something changed. Key reading goes through wait_key(), which refreshes before it blocks, so the
// user sees the current display. Ending the program unwinds a list of clean-ups kept outside
// State.
constexpr std::size_t kMaxAlerts = 16;

std::vector<void (*)()>& cleanups() {
  static std::vector<void (*)()> list;
  return list;
}

void (*end_handler)(int) = nullptr;
int end_status = 0;  // what end_program exits with; a clean-up may raise it

// Cursor and Ins mode as the current field wants them shown.
void place_cursor() {
  State& s = state();
  Display& d = s.display;
  bool visible = false;
  int row = d.cursor_row, col = d.cursor_col;
  if (Window::Impl* w = top_window()) {
    // An active entry field supplies its own cursor position; otherwise a window with its cursor
    // on shows it at the first cell of the active field, or of the field where input starts next.
    if (w->active > 0 && w->field(w->active).kind == FieldKind::kEntry) {
      visible = true;
      row = w->cursor_row;
      col = w->cursor_col;
    } else if (w->cursor_on && w->field_count() > 0) {
      int n = w->active > 0 ? w->active : std::clamp(w->next, 1, w->field_count());
      const FieldDef& f = w->field(n);
      // Window coordinates count from 1, hence the minus 1: row 3 of a window whose top is 5 is
      // display row 7.
      row = w->top + f.row - 1;
      col = w->left + f.col - 1;
      visible = true;
    }
  }
  row = std::clamp(row, 1, kRows);
  col = std::clamp(col, 1, kCols);
  // Marks the display dirty only on a real change, so repeated refreshes with nothing new present
  // nothing.
  if (d.cursor_visible != visible || d.cursor_row != row || d.cursor_col != col ||
      d.insert_mode != s.insert_mode) {
    d.cursor_visible = visible;
    d.cursor_row = row;
    d.cursor_col = col;
    d.insert_mode = s.insert_mode;
    s.dirty = true;
  }
}

}  // namespace

State& state() {
  static State s;
  return s;
}

Window::Impl* top_window() {
  State& s = state();
  return s.windows.empty() ? nullptr : s.windows.back();
}

const Display& display() { return state().display; }

void install(Backend* backend) {
  state().backend = backend;
  state().dirty = true;
}

Backend* installed() { return state().backend; }

void reset() {
  State& s = state();
  // The backend pointer is carried over the wipe; the clean-ups and the end handler live outside
  // State and are untouched.
  Backend* b = s.backend;
  s = State{};
  s.backend = b;
  s.dirty = true;
}

void refresh() {
  place_cursor();
  State& s = state();
  if (s.backend != nullptr && s.dirty) {
    s.backend->present(s.display);
    s.dirty = false;
  }
}

int wait_key() {
  for (;;) {
    refresh();
    // Keys given back come before new ones and are not counted in keys_read again.
    if (!state().given_back.empty()) {
      const int k = state().given_back.front();
      state().given_back.pop_front();
      return k;
    }
    Backend* b = state().backend;
    // With no backend there is nothing to wait on, so Esc is returned instead of blocking.
    if (b == nullptr) return key::kEsc;
    int k = b->read_key();
    // A resize is no key for the caller: it forces a full present on the next round and the wait
    // goes on.
    if (k == key::kResize) {
      state().dirty = true;
      continue;
    }
    ++state().keys_read;
    return k;
  }
}

bool alerted(int key) {
  for (const auto& [first, last] : state().alerts)
    if (key >= first && key <= last) return true;
  return false;
}

void alert_clear() { state().alerts.clear(); }
void alert(int key) { alert(key, key); }
void alert(int first, int last) {
  State& s = state();
  // A range takes one entry whatever its length, and its ends may come in either order; entries
  // past the limit are dropped silently.
  if (s.alerts.size() < kMaxAlerts) s.alerts.emplace_back(std::min(first, last), std::max(first, last));
}

int last_key() { return state().last_key; }
void set_last_key(int code) { state().last_key = code; }

void beep() {
  if (Backend* b = state().backend) b->beep();
}

bool key_waiting() {
  refresh();
  if (!state().given_back.empty()) return true;
  Backend* b = state().backend;
  return b != nullptr && b->key_waiting();
}

void put_back_key(int key) { state().given_back.push_back(key); }

int read_key() {
  int k = wait_key();
  state().last_key = k;
  return k;
}

// ---------------------------------------------------------------------------
// Output colour, clearing and status text on the display itself.

void set_colour(int foreground, int background) {
  // Foreground 14 on background 9 gives 0x1E from the low bits, then 0x9E with the blink bit.
  int attr = ((background & 7) << 4) | (foreground & 15);
  if (background >= 8) attr |= 0x80;  // background colours 8 to 15 blink
  state().colour = attr;
}

void set_colour() { state().colour = -1; }

std::uint8_t attr_or(int attr, std::uint8_t under) {
  return attr == kScreenColour ? under : static_cast<std::uint8_t>(attr);
}

namespace {
// The attribute status output takes: the colour set, or the current screen's
// own (light grey on black on the bare display).
std::uint8_t output_attr() {
  const State& s = state();
  if (s.colour >= 0) return static_cast<std::uint8_t>(s.colour);
  if (const Window::Impl* w = top_window()) return static_cast<std::uint8_t>(w->def->attr);
  return 0x07;
}
}  // namespace

void clear_area(int row, int col, int rows, int cols) {
  State& s = state();
  std::uint8_t attr = output_attr();
  // The rectangle is clipped to the display: 5 rows from row 24 clear only rows 24 and 25.
  int r0 = std::max(row, 1), r1 = std::min(row + rows - 1, kRows);
  int c0 = std::max(col, 1), c1 = std::min(col + cols - 1, kCols);
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c) s.display.cells[r - 1][c - 1] = Cell{' ', attr};
  touch();
  refresh();  // status output is seen at once, even with no key to wait for
}

void clear_area() { clear_area(1, 1, kRows, kCols); }

void show_text(int row, int col, std::string_view text) {
  if (row < 1 || row > kRows) return;
  State& s = state();
  std::uint8_t attr = output_attr();
  for (std::size_t i = 0; i < text.size(); ++i) {
    int c = col + static_cast<int>(i);
    if (c < 1) continue;
    if (c > kCols) break;
    s.display.cells[row - 1][c - 1] = Cell{static_cast<std::uint8_t>(text[i]), attr};
  }
  touch();
  refresh();  // the status line shows while the work it names runs
}

// ---------------------------------------------------------------------------
// Centring and placement.

std::string centre(std::string_view text, int width) {
  if (width <= 0) return {};
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::string(static_cast<std::size_t>(width), ' ');
  std::size_t last = text.find_last_not_of(' ');
  std::string_view core = text.substr(first, last - first + 1);
  if (core.size() > static_cast<std::size_t>(width)) core = core.substr(0, static_cast<std::size_t>(width));
  int len = static_cast<int>(core.size());
  // Text of 5 in a width of 10 gets 3 blanks before and 2 after.
  int before = (width - len + 1) / 2;
  std::string out(static_cast<std::size_t>(before), ' ');
  out += core;
  out.resize(static_cast<std::size_t>(width), ' ');
  return out;
}

int place_row(int row, int rows) {
  row = std::clamp(row, 1, kRows);
  if (kRows - (row - 1) >= rows) return row;
  // A window too tall to start at the asked row goes above it, leaving one row free, or is centred
  // if it does not fit there: 6 rows asked at 22 start at 15 and end at 20.
  if (row - 2 < rows) return (kRows - rows) / 2 + 1;
  return row - 1 - rows;
}

int place_col(int col, int cols) {
  col = std::clamp(col, 1, kCols);
  if (kCols + 1 - col >= cols) return col;
  if (col < cols) return (kCols - cols) / 2 + 1;
  // The right edge lands on the asked column: 20 columns asked at 70 start at 51.
  return col - cols + 1;
}

// ---------------------------------------------------------------------------
// The end of the program.

void at_end_program(void (*cleanup)()) {
  if (cleanup != nullptr) cleanups().push_back(cleanup);
}

void set_end_handler(void (*handler)(int status)) { end_handler = handler; }

void raise_end_status(int status) {
  // The first failure reported is kept, and a status that is already non-zero is not replaced.
  if (end_status == 0) end_status = status;
}

void end_program(int status) {
  if (end_handler != nullptr) {
    end_handler(status);
    std::abort();  // a handler must not return
  }
  end_status = status;
  auto& list = cleanups();
  while (!list.empty()) {
    void (*f)() = list.back();
    // Removed before it runs, so a clean-up that calls end_program() again continues with the
    // remaining ones and is not run twice.
    list.pop_back();
    f();
  }
  std::exit(end_status);
}

}  // namespace screen
