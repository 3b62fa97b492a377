// The table procedures by name.
#include "tables/tables.h"

#include "screen/procedures.h"
#include "tables/table_procedures.h"

namespace tables {

namespace {

constexpr screen::ProcedureEntry kProcedures[] = {
    {"APPS", APPS},
    {"PACKFIND", PACKFIND},
    {"DISTLOOKUP", DISTLOOKUP},
    {"PACKLOOKUP", PACKLOOKUP},
    {"SCHEDLOOKUP", SCHEDLOOKUP},
    {"CAMPLOOK", CAMPLOOK},
    {"POSITLOOKUP", POSITLOOKUP},
    {"ACTLOOKUP", ACTLOOKUP},
    {"DISTLOOK", DISTLOOK},
    {"PACKLOOK", PACKLOOK},
};

}  // namespace

void register_procedures() { screen::register_procedures(kProcedures); }

}  // namespace tables
