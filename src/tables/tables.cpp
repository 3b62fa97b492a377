// The table procedures by name.
#include "tables/tables.h"

#include "screen/procedures.h"
#include "tables/table_procedures.h"

namespace tables {

namespace {

// The compiler checks the functions but not the strings: a mistyped name still builds and
// registers under the wrong name. A new procedure needs an entry here besides its declaration in
// table_procedures.h.
constexpr screen::ProcedureEntry kProcedures[] = {
    {"APPS", APPS},
    {"STF1", STF1},
    {"CAMPLOOKIE", CAMPLOOKIE},
    {"POSITLOOK", POSITLOOK},
    {"SCHEDSETUP", SCHEDSETUP},
    {"ACTUP", ACTUP},
    {"PACKFIND", PACKFIND},
    {"DISTLOOKUP", DISTLOOKUP},
    {"PACKLOOKUP", PACKLOOKUP},
    {"SCHEDLOOKUP", SCHEDLOOKUP},
    {"CAMPLOOK", CAMPLOOK},
    {"POSITLOOKUP", POSITLOOKUP},
    {"ACTLOOKUP", ACTLOOKUP},
    {"DISTLOOK", DISTLOOK},
    {"PACKLOOK", PACKLOOK},
    {"ACTLOOK", ACTLOOK},
    {"LOCLOOK", LOCLOOK},
};

}  // namespace

// Run this before calling a table by name.
void register_procedures() { screen::register_procedures(kProcedures); }

}  // namespace tables
