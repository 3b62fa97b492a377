// The pick list: a table window like the browse table's that lists the
// records of a file flagged "Y", sorted in memory by one text field, and
// browses that list instead of the file's key order.
//
// A pick list is a PickListDef (the file, its flag field, the field it sorts
// by, the columns of a list row, the update form or none) on a TableLayout
// window, the same builder the browse tables use. Each call loads the
// flagged records into an in-memory list of (record position, upper-cased
// sort text), 24 bytes an entry, sorts it, and shows one page of it; each
// shown row reads its record again by position. The list lives for one call
// and is loaded again only at the start, after a record of the list could
// not be read, and when the user moves onto the placeholder field.
//
// Window fields, as in the browse table: field 1 is a hidden placeholder,
// field 2 the list field whose bar the screen moves inside the page.
// WRK.ACTION 4 at the call asks for a pick: Enter then returns with the
// chosen record in the file's buffer and WRK.ACTION 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "screen/screen.h"
#include "store/records.h"
#include "store/store.h"
#include "tables/browse.h"

namespace tables {

// The constants of one pick list.
struct PickListDef {
  store::File* file;       // the file read, in record order
  screen::Var flag;        // a record is listed when this 1-character field is "Y"
  screen::Var sort;        // the text field the list is sorted by, letter case ignored
  std::span<const Column> columns;  // what a shown row writes
  const char* form = nullptr;       // update form called by name; none: the list only picks
  // The window's numbers; on_pick_window() fills them from the layout.
  int PAGESIZE = 0;
  int list_row = 0, list_col = 0;
  int bar_width = 0;
  const screen::ScreenDef* window = nullptr;
};

// A pick list's definition with its window's numbers filled in.
template <const TableLayout& L>
constexpr PickListDef on_pick_window(PickListDef p) {
  p.PAGESIZE = L.PAGESIZE();
  p.list_row = L.list_row();
  p.list_col = L.list_col;
  p.bar_width = L.bar_width;
  p.window = &TableWindow<L>::screen;
  return p;
}

// One entry of the list: where the record is, and its sort text with a to z
// as A to Z, blank-padded.
struct PickEntry {
  std::int32_t position;
  char sort[20];
};
static_assert(sizeof(PickEntry) == 24);

// The memory the lists take their entries from: a realloc-like function
// (null block: a new one; 0 bytes: free it). Null puts the C library's
// realloc back. Tests give one that runs out.
using Reallocate = void* (*)(void* block, std::size_t bytes);
void set_entry_memory(Reallocate reallocate);
// Bytes the pick lists hold now, and the most they held at once since the
// last reset_entry_memory_peak().
std::size_t entry_memory_in_use();
std::size_t entry_memory_peak();
void reset_entry_memory_peak();

// The ordered list of entries, numbered from 1.
class PickEntries {
 public:
  PickEntries() = default;
  ~PickEntries();
  PickEntries(const PickEntries&) = delete;
  PickEntries& operator=(const PickEntries&) = delete;

  std::int32_t size() const { return static_cast<std::int32_t>(size_); }
  // Entry n (1 to size()).
  const PickEntry& at(std::int32_t n) const { return data_[n - 1]; }
  // Room for `count` entries in one block, when memory allows (a hint).
  void reserve(std::size_t count);
  // Appends an entry; false when no memory is left for it (the list is
  // unchanged).
  bool append(const PickEntry& entry);
  // Takes out entry n; the later entries move up.
  void remove(std::int32_t n);
  // Sorts by sort text, ascending; equal texts in record-position order.
  void sort();
  // Gives back the room beyond the entries held.
  void shrink();
  // Empties the list and frees its memory.
  void clear();

 private:
  bool grow_to(std::size_t capacity);

  PickEntry* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

// Fills the list with an entry for every flagged record of the definition's
// file, in record order (not sorted yet). Returns how many flagged records
// were left out because memory had no room for their entries.
int load_entries(const PickListDef& def, PickEntries& entries);

// Runs a pick list from its start until the user leaves it.
void pick(const PickListDef& def);

// True when the window has the placeholder and the list field, the list
// field agrees with the constants, the bar and every column lie inside the
// window, the columns inside the bar, every text inside the window, and the
// sort field fits an entry.
constexpr bool well_formed(const PickListDef& p) {
  const screen::ScreenDef& s = *p.window;
  if (s.fields.size() != 2 || s.help == nullptr) return false;
  const screen::FieldDef& placeholder = s.fields[0];
  const screen::FieldDef& list = s.fields[1];
  if (placeholder.kind != screen::FieldKind::kHidden || placeholder.row < 1 ||
      placeholder.row > s.rows || placeholder.col < 1 || placeholder.col > s.cols)
    return false;
  if (list.kind != screen::FieldKind::kList || list.rows != p.PAGESIZE ||
      list.row != p.list_row || list.col != p.list_col || list.width != p.bar_width)
    return false;
  if (p.PAGESIZE < 2 || p.list_row < 1 || p.list_row + p.PAGESIZE - 1 > s.rows) return false;
  if (p.list_col < 1 || p.list_col + p.bar_width - 1 > s.cols) return false;
  if (p.flag.type != screen::VarType::kText || p.flag.size != 1) return false;
  if (p.sort.type != screen::VarType::kText || p.sort.size > sizeof(PickEntry::sort))
    return false;
  if (p.columns.empty()) return false;
  for (const Column& c : p.columns) {
    if (c.col < p.list_col || c.col + c.picture.width > p.list_col + p.bar_width) return false;
    if ((c.compose == nullptr) == (c.var.type == screen::VarType::kNone)) return false;
  }
  for (const screen::TextDef& x : s.texts)
    if (x.row < 1 || x.row > s.rows || x.col < 1 || x.col + text_length(x.text) - 1 > s.cols)
      return false;
  for (const screen::BoxDef& b : s.boxes)
    if (b.bottom_gap_col != 0 &&
        (b.bottom_gap_col <= b.col || b.bottom_gap_col + b.bottom_gap_len > b.col + b.cols - 1))
      return false;
  return true;
}

}  // namespace tables
