// The reports and selection windows by name.
#include "reports/reports.h"

#include "screen/procedures.h"

namespace reports {

namespace {

// A selection window reaches its lookup and report by text, so a name here must agree with the one
// in its SelectionDef: "SCHEDPRT" in schedprtsel.cpp leads through this table to the function
// SCHEDPRT.
constexpr screen::ProcedureEntry kProcedures[] = {
    {"PACKREP", PACKREP},
    {"CAMPERSITE", CAMPERSITE},
    {"CAMPALPHA", CAMPALPHA},
    {"UNPAID", UNPAID},
    {"PICKUP", PICKUP},
    {"ALLERGY", ALLERGY},
    {"DIET", DIET},
    {"RELIGREQ", RELIGREQ},
    {"STAFFREP", STAFFREP},
    {"STFACTIVITY", STFACTIVITY},
    {"ACTREPS", ACTREPS},
    {"PACKREPSEL", PACKREPSEL},
    {"CAMPERSITESE", CAMPERSITESE},
    {"SCHEDPRTSEL", SCHEDPRTSEL},
    {"SCHEDPRT", SCHEDPRT},
};

}  // namespace

void register_procedures() { screen::register_procedures(kProcedures); }

}  // namespace reports
