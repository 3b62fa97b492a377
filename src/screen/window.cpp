// Open screens: drawing a ScreenDef over the display, saving and restoring
// what it covers, drawing inside it, and copying between fields and their
// variables.
#include <algorithm>
#include <cstring>

#include "screen/backend.h"
#include "screen/picture_edit.h"
#include "screen/screen_def.h"
#include "screen/state.h"
#include "screen/var.h"
#include "screen/window.h"

namespace screen {

namespace {

// The item text without its surrounding blanks: what a choice field stores
// and compares with its variable.
std::string_view core(std::string_view text) {
  // A text of blanks alone gives an empty view, so a blank item and a blank variable compare
  // equal.
  std::size_t a = text.find_first_not_of(' ');
  if (a == std::string_view::npos) return {};
  std::size_t b = text.find_last_not_of(' ');
  return text.substr(a, b - a + 1);
}

// A view of the variable's own storage: exactly var.size bytes, with no terminator looked for.
// var.p must not be null.
std::string_view var_bytes(const Var& var) {
  return std::string_view(static_cast<const char*>(var.p), var.size);
}

// Field numbers of an update, display or erase call.
std::pair<int, int> field_range(int count, int first, int last) {
  // With 5 fields, (0, 0) gives 1 to 5, (3, 0) gives 3 to 3 and (4, 9) gives 4 to 5. (7, 0) gives
  // 7 to 5, an empty range that the callers' loops pass over.
  if (first == 0) return {1, count};
  if (last == 0) last = first;
  return {std::max(first, 1), std::min(last, count)};
}

// Lifts the list bars of a window for the length of a change to its cells.
struct BarsLifted {
  // A bar replaces the colours of its row and keeps the old ones in FieldState::under. Cells
  // changed beneath a drawn bar would later get outdated colours back, hence lift, change, draw.
  // Do not nest two of these: the inner destructor draws the bars again while the outer change is
  // still going on.
  explicit BarsLifted(Window::Impl& w) : w(w) { w.lift_bars(); }
  ~BarsLifted() { w.draw_bars(); }
  Window::Impl& w;
};

}  // namespace

// Returns the index of the first item whose trimmed text equals the trimmed variable, so of two
// equal items the earlier wins. The result is -1 when nothing matches or the field has no text
// variable.
int matching_item(const FieldDef& f) {
  if (f.var.type != VarType::kText || f.var.p == nullptr) return -1;
  std::string_view value = core(var_bytes(f.var));
  for (std::size_t i = 0; i < f.items.size(); ++i)
    if (core(f.items[i].text != nullptr ? f.items[i].text : "") == value) return static_cast<int>(i);
  return -1;
}

// Stores the trimmed item text, cut or padded to the variable's size: " Yes " becomes "Yes  " in 5
// bytes and "Ye" in 2. An item out of range leaves the variable as it was.
void store_choice(const FieldDef& f, int item) {
  if (f.var.type != VarType::kText || f.var.p == nullptr) return;
  if (item < 0 || item >= static_cast<int>(f.items.size())) return;
  const char* text = f.items[static_cast<std::size_t>(item)].text;
  std::string_view value = core(text != nullptr ? text : "");
  auto* p = static_cast<char*>(f.var.p);
  std::size_t len = std::min<std::size_t>(value.size(), f.var.size);
  std::memcpy(p, value.data(), len);
  std::memset(p + len, ' ', f.var.size - len);
}

// ---------------------------------------------------------------------------
// Cells.

Cell* Window::Impl::cell(int row, int col) {
  if (!inside(row, col)) return nullptr;
  // Window and screen positions both count from 1 and the array from 0, so 2 is taken off: row 1
  // of a window with top 5 is cells[4].
  return &screen::state().display.cells[top + row - 2][left + col - 2];
}

void Window::Impl::put(int row, int col, std::string_view text, int attr) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    Cell* c = cell(row, col + static_cast<int>(i));
    // Clipping is done cell by cell, so a text that starts left of the window still shows the part
    // that falls inside.
    if (c == nullptr) continue;
    c->ch = static_cast<std::uint8_t>(text[i]);
    c->attr = attr_or(attr, c->attr);
  }
  touch();
}

// Clips to the window as put() does; a height or width of zero or less paints nothing.
void Window::Impl::paint(int row, int col, int nrows, int ncols, std::uint8_t ch, int attr) {
  for (int r = row; r < row + nrows; ++r)
    for (int c = col; c < col + ncols; ++c)
      if (Cell* p = cell(r, c)) {
        p->ch = ch;
        p->attr = attr_or(attr, p->attr);
      }
  touch();
}

// `row` counts from 1 within the field. Only characters are compared, so a bar's colour does not
// matter, and cells outside the window count as blank. It reads the display itself, so the window
// must not be covered there.
bool Window::Impl::row_blank(int n, int row) const {
  const FieldDef& f = field(n);
  for (int c = 0; c < f.width; ++c) {
    int r = f.row + row - 1, col = f.col + c;
    if (!inside(r, col)) continue;
    std::uint8_t ch = screen::state().display.cells[top + r - 2][left + col - 2].ch;
    if (ch != ' ' && ch != 0) return false;
  }
  return true;
}

// Uses s.bar to find the coloured row, so a bar has to be lifted before its row number changes. In
// a covered window bar_drawn stays set, since the bar returns with the saved cells when the window
// above closes.
void Window::Impl::lift_bars() {
  if (top_window() != this) return;  // a covered window's cells are not on the display
  for (int n = 1; n <= field_count(); ++n) {
    FieldState& s = state(n);
    if (!s.bar_drawn) continue;
    const FieldDef& f = field(n);
    for (int c = 0; c < f.width; ++c)
      if (Cell* p = cell(f.row + s.bar - 1, f.col + c)) p->attr = s.under[static_cast<std::size_t>(c)];
    s.bar_drawn = false;
    touch();
  }
}

void Window::Impl::draw_bars() {
  if (top_window() != this) return;  // a covered window's bar is in the cells saved above it
  for (int n = 1; n <= field_count(); ++n) {
    const FieldDef& f = field(n);
    if (f.kind != FieldKind::kList || f.rows < 1 || f.width < 1) continue;
    FieldState& s = state(n);
    // Saving the colours again from a drawn bar would put the bar's own colour in s.under and lose
    // the real ones.
    if (s.bar_drawn) continue;
    // Columns outside the window keep 0 here, which is never shown because lift_bars() skips the
    // same columns.
    s.under.assign(static_cast<std::size_t>(f.width), 0);
    for (int c = 0; c < f.width; ++c)
      if (Cell* p = cell(f.row + s.bar - 1, f.col + c)) {
        s.under[static_cast<std::size_t>(c)] = p->attr;
        p->attr = static_cast<std::uint8_t>(f.bar_attr);
      }
    s.bar_drawn = true;
    touch();
  }
}

// ---------------------------------------------------------------------------
// Fields shown from their state.

void Window::Impl::draw_entry(int n, bool selected) {
  // Shows the edit text, not the variable, so typing that is not stored yet stays visible. A
  // select_attr of kScreenColour means the field has no colour of its own for being selected.
  const FieldDef& f = field(n);
  int attr = f.attr;
  if (selected && f.select_attr != kScreenColour) attr = f.select_attr;
  BarsLifted lifted(*this);
  put(f.row, f.col, state(n).edit, attr);
}

void Window::Impl::draw_item(int n, int item, bool highlighted) {
  const FieldDef& f = field(n);
  if (item < 0 || item >= static_cast<int>(f.items.size())) return;
  const ChoiceItem& it = f.items[static_cast<std::size_t>(item)];
  BarsLifted lifted(*this);
  // Items have their own positions in the window, independent of the field's row and column.
  put(it.row, it.col, it.text != nullptr ? it.text : "", highlighted ? it.hilite : it.attr);
}

void Window::Impl::draw_field(int n) {
  const FieldDef& f = field(n);
  FieldState& s = state(n);
  switch (f.kind) {
    case FieldKind::kHidden:
    case FieldKind::kList:
      return;
    case FieldKind::kEntry:
      draw_entry(n, active == n);
      return;
    case FieldKind::kChoice:
      if (f.var.type == VarType::kText && f.var.p != nullptr) {
        // This block ends before draw_item() lifts the bars for itself, which keeps the two from
        // nesting. The items come after the variable's text and so win where they overlap.
        BarsLifted lifted(*this);
        put(f.row, f.col, var_bytes(f.var), f.attr);
      }
      for (int i = 0; i < static_cast<int>(f.items.size()); ++i) draw_item(n, i, i == s.hilite);
      return;
  }
}

// ---------------------------------------------------------------------------
// Opening and closing.

Window::Window(const ScreenDef& def) : impl_(new Impl) {
  Impl& w = *impl_;
  State& s = screen::state();
  w.def = &def;
  w.rows = std::clamp(def.rows, 1, kRows);
  w.cols = std::clamp(def.cols, 1, kCols);
  // Keeps the whole window on the display: with 10 rows on a 25-row display the last possible top
  // is 16, so a requested 20 becomes 16.
  w.top = std::clamp(place_row(def.row, w.rows), 1, kRows - w.rows + 1);
  w.left = std::clamp(place_col(def.col, w.cols), 1, kCols - w.cols + 1);

  // The covered cells are saved row by row before anything is painted; the destructor puts them
  // back in the same order.
  w.saved.reserve(static_cast<std::size_t>(w.rows * w.cols));
  for (int r = 0; r < w.rows; ++r)
    for (int c = 0; c < w.cols; ++c) w.saved.push_back(s.display.cells[w.top + r - 1][w.left + c - 1]);
  w.saved_cursor_row = s.display.cursor_row;
  w.saved_cursor_col = s.display.cursor_col;
  w.saved_cursor_visible = s.display.cursor_visible;
  // The window must be on the list before the drawing below, because draw_bars() does nothing for
  // a window that is not on top.
  s.windows.push_back(&w);

  // The state is filled from the variables before draw_field() runs, as entries are drawn from
  // s.edit. Opening a window reads the variables and does not write them.
  w.fields.resize(def.fields.size());
  for (int n = 1; n <= w.field_count(); ++n) {
    const FieldDef& f = w.field(n);
    FieldState& fs = w.state(n);
    if (f.kind == FieldKind::kEntry) fs.edit = format(f.picture, f.var);
    if (f.kind == FieldKind::kChoice) fs.chosen = matching_item(f);
  }

  // The screen's contents in their fixed order: its own colour, painted
  // areas, frames, rules, texts, then the fields with their values.
  w.paint(1, 1, w.rows, w.cols, ' ', def.attr);
  for (const FillDef& f : def.fills) w.paint(f.row, f.col, f.rows, f.cols, ' ', f.attr);
  for (const BoxDef& b : def.boxes) {
    const bool dbl = b.style == FrameStyle::kDouble;
    const std::uint8_t tl = dbl ? glyph::kDoubleTopLeft : glyph::kSingleTopLeft;
    const std::uint8_t tr = dbl ? glyph::kDoubleTopRight : glyph::kSingleTopRight;
    const std::uint8_t bl = dbl ? glyph::kDoubleBottomLeft : glyph::kSingleBottomLeft;
    const std::uint8_t br = dbl ? glyph::kDoubleBottomRight : glyph::kSingleBottomRight;
    const std::uint8_t h = dbl ? glyph::kDoubleHorizontal : glyph::kSingleHorizontal;
    const std::uint8_t v = dbl ? glyph::kDoubleVertical : glyph::kSingleVertical;
    if (b.rows < 1 || b.cols < 1) continue;
    const int last_row = b.row + b.rows - 1, last_col = b.col + b.cols - 1;
    // The edges overlap at the corners, so the corner characters are painted after both.
    w.paint(b.row, b.col, 1, b.cols, h, b.attr);
    if (b.rows > 1) w.paint(last_row, b.col, 1, b.cols, h, b.attr);
    w.paint(b.row, b.col, b.rows, 1, v, b.attr);
    w.paint(b.row, last_col, b.rows, 1, v, b.attr);
    w.paint(b.row, b.col, 1, 1, tl, b.attr);
    w.paint(b.row, last_col, 1, 1, tr, b.attr);
    // In a box of one row the bottom corners would land on the top ones and replace them.
    if (b.rows > 1) {
      w.paint(last_row, b.col, 1, 1, bl, b.attr);
      w.paint(last_row, last_col, 1, 1, br, b.attr);
    }
    // Gaps are cut after the frame is complete, in the window's own colour. gap_col is a column of
    // the window, not an offset within the box.
    if (b.gap_col > 0 && b.gap_len > 0) w.paint(b.row, b.gap_col, 1, b.gap_len, ' ', def.attr);
    if (b.bottom_gap_col > 0 && b.bottom_gap_len > 0)
      w.paint(last_row, b.bottom_gap_col, 1, b.bottom_gap_len, ' ', def.attr);
  }
  for (const RuleDef& r : def.rules) {
    if (r.len < 1) continue;
    // The middle is painted over the full length and the ends then go over it. An end of 0 uses
    // the middle character; in a rule of length 1 the right end is painted last and stays.
    w.paint(r.row, r.col, 1, r.len, r.mid, r.attr);
    w.paint(r.row, r.col, 1, 1, r.left != 0 ? r.left : r.mid, r.attr);
    w.paint(r.row, r.col + r.len - 1, 1, 1, r.right != 0 ? r.right : r.mid, r.attr);
  }
  for (const TextDef& t : def.texts) w.put(t.row, t.col, t.text != nullptr ? t.text : "", t.attr);
  for (int n = 1; n <= w.field_count(); ++n) w.draw_field(n);
  // Drawing an entry or a choice item already leaves the bars drawn; this call serves windows
  // where no field did so. Bars have to follow the other contents because they save the colours
  // they cover.
  w.draw_bars();

  s.last_key = 0;
}

Window::~Window() {
  State& s = screen::state();
  auto it = std::find(s.windows.begin(), s.windows.end(), impl_);
  // A window that is no longer on the list was taken off by one below it, so its area is not put
  // back; only its Impl is freed.
  if (it != s.windows.end()) {
    // Windows opened above this one and not closed yet (only possible when
    // unwinding) go first, so that each area comes back in order.
    while (s.windows.back() != impl_) s.windows.pop_back();
    Impl& w = *impl_;
    std::size_t i = 0;
    for (int r = 0; r < w.rows; ++r)
      for (int c = 0; c < w.cols; ++c) s.display.cells[w.top + r - 1][w.left + c - 1] = w.saved[i++];
    s.display.cursor_row = w.saved_cursor_row;
    s.display.cursor_col = w.saved_cursor_col;
    s.display.cursor_visible = w.saved_cursor_visible;
    s.windows.pop_back();
    s.dirty = true;
  }
  delete impl_;
}

int Window::top() const { return impl_->top; }
int Window::left() const { return impl_->left; }
const ScreenDef& Window::def() const { return *impl_->def; }

void Window::cursor_off() {
  impl_->cursor_on = false;
  touch();
}

int Window::field() const { return impl_->completed; }
int Window::choice() const { return impl_->choice; }
int Window::keys_taken() const { return impl_->keys_taken; }

// Records the field in `next` and moves nothing itself. The number is brought into range, and is 1
// when the window has no fields.
void Window::select(int n) {
  int count = impl_->field_count();
  impl_->next = std::clamp(n, 1, std::max(count, 1));
}

// ---------------------------------------------------------------------------
// Fields and variables.

namespace {

// Keeps the length: "  ab " becomes "ab   ", and a text of blanks stays as it is.
std::string left_justified(std::string_view text) {
  std::size_t a = text.find_first_not_of(' ');
  std::string out = a == std::string_view::npos ? std::string() : std::string(text.substr(a));
  out.resize(text.size(), ' ');
  return out;
}

}  // namespace

// Writes the edit text to the variable and formats it back, so the field then shows what the
// variable really holds. Without a variable the edit text is left alone, not even justified.
void store_entry(Window::Impl& w, int n) {
  const FieldDef& f = w.field(n);
  FieldState& s = w.state(n);
  if (f.var.type == VarType::kNone || f.var.p == nullptr) return;
  if (f.marks & kLeftJustify) s.edit = left_justified(s.edit);
  store(f.picture, f.var, s.edit);
  s.edit = format(f.picture, f.var);
}

void Window::update(int first, int last) {
  Impl& w = *impl_;
  auto [a, b] = field_range(w.field_count(), first, last);
  for (int n = a; n <= b; ++n) {
    const FieldDef& f = w.field(n);
    FieldState& s = w.state(n);
    if (f.kind == FieldKind::kEntry) {
      store_entry(w, n);
      w.draw_entry(n, w.active == n);
    } else if (f.kind == FieldKind::kChoice && s.chosen >= 0) {
      store_choice(f, s.chosen);
    }
  }
}

// The opposite direction to update(): the variables replace the fields' state, so typing not
// stored before this call is lost.
void Window::display(int first, int last) {
  Impl& w = *impl_;
  auto [a, b] = field_range(w.field_count(), first, last);
  for (int n = a; n <= b; ++n) {
    const FieldDef& f = w.field(n);
    FieldState& s = w.state(n);
    if (f.kind == FieldKind::kEntry) {
      s.edit = format(f.picture, f.var);
    } else if (f.kind == FieldKind::kChoice) {
      s.chosen = matching_item(f);
      // The active field keeps its highlighted item, so a refresh does not move the user's place.
      if (w.active != n) s.hilite = -1;
    }
    w.draw_field(n);
  }
}

// Clears the variable as well as what is shown. A field without a variable has just its state
// cleared.
void Window::erase(int first, int last) {
  Impl& w = *impl_;
  auto [a, b] = field_range(w.field_count(), first, last);
  for (int n = a; n <= b; ++n) {
    const FieldDef& f = w.field(n);
    FieldState& s = w.state(n);
    if (f.kind == FieldKind::kEntry) {
      if (f.var.p != nullptr) blank_var(f.var);
      // A negative picture width would turn into a huge size_t, so it counts as 0.
      s.edit.assign(static_cast<std::size_t>(std::max(f.picture.width, 0)), ' ');
    } else if (f.kind == FieldKind::kChoice) {
      if (f.var.p != nullptr) blank_var(f.var);
      // With -1 a later update() leaves the blanked variable alone instead of storing the old
      // choice again.
      s.chosen = -1;
      if (w.active != n) s.hilite = -1;
    }
    w.draw_field(n);
  }
}

// ---------------------------------------------------------------------------
// Drawing inside the window.

void Window::show(int row, int col, std::string_view text, int attr) {
  BarsLifted lifted(*impl_);
  impl_->put(row, col, text, attr);
}

void Window::blank(int row, int col, int rows, int cols, int attr) {
  BarsLifted lifted(*impl_);
  impl_->paint(row, col, rows, cols, ' ', attr);
}

void Window::scroll(int row, int col, int rows, int cols, int lines) {
  Impl& w = *impl_;
  // After this clipping the loops visit only positions inside the window, which is why they use
  // cell() without a null check.
  int r0 = std::max(row, 1), r1 = std::min(row + rows - 1, w.rows);
  int c0 = std::max(col, 1), c1 = std::min(col + cols - 1, w.cols);
  if (r0 > r1 || c0 > c1 || lines == 0) return;
  BarsLifted lifted(w);
  const int height = r1 - r0 + 1;
  // Nothing would remain in view, and the copy loops below need a shift smaller than the height.
  if (lines >= height || -lines >= height) {
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c) w.cell(r, c)->ch = ' ';
    touch();
    return;
  }
  if (lines > 0) {
    // Goes from the top down so that each row is read before it is overwritten; the downward case
    // runs from the bottom up for the same reason.
    for (int r = r0; r <= r1 - lines; ++r)
      for (int c = c0; c <= c1; ++c) *w.cell(r, c) = *w.cell(r + lines, c);
    for (int r = r1 - lines + 1; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c) w.cell(r, c)->ch = ' ';
  } else {
    const int down = -lines;
    for (int r = r1; r >= r0 + down; --r)
      for (int c = c0; c <= c1; ++c) *w.cell(r, c) = *w.cell(r - down, c);
    for (int r = r0; r < r0 + down; ++r)
      for (int c = c0; c <= c1; ++c) w.cell(r, c)->ch = ' ';
  }
  touch();
}

// Positions outside the window add nothing, so the result can be shorter than len.
std::string Window::text_at(int row, int col, int len) const {
  std::string out;
  for (int i = 0; i < len; ++i)
    if (const Cell* c = impl_->cell(row, col + i)) out += static_cast<char>(c->ch);
  return out;
}

int Window::bar(int field) const {
  // 0 marks an invalid field number; set_bar() stores rows from 1 up.
  if (field < 1 || field > impl_->field_count()) return 0;
  return impl_->state(field).bar;
}

void Window::set_bar(int field, int row) {
  Impl& w = *impl_;
  if (field < 1 || field > w.field_count()) return;
  const FieldDef& f = w.field(field);
  if (f.kind != FieldKind::kList) return;
  // Has to come before the change: lift_bars() gives the colours back to the row that s.bar names.
  // The new row is brought into the list, so with 5 rows 9 becomes 5 and 0 becomes 1.
  w.lift_bars();
  w.state(field).bar = std::clamp(row, 1, std::max(f.rows, 1));
  w.draw_bars();
}

void Window::set_wait_when_blank(int field, bool wait) {
  Impl& w = *impl_;
  // A field that does not exist or is not a list is ignored without notice.
  if (field < 1 || field > w.field_count() || w.field(field).kind != FieldKind::kList) return;
  w.state(field).wait_when_blank = wait;
}

}  // namespace screen
