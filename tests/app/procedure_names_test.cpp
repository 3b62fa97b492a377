// Every procedure that a menu, table, form or selection window calls by name
// is registered under that name, but for the few whose screens are still to
// be built; a misspelt name would otherwise only beep.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/app.h"
#include "app/source_names.h"
#include "screen/procedures.h"

namespace {

// Called from the menus, tables and forms but not built yet. Names leave
// this list as their procedures arrive; a name joins only with the data of
// its first caller, never for a procedure already built.
const std::set<std::string> kStillToCome = {
};

TEST(ProcedureNames, EveryCalledNameIsRegistered) {
  screen::clear_procedures();
  app::register_procedures();
  const auto called = app_test::called_procedures();
  // The scan itself finds the calls it is meant to find.
  ASSERT_TRUE(called.count("APPSUP") && called.count("PACKLOOKUP") && called.count("TOP") == 0);

  for (const auto& [name, file] : called) {
    if (kStillToCome.count(name)) {
      EXPECT_FALSE(screen::has_procedure(name)) << name << " is registered now: take it off the list";
    } else {
      EXPECT_TRUE(screen::has_procedure(name)) << file << " calls " << name << ", which is not registered";
    }
  }
  for (const std::string& name : kStillToCome)
    EXPECT_TRUE(called.count(name)) << name << " is called nowhere: take it off the list";
  screen::clear_procedures();
}

}  // namespace
