// The set-up every end-to-end test of the built program shares: skipped
// without tmux, the program built, a scratch folder of the test's own
// (removed however the test ends) and a tmux server of its own.
//
//   TEST_F(EndToEnd, Something) {
//     ASSERT_TRUE(start_at_main_menu());
//     ASSERT_TRUE(tmux.step("f Enter", {"Update/Create/Maintain System Files"}));
//   }
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/temp_dir.h"
#include "support/tmux.h"

namespace testing_support {

// The program the build made.
std::filesystem::path built_program();

class EndToEnd : public ::testing::Test {
 protected:
  EndToEnd();
  void SetUp() override;
  // Starts the program in the scratch folder in an 80 x 25 pane and waits
  // for the main menu.
  ::testing::AssertionResult start_at_main_menu();

  TempDir dir;
  Tmux tmux;
};

}  // namespace testing_support
