// The list row of the two pack tables, PACKFIND and PACKLOOKUP: pack number,
// district, contact person and the contact's telephone.
#pragma once

#include "store/records.h"
#include "tables/browse.h"

namespace tables {

inline constexpr Column kPackColumns[] = {
    {.col = 8, .picture = screen::pic::digits("999"), .var = screen::number_var(store::PAC.PACK)},
    {.col = 13, .picture = screen::pic::text(12), .var = screen::text_var(store::PAC.DISTRICT)},
    {.col = 26, .picture = screen::pic::text(35), .var = screen::text_var(store::PAC.CONTACTNM)},
    {.col = 62, .picture = screen::pic::digits("(999)999-9999"),
     .var = screen::number_var(store::PAC.PHONE)},
};

}  // namespace tables
