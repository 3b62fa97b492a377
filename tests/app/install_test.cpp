// `cmake --install` of this build into a folder of its own: the program in
// bin, stripped; HOLLOW.HLP and README.TXT in share/hollowfield; and the
// installed program, started in an empty folder with no help file along
// PATH, finds its help there (on a real terminal under tmux, skipped when
// tmux is missing).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "support/files.h"
#include "support/temp_dir.h"
#include "support/tmux.h"

namespace {

namespace fs = std::filesystem;
using testing_support::read_file;
using testing_support::shell_quote;
using testing_support::Tmux;

// A program still holding its symbol table or debug sections (their names
// stand in the section name table) is not stripped.
bool has_symbols(const fs::path& program) {
  const std::string bytes = read_file(program);
  return bytes.find(std::string(".symtab\0", 8)) != std::string::npos ||
         bytes.find(".debug_info") != std::string::npos;
}

// PATH without the folders that hold a HOLLOW.HLP (an earlier install, the
// build folder), so that only the installed layout can be what finds it.
std::string path_without_help_files() {
  const char* path = std::getenv("PATH");
  std::string out;
  std::istringstream in(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(in, dir, ':');) {
    std::error_code ec;
    if (dir.empty() || fs::exists(fs::path(dir) / "HOLLOW.HLP", ec)) continue;
    out += (out.empty() ? "" : ":") + dir;
  }
  return out;
}

class Install : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* p = std::getenv("PATH")) old_path_ = p;
  }
  void TearDown() override {
    if (old_path_) ::setenv("PATH", old_path_->c_str(), 1);
  }
  testing_support::TempDir temp_;  // removed however the test ends
  const fs::path& dir_ = temp_.path();
  std::optional<std::string> old_path_;
};

TEST_F(Install, PutsTheFilesInPlaceAndTheProgramFindsItsHelp) {
  const fs::path prefix = dir_ / "prefix";
  const auto run = testing_support::run_command(
      "env -u DESTDIR " + shell_quote(HOLLOW_CMAKE_COMMAND) + " --install " + shell_quote(HOLLOW_BINARY_DIR) +
      " --prefix " + shell_quote(prefix.string()) + " 2>&1");
  ASSERT_TRUE(run.ok()) << run.out;

  const fs::path program = prefix / "bin" / "hollowfield";
  const fs::path share = prefix / "share" / "hollowfield";
  ASSERT_TRUE(fs::is_regular_file(program)) << run.out;
  EXPECT_NE(fs::status(program).permissions() & fs::perms::owner_exec, fs::perms::none);
  for (const char* name : {"HOLLOW.HLP", "README.TXT"})
    EXPECT_EQ(read_file(share / name), read_file(fs::path(HOLLOW_SOURCE_DIR) / "data" / name)) << name;
  EXPECT_TRUE(has_symbols(fs::path(HOLLOW_BINARY_DIR) / "hollowfield")) << "the built program keeps its symbols";
  EXPECT_FALSE(has_symbols(program)) << "the installed program is stripped";

  if (!testing_support::tmux_installed()) GTEST_SKIP() << "tmux is not installed";
  const fs::path camp = dir_ / "camp";
  fs::create_directories(camp);
  ::setenv("PATH", path_without_help_files().c_str(), 1);
  Tmux tmux("hollow-install-" + std::to_string(::getpid()));
  ASSERT_TRUE(testing_support::start_program(tmux, program.string(), camp.string()));
  ASSERT_TRUE(tmux.wait_for_text("Welcome to Hollowfield")) << tmux.capture();
  tmux.keys("F1");
  ASSERT_TRUE(tmux.wait_for_text("Help: TOP")) << tmux.capture();
  EXPECT_NE(tmux.capture().find("MAIN MENU"), std::string::npos) << tmux.capture();
  tmux.keys("Escape");
  ASSERT_TRUE(tmux.wait_for([](const std::string& s) { return s.find("Help: TOP") == std::string::npos; }))
      << tmux.capture();
  tmux.keys("Escape");
  ASSERT_TRUE(tmux.wait_for_text("EXIT=")) << tmux.capture();
  EXPECT_NE(tmux.capture().find("EXIT=0"), std::string::npos) << tmux.capture();
  EXPECT_FALSE(fs::exists(camp / "HOLLOW.HLP"));
}

}  // namespace
