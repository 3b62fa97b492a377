// The list row of a den shelter, the same in the den shelter table CAMPLOOKIE
// and its lookup CAMPLOOK: the name, then the occupancy with its leading
// zeros blank.
#pragma once

#include "screen/screen.h"
#include "store/records.h"
#include "tables/browse.h"

namespace tables {

inline constexpr Column kShelterColumns[] = {
    {.col = 5, .picture = screen::pic::text(20), .var = screen::text_var(store::CMP.CAMPSITE)},
    {.col = 26, .picture = screen::pic::number(3), .var = screen::number_var(store::CMP.OCCUPANCY)},
};

}  // namespace tables
