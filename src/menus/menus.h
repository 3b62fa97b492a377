// The program's menus: the main menu TOP and the sub-menus that lead to
// every table and report.
#pragma once

namespace menus {

// The version the main menu shows, and `hollowfield --version` prints.
inline constexpr const char* kVersion = "Version 2.0";

// Registers every menu by its name.
void register_procedures();

// The main menu; returns when the user quits, which ends the program.
void TOP();
// Files maintenance menu: packs, districts, den shelters, positions,
// schedules and activities.
void FILES1();
// Reports menu: camper, staff, activity, schedule and medical reports.
void REPORTS1();
// Camper reports menu.
void CAMPREP();
// Staff reports menu.
void STAFFREP1();
// Medical reports menu.
void MEDREPSEL();

}  // namespace menus
