/*
 * Runs a menu from its data: each pass waits for the user to complete a field, then walks from
 * that field to the end of a range, where field 1 may leave the menu and field 2 performs the
 * chosen item.
 */
#include "menus/menu_cycle.h"

#include "screen/keys.h"
#include "screen/procedures.h"
#include "screen/services.h"
#include "screen/window.h"

namespace menus {

namespace {
constexpr int kHiddenField = 1;
constexpr int kMenuField = 2;
}  // namespace

void run_menu(const MenuDef& menu) {
  // The window lives as long as this call, so it stays open beneath whatever an item calls.
  screen::Window window(menu.screen);
  window.cursor_off();
  for (;;) {
    // Set again on each pass, because a menu called below sets the alert keys too.
    screen::alert_clear();
    screen::alert(screen::key::kCtrlEsc);
    screen::alert(screen::key::kCtrlEnter);
    const int completed = window.accept();
    if (screen::last_key() == screen::key::kCtrlEsc) return;

    int range_end = completed;
    if (screen::last_key() == screen::key::kCtrlEnter) {
      // Ctrl+Enter accepts the screen: with no variables behind the menu
      // that performs nothing, and the menu starts again on its first item.
      window.update();
      range_end = kHiddenField;
      window.select(kMenuField);
    }

    // After Ctrl+Enter range_end is 1: completed 2 skips the loop, and completed 1 finds a key
    // other than Esc, so nothing is performed.
    for (int field = completed; field <= range_end; ++field) {
      if (field == kHiddenField) {
        if (screen::last_key() == screen::key::kEsc) return;
      } else if (field == kMenuField) {
        const int choice = window.choice();
        // Choices count from 1; one outside the table performs nothing and the menu waits again.
        if (choice < 1 || static_cast<std::size_t>(choice) > menu.actions.size()) continue;
        const MenuAction& action = menu.actions[choice - 1];
        if (action.leaves) return;
        screen::call(action.calls);
      }
    }
  }
}

}  // namespace menus
