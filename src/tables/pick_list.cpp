#include "tables/pick_list.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "screen/keys.h"
#include "screen/procedures.h"
#include "screen/services.h"
#include "screen/window.h"
#include "store/shared.h"

namespace tables {

namespace {

using store::WRK;
namespace action = store::action;
namespace key = screen::key;

constexpr int kPlaceholderField = 1;
constexpr int kListField = 2;
constexpr std::int32_t kNoEntry = -1;  // a highlight request that matches no entry

void* system_reallocate(void* block, std::size_t bytes) {
  if (bytes == 0) {
    std::free(block);
    return nullptr;
  }
  return std::realloc(block, bytes);
}

Reallocate g_reallocate = system_reallocate;
std::size_t g_in_use = 0;
std::size_t g_peak = 0;

char fold(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool flagged(const PickListDef& def) { return static_cast<const char*>(def.flag.p)[0] == 'Y'; }

// The entry of the file's current record: its position and its sort text,
// upper-cased and blank-padded.
PickEntry entry_of_current(const PickListDef& def) {
  PickEntry e;
  e.position = static_cast<std::int32_t>(def.file->position());
  std::memset(e.sort, ' ', sizeof e.sort);
  const char* text = static_cast<const char*>(def.sort.p);
  for (std::size_t i = 0; i < def.sort.size; ++i) e.sort[i] = fold(text[i]);
  return e;
}

}  // namespace

void set_entry_memory(Reallocate reallocate) {
  g_reallocate = reallocate != nullptr ? reallocate : system_reallocate;
}
std::size_t entry_memory_in_use() { return g_in_use; }
std::size_t entry_memory_peak() { return g_peak; }
void reset_entry_memory_peak() { g_peak = g_in_use; }

// ---------------------------------------------------------------------------
// The list of entries.

PickEntries::~PickEntries() { clear(); }

bool PickEntries::grow_to(std::size_t capacity) {
  void* block = g_reallocate(data_, capacity * sizeof(PickEntry));
  if (block == nullptr && capacity > 0) return false;  // the old block stays
  g_in_use = g_in_use - capacity_ * sizeof(PickEntry) + capacity * sizeof(PickEntry);
  g_peak = std::max(g_peak, g_in_use);
  data_ = static_cast<PickEntry*>(block);
  capacity_ = capacity;
  return true;
}

void PickEntries::reserve(std::size_t count) {
  if (count > capacity_) grow_to(count);
}

// Doubles the room when it runs out; when memory is too short for that,
// tries room for just one more entry before giving up.
bool PickEntries::append(const PickEntry& entry) {
  if (size_ == capacity_) {
    const std::size_t doubled = capacity_ == 0 ? 16 : capacity_ * 2;
    if (!grow_to(doubled) && !grow_to(size_ + 1)) return false;
  }
  data_[size_++] = entry;
  return true;
}

void PickEntries::remove(std::int32_t n) {
  if (n < 1 || n > size()) return;
  std::memmove(data_ + (n - 1), data_ + n, (size_ - static_cast<std::size_t>(n)) * sizeof(PickEntry));
  --size_;
}

void PickEntries::sort() {
  std::sort(data_, data_ + size_, [](const PickEntry& a, const PickEntry& b) {
    const int c = std::memcmp(a.sort, b.sort, sizeof a.sort);
    return c != 0 ? c < 0 : a.position < b.position;
  });
}

void PickEntries::shrink() {
  if (size_ < capacity_) grow_to(size_);
}

void PickEntries::clear() {
  if (data_ != nullptr) grow_to(0);
  data_ = nullptr;
  size_ = 0;
  capacity_ = 0;
}

int load_entries(const PickListDef& def, PickEntries& entries) {
  store::File& file = *def.file;
  entries.clear();
  file.clear();
  // Room for every record at once: the list is then one block, never
  // copied, and given back down to the flagged ones at the end.
  entries.reserve(file.records());
  int left_out = 0;
  file.set_order();
  while (!file.end_of_file()) {
    file.next();
    if (failed()) {
      // A record that cannot be read is not listed; step over it. The
      // first of the file in a session is told.
      tell_damage(file);
      file.skip(1);
      if (failed()) break;
      continue;
    }
    if (flagged(def) && !entries.append(entry_of_current(def))) ++left_out;
  }
  entries.shrink();
  return left_out;
}

// ---------------------------------------------------------------------------
// One call of a pick list.

namespace {

class PickList {
 public:
  explicit PickList(const PickListDef& def)
      : def_(def), file_(*def.file), window_(*def.window), SAVEDACTION(WRK.ACTION) {
    window_.cursor_off();
  }

  void run();

 private:
  bool act(int key);
  void empty_list_step();
  void add_entry();
  void load();
  void reload();
  void sort_and_find();
  void show_page();
  void show_row();
  bool get_entry();
  bool get_entry_or_reload();
  void change_or_pick_failed();
  void call_form();

 public:
  // The keys acted on, which act_on_list_key() calls.
  void insert();
  bool change_or_pick(int key);
  void remove();
  void line_down();
  void line_up();
  void page_down();
  void last_page();
  void page_up();
  void first_page();

 private:
  std::int32_t E() const { return entries_.size(); }

  const PickListDef& def_;
  store::File& file_;
  screen::Window window_;
  PickEntries entries_;
  PickEntry entry_{};  // the entry buffer; its position doubles as the highlight request

 public:
  std::int16_t SAVEDACTION;
  std::uint8_t BARROW = 1;
  std::int32_t TOPENTRY = 1;
  // Set until the list is found empty: the first arrival on the
  // placeholder loads the list, a later one with the flag clear leaves.
  bool LOADED = true;
};

void PickList::run() {
  for (;;) {
    WRK.ACTION = SAVEDACTION;
    window_.set_bar(kListField, std::max<int>(BARROW, 1));
    // An empty list is passed (the form is offered, or the table left); a
    // list whose shown records cannot be read still takes the keys.
    window_.set_wait_when_blank(kListField, E() > 0);
    screen::alert_clear();
    screen::alert(key::kCtrlEsc);
    screen::alert(key::kCtrlEnter);
    const int completed = window_.accept();
    const int last = screen::last_key();
    WRK.MESSAGE.clear();
    if (last == key::kCtrlEsc) break;
    if (completed == kPlaceholderField) {
      if (last == key::kEsc || !LOADED) break;
      TOPENTRY = 1;
      BARROW = 1;
      load();
      LOADED = true;
      if (last == key::kCtrlEnter) {
        window_.update();
        window_.select(kListField);
      }
      continue;
    }
    BARROW = static_cast<std::uint8_t>(window_.bar(kListField));
    if (E() == 0) {
      empty_list_step();
      continue;
    }
    if (act(last)) return;  // the pick; the list was emptied
  }
  entries_.clear();
}

// Nothing is listed: the form (when there is one) is offered once; if the
// list is still empty afterwards, the next input leaves the table.
void PickList::empty_list_step() {
  if (def_.form != nullptr) {
    file_.clear();
    WRK.ACTION = action::kAdd;
    screen::call(def_.form);
    if (WRK.ACTION == action::kDone) {
      add_entry();
      sort_and_find();
      show_page();
    }
  }
  if (E() == 0) {
    LOADED = false;
    window_.select(kPlaceholderField);
  }
}

// Backspace, letters and the keys not acted on do nothing.
bool PickList::act(int k) { return act_on_list_key(*this, k); }

// ---------------------------------------------------------------------------
// The list routines.

// The file's current record joins the list when it is flagged. Memory
// running out drops this entry only: the message says so, a beep, and
// loading goes on.
void PickList::add_entry() {
  if (!flagged(def_)) return;
  entry_ = entry_of_current(def_);
  if (!entries_.append(entry_)) {
    WRK.MESSAGE.set(store::error_text_for(store::err::kInsufficientMemory));
    screen::beep();
  }
}

// Every flagged record of the file, sorted; the first page, the bar on the
// row it had. Each entry that memory had no room for was left out with the
// message and a beep, and loading went on with the next record.
void PickList::load() {
  const int left_out = load_entries(def_, entries_);
  for (int i = 0; i < left_out; ++i) {
    WRK.MESSAGE.set(store::error_text_for(store::err::kInsufficientMemory));
    screen::beep();
  }
  sort_and_find();
  TOPENTRY = 1;
  entry_.position = kNoEntry;
  show_page();
}

// After a record of the list could not be read: the list is built again
// from the file and shows its last page, bar on the last entry.
void PickList::reload() {
  load();
  entry_.position = kNoEntry;
  sort_and_find();
  show_page();
}

void PickList::sort_and_find() {
  const std::int32_t kept = entry_.position;
  entries_.sort();
  for (TOPENTRY = 1; TOPENTRY <= E(); ++TOPENTRY) {
    entry_ = entries_.at(TOPENTRY);
    if (entry_.position == kept) return;
  }
}

void PickList::show_page() {
  const int page = def_.PAGESIZE;
  if (TOPENTRY > E() - page + 1) TOPENTRY = E() - page + 1;
  if (TOPENTRY < 1) TOPENTRY = 1;

  const std::int32_t request = entry_.position;
  const std::uint8_t kept = BARROW;
  int noted = 0;
  for (int row = 1; row <= page; ++row) {
    BARROW = static_cast<std::uint8_t>(row);
    show_row();
    if (entry_.position != 0 && entry_.position == request) noted = row;
  }
  BARROW = noted != 0 ? static_cast<std::uint8_t>(noted) : kept;
  if (BARROW > E()) BARROW = static_cast<std::uint8_t>(std::max<std::int32_t>(E(), 1));

  file_.clear();
  if (E() < page) {
    const int n = static_cast<int>(E());
    window_.blank(def_.list_row + n, def_.list_col, page - n, def_.bar_width);
  }
}

// Writes row BARROW from its entry's record. A record that cannot be read
// shows as a blank row (the bar passes over it), never as what the row
// showed before.
void PickList::show_row() {
  entry_.position = 0;
  const std::int32_t n = TOPENTRY + BARROW - 1;
  if (n < 1 || n > E()) return;  // beyond the last entry: show_page blanks it
  const int window_row = def_.list_row + BARROW - 1;
  file_.get(static_cast<store::Position>(entries_.at(n).position));
  if (failed()) {
    window_.blank(window_row, def_.list_col, 1, def_.bar_width);
    return;
  }
  entry_ = entries_.at(n);
  for (const Column& c : def_.columns) {
    std::string text = c.compose != nullptr ? c.compose() : screen::format(c.picture, c.var);
    text.resize(static_cast<std::size_t>(c.picture.width), ' ');
    window_.show(window_row, c.col, text);
  }
}

bool PickList::get_entry() {
  const std::int32_t n = TOPENTRY + BARROW - 1;
  if (n < 1 || n > E()) return false;
  entry_ = entries_.at(n);
  file_.get(static_cast<store::Position>(entry_.position));
  return !failed();
}

// Get entry; when the record cannot be read, the error goes to the message,
// the list field is selected again and the list is loaded again.
bool PickList::get_entry_or_reload() {
  if (get_entry()) return true;
  const std::string text =
      failed() ? store::error_text() : std::string(store::error_text_for(store::err::kRecordNotFound));
  reload();
  WRK.MESSAGE.set(text);
  window_.select(kListField);
  return false;
}

// ---------------------------------------------------------------------------
// Keys.

bool PickList::change_or_pick(int k) {
  if (!get_entry_or_reload()) return false;
  if (WRK.ACTION == action::kLookup && k == key::kEnter) {
    WRK.ACTION = action::kDone;
    entries_.clear();
    return true;
  }
  WRK.ACTION = action::kChange;
  if (def_.form == nullptr) return false;
  const std::int32_t n = TOPENTRY + BARROW - 1;
  screen::call(def_.form);
  if (WRK.ACTION == action::kDone) {
    // Its place in the order may have moved, and an activity no longer
    // flagged drops out.
    entries_.remove(n);
    add_entry();
    sort_and_find();
    show_page();
  }
  return false;
}

void PickList::insert() {
  file_.clear();
  WRK.ACTION = action::kAdd;
  if (def_.form == nullptr) return;
  screen::call(def_.form);
  if (WRK.ACTION == action::kDone) {
    add_entry();
    sort_and_find();
    show_page();
  }
}

void PickList::remove() {
  if (!get_entry_or_reload()) return;
  WRK.ACTION = action::kDelete;
  if (def_.form == nullptr) return;
  const std::int32_t n = TOPENTRY + BARROW - 1;
  screen::call(def_.form);
  if (WRK.ACTION == action::kDone) {
    // The same first entry where it can, the bar on the same row or on the
    // last entry.
    entries_.remove(n);
    show_page();
  }
}

void PickList::line_down() {
  if (TOPENTRY > E() - def_.PAGESIZE) return;  // no entry follows the page
  window_.scroll(def_.list_row, def_.list_col, def_.PAGESIZE, def_.bar_width, 1);
  ++TOPENTRY;
  BARROW = static_cast<std::uint8_t>(def_.PAGESIZE);
  show_row();
  file_.clear();
}

void PickList::line_up() {
  if (TOPENTRY <= 1) return;
  --TOPENTRY;
  window_.scroll(def_.list_row, def_.list_col, def_.PAGESIZE, def_.bar_width, -1);
  BARROW = 1;
  show_row();
  file_.clear();
}

void PickList::page_down() {
  if (TOPENTRY >= E() - def_.PAGESIZE + 1) BARROW = static_cast<std::uint8_t>(def_.PAGESIZE);
  TOPENTRY += def_.PAGESIZE;
  entry_.position = kNoEntry;
  show_page();
}

void PickList::last_page() {
  TOPENTRY = E() - def_.PAGESIZE + 1;
  BARROW = static_cast<std::uint8_t>(def_.PAGESIZE);
  entry_.position = kNoEntry;
  show_page();
}

void PickList::page_up() {
  if (TOPENTRY == 1) BARROW = 1;
  TOPENTRY -= def_.PAGESIZE;
  entry_.position = kNoEntry;
  show_page();
}

void PickList::first_page() {
  TOPENTRY = 1;
  BARROW = 1;
  entry_.position = kNoEntry;
  show_page();
}

}  // namespace

void pick(const PickListDef& def) {
  PickList list(def);
  list.run();
}

}  // namespace tables
