// The update forms: screens that add, change or delete one record, called
// by name by the tables with WRK.ACTION set to 1, 2 or 3.
#pragma once

namespace forms {

// Registers every form by its name.
void register_procedures();

// The camper application form over CAMPER.
void APPSUP();
// The staff form over STAFFER.
void STFADD();

// The forms of the lists that other records name.
void CAMPADD();   // a den shelter of CAMPSIT
void POSITADD();  // a staff position of POSITION
void ACTADD();    // an activity of GENINFO

// The pack forms over PACK: PACKADD for the pack table, with DISTLOOKUP as
// its district lookup; PACKADD1 for the camper form's pack lookup, with
// DISTLOOK.
void PACKADD();
void PACKADD1();

// The district form over DIST.
void DISTADD();

// The schedule form over SCHEDULE, with the pick lists ACTLOOK and LOCLOOK
// for its periods.
void SCHEDADD();

}  // namespace forms
