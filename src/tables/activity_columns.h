// The list row of an activity, the same in the activity table ACTUP and its
// lookup ACTLOOKUP: the name or title.
#pragma once

#include "screen/screen.h"
#include "store/records.h"
#include "tables/browse.h"

namespace tables {

inline constexpr Column kActivityColumns[] = {
    {.col = 11, .picture = screen::pic::text(20), .var = screen::text_var(store::GEN.NAMERTITLE)},
};

}  // namespace tables
