// The constants of the two activity pick lists, for what runs their engine
// outside a call (the benchmark).
#pragma once

#include "tables/pick_list.h"

namespace tables {

const PickListDef& activity_pick_list();  // ACTLOOK
const PickListDef& location_pick_list();  // LOCLOOK

}  // namespace tables
