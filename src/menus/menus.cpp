#include "menus/menus.h"

#include "screen/procedures.h"

namespace menus {

void register_procedures() {
  screen::register_procedure("TOP", TOP);
  screen::register_procedure("FILES1", FILES1);
  screen::register_procedure("REPORTS1", REPORTS1);
  screen::register_procedure("CAMPREP", CAMPREP);
  screen::register_procedure("STAFFREP1", STAFFREP1);
  screen::register_procedure("MEDREPSEL", MEDREPSEL);
}

}  // namespace menus
