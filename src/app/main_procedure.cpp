// The main procedure: screen set-up, the record files, then the main menu.
#include "app/app.h"
#include "forms/forms.h"
#include "menus/menus.h"
#include "reports/reports.h"
#include "screen/services.h"
#include "tables/tables.h"

namespace app {

void register_procedures() {
  menus::register_procedures();
  tables::register_procedures();
  forms::register_procedures();
  reports::register_procedures();
}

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
