// The built program on a real terminal (tmux), as a camp director sets up a
// schedule: the schedule table opens its form on the empty file, the first
// period's activity is not on file, so the activity list opens, offers the
// activity form at once, and the new activity is picked there; the schedule
// is then printed from the reports menu's " Schedules ". Skipped when tmux
// is missing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/files.h"
#include "support/end_to_end.h"
#include "support/tmux.h"

namespace {

namespace fs = std::filesystem;

using testing_support::line_with;
using testing_support::read_file;
using testing_support::EndToEnd;

TEST_F(EndToEnd, ScheduleWithAnActivityAddedFromItsListThenPrinted) {
  // The tmux server of this test, and the program in it, print to a file.
  const fs::path printer = dir.file("printer.out");
  ::setenv("HOLLOW_PRINTER", printer.c_str(), 1);
  const ::testing::AssertionResult started = start_at_main_menu();
  ::unsetenv("HOLLOW_PRINTER");
  ASSERT_TRUE(started);

  // Files Maintenance, the fifth item: no schedule yet, so the schedule
  // form opens at once.
  ASSERT_TRUE(tmux.step("f Enter", {"Update/Create/Maintain System Files"})) << tmux.capture();
  ASSERT_TRUE(tmux.step("Tab Tab Tab Tab Enter", {"Schedule Number"})) << tmux.capture();
  // An activity not on file: the activity list has nothing flagged, so the
  // activity form opens over it.
  ASSERT_TRUE(tmux.step("001 Enter Morning Enter Archery Enter", {"Name or Title:"}))
      << tmux.capture();
  ASSERT_TRUE(tmux.step("Archery Enter y Enter Enter Range Enter", {"│   Archery "})) << tmux.capture();
  EXPECT_TRUE(line_with(tmux.capture(), {"Enter  to select"})) << tmux.capture();
  // Enter picks it; the location is on file with it. F2 stands in for
  // Ctrl+Enter: the schedule is saved and listed.
  tmux.keys("Enter");
  ASSERT_TRUE(tmux.wait_for([](const std::string& s) { return s.find("to select") == std::string::npos; }))
      << tmux.capture();
  EXPECT_TRUE(line_with(tmux.capture(), {"  1 Archery "})) << tmux.capture();
  ASSERT_TRUE(tmux.step("Range Enter F2", {"001", "Morning"})) << tmux.capture();
  EXPECT_TRUE(line_with(tmux.capture(), {"Schedule", "Set Up"})) << tmux.capture();
  ASSERT_TRUE(tmux.back("Set Up")) << tmux.capture();
  ASSERT_TRUE(tmux.back("Update/Create/Maintain System Files")) << tmux.capture();

  // Reports, " Schedules ": the schedule list opens; Enter prints the pick
  // and the list opens again; Esc leaves.
  ASSERT_TRUE(tmux.step("r Enter", {"Reports Menu"})) << tmux.capture();
  ASSERT_TRUE(tmux.step("s s Enter", {"Select the Schedule to print"})) << tmux.capture();
  tmux.keys("Enter");
  ASSERT_TRUE(tmux.wait_for([&](const std::string&) {
    return read_file(printer).find("Date Printed") != std::string::npos;
  })) << tmux.capture();
  ASSERT_TRUE(tmux.back("Select the Schedule to print")) << tmux.capture();
  const std::string out = read_file(printer);
  EXPECT_NE(out.find("Schedule for Cub Scout Day Camp"), std::string::npos) << out;
  EXPECT_NE(out.find("Schedule 001  Morning"), std::string::npos) << out;
  EXPECT_NE(out.find("\r                  1 Archery               Range"), std::string::npos)
      << out;
  EXPECT_NE(out.find("\r                 15 "), std::string::npos) << out;

  ASSERT_TRUE(tmux.back(" Schedules ")) << tmux.capture();
  tmux.keys("Escape");
  ASSERT_TRUE(tmux.wait_for_text("EXIT=")) << tmux.capture();
  EXPECT_NE(tmux.capture().find("EXIT=0"), std::string::npos) << tmux.capture();
}

}  // namespace
