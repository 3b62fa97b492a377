// The built program on a real terminal (tmux), as a camp director sets up a
// new camp: a staff position added from the files menu, a pack whose
// district is added from inside the district lookup, then a staff member
// whose position is picked from the position lookup; both are then listed.
// Skipped when tmux is missing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/end_to_end.h"
#include "support/tmux.h"

namespace {

namespace fs = std::filesystem;

using testing_support::line_with;
using testing_support::EndToEnd;

TEST_F(EndToEnd, PositionPackWithNewDistrictAndStaffMemberOnARealTerminal) {
  ASSERT_TRUE(start_at_main_menu());

  // Files Maintenance, the fourth item: the position table is empty, so the
  // position form opens at once.
  ASSERT_TRUE(tmux.step("f Enter", {"Update/Create/Maintain System Files"})) << tmux.capture();
  ASSERT_TRUE(tmux.step("Tab Tab Tab Enter", {"Position:"})) << tmux.capture();
  ASSERT_TRUE(tmux.step("Counselor Enter Enter Enter", {"Counselor", "N N"})) << tmux.capture();
  ASSERT_TRUE(tmux.back("Look up Position Title")) << tmux.capture();

  // Pack Information: the pack form opens on the empty pack file; a district
  // not on file opens the district lookup, whose empty file offers the
  // district form at once; the new district is then picked with Enter.
  ASSERT_TRUE(tmux.step("Home Enter", {"Pack     :"})) << tmux.capture();
  ASSERT_TRUE(tmux.step("7 Enter North Enter", {"District: "})) << tmux.capture();
  ASSERT_TRUE(tmux.step("'Northern Lights' Enter", {"Northern Lights"})) << tmux.capture();
  ASSERT_TRUE(tmux.step("Enter", {"District :", "Northern Lig"})) << tmux.capture();
  // F2 stands in for Ctrl+Enter: the rest of the form is checked and saved.
  ASSERT_TRUE(tmux.step("F2", {"007", "Northern Lig"})) << tmux.capture();
  EXPECT_TRUE(line_with(tmux.capture(), {"Edit pack information"})) << tmux.capture();
  ASSERT_TRUE(tmux.back("Edit pack information")) << tmux.capture();
  ASSERT_TRUE(tmux.back("Update/Create/Maintain System Files")) << tmux.capture();

  // Staff: a position typed that is not on file opens the position lookup on
  // the nearest position, and Enter picks it.
  ASSERT_TRUE(tmux.step("s Enter", {"First:", "Last:"})) << tmux.capture();
  ASSERT_TRUE(tmux.step("Al Enter Smith Enter Enter Enter Enter Enter Coun Enter", {"Position Title"}))
      << tmux.capture();
  ASSERT_TRUE(tmux.step("Enter", {"Position:", "Counselor"})) << tmux.capture();
  // The rest of the form through to the write: the two choices take "N".
  ASSERT_TRUE(tmux.step("Enter Enter Enter Enter Enter Enter Enter", {"Al Smith"})) << tmux.capture();
  EXPECT_TRUE(line_with(tmux.capture(), {"Day Camp Staff"})) << tmux.capture();
  // The staff member's form shows the picked position.
  ASSERT_TRUE(tmux.step("Enter", {"Position:", "Counselor"})) << tmux.capture();
  ASSERT_TRUE(tmux.back("Position:")) << tmux.capture();
  ASSERT_TRUE(tmux.back("Day Camp Staff")) << tmux.capture();
  tmux.keys("Escape");
  ASSERT_TRUE(tmux.wait_for_text("EXIT=")) << tmux.capture();
  EXPECT_NE(tmux.capture().find("EXIT=0"), std::string::npos) << tmux.capture();
}

}  // namespace
