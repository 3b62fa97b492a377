// The built program started in a window smaller than 80 x 25 (tmux, 80 x
// 24): it says so before any file is created, the keys that leave the
// program end it from there with the terminal restored, and making the
// window large enough goes on with the start. Skipped when tmux is missing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/end_to_end.h"
#include "support/temp_dir.h"
#include "support/tmux.h"

namespace {

namespace fs = std::filesystem;

using testing_support::Tmux;

constexpr const char* kMessage = "needs a window of at least 80 x 25";

class SmallWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing_support::tmux_installed()) GTEST_SKIP() << "tmux is not installed";
    ASSERT_TRUE(fs::exists(program_)) << program_;
  }

  bool any_data_file() const {
    for (const auto& entry : fs::directory_iterator(dir_))
      if (entry.path().extension() == ".DAT") return true;
    return false;
  }

  const fs::path program_ = testing_support::built_program();
  testing_support::TempDir temp_;  // removed however the test ends
  const fs::path& dir_ = temp_.path();
};

TEST_F(SmallWindow, TheKeysThatLeaveTheProgramEndItFromTheMessage) {
  struct Case {
    const char* key;  // as tmux names it
    const char* exit;
  };
  // F3 stands in for Ctrl+Esc, which tmux cannot send.
  const Case cases[] = {{"Escape", "EXIT=0"}, {"F3", "EXIT=0"}, {"C-q", "EXIT=0"}, {"C-c", "EXIT=130"}};
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // A server of its own each round: the last round's may still be going
    // away under its name.
    Tmux tmux("hollow-small-" + std::to_string(::getpid()) + "-" + std::to_string(++round));
    ASSERT_TRUE(testing_support::start_program(tmux, program_.string(), dir_.string(), 80, 24));
    ASSERT_TRUE(tmux.wait_for_text(kMessage)) << tmux.capture();
    EXPECT_NE(tmux.capture().find("This one is 80 x 24"), std::string::npos) << tmux.capture();
    tmux.keys("x Enter");  // other keys are dropped
    EXPECT_FALSE(any_data_file()) << "no file is created before the window is large enough";
    tmux.keys(c.key);
    ASSERT_TRUE(tmux.wait_for_text("EXIT=")) << tmux.capture();
    const std::string after = tmux.capture();
    EXPECT_NE(after.find(c.exit), std::string::npos) << after;
    EXPECT_EQ(after.find(kMessage), std::string::npos) << "the message is left behind:\n" << after;
    EXPECT_NE(after.find("icanon echo"), std::string::npos) << "line settings restored:\n" << after;
    EXPECT_FALSE(any_data_file());
  }
}

// In a narrow window the message wraps, so that the size needed shows.
TEST_F(SmallWindow, ANarrowWindowShowsTheWholeMessage) {
  Tmux tmux("hollow-small-" + std::to_string(::getpid()));
  ASSERT_TRUE(testing_support::start_program(tmux, program_.string(), dir_.string(), 40, 10));
  ASSERT_TRUE(tmux.wait_for_text("leave the program.")) << tmux.capture();
  const std::string shown = tmux.capture();
  EXPECT_TRUE(testing_support::line_with(shown, {"80 x 25."})) << shown;
  EXPECT_TRUE(testing_support::line_with(shown, {"This one is 40 x 10:"})) << shown;
  tmux.keys("Escape");
  ASSERT_TRUE(tmux.wait_for_text("EXIT=")) << tmux.capture();
}

TEST_F(SmallWindow, MadeLargeEnoughTheStartGoesOn) {
  Tmux tmux("hollow-small-" + std::to_string(::getpid()));
  ASSERT_TRUE(testing_support::start_program(tmux, program_.string(), dir_.string(), 80, 24));
  ASSERT_TRUE(tmux.wait_for_text(kMessage)) << tmux.capture();
  ASSERT_TRUE(tmux.cmd("resize-window -t t -x 80 -y 25").ok());
  ASSERT_TRUE(tmux.wait_for_text("Welcome to Hollowfield")) << tmux.capture();
  EXPECT_TRUE(fs::exists(dir_ / "CAMPER.DAT"));
  tmux.keys("Escape");
  ASSERT_TRUE(tmux.wait_for_text("EXIT=")) << tmux.capture();
  EXPECT_NE(tmux.capture().find("EXIT=0"), std::string::npos) << tmux.capture();
}

}  // namespace
