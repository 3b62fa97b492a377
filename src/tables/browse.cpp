#include "tables/browse.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "screen/keys.h"
#include "screen/procedures.h"
#include "screen/services.h"
#include "store/schema.h"
#include "store/shared.h"

namespace tables {

namespace {

using store::WRK;
namespace action = store::action;
namespace key = screen::key;

constexpr int kPlaceholderField = 1;
constexpr int kListField = 2;

// Keys that type a character: code page 437 codes 32 to 126 and 128 to 255.
bool printable(int k) { return (k >= 32 && k <= 126) || (k >= 128 && k <= 255); }

std::int64_t steady_milliseconds() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

FindClock find_clock = steady_milliseconds;

// Keys typed to find further apart than this start a new text.
constexpr std::int64_t kFindPauseMilliseconds = 1000;

// Writes a packed decimal number of `bytes` bytes holding `digits` digits,
// laid out as store::Packed keeps it: the sign nibble (0, or 0xF when
// negative), then the digits, most significant first.
void put_packed(unsigned char* p, std::size_t bytes, unsigned digits, std::uint64_t value,
                bool negative) {
  std::memset(p, 0, bytes);
  const std::size_t nibbles = bytes * 2;
  for (std::size_t i = nibbles - 1; i >= 1; --i) {
    unsigned nibble = 0;
    if (nibbles - i <= digits) {
      nibble = static_cast<unsigned>(value % 10);
      value /= 10;
    }
    p[i / 2] |= static_cast<unsigned char>(nibble << ((i % 2) != 0 ? 0 : 4));
  }
  if (negative) p[0] |= 0xF0;
}

}  // namespace

void set_find_clock(FindClock clock) {
  find_clock = clock != nullptr ? clock : steady_milliseconds;
}

bool put_find_value(store::Key& key, std::string_view text) {
  namespace schema = store::schema;
  const schema::FileDef& file = schema::file_def(key.file().index());
  const schema::KeyDef& k = file.keys[key.index()];
  const schema::FieldDef& first = file.fields[k.components[0]];
  unsigned char* record = key.file().buffer();

  if (first.type == schema::FieldType::kText) {
    if (text.size() > first.bytes) return false;
    std::memset(record + first.offset, ' ', first.bytes);
    std::memcpy(record + first.offset, text.data(), text.size());
  } else {
    if (text.size() > first.digits) return false;
    std::uint64_t value = 0;
    for (char c : text) {
      if (c < '0' || c > '9') return false;
      value = value * 10 + static_cast<unsigned>(c - '0');
    }
    put_packed(record + first.offset, first.bytes, first.digits, value, false);
  }
  // The other fields of the key at their lowest, so that every record whose
  // first field equals the text is at or after the value.
  for (int i = 1; i < k.component_count; ++i) {
    const schema::FieldDef& f = file.fields[k.components[i]];
    if (f.type == schema::FieldType::kText) {
      std::memset(record + f.offset, 0, f.bytes);
    } else {
      std::uint64_t largest = 0;
      for (unsigned d = 0; d < f.digits; ++d) largest = largest * 10 + 9;
      put_packed(record + f.offset, f.bytes, f.digits, largest, true);
    }
  }
  return true;
}

BrowseTable::BrowseTable(const TableDef& def)
    : SAVEDACTION(WRK.ACTION),
      def_(def),
      file_(*def.file),
      key_(*def.key),
      window_(*def.window),
      has_form_(def.form != nullptr) {
  window_.cursor_off();
  // Input reaches the list only while the key has entries; a page of them
  // that cannot be read still takes the keys instead of being passed (the
  // table would otherwise never wait for a key again).
  window_.set_wait_when_blank(kListField, true);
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
    // The text typed to find goes on only from one key the table acts on
    // to the next: a key the list field took itself (a move of the bar,
    // help, a beep) or a move to the placeholder ends it.
    if (completed != kListField || window_.keys_taken() != 1) find_text_.clear();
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
  if (printable(k)) {
    find_typed(k);
    return false;
  }
  if (k == key::kBackspace) {
    find_back();
    return false;
  }
  find_text_.clear();  // any other key ends the text typed to find
  return act_on_list_key(*this, k);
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

// A character typed on the list: added to the text so far, or starting a
// new text after a pause, and the page opens on the first record at or
// after it. A character the key's first field cannot take (a letter where
// the key is a number, one too many) beeps and changes nothing.
void BrowseTable::find_typed(int k) {
  const std::int64_t now = find_clock();
  std::string text = now - find_typed_at_ > kFindPauseMilliseconds ? std::string() : find_text_;
  text.push_back(static_cast<char>(k));
  if (!put_find_value(key_, text)) {
    screen::beep();
    return;
  }
  find_text_ = std::move(text);
  find_typed_at_ = now;
  LOCATE();
}

// Backspace on the list: the text loses its last character and the page
// opens on the first record at or after what is left; when the last
// character goes, that is the first record. With no text typed, or after a
// pause of over a second, which has ended the text, nothing happens.
void BrowseTable::find_back() {
  const std::int64_t now = find_clock();
  if (now - find_typed_at_ > kFindPauseMilliseconds) find_text_.clear();
  if (find_text_.empty()) return;
  find_text_.pop_back();
  find_typed_at_ = now;
  put_find_value(key_, find_text_);  // a shorter text always fits
  LOCATE();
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
