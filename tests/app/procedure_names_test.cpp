// Every procedure that a menu, table, form or selection window calls by name
// is registered under that name, but for the few whose screens are still to
// be built; a misspelt name would otherwise only beep. And the reverse: every
// registered procedure is reached from the main menu, so that none is
// registered and called by nothing.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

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

// The procedures each registered procedure calls by name: the names called
// in the source files that define it (`void NAME()`).
std::map<std::string, std::set<std::string>> call_tree(const std::vector<std::string>& names) {
  std::map<std::string, std::set<std::string>> tree;
  const auto files = app_test::source_files();
  for (const std::string& name : names) {
    const std::string definition = "void " + name + "() {";
    for (const auto& [file, text] : files)
      if (text.find(definition) != std::string::npos) {
        auto& calls = tree[name];
        calls.merge(app_test::names_in_text(text, app_test::kCallMembers));
      }
  }
  return tree;
}

// The procedures reached from `start` through the tree, `start` included.
std::set<std::string> reached_from(const std::string& start,
                                   const std::map<std::string, std::set<std::string>>& tree) {
  std::set<std::string> reached;
  std::vector<std::string> to_visit = {start};
  while (!to_visit.empty()) {
    const std::string name = to_visit.back();
    to_visit.pop_back();
    if (!reached.insert(name).second) continue;
    if (auto it = tree.find(name); it != tree.end())
      to_visit.insert(to_visit.end(), it->second.begin(), it->second.end());
  }
  return reached;
}

TEST(ProcedureNames, EveryRegisteredProcedureIsReachedFromTheMainMenu) {
  screen::clear_procedures();
  app::register_procedures();
  const std::vector<std::string> names = screen::procedure_names();
  const auto tree = call_tree(names);
  // Every procedure's definition is found, and the walk follows the calls
  // of each procedure only: the files menu leads to no camper screen.
  for (const std::string& name : names)
    EXPECT_TRUE(tree.count(name)) << "no definition of " << name << " found under src/";
  ASSERT_TRUE(reached_from("FILES1", tree).count("DISTADD"));
  ASSERT_FALSE(reached_from("FILES1", tree).count("APPSUP"));

  const std::set<std::string> reached = reached_from("TOP", tree);
  for (const std::string& name : names)
    EXPECT_TRUE(reached.count(name)) << name << " is registered but not reached from TOP";
  screen::clear_procedures();
}

}  // namespace
