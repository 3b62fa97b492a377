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

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "screen/layout_check.h"
#include "screen/screen_def.h"
#include "screen/var.h"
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
  // The field is narrower than the key field and a pick is cut to its width
  // (the pack's district): the field is on file when a key value's first
  // characters, as many as the field holds, are the field's, letter case
  // ignored as the key does, so that a cut name (even one cut on a blank)
  // does not open the table again on every pass.
  bool prefix_when_full = false;
};

struct CheckDef {
  CheckKind kind = CheckKind::kNone;
  const LookupDef* lookup = nullptr;  // the two lookup kinds
  store::Key* unique = nullptr;       // kUniqueKey: a unique key of the form's own file
};

// What the engine runs: the whole screen, the file, the message field's
// column and one check per numbered field. Forms are written as a FormLayout
// and get their FormDef from FormScreen.
struct FormDef {
  screen::ScreenDef screen;
  store::File* file;                  // the file the form writes
  int message_col;                    // message field: row 2, this column, 30 wide
  std::span<const CheckDef> checks;   // one per field, checks[0] for field 1
  // When an add meets a unique key value already in use ("CREATES
  // DUPLICATE KEY"): gives the record in the buffer a free value of that
  // key, keeping all else the user typed, and returns true so that the add
  // is made again; false when there is none. Unset: the add fails.
  bool (*renumber_on_duplicate)() = nullptr;
};

// One entry or choice field of a form and the check that runs when it is
// completed.
struct FormField {
  screen::FieldDef field;
  CheckDef check{};
};

// A form as it is written: its window and the fields the user edits, in
// screen order. The builder adds the rest: field 1, the start field, just
// right of the message field; the write field just right of the last field
// (its entry width, or its last choice text) and the delete field on it.
struct FormLayout {
  int rows, cols;                     // window size
  int row, col;                       // asked-for place on the screen
  int attr;                           // screen attribute, filling the window
  const char* help = nullptr;         // help identifier of the whole form, if any
  store::File* file;                  // the file the form writes
  int message_col;                    // message field: row 2, this column, 30 wide
  std::span<const screen::BoxDef> boxes{};
  std::span<const screen::RuleDef> rules{};
  std::span<const screen::TextDef> texts{};
  std::span<const FormField> fields;  // fields 2 .. n - 2
  bool (*renumber_on_duplicate)() = nullptr;  // see FormDef
};

// The entry marks under the short names the forms' field tables use.
constexpr std::uint8_t kOver = screen::kOvertype;
constexpr std::uint8_t kLeft = screen::kLeftJustify;
constexpr std::uint8_t kNum = screen::kNumLock;
constexpr std::uint8_t kUpper = screen::kUpper;

// Choice items in one pair of colours, made as item(row, col, text), or
// item(row, col, text, hilite) where the highlight differs.
struct ItemsIn {
  int attr;
  int hilite = 0;
  constexpr screen::ChoiceItem operator()(int row, int col, const char* text) const {
    return {.row = row, .col = col, .text = text, .attr = attr, .hilite = hilite};
  }
  constexpr screen::ChoiceItem operator()(int row, int col, const char* text, int other) const {
    return {.row = row, .col = col, .text = text, .attr = attr, .hilite = other};
  }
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

// A date number as the number yymmdd its date picture shows (0 for none),
// and back (0 for a date that does not exist).
std::int64_t yymmdd_of_date(std::int64_t date_number);
std::int64_t date_of_yymmdd(std::int64_t yymmdd);

// ---------------------------------------------------------------------------
// Compile-time checks of a form's tables.

namespace detail {
constexpr bool same_type(const screen::Var& a, const screen::Var& b) {
  return a.type != screen::VarType::kNone && a.type == b.type;
}
}  // namespace detail

// The first rule the form breaks, if any: the fields follow the layout
// above, every entry and choice field has a variable and a check that fits
// it, every lookup names a table and a key field of the field's type, and
// every text, field, choice item and the message field lie inside the
// window. (Addresses of the store's files, keys and buffers are not compared
// here: a sanitizer build cannot fold that.)
constexpr screen::LayoutVerdict well_formed(const FormDef& f) {
  using screen::broken;
  using screen::FieldKind;
  const screen::ScreenDef& s = f.screen;
  const std::size_t n = s.fields.size();
  if (n < 4) return broken("a form has a start, a write and a delete field and one between");
  if (f.checks.size() != n) return broken("the form has not one check per field");
  if (const char* why = screen::outside(s, kMessageRow, f.message_col, 1, kMessageWidth))
    return broken("the message field ").add(why);

  const int last = static_cast<int>(n);
  const screen::FieldDef& start = s.fields[0];
  const screen::FieldDef& write = s.fields[n - 2];
  const screen::FieldDef& del = s.fields[n - 1];
  if (start.kind != FieldKind::kHidden || f.checks[0].kind != CheckKind::kStart)
    return broken("field", 1, "is not the hidden start field");
  if (del.kind != FieldKind::kChoice || f.checks[n - 1].kind != CheckKind::kDelete)
    return broken("field", last, "is not the delete field");
  if (write.kind != FieldKind::kHidden || f.checks[n - 2].kind != CheckKind::kWrite)
    return broken("field", last - 1, "is not the hidden write field");
  if (del.items.size() != 1 || del.items[0].text[0] != '\0')
    return broken("field", last, "is not one empty item, as the delete field is");
  if (del.row != write.row || del.col != write.col)
    return broken("field", last, "does not stand where the write field stands");
  if (del.var.type != screen::VarType::kNone || del.back != 1)
    return broken("field", last, "has a variable or does not back out to field 1");

  for (std::size_t i = 1; i + 2 < n; ++i) {
    const screen::FieldDef& field = s.fields[i];
    const CheckDef& check = f.checks[i];
    const int number = static_cast<int>(i + 1);
    if (field.kind != FieldKind::kEntry && field.kind != FieldKind::kChoice)
      return broken("field", number, "is neither an entry nor a choice field");
    if (field.var.type == screen::VarType::kNone) return broken("field", number, "has no variable");
    if (field.kind == FieldKind::kChoice) {
      if (field.items.empty() || field.var.type != screen::VarType::kText)
        return broken("field", number, "is a choice field without items or a text variable");
      for (const screen::ChoiceItem& item : field.items)
        if (screen::text_length(item.text) > field.var.size)
          return broken("field", number, "has an item longer than its variable");
    }
    switch (check.kind) {
      case CheckKind::kStart:
      case CheckKind::kWrite:
      case CheckKind::kDelete:
        return broken("field", number, "has the check of a start, write or delete field");
      case CheckKind::kLookupAlways:
      case CheckKind::kLookupWhenNotBlank:
        if (check.lookup == nullptr || check.lookup->table == nullptr)
          return broken("field", number, "looks up without a lookup table");
        if (!detail::same_type(field.var, check.lookup->key_field))
          return broken("field", number, "looks up into a key field of another type");
        break;
      case CheckKind::kUniqueKey:
      case CheckKind::kNone:
      case CheckKind::kRequired:
        break;
    }
  }
  return screen::well_formed(s);
}

// ---------------------------------------------------------------------------
// The builder: a FormLayout made into the screen and checks the engine runs.

namespace detail {
// The cell just right of a field: after an entry field's picture, or after
// the last choice text of a choice field.
constexpr int end_col(const screen::FieldDef& f) {
  if (f.kind != screen::FieldKind::kChoice || f.items.empty()) return f.col + f.picture.width;
  int end = f.col + 1;
  for (const screen::ChoiceItem& item : f.items) {
    const int e = item.col + screen::text_length(item.text);
    if (e > end) end = e;
  }
  return end;
}

// Field 1, the layout's fields, the write field and the delete field.
template <const FormLayout& L>
constexpr std::array<screen::FieldDef, L.fields.size() + 3> form_fields(
    std::span<const screen::ChoiceItem> delete_items) {
  constexpr std::size_t n = L.fields.size() + 3;
  const screen::FieldDef& last = L.fields.back().field;
  std::array<screen::FieldDef, n> f{};
  f[0] = {.kind = screen::FieldKind::kHidden, .row = kMessageRow,
          .col = L.message_col + kMessageWidth};
  for (std::size_t i = 0; i < L.fields.size(); ++i) f[i + 1] = L.fields[i].field;
  f[n - 2] = {.kind = screen::FieldKind::kHidden, .row = last.row, .col = end_col(last)};
  f[n - 1] = {.kind = screen::FieldKind::kChoice, .row = last.row, .col = end_col(last),
              .items = delete_items, .back = 1};
  return f;
}

// The start check, the layout's checks, the write and the delete check.
template <const FormLayout& L>
constexpr std::array<CheckDef, L.fields.size() + 3> form_checks() {
  constexpr std::size_t n = L.fields.size() + 3;
  std::array<CheckDef, n> c{};
  c[0] = {.kind = CheckKind::kStart};
  for (std::size_t i = 0; i < L.fields.size(); ++i) c[i + 1] = L.fields[i].check;
  c[n - 2] = {.kind = CheckKind::kWrite};
  c[n - 1] = {.kind = CheckKind::kDelete};
  return c;
}
}  // namespace detail

// The form of a layout, built once.
template <const FormLayout& L>
struct FormScreen {
  // The delete field shows an empty text and waits for one key.
  static constexpr screen::ChoiceItem delete_items[] = {
      {.row = L.fields.back().field.row, .col = detail::end_col(L.fields.back().field),
       .text = "", .attr = L.attr, .hilite = L.attr},
  };
  static constexpr auto fields = detail::form_fields<L>(delete_items);
  static constexpr auto checks = detail::form_checks<L>();
  static constexpr FormDef form{
      .screen = {.rows = L.rows, .cols = L.cols, .row = L.row, .col = L.col, .attr = L.attr,
                 .help = L.help, .boxes = L.boxes, .rules = L.rules, .texts = L.texts,
                 .fields = fields},
      .file = L.file,
      .message_col = L.message_col,
      .checks = checks,
      .renumber_on_duplicate = L.renumber_on_duplicate,
  };
};

// ---------------------------------------------------------------------------
// Record fields that the pictures show in another form than they are kept.

// A date-number field (PAC.DATE) edited through the date picture: the field
// shows and takes yymmdd, the record keeps the date number (0 for none or
// for a date that does not exist).
template <class T>
constexpr screen::Var date_number_var(T& t) {
  return screen::Var{
      screen::VarType::kNumber, &t, static_cast<std::uint16_t>(T::size()),
      +[](const void* p) -> std::int64_t { return yymmdd_of_date(static_cast<const T*>(p)->get()); },
      +[](void* p, std::int64_t yymmdd) { static_cast<T*>(p)->set(date_of_yymmdd(yymmdd)); }};
}

}  // namespace forms
