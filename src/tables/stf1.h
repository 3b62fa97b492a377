// STF1, the staff table: its constants, for the procedure itself and for
// the benchmark that times the browse engine on a large staff file.
#pragma once

#include "tables/browse.h"

namespace tables {

// The staff in last-name order (STAFFER by STF_STFALPHA), kept through the
// staff form STFADD.
const TableDef& staff_table();

}  // namespace tables
