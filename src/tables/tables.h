// The browse tables: the camper applications table and the lookup tables.
#pragma once

namespace tables {

// Registers APPS, PACKLOOKUP, SCHEDLOOKUP, CAMPLOOK, POSITLOOKUP, ACTLOOKUP,
// DISTLOOK and PACKLOOK by name.
void register_procedures();

}  // namespace tables
