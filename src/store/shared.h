// The shared variables through which procedures hand work to each other.
#pragma once

#include <cstdint>

#include "store/fields.h"

namespace store {

// Request codes held in WRK.ACTION.
namespace action {
constexpr std::int16_t kDone = 0;    // written, or a record was picked
constexpr std::int16_t kAdd = 1;
constexpr std::int16_t kChange = 2;
constexpr std::int16_t kDelete = 3;
constexpr std::int16_t kLookup = 4;  // the caller asks a table for a pick
}  // namespace action

struct WorkArea {
  std::int16_t ACTION = 0;  // request code, see action::
  Text<30> MESSAGE;         // shown in the message field of a form
  Packed<2, 3> PACK;        // pack last chosen in the pack selection window
  Text<20> SHELTER;         // den shelter last chosen
  Text<3> SCHEDULE;         // schedule number last chosen
};

// One instance for the whole program. At start ACTION and PACK are 0 and the
// texts blank.
extern WorkArea WRK;

}  // namespace store
