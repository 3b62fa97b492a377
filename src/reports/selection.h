// The control sequence of the report selection windows: a small window that
// opens its lookup list at once from the last choice, prints the report for
// each pick and offers the list again, until the user leaves it with Esc.
//
// A window is a SelectionDef: its screen (three hidden fields: 1 the way
// out, 2 the lookup, 3 the print), the form of the chosen value (shown where
// field 2 stands), the shared variable that keeps the choice, the lookup
// file's key field it is copied to, and the lookup table and report it calls
// by name. The windows share their size, colour, frame, exit hint and field
// rows; the helpers below build those parts of their tables.
#pragma once

#include <array>
#include <cstddef>

#include "reports/report_engine.h"
#include "screen/screen_def.h"
#include "screen/var.h"
#include "store/store.h"

namespace reports {

struct SelectionDef {
  screen::ScreenDef screen;
  // The chosen value: a display item, not a field, at field 2's place.
  int value_width = 0;
  Format value_format = Format::kText;
  screen::Var shared{};     // WRK.PACK, WRK.SHELTER or WRK.SCHEDULE
  screen::Var key_field{};  // the lookup file's field of the same type
  store::File* file = nullptr;
  store::Key* key = nullptr;
  const char* lookup = nullptr;  // lookup table, called with WRK.ACTION 4
  const char* report = nullptr;  // run with WRK.ACTION 2
};

// Runs the window until the user leaves it.
void run_selection(const SelectionDef& def);

// ---------------------------------------------------------------------------
// What every selection window has.

constexpr int kSelectionRows = 12;
constexpr int kSelectionAttr = 0x4F;  // bright white on red
constexpr int kExitRow = 11;          // the exit hint and field 1
constexpr int kValueRow = 5;          // the chosen value and fields 2 and 3

// The double line round the whole window.
constexpr screen::BoxDef selection_frame(int cols) {
  return {.row = 1, .col = 1, .rows = kSelectionRows, .cols = cols,
          .style = screen::FrameStyle::kDouble, .attr = kSelectionAttr};
}

// The window's own texts followed by the exit hint, "Press " and " to exit."
// in the window's colour round " Escape " in bright white on black, from
// column `col` of the exit row.
template <std::size_t N>
constexpr std::array<screen::TextDef, N + 3> with_exit_hint(const screen::TextDef (&own)[N],
                                                            int col) {
  std::array<screen::TextDef, N + 3> texts{};
  for (std::size_t i = 0; i < N; ++i) texts[i] = own[i];
  texts[N] = {.row = kExitRow, .col = col, .text = "Press ", .attr = kSelectionAttr};
  texts[N + 1] = {.row = kExitRow, .col = col + 6, .text = " Escape ", .attr = 0x0F};
  texts[N + 2] = {.row = kExitRow, .col = col + 14, .text = " to exit.", .attr = kSelectionAttr};
  return texts;
}

// The three hidden fields: 1 (the way out) on the exit row, 2 (the lookup)
// and 3 (the print) on the value row.
constexpr std::array<screen::FieldDef, 3> selection_fields(int exit_col, int lookup_col,
                                                           int print_col) {
  using screen::FieldKind;
  return {{{.kind = FieldKind::kHidden, .row = kExitRow, .col = exit_col},
           {.kind = FieldKind::kHidden, .row = kValueRow, .col = lookup_col},
           {.kind = FieldKind::kHidden, .row = kValueRow, .col = print_col}}};
}

// The first rule the window breaks, if any: it has the shared size and
// colour and three hidden fields, the chosen value fits the window, the
// choice can be copied between the shared variable and the key field, and
// all the window draws lies inside it.
constexpr screen::LayoutVerdict well_formed(const SelectionDef& d) {
  using screen::broken;
  const screen::ScreenDef& s = d.screen;
  if (s.rows != kSelectionRows || s.attr != kSelectionAttr)
    return broken("the window has not the rows and colour of a selection window");
  if (s.fields.size() != 3) return broken("a selection window has three fields");
  for (std::size_t i = 0; i < s.fields.size(); ++i)
    if (s.fields[i].kind != screen::FieldKind::kHidden)
      return broken("field", static_cast<int>(i + 1), "is not hidden");
  if (d.value_width < 1 || s.fields[1].col + d.value_width - 1 > s.cols)
    return broken("the chosen value runs past the right edge of the window");
  // The choice is copied byte for byte between variables of one type.
  if (d.shared.type == screen::VarType::kNone || d.shared.type != d.key_field.type ||
      d.shared.size != d.key_field.size)
    return broken("the shared variable and the key field differ in type or size");
  if (d.lookup == nullptr) return broken("the window names no lookup table");
  if (d.report == nullptr) return broken("the window names no report");
  return screen::well_formed(s);
}

}  // namespace reports
