// The update forms by name.
#include "forms/forms.h"

#include "forms/form_defs.h"

#include "screen/procedures.h"

namespace forms {

namespace {

// Ties each form's name to the function that runs it, and each data file to the form holding its
// field rules.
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

// Relies on the index order of the store's files; reordering them silently pairs records with the
// wrong form.
const FormDef& form_of(const store::File& file) {
  switch (file.index()) {
    case 0: return packadd_form();
    case 1: return stfadd_form();
    case 2: return appsup_form();
    case 3: return distadd_form();
    case 4: return campadd_form();
    case 5: return positadd_form();
    case 6: return actadd_form();
    // Takes index 7 and anything unlisted.
    default: return schedadd_form();
  }
}

}  // namespace forms
