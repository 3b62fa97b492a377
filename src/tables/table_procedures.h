// The table procedures, each run by the browse-table engine from its own
// constants. They take no arguments and return nothing; WRK.ACTION 4 at the
// call asks for a pick (Enter returns the chosen record in the file's buffer
// with WRK.ACTION 0), any other value browses.
#pragma once

namespace tables {

// Camper applications in last-name order, maintained through APPSUP.
void APPS();
// The camp staff in last-name order, maintained through STFADD.
void STF1();

// Maintenance tables of the lists that other records name, each kept
// through its own form.
void CAMPLOOKIE();  // den shelters by name, through CAMPADD
void POSITLOOK();   // staff positions by name, through POSITADD
void SCHEDSETUP();  // schedules by number, through SCHEDADD
void ACTUP();       // activities by name, through ACTADD

// Maintenance tables of the files maintenance menu.
void PACKFIND();    // packs by number, maintained through PACKADD
void DISTLOOKUP();  // districts by name, maintained through DISTADD; also the
                    // district lookup of PACKADD

// Lookup tables: pick one record for a form or a selection window.
void PACKLOOKUP();   // packs by number; can add, change and delete through PACKADD1
void SCHEDLOOKUP();  // schedules by number
void CAMPLOOK();     // den shelters by name
void POSITLOOKUP();  // staff positions by name
void ACTLOOKUP();    // activities by name
void DISTLOOK();     // districts by name
void PACKLOOK();     // packs by number, for the pack report

// Pick lists of the schedule form: the flagged activities sorted in memory.
void ACTLOOK();  // by name; can add, change and delete through ACTADD
void LOCLOOK();  // by location, each with its activity

}  // namespace tables
