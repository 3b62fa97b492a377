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

#include "screen/screen_def.h"
#include "screen/var.h"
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
  // The window's numbers; on_window() fills them from the layout.
  int PAGESIZE = 0;
  int list_row = 0, list_col = 0;
  int bar_width = 0;
  const screen::ScreenDef* window = nullptr;
};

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

// The first rule the pick list breaks, if any: the flag is one character,
// the sort field fits an entry, and the window is well formed as a browse
// table's is.
constexpr screen::LayoutVerdict well_formed(const PickListDef& p) {
  if (p.flag.type != screen::VarType::kText || p.flag.size != 1)
    return screen::broken("the flag is not a text of one character");
  if (p.sort.type != screen::VarType::kText || p.sort.size > sizeof(PickEntry::sort))
    return screen::broken("the sort field is not a text that fits a list entry");
  return list_window_well_formed(p);
}

}  // namespace tables
