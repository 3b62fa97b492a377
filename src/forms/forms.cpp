// The update forms by name.
#include "forms/forms.h"

#include "screen/procedures.h"

namespace forms {

namespace {

constexpr screen::ProcedureEntry kProcedures[] = {
    {"APPSUP", APPSUP},
    {"PACKADD", PACKADD},
    {"PACKADD1", PACKADD1},
    {"DISTADD", DISTADD},
};

}  // namespace

void register_procedures() { screen::register_procedures(kProcedures); }

}  // namespace forms
