#include "support/stand_in.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>

#include "screen/procedures.h"
#include "store/shared.h"

namespace testing_support {

namespace {

// A procedure is a bare function, so each name gets a slot of its own with
// a function that runs the slot's stand-in; a name keeps its slot, and
// registering it again points the slot at the new stand-in.
constexpr std::size_t kSlots = 64;

struct Slot {
  std::string name;
  StandIn* stand_in = nullptr;
};
std::array<Slot, kSlots> slots;

template <std::size_t I>
void run_slot() {
  StandIn* s = slots[I].stand_in;
  if (s == nullptr) return;
  ++s->calls;
  s->action_seen = store::WRK.ACTION;
  if (s->body) s->body();
}

template <std::size_t... I>
constexpr std::array<screen::Procedure, kSlots> slot_procedures(std::index_sequence<I...>) {
  return {run_slot<I>...};
}
constexpr std::array<screen::Procedure, kSlots> kSlotProcedures =
    slot_procedures(std::make_index_sequence<kSlots>{});

}  // namespace

void register_stand_in(std::string_view name, StandIn& stand_in) {
  for (std::size_t i = 0; i < kSlots; ++i) {
    if (slots[i].name.empty()) slots[i].name = std::string(name);
    if (slots[i].name != name) continue;
    slots[i].stand_in = &stand_in;
    screen::register_procedure(name, kSlotProcedures[i]);
    return;
  }
  ADD_FAILURE() << "no stand-in slot left for " << name;
}

}  // namespace testing_support
