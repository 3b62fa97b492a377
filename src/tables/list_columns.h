// The list rows that a maintenance table and the lookup table of the same
// file share: one column table for both.
#pragma once

#include "screen/picture.h"
#include "screen/var.h"
#include "store/records.h"
#include "tables/browse.h"

namespace tables {

// Packs (PACKFIND, PACKLOOKUP): pack number, district, contact person and
// the contact's telephone.
inline constexpr Column kPackColumns[] = {
    {.col = 8, .picture = screen::pic::digits("999"), .var = screen::number_var(store::PAC.PACK)},
    {.col = 13, .picture = screen::pic::text(12), .var = screen::text_var(store::PAC.DISTRICT)},
    {.col = 26, .picture = screen::pic::text(35), .var = screen::text_var(store::PAC.CONTACTNM)},
    {.col = 62, .picture = screen::pic::digits("(999)999-9999"),
     .var = screen::number_var(store::PAC.PHONE)},
};

// Districts (DISTLOOKUP, DISTLOOK): the name.
inline constexpr Column kDistrictColumns[] = {
    {.col = 5, .picture = screen::pic::text(20), .var = screen::text_var(store::DIS.DISTRICT)},
};

// Den shelters (CAMPLOOKIE, CAMPLOOK): the name, then the occupancy with its
// leading zeros blank.
inline constexpr Column kShelterColumns[] = {
    {.col = 5, .picture = screen::pic::text(20), .var = screen::text_var(store::CMP.CAMPSITE)},
    {.col = 26, .picture = screen::pic::number(3), .var = screen::number_var(store::CMP.OCCUPANCY)},
};

// Staff positions (POSITLOOK, POSITLOOKUP): the name, then whether it is
// paid ("P") and whether it needs certification ("C").
inline constexpr Column kPositionColumns[] = {
    {.col = 6, .picture = screen::pic::text(15), .var = screen::text_var(store::POS.POSITION)},
    {.col = 22, .picture = screen::pic::text(1), .var = screen::text_var(store::POS.PAID)},
    {.col = 24, .picture = screen::pic::text(1), .var = screen::text_var(store::POS.CERTIFIED)},
};

// Schedules (SCHEDSETUP, SCHEDLOOKUP): the number as typed, then its note.
inline constexpr Column kScheduleColumns[] = {
    {.col = 6, .picture = screen::pic::text(3), .var = screen::text_var(store::SCH.SCHEDNUM)},
    {.col = 10, .picture = screen::pic::text(20), .var = screen::text_var(store::SCH.NOTE)},
};

// Activities (ACTUP, ACTLOOKUP): the name or title.
inline constexpr Column kActivityColumns[] = {
    {.col = 11, .picture = screen::pic::text(20), .var = screen::text_var(store::GEN.NAMERTITLE)},
};

}  // namespace tables
