// The update forms by name.
#include "forms/forms.h"

#include "screen/procedures.h"

namespace forms {

namespace {

constexpr screen::ProcedureEntry kProcedures[] = {
    {"APPSUP", APPSUP},
    {"CAMPADD", CAMPADD},
    {"POSITADD", POSITADD},
    {"ACTADD", ACTADD},
    {"STFADD", STFADD},
    {"PACKADD", PACKADD},
    {"PACKADD1", PACKADD1},
    {"DISTADD", DISTADD},
    {"SCHEDADD", SCHEDADD},
};

}  // namespace

void register_procedures() { screen::register_procedures(kProcedures); }

}  // namespace forms
