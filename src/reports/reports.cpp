#include "reports/reports.h"

#include "screen/procedures.h"

namespace reports {

void register_procedures() {
  screen::register_procedure("PACKREP", PACKREP);
  screen::register_procedure("CAMPERSITE", CAMPERSITE);
  screen::register_procedure("CAMPALPHA", CAMPALPHA);
  screen::register_procedure("UNPAID", UNPAID);
  screen::register_procedure("PICKUP", PICKUP);
  screen::register_procedure("PACKREPSEL", PACKREPSEL);
  screen::register_procedure("CAMPERSITESE", CAMPERSITESE);
  screen::register_procedure("SCHEDPRTSEL", SCHEDPRTSEL);
}

}  // namespace reports
