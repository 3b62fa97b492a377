// The list row of a schedule, the same in the schedule table SCHEDSETUP and
// its lookup SCHEDLOOKUP: the schedule number as typed, then its note.
#pragma once

#include "screen/screen.h"
#include "store/records.h"
#include "tables/browse.h"

namespace tables {

inline constexpr Column kScheduleColumns[] = {
    {.col = 6, .picture = screen::pic::text(3), .var = screen::text_var(store::SCH.SCHEDNUM)},
    {.col = 10, .picture = screen::pic::text(20), .var = screen::text_var(store::SCH.NOTE)},
};

}  // namespace tables
