// The menu cycle that every menu of the program runs, and the shape of a
// menu as data.
//
// A menu is a screen whose field 1 is a hidden field and whose field 2 is a
// wrapping choice field, plus one action per item of that choice field, in
// choice order. Menus are written as a MenuLayout of one row per item and
// get their MenuDef from MenuScreen. The cycle opens the screen, lets the
// user pick, performs the picked item and comes back, until Esc (backing
// into field 1), Ctrl+Esc or an item that leaves the menu.
#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "screen/layout_check.h"
#include "screen/screen_def.h"

namespace menus {

// What choosing an item does: run a procedure by name, or leave the menu.
struct MenuAction {
  const char* calls = nullptr;  // procedure run through screen::call
  bool leaves = false;          // the item returns from the menu (Quit)
};

struct MenuDef {
  screen::ScreenDef screen;
  std::span<const MenuAction> actions;  // one per item of field 2, in choice order
};

// One item of a menu: its text and place, its colours, and what choosing it
// does (calls a procedure, or leaves the menu).
struct MenuItem {
  int row, col;
  const char* text;
  int attr;    // normal
  int hilite;  // highlighted
  const char* calls = nullptr;
  bool leaves = false;
};

// The numbers of a menu. Every menu is a window at row 1, column 1 with a
// double frame on its outer rows and columns, a hidden field 1 and the
// wrapping menu field 2 at one place; its texts and items differ.
struct MenuLayout {
  int rows, cols;                       // window size
  int attr;                             // window colour
  int frame_attr;                       // colour of the frame
  const char* help;                     // help identifier of the window
  int field_row, field_col;             // where fields 1 and 2 stand
  std::span<const screen::TextDef> texts;
  std::span<const MenuItem> items;      // in choice order
  int gap_col = 0, gap_len = 0;         // an opening in the top frame line for a title
};

namespace detail {
// The menu field's items and the actions, in the order of the layout's rows.
template <const MenuLayout& L>
constexpr std::array<screen::ChoiceItem, L.items.size()> choice_items() {
  std::array<screen::ChoiceItem, L.items.size()> out{};
  for (std::size_t i = 0; i < out.size(); ++i) {
    const MenuItem& m = L.items[i];
    out[i] = {.row = m.row, .col = m.col, .text = m.text, .attr = m.attr, .hilite = m.hilite};
  }
  return out;
}
template <const MenuLayout& L>
constexpr std::array<MenuAction, L.items.size()> actions() {
  std::array<MenuAction, L.items.size()> out{};
  for (std::size_t i = 0; i < out.size(); ++i)
    out[i] = {.calls = L.items[i].calls, .leaves = L.items[i].leaves};
  return out;
}
}  // namespace detail

// A menu built once from its layout.
template <const MenuLayout& L>
struct MenuScreen {
  static constexpr auto items = detail::choice_items<L>();
  static constexpr auto actions = detail::actions<L>();
  static constexpr screen::BoxDef boxes[] = {
      {.row = 1, .col = 1, .rows = L.rows, .cols = L.cols, .style = screen::FrameStyle::kDouble,
       .attr = L.frame_attr, .gap_col = L.gap_col, .gap_len = L.gap_len},
  };
  static constexpr screen::FieldDef fields[] = {
      {.kind = screen::FieldKind::kHidden, .row = L.field_row, .col = L.field_col},
      {.kind = screen::FieldKind::kChoice, .row = L.field_row, .col = L.field_col,
       .items = items, .wrap = true, .by_row = true},
  };
  static constexpr MenuDef menu{
      .screen = {.rows = L.rows, .cols = L.cols, .row = 1, .col = 1, .attr = L.attr,
                 .help = L.help, .boxes = boxes, .texts = L.texts, .fields = fields},
      .actions = actions,
  };
};

// Runs the menu until the user leaves it; the screen under it is restored.
void run_menu(const MenuDef& menu);

// ---------------------------------------------------------------------------
// Compile-time checks of a menu's tables.

// Column where a text of `length` starts when centred in `width` columns.
constexpr int centred_col(int length, int width) { return (width - length + 1) / 2 + 1; }

// An item's first non-blank character is what letter jumps look for.
constexpr bool has_initial(const char* text) {
  for (int i = 0; text[i] != '\0'; ++i)
    if (text[i] != ' ') return true;
  return false;
}

// The first rule the menu breaks, if any: it has the two fields of the
// cycle, one action per item, each action doing exactly one thing, an
// initial for every item, a help identifier, and everything inside its
// window.
constexpr screen::LayoutVerdict well_formed(const MenuDef& m) {
  using screen::broken;
  const screen::ScreenDef& s = m.screen;
  if (s.help == nullptr) return broken("the menu window has no help identifier");
  if (s.fields.size() != 2) return broken("a menu has two fields: the hidden field 1 and the menu");
  const screen::FieldDef& menu = s.fields[1];
  if (s.fields[0].kind != screen::FieldKind::kHidden) return broken("field", 1, "is not hidden");
  if (menu.kind != screen::FieldKind::kChoice || !menu.wrap || !menu.by_row)
    return broken("field", 2, "is not a choice field that wraps and moves by rows");
  if (menu.items.empty()) return broken("the menu has no items");
  if (menu.items.size() != m.actions.size()) return broken("the menu has not one action per item");
  for (std::size_t i = 0; i < m.actions.size(); ++i) {
    const MenuAction& a = m.actions[i];
    if ((a.calls != nullptr) == a.leaves)
      return broken("item", static_cast<int>(i + 1),
                    "neither only calls a procedure nor only leaves the menu");
    if (!has_initial(menu.items[i].text))
      return broken("item", static_cast<int>(i + 1), "has no letter to jump to");
  }
  return screen::well_formed(s);
}

}  // namespace menus
