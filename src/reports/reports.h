// The printed reports and the selection windows that choose what three of
// them print.
#pragma once

namespace reports {

// Registers every report and selection window by its name.
void register_procedures();

// Camper reports.
// The campers of the pack in WRK.PACK, under a title block for the pack.
void PACKREP();
// Attendance sheet of the den shelter in WRK.SHELTER, with its capacity.
void CAMPERSITE();
// Every camper by last name, with shelter, pack, T-shirt size and schedule.
void CAMPALPHA();
// The campers whose fee is not marked "Y" (paid), with pack and amount.
void UNPAID();
// Blank transportation roster of every camper by last name.
void PICKUP();

// Medical reports: the campers marked "Y", each with the matching note.
// Medical alerts.
void ALLERGY();
// Dietary considerations.
void DIET();
// Religious requirements.
void RELIGREQ();

// Staff and activity reports.
// Every staff member by last name, with den shelter, activity, position, unit.
void STAFFREP();
// The staff under a heading per activity, by last name, with title and position.
void STFACTIVITY();
// The activities flagged "Y", by name, with location and counselor.
void ACTREPS();

// The schedule whose number is WRK.SCHEDULE (letter case counting), with
// its fifteen periods.
void SCHEDPRT();

// Selection windows: pick from the lookup list, print, again until Esc.
void PACKREPSEL();
void CAMPERSITESE();
void SCHEDPRTSEL();

}  // namespace reports
