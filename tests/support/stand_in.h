// Stand-in procedures: a name registered to run a test's StandIn in place of
// the real procedure (a lookup table, a form, a menu's sub-procedures).
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace testing_support {

// Counts its calls, notes the request code (WRK.ACTION) it was called with,
// and runs the test's body, if any.
struct StandIn {
  int calls = 0;
  std::int16_t action_seen = -1;
  std::function<void()> body;
};

// Registers `name` to run `stand_in`, which is not owned and must outlive
// the registration. Up to 64 distinct names in one test program.
void register_stand_in(std::string_view name, StandIn& stand_in);

}  // namespace testing_support
