// The browse tables: the maintenance tables and the lookup tables.
#pragma once

namespace tables {

// Registers every table procedure by its name.
void register_procedures();

}  // namespace tables
