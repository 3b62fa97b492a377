// What the form tests share: the in-memory screen, fresh record files in a
// temporary folder, and stand-in lookup tables registered under the real
// tables' names.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "screen/backend.h"
#include "screen/cp437.h"
#include "screen/keys.h"
#include "screen/memory_terminal.h"
#include "screen/procedures.h"
#include "store/records.h"
#include "store/shared.h"
#include "store/store.h"
#include "support/records.h"
#include "support/screen_expect.h"
#include "support/stand_in.h"
#include "support/temp_dir.h"

namespace forms_test {

namespace key = screen::key;
using testing_support::ProgramEnded;

using testing_support::cells;

// A stand-in lookup table: counts its calls, notes the request code it was
// called with, and runs the test's body (which picks by setting WRK.ACTION
// to 0, or leaves it at 4 for no pick).
using testing_support::StandIn;

inline StandIn pack_table;      // PACKLOOKUP
inline StandIn schedule_table;  // SCHEDLOOKUP
inline StandIn shelter_table;   // CAMPLOOK
inline StandIn district_table;  // DISTLOOK

// Fresh screen state and record files for each test; procedures registered
// by the test are cleared at its end.
class FormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store::set_durable(false);
    store::WRK.ACTION = 0;
    store::WRK.MESSAGE.clear();
    for (StandIn* s : {&pack_table, &schedule_table, &shelter_table, &district_table}) *s = {};
    for (store::File* f : {&store::PACK, &store::CAMPER, &store::DIST, &store::CAMPSIT,
                           &store::SCHEDULE}) {
      f->create();
      ASSERT_EQ(store::error_code(), 0) << f->name() << ": " << store::error_text();
      f->clear();
    }
  }
  void TearDown() override {
    for (StandIn* s : {&pack_table, &schedule_table, &shelter_table, &district_table}) *s = {};
  }

  // Stand-ins under the lookup tables' names.
  void stand_in_tables() {
    testing_support::register_stand_in("PACKLOOKUP", pack_table);
    testing_support::register_stand_in("SCHEDLOOKUP", schedule_table);
    testing_support::register_stand_in("CAMPLOOK", shelter_table);
    testing_support::register_stand_in("DISTLOOK", district_table);
  }

  // Runs a procedure with the queued keys; true when it returned before the
  // keys ran out (false: it was still waiting for a key).
  bool run(const char* name) { return testing_support::run_procedure(name); }

  // The screens on which the keys were pressed, and the last of them.
  const std::vector<screen::Display>& shots() const { return term.waits(); }
  const screen::Display& last_shot() const { return term.waits().back(); }

  testing_support::TempDir dir;
  testing_support::ScreenSession session;
  screen::MemoryTerminal& term = session.term;
};

using testing_support::add_activity;
using testing_support::add_district;
using testing_support::add_pack;
using testing_support::add_position;
using testing_support::add_schedule;
using testing_support::add_shelter;

// Reads a pack by number into PAC; false when it is not on file.
inline bool read_pack(int pack) {
  store::PACK.clear();
  store::PAC.PACK = pack;
  store::PACK.get(store::PAC_PACKNUM);
  return store::error_code() == 0;
}

}  // namespace forms_test
