// The update form: a screen that adds, changes or deletes one record of one
// file, and the control sequence every such form runs.
//
// A form is a FormDef: its screen, the file it writes, the column of its
// message field and one check per numbered field. Fields are laid out as
//   field 1              start field (hidden), check kStart
//   fields 2 .. n-2      entry and choice fields bound to record fields
//   field n-1            write field (hidden), check kWrite
//   field n              delete field: a choice field with one empty item at
//                        the write field's place, backing out to field 1,
//                        check kDelete
// The caller sets WRK.ACTION to 1 (add), 2 (change) or 3 (delete) and puts
// the record in the file's buffer (for a change or delete, as the file's
// current record). The form answers WRK.ACTION 0 when it wrote and leaves the
// code unchanged when nothing was written.
//
// Lookups: a field whose value must name a record of another file copies its
// value into that file's key field, reads by the key and, when nothing is
// found, calls the lookup table by name with WRK.ACTION 4; a pick is copied
// back into the field. Values are copied between variables of the same type:
// numbers as numbers, texts cut or padded with blanks to the target's width.
#pragma once

#include <cstddef>
#include <span>

#include "screen/screen.h"
#include "store/store.h"

namespace forms {

enum class CheckKind : unsigned char {
  kNone,                // passes
  kStart,               // field 1: Esc leaves; delete mode goes to the delete field
  kRequired,            // fails when the record field is blank (a number: zero)
  kLookupAlways,        // the lookup, whatever the value
  kLookupWhenNotBlank,  // a blank value passes without a lookup
  kUniqueKey,           // required, then no other record may have the key value
  kWrite,               // add, rewrite or delete by WRK.ACTION, then return
  kDelete,              // Enter or Ctrl+Enter confirm the delete; other keys beep
};

// Where a field's value is looked up.
struct LookupDef {
  store::File* file;     // the looked-up file
  store::Key* key;       // read by this key, exact match, letter case ignored
  screen::Var key_field; // the key field the value goes into and a pick comes back from
  const char* table;     // the lookup table called by name when nothing is found
};

struct CheckDef {
  CheckKind kind = CheckKind::kNone;
  const LookupDef* lookup = nullptr;  // the two lookup kinds
  store::Key* unique = nullptr;       // kUniqueKey: a unique key of the form's own file
};

struct FormDef {
  screen::ScreenDef screen;
  store::File* file;                  // the file the form writes
  int message_col;                    // message field: row 2, this column, 30 wide
  std::span<const CheckDef> checks;   // one per field, checks[0] for field 1
};

constexpr int kMessageRow = 2;
constexpr int kMessageWidth = 30;
constexpr int kMessageAttr = 0x4F;

// Runs the form on the record in its file's buffer until it writes or the
// user leaves; the screen under it is restored.
void run_form(const FormDef& form);

// Copies a variable's value into another of the same type: a number as it
// is, a text cut or padded with blanks to the target's width.
void copy_value(const screen::Var& from, const screen::Var& to);
// True for a text of blanks only or the number zero.
bool is_blank(const screen::Var& var);

// ---------------------------------------------------------------------------
// Compile-time checks of a form's tables.

namespace detail {
constexpr int text_length(const char* text) {
  int n = 0;
  while (text[n] != '\0') ++n;
  return n;
}
constexpr bool inside(const screen::ScreenDef& s, int row, int col, int length) {
  return row >= 1 && row <= s.rows && col >= 1 && col + length - 1 <= s.cols;
}
constexpr bool same_type(const screen::Var& a, const screen::Var& b) {
  return a.type != screen::VarType::kNone && a.type == b.type;
}
// Cells a field covers: an entry field its picture's width, a choice field's
// own cell its variable's width.
constexpr int field_width(const screen::FieldDef& f) {
  if (f.kind == screen::FieldKind::kEntry) return f.picture.width;
  return f.var.size > 0 ? f.var.size : 1;
}
}  // namespace detail

// True when the fields follow the layout above, every entry and choice field
// has a variable and a check that fits it, every lookup names a table and a
// key field of the field's type, and every text, field, choice item and the
// message field lie inside the window. (Addresses of the store's files, keys
// and buffers are not compared here: a sanitizer build cannot fold that.)
constexpr bool well_formed(const FormDef& f) {
  using screen::FieldKind;
  const screen::ScreenDef& s = f.screen;
  const std::size_t n = s.fields.size();
  if (n < 4 || f.checks.size() != n) return false;
  if (!detail::inside(s, kMessageRow, f.message_col, kMessageWidth)) return false;

  const screen::FieldDef& start = s.fields[0];
  const screen::FieldDef& write = s.fields[n - 2];
  const screen::FieldDef& del = s.fields[n - 1];
  if (start.kind != FieldKind::kHidden || f.checks[0].kind != CheckKind::kStart) return false;
  if (write.kind != FieldKind::kHidden || f.checks[n - 2].kind != CheckKind::kWrite) return false;
  if (del.kind != FieldKind::kChoice || f.checks[n - 1].kind != CheckKind::kDelete) return false;
  if (del.items.size() != 1 || del.items[0].text[0] != '\0') return false;
  if (del.row != write.row || del.col != write.col) return false;
  if (del.var.type != screen::VarType::kNone || del.back != 1) return false;

  for (std::size_t i = 0; i < n; ++i) {
    const screen::FieldDef& field = s.fields[i];
    const CheckDef& check = f.checks[i];
    if (!detail::inside(s, field.row, field.col, detail::field_width(field))) return false;
    for (const screen::ChoiceItem& item : field.items)
      if (!detail::inside(s, item.row, item.col, detail::text_length(item.text))) return false;
    if (i == 0 || i >= n - 2) continue;
    if (field.kind != FieldKind::kEntry && field.kind != FieldKind::kChoice) return false;
    if (field.var.type == screen::VarType::kNone) return false;
    if (field.kind == FieldKind::kChoice) {
      if (field.items.empty() || field.var.type != screen::VarType::kText) return false;
      for (const screen::ChoiceItem& item : field.items)
        if (detail::text_length(item.text) > field.var.size) return false;
    }
    switch (check.kind) {
      case CheckKind::kStart:
      case CheckKind::kWrite:
      case CheckKind::kDelete:
        return false;
      case CheckKind::kLookupAlways:
      case CheckKind::kLookupWhenNotBlank:
        if (check.lookup == nullptr || check.lookup->table == nullptr ||
            !detail::same_type(field.var, check.lookup->key_field))
          return false;
        break;
      case CheckKind::kUniqueKey:
      case CheckKind::kNone:
      case CheckKind::kRequired:
        break;
    }
  }
  for (const screen::TextDef& t : s.texts)
    if (!detail::inside(s, t.row, t.col, detail::text_length(t.text))) return false;
  for (const screen::BoxDef& b : s.boxes)
    if (!detail::inside(s, b.row, b.col, b.cols) || b.row + b.rows - 1 > s.rows) return false;
  for (const screen::RuleDef& r : s.rules)
    if (!detail::inside(s, r.row, r.col, r.len)) return false;
  return true;
}

}  // namespace forms
