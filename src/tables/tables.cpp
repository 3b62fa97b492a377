#include "tables/tables.h"

#include "screen/procedures.h"
#include "tables/table_procedures.h"

namespace tables {

void register_procedures() {
  screen::register_procedure("APPS", APPS);
  screen::register_procedure("PACKLOOKUP", PACKLOOKUP);
  screen::register_procedure("SCHEDLOOKUP", SCHEDLOOKUP);
  screen::register_procedure("CAMPLOOK", CAMPLOOK);
  screen::register_procedure("POSITLOOKUP", POSITLOOKUP);
  screen::register_procedure("ACTLOOKUP", ACTLOOKUP);
  screen::register_procedure("DISTLOOK", DISTLOOK);
  screen::register_procedure("PACKLOOK", PACKLOOK);
}

}  // namespace tables
