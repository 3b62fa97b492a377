/*
 * Runs the built program inside a private tmux server and scratch folder, and reports a failed
 * start as an assertion result with the screen's text.
 */
#include "support/end_to_end.h"

#include <unistd.h>

namespace testing_support {

namespace {
// Each test's tmux server has a name of its own: the process and a count.
std::string next_server_name() {
  // The count separates tests within a process, the process number separates test programs running
  // side by side.
  static int count = 0;
  return "hollow-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(++count);
}
}  // namespace

std::filesystem::path built_program() {
  return std::filesystem::path(HOLLOW_BINARY_DIR) / "hollowfield";
}

EndToEnd::EndToEnd() : tmux(next_server_name()) {}

void EndToEnd::SetUp() {
  // The skip returns from SetUp, and GoogleTest then leaves out the test body.
  if (!tmux_installed()) GTEST_SKIP() << "tmux is not installed";
  ASSERT_TRUE(std::filesystem::exists(built_program())) << built_program();
}

::testing::AssertionResult EndToEnd::start_at_main_menu() {
  if (!start_program(tmux, built_program().string(), dir.path().string()))
    return ::testing::AssertionFailure() << "the tmux session did not start";
  if (!tmux.wait_for_text("Welcome to Hollowfield"))
    return ::testing::AssertionFailure() << "no main menu:\n" << tmux.capture();
  return ::testing::AssertionSuccess();
}

}  // namespace testing_support
