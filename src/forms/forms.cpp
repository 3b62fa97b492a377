#include "forms/forms.h"

#include "screen/procedures.h"

namespace forms {

void register_procedures() { screen::register_procedure("APPSUP", APPSUP); }

}  // namespace forms
