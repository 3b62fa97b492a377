// The menus by name.
#include "menus/menus.h"

#include "screen/procedures.h"

namespace menus {

namespace {

// Each name must equal the calls text of the items that open it; a misspelt calls text still
// compiles, since well_formed only tests for null.
constexpr screen::ProcedureEntry kProcedures[] = {
    {"TOP", TOP},           {"FILES1", FILES1},       {"REPORTS1", REPORTS1},
    {"CAMPREP", CAMPREP},   {"STAFFREP1", STAFFREP1}, {"MEDREPSEL", MEDREPSEL},
};

}  // namespace

void register_procedures() { screen::register_procedures(kProcedures); }

}  // namespace menus
