// A fixture that runs menus against the in-memory terminal, with stand-ins
// that record their name for every procedure the menu items call.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "menus/menus.h"
#include "screen/backend.h"
#include "screen/memory_terminal.h"
#include "screen/procedures.h"
#include "support/screen_expect.h"
#include "support/stand_in.h"

namespace menu_test {

// Every procedure a menu item calls.
inline constexpr std::array<const char*, 25> kCalled = {
    "APPS",       "STF1",        "FILES1",       "REPORTS1",  "PACKFIND",
    "DISTLOOKUP", "CAMPLOOKIE",  "POSITLOOK",    "SCHEDSETUP", "ACTUP",
    "CAMPREP",    "STAFFREP1",   "ACTREPS",      "SCHEDPRTSEL", "MEDREPSEL",
    "PACKREPSEL", "CAMPERSITESE", "CAMPALPHA",   "UNPAID",    "PICKUP",
    "STAFFREP",   "STFACTIVITY", "ALLERGY",      "DIET",      "RELIGREQ",
};

inline bool is_menu(std::string_view name) {
  for (std::string_view m : {"TOP", "FILES1", "REPORTS1", "CAMPREP", "STAFFREP1", "MEDREPSEL"})
    if (name == m) return true;
  return false;
}

inline std::vector<std::string>& calls() {
  static std::vector<std::string> log;
  return log;
}

// Stand-ins for every called name, each recording its name; with
// `real_menus`, the sub-menus are the real ones and only the other names get
// stand-ins.
inline void register_stand_ins(bool real_menus) {
  static std::array<testing_support::StandIn, kCalled.size()> stand_ins;
  for (std::size_t i = 0; i < kCalled.size(); ++i) {
    if (real_menus && is_menu(kCalled[i])) continue;
    stand_ins[i] = {.body = [i] { calls().push_back(kCalled[i]); }};
    testing_support::register_stand_in(kCalled[i], stand_ins[i]);
  }
}

// A fresh screen state with the in-memory terminal, which keeps the display
// of every wait for a key (term_.waits()).
class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override { calls().clear(); }

  void use_stand_ins(bool real_menus) {
    register_stand_ins(real_menus);
    if (real_menus) menus::register_procedures();
  }

  // Runs a menu on the queued keys: it must return, having read them all.
  void run(screen::Procedure menu) {
    EXPECT_TRUE(testing_support::run_procedure(menu))
        << "the menu was still waiting for a key when the script ran out";
    EXPECT_EQ(term_.pending(), 0u) << "the menu returned before reading every key";
  }

  testing_support::ScreenSession session_;
  screen::MemoryTerminal& term_ = session_.term;
};

using testing_support::same_cells;

inline bool same_screen(const screen::Display& a, const screen::Display& b) {
  return same_cells(a, b);
}

}  // namespace menu_test
