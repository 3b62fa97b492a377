// The main procedure: screen set-up, the record files, then the main menu.
#include "app/app.h"
#include "menus/menus.h"
#include "screen/screen.h"

namespace app {

void main_procedure() {
  screen::set_colour(7, 0);
  screen::clear_area();
  // No program-wide help topic: every screen and field names its own.
  screen::help_file("HOLLOW.HLP");
  G_OPENFILES();
  screen::set_colour();
  menus::TOP();
}

}  // namespace app
