// The update forms as data: for whoever must hold a record to what its form
// can store without a screen to type it on (the import of CSV files). Each
// form's fields, pictures, marks, choice texts, look-ups and checks are the
// very tables the form engine runs.
#pragma once

#include "forms/update_form.h"
#include "store/store.h"

namespace forms {

const FormDef& appsup_form();
const FormDef& stfadd_form();
const FormDef& packadd_form();
const FormDef& distadd_form();
const FormDef& campadd_form();
const FormDef& positadd_form();
const FormDef& actadd_form();
const FormDef& schedadd_form();

// The form that adds a record of the file: APPSUP for CAMPER, STFADD for
// STAFFER, PACKADD for PACK (PACKADD1 has the same fields and checks),
// DISTADD, CAMPADD, POSITADD, ACTADD and SCHEDADD for the others.
const FormDef& form_of(const store::File& file);

}  // namespace forms
