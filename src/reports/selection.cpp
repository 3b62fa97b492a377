/*
 * Drives a pick-and-print loop over three numbered fields: field 2 seeds the file's key field from
 * the shared choice and calls the lookup, field 3 calls the report, and Esc at field 1 leaves.
 * WRK.ACTION carries the request to each called procedure and its outcome back, so the order of
 * setting, testing and restoring it steers the loop.
 */
#include "reports/selection.h"

#include <cstring>
#include <string>

#include "screen/keys.h"
#include "screen/procedures.h"
#include "screen/services.h"
#include "screen/window.h"
#include "store/shared.h"

namespace reports {

namespace {

constexpr int kExitField = 1;
constexpr int kLookupField = 2;
constexpr int kPrintField = 3;

// The chosen value stands where field 2 is.
void show_value(screen::Window& window, const SelectionDef& def) {
  const screen::FieldDef& place = def.screen.fields[kLookupField - 1];
  window.show(place.row, place.col, format_var(def.shared, def.value_format, def.value_width));
}

// The size comes from the source alone; well_formed() rejects a window whose two variables differ
// in type or size.
void copy(const screen::Var& to, const screen::Var& from) {
  std::memcpy(to.p, from.p, from.size);
}

}  // namespace

void run_selection(const SelectionDef& def) {
  using screen::last_key;
  namespace key = screen::key;
  store::WorkArea& wrk = store::WRK;

  screen::Window window(def.screen);
  window.cursor_off();
  window.display();
  show_value(window, def);

  for (;;) {
    screen::alert_clear();
    screen::alert(key::kCtrlEnter);
    screen::alert(key::kCtrlEsc);
    const int completed = window.accept();
    if (last_key() == key::kCtrlEsc) return;

    // Normally just the completed field is handled; Ctrl+Enter at field 2 makes the range 2 to 3,
    // so lookup and print run in one pass.
    int range_end = completed;
    if (last_key() == key::kCtrlEnter) {
      window.update();
      range_end = kPrintField;
    }

    bool back_to_input = false;
    for (int field = completed; field <= range_end && !back_to_input; ++field) {
      switch (field) {
        case kExitField:
          if (last_key() == key::kEsc) return;
          break;

        case kLookupField: {
          copy(def.key_field, def.shared);
          def.file->get(*def.key);  // positions the list; a miss is fine
          // A lookup table on an empty file returns at once without reading
          // a key (and a name with no table only beeps): there is nothing to
          // choose, and offering the list again would never end.
          const bool registered = screen::has_procedure(def.lookup);
          const bool can_pick = registered && def.file->records() > 0;
          // The print step tests ACTION for kDelete, so the value from before the lookup is put
          // back on either outcome.
          const std::int16_t kept = wrk.ACTION;
          wrk.ACTION = store::action::kLookup;
          screen::call(def.lookup);
          if (wrk.ACTION != store::action::kDone) {
            wrk.ACTION = kept;
            if (!can_pick) {
              if (registered) screen::beep();
              return;
            }
            window.select(kExitField);
          } else {
            // Storing the pick in the shared variable also makes it the starting point of the next
            // lookup.
            copy(def.shared, def.key_field);
            show_value(window, def);
            window.display(kLookupField);
            wrk.ACTION = kept;
          }
          break;
        }

        case kPrintField:
          // After the report, any ACTION but kDone goes back to field 2 for another pick; kDelete
          // on entry skips printing and closes the window.
          if (wrk.ACTION != store::action::kDelete) {
            wrk.ACTION = store::action::kChange;
            screen::call(def.report);
            if (wrk.ACTION != store::action::kDone) {
              window.select(kLookupField);
              back_to_input = true;
              break;
            }
          }
          wrk.ACTION = store::action::kDone;
          return;

        default:
          break;
      }
    }
  }
}

}  // namespace reports
