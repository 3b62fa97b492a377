// The list row of a staff position, the same in the position table POSITLOOK
// and its lookup POSITLOOKUP: the name, then whether it is paid ("P") and
// whether it needs certification ("C").
#pragma once

#include "screen/screen.h"
#include "store/records.h"
#include "tables/browse.h"

namespace tables {

inline constexpr Column kPositionColumns[] = {
    {.col = 6, .picture = screen::pic::text(15), .var = screen::text_var(store::POS.POSITION)},
    {.col = 22, .picture = screen::pic::text(1), .var = screen::text_var(store::POS.PAID)},
    {.col = 24, .picture = screen::pic::text(1), .var = screen::text_var(store::POS.CERTIFIED)},
};

}  // namespace tables
