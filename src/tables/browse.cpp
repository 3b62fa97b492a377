#include "tables/browse.h"

#include <algorithm>

#include "screen/keys.h"
#include "screen/procedures.h"
#include "store/shared.h"

namespace tables {

namespace {

using store::WRK;
namespace action = store::action;
namespace key = screen::key;

constexpr int kPlaceholderField = 1;
constexpr int kListField = 2;

bool failed() { return store::error_code() != store::err::kOk; }

}  // namespace

BrowseTable::BrowseTable(const TableDef& def)
    : SAVEDACTION(WRK.ACTION),
      def_(def),
      file_(*def.file),
      key_(*def.key),
      window_(*def.window),
      has_form_(def.form != nullptr) {
  window_.cursor_off();
  BARROW = 1;
}

void BrowseTable::start() {
  if (WRK.ACTION == action::kLookup) {
    // An empty file has nothing to locate; the first turn handles it.
    if (key_.records() == 0) return;
    LOCATE();
    file_.get(static_cast<store::Position>(HILITEPTR));
  } else {
    file_.set_order(key_);
    FILLPAGE();
  }
}

void BrowseTable::run() {
  for (;;) {
    begin_turn();
    if (ROWSUSED == 0 && !empty_file_step()) return;

    window_.set_bar(kListField, BARROW);
    screen::alert_clear();
    screen::alert(key::kCtrlEsc);
    screen::alert(key::kCtrlEnter);
    const int completed = window_.accept();
    const int last = screen::last_key();
    if (last == key::kCtrlEsc) return;
    if (completed == kPlaceholderField) {
      if (last == key::kEsc) return;
      if (last == key::kCtrlEnter) {
        window_.update();
        window_.select(kListField);
      }
      continue;
    }
    BARROW = static_cast<std::uint8_t>(window_.bar(kListField));
    if (act(last)) return;
  }
}

void BrowseTable::begin_turn() {
  ROWSUSED = static_cast<std::int32_t>(std::min<std::uint32_t>(key_.records(), def_.PAGESIZE));
  WRK.ACTION = SAVEDACTION;
  HILITEPTR = 0;
}

// The file has no entries in the browse key: offer the add form. Returns
// false when the table is to be left.
bool BrowseTable::empty_file_step() {
  if (!has_form_) {
    WRK.ACTION = action::kAdd;
    return false;
  }
  file_.clear();
  WRK.ACTION = action::kAdd;
  if (def_.preset != nullptr && !def_.preset()) {
    screen::beep();
    return false;
  }
  screen::call(def_.form);
  if (key_.records() == 0) {
    // Nothing was added. A form that reports a write it could not make
    // (the user continued after the stop message) must not look like a pick.
    if (WRK.ACTION == action::kDone) WRK.ACTION = action::kAdd;
    return false;
  }
  FILLROW();
  file_.set_order(key_);
  FILLPAGE();
  BARROW = 1;
  ROWSUSED = static_cast<std::int32_t>(std::min<std::uint32_t>(key_.records(), def_.PAGESIZE));
  // Input resumes in the table's own mode, never with the form's answer.
  WRK.ACTION = SAVEDACTION;
  return true;
}

bool BrowseTable::act(int k) {
  switch (k) {
    case key::kIns:
      insert();
      return false;
    case key::kEnter:
    case key::kCtrlEnter:
      return change_or_pick(k);
    case key::kDel:
      remove();
      return false;
    case key::kDown:
      line_down();
      return false;
    case key::kUp:
      line_up();
      return false;
    case key::kPgDn:
      page_down();
      return false;
    case key::kCtrlPgDn:
      last_page();
      return false;
    case key::kPgUp:
      page_up();
      return false;
    case key::kCtrlPgUp:
      first_page();
      return false;
    default:
      return false;  // Backspace, letters and the rest: nothing happens
  }
}

// ---------------------------------------------------------------------------
// Page routines.

void BrowseTable::fill_row(int row) {
  const int window_row = def_.list_row + row - 1;
  for (const Column& c : def_.columns) {
    std::string text = c.compose != nullptr ? c.compose() : screen::format(c.picture, c.var);
    text.resize(static_cast<std::size_t>(c.picture.width), ' ');
    window_.show(window_row, c.col, text);
  }
}

void BrowseTable::FILLROW() { fill_row(BARROW); }

void BrowseTable::FILLPAGE() {
  const int page = def_.PAGESIZE;
  file_.skip(page - 1);
  key_ok();
  const bool short_of_a_page = file_.end_of_file();
  key_ok();
  if (short_of_a_page) {
    // Fewer than a page follow: show the last page of the file instead.
    file_.set_order(key_);
    file_.skip(-page);
  } else {
    file_.skip(-(page - 1));
  }
  key_ok();

  const std::uint8_t kept = BARROW;
  int noted = 0;
  for (int row = 1; row <= page; ++row) {
    const bool at_end = file_.end_of_file();
    if (!key_ok() || at_end) break;
    if (!read_next()) {
      blank_row(row);
      continue;
    }
    BARROW = static_cast<std::uint8_t>(row);
    FILLROW();
    if (HILITEPTR != 0 && file_.position() == static_cast<store::Position>(HILITEPTR))
      noted = row;
  }
  BARROW = noted != 0 ? static_cast<std::uint8_t>(noted) : kept;
  file_.clear();

  const std::uint32_t entries = key_.records();
  if (entries < static_cast<std::uint32_t>(page)) {
    const int n = static_cast<int>(entries);
    window_.blank(def_.list_row + n, def_.list_col, page - n, def_.bar_width);
  }
}

// A record that cannot be read (a damaged slot) keeps its place in the list
// as a blank row: the reading position steps onto its entry without reading
// it, so the rows below stay in step with the file. The bar never rests on a
// blank row, so such a record is neither picked nor handed to a form. The
// first damaged record of the file in a session is told in the stop message,
// as is a key that cannot be stepped over.
bool BrowseTable::read_next() {
  file_.next();
  if (!failed()) return true;
  tell_damage(file_);
  file_.skip(1);
  key_ok();
  return false;
}

bool BrowseTable::read_previous() {
  file_.previous();
  if (!failed()) return true;
  tell_damage(file_);
  file_.skip(-1);
  key_ok();
  return false;
}

// After a step through the browse key: a key page that cannot be read is
// told once in the stop message. False when the step failed.
bool BrowseTable::key_ok() {
  if (!failed()) return true;
  tell_damage(file_);
  return false;
}

void BrowseTable::blank_row(int row) {
  window_.blank(def_.list_row + row - 1, def_.list_col, 1, def_.bar_width);
}

// FETCHROW, and whether the highlighted record was read. When it was not,
// no form and no pick may work on it (the file's current record would be
// another one): a beep, and the position goes back to the last row.
bool BrowseTable::fetch_highlighted() {
  FETCHROW();
  if (!failed()) return true;
  tell_damage(file_);
  screen::beep();
  file_.skip(ROWSUSED - BARROW + 1);  // the failed read left it before the row
  return false;
}

void BrowseTable::FETCHROW() {
  file_.skip(-(ROWSUSED - BARROW + 1));
  file_.next();
}

void BrowseTable::LOCATE() {
  file_.set_order(key_, store::kFromBuffer);
  if (file_.end_of_file())
    file_.previous();  // the value lies beyond the last entry: take the last
  else
    file_.next();
  HILITEPTR = static_cast<std::int32_t>(file_.position());
  file_.skip(-1);
  FILLPAGE();
}

// From the highlighted record back to the record of the last used row.
void BrowseTable::back_to_last_row() { file_.skip(ROWSUSED - BARROW); }

// The form wrote the record in the buffer: the page starts at it, bar on it,
// at that very record among others of the same key value.
void BrowseTable::rebuild_at_current() {
  const store::Position written = file_.position();
  HILITEPTR = static_cast<std::int32_t>(written);
  file_.set_order(key_, written);
  file_.skip(-1);
  FILLPAGE();
}

// Rebuilds the page with `record` `rows_before` rows below its top row (or
// as the last page near the end of the file), bar on it. A form that did
// not write may still have read the table's file (a unique-key test), so
// the page is always anchored again on the record instead of trusting the
// reading position.
void BrowseTable::rebuild_around(store::Position record, int rows_before) {
  file_.get(record);
  if (failed()) {
    // The record is gone: the first page is the one place known to exist.
    file_.set_order(key_);
    HILITEPTR = 0;
    BARROW = 1;
    FILLPAGE();
    return;
  }
  file_.set_order(key_, record);
  file_.skip(-(1 + rows_before));
  HILITEPTR = static_cast<std::int32_t>(record);
  FILLPAGE();
}

// ---------------------------------------------------------------------------
// Keys.

void BrowseTable::insert() {
  file_.clear();
  WRK.ACTION = action::kAdd;
  if (!has_form_) return;

  // The highlighted record, to anchor the page on when nothing is added.
  store::Position highlighted = 0;
  FETCHROW();
  if (!failed()) highlighted = file_.position();  // else the page is rebuilt from the top
  file_.clear();
  if (def_.preset != nullptr && !def_.preset()) {
    screen::beep();
    rebuild_around(highlighted, BARROW - 1);
    return;
  }

  screen::call(def_.form);
  if (WRK.ACTION == action::kDone)
    rebuild_at_current();
  else
    rebuild_around(highlighted, def_.unadded_starts_page ? 0 : BARROW - 1);
}

bool BrowseTable::change_or_pick(int k) {
  if (!fetch_highlighted()) return false;
  if (WRK.ACTION == action::kLookup && k == key::kEnter) {
    WRK.ACTION = action::kDone;
    return true;
  }
  WRK.ACTION = action::kChange;
  if (!has_form_) {
    back_to_last_row();
    return false;
  }
  const store::Position highlighted = file_.position();
  screen::call(def_.form);
  if (WRK.ACTION == action::kDone)
    rebuild_at_current();  // its place in the order may have moved
  else
    rebuild_around(highlighted, BARROW - 1);
  return false;
}

void BrowseTable::remove() {
  if (!fetch_highlighted()) return;
  WRK.ACTION = action::kDelete;
  if (!has_form_) {
    back_to_last_row();
    return;
  }
  const store::Position highlighted = file_.position();
  screen::call(def_.form);
  if (WRK.ACTION == action::kDone) {
    // The same first record starts the page; the bar keeps its row.
    file_.skip(-static_cast<long>(BARROW));
    FILLPAGE();
  } else {
    rebuild_around(highlighted, BARROW - 1);
  }
}

void BrowseTable::line_down() {
  const bool at_end = file_.end_of_file();
  if (!key_ok() || at_end) return;
  const bool read = read_next();
  if (!read && failed()) return;  // not even passed over: the page stays
  window_.scroll(def_.list_row, def_.list_col, def_.PAGESIZE, def_.bar_width, 1);
  if (read) fill_row(def_.PAGESIZE);  // an unreadable record scrolls in blank
}

void BrowseTable::line_up() {
  const int page = def_.PAGESIZE;
  file_.skip(-(page - 1));  // to the record of the top row
  const bool at_beginning = file_.beginning_of_file();
  if (key_ok() && !at_beginning) {
    // A previous record that cannot be read scrolls in as a blank row, its
    // entry passed over without reading (reading forward instead would
    // leave the position one past the last row). Should even that fail,
    // the position has not moved and the page stays as it is.
    const bool read = read_previous();
    if (read || !failed()) {
      window_.scroll(def_.list_row, def_.list_col, page, def_.bar_width, -1);
      if (read) fill_row(1);
    }
  }
  file_.skip(page - 1);
}

void BrowseTable::page_down() {
  const bool at_end = file_.end_of_file();
  key_ok();
  if (at_end)
    BARROW = static_cast<std::uint8_t>(ROWSUSED);
  else
    FILLPAGE();
}

void BrowseTable::last_page() {
  BARROW = static_cast<std::uint8_t>(ROWSUSED);
  const bool at_end = file_.end_of_file();
  if (!key_ok() || at_end) return;
  file_.set_order(key_);
  file_.skip(-def_.PAGESIZE);
  FILLPAGE();
}

void BrowseTable::page_up() {
  const int page = def_.PAGESIZE;
  file_.skip(-(page - 1));
  const bool at_beginning = file_.beginning_of_file();
  key_ok();
  if (at_beginning) {
    BARROW = 1;  // the first record is already on the top row
    file_.skip(page - 1);
  } else {
    file_.skip(-(page + 1));
    FILLPAGE();
  }
}

void BrowseTable::first_page() {
  file_.set_order(key_);
  BARROW = 1;
  FILLPAGE();
}

bool tell_damage(const store::File& file) {
  std::string tell;
  if (!store::damaged_read(file, tell)) return false;
  if (!tell.empty()) screen::stop_message(tell);
  return true;
}

void browse(const TableDef& def) {
  BrowseTable table(def);
  table.start();
  table.run();
}

}  // namespace tables
