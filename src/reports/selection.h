// The control sequence of the report selection windows: a small window that
// opens its lookup list at once from the last choice, prints the report for
// each pick and offers the list again, until the user leaves it with Esc.
//
// A window is a SelectionDef: its screen (three hidden fields: 1 the way
// out, 2 the lookup, 3 the print), where it shows the chosen value, the
// shared variable that keeps the choice, the lookup file's key field it is
// copied to, and the lookup table and report it calls by name.
#pragma once

#include "reports/report_engine.h"
#include "screen/screen.h"
#include "store/store.h"

namespace reports {

struct SelectionDef {
  screen::ScreenDef screen;
  // The chosen value: a display item, not a field.
  int value_row = 1;
  int value_col = 1;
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

constexpr bool well_formed(const SelectionDef& d) {
  const screen::ScreenDef& s = d.screen;
  if (s.fields.size() != 3) return false;
  for (const screen::FieldDef& f : s.fields)
    if (f.kind != screen::FieldKind::kHidden || f.row < 1 || f.row > s.rows || f.col < 1 ||
        f.col > s.cols)
      return false;
  for (const screen::TextDef& t : s.texts)
    if (t.row < 1 || t.row > s.rows || t.col < 1 || t.col + literal_length(t.text) - 1 > s.cols)
      return false;
  if (d.value_width < 1 || d.value_col + d.value_width - 1 > s.cols) return false;
  // The choice is copied byte for byte between variables of one type.
  if (d.shared.type == screen::VarType::kNone || d.shared.type != d.key_field.type ||
      d.shared.size != d.key_field.size)
    return false;
  return d.lookup != nullptr && d.report != nullptr;
}

}  // namespace reports
