// The run and test commands (scripts/run, scripts/test), each run in a copy
// of the checkout that holds the real scripts beside a small stand-in
// project: it builds in no time, declares what it is given when its tests
// are built (a test, none, or the search for GoogleTest), and its
// `hollowfield` is a shell script that tells where it was started.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/files.h"
#include "support/tmux.h"

namespace {

namespace fs = std::filesystem;
using testing_support::shell_quote;

struct Ran {
  int status;
  std::string output;
};

class Scripts : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "hollow-scripts-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    top_ = tmpl;
    fs::copy(fs::path(HOLLOW_SOURCE_DIR) / "scripts", top_ / "scripts",
             fs::copy_options::recursive);
    std::ofstream(top_ / "probe.sh") << "#!/bin/sh\necho \"hollowfield started in $(pwd)\"\n";
    fs::permissions(top_ / "probe.sh", fs::perms::owner_all, fs::perm_options::add);
  }
  void TearDown() override { fs::remove_all(top_); }

  // The stand-in project. `machine` goes first (what the machine lacks),
  // `tests` is what it declares when its tests are built.
  void project(const std::string& machine, const std::string& tests) {
    std::ofstream(top_ / "CMakeLists.txt")
        << "cmake_minimum_required(VERSION 3.20)\n"
        << "project(Probe NONE)\n"
        << machine << "\n"
        << "include(CTest)\n"
        << "option(HOLLOW_SANITIZE \"\" OFF)\n"
        << "option(HOLLOW_BENCH \"\" ON)\n"
        << "if(BUILD_TESTING)\n"
        << "  " << tests << "\n"
        << "endif()\n"
        << "add_custom_target(hollowfield COMMAND ${CMAKE_COMMAND} -E copy "
        << "${CMAKE_SOURCE_DIR}/probe.sh ${CMAKE_BINARY_DIR}/hollowfield)\n";
  }

  // Runs a command line in the copy, with this build's cmake and ctest
  // first on PATH.
  Ran run(const std::string& command) {
    const std::string tools = fs::path(HOLLOW_CMAKE_COMMAND).parent_path().string();
    const fs::path log = top_ / "ran.log";
    const std::string line = "cd " + shell_quote(top_.string()) + " && PATH=" +
                             shell_quote(tools) + ":\"$PATH\" " + command + " </dev/null >" +
                             shell_quote(log.string()) + " 2>&1";
    const int raw = std::system(line.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, testing_support::read_file(log)};
  }

  fs::path top_;
};

const char* const kOneTest = "add_test(NAME probe COMMAND ${CMAKE_COMMAND} -E true)";

// The install command configures build/ without the tests; the test
// command builds with them all the same, and its tests run.
TEST_F(Scripts, TheTestCommandRunsTheTestsAfterTheInstallCommand) {
  project("", kOneTest);
  ASSERT_EQ(run("cmake -S . -B build -DBUILD_TESTING=OFF").status, 0);
  const Ran ran = run("scripts/test");
  EXPECT_EQ(ran.status, 0) << ran.output;
  // Once plainly and once under the sanitizers.
  std::size_t passed = 0;
  for (std::size_t at = ran.output.find("100% tests passed, 0 tests failed out of 1");
       at != std::string::npos;
       at = ran.output.find("100% tests passed, 0 tests failed out of 1", at + 1))
    ++passed;
  EXPECT_EQ(passed, 2u) << ran.output;
}

TEST_F(Scripts, TheTestCommandFailsWhenNoTestRan) {
  project("", "");
  const Ran ran = run("scripts/test");
  EXPECT_NE(ran.status, 0) << ran.output;
  EXPECT_NE(ran.output.find("No tests were found"), std::string::npos) << ran.output;
}

// On a machine without GoogleTest the run command still builds and starts
// the program, in camp/, and leaves the test command's build folder alone.
TEST_F(Scripts, TheRunCommandNeedsNoGoogleTest) {
  project("set(CMAKE_DISABLE_FIND_PACKAGE_GTest ON)", "find_package(GTest REQUIRED)");
  const Ran ran = run("scripts/run");
  EXPECT_EQ(ran.status, 0) << ran.output;
  EXPECT_EQ(ran.output, "hollowfield started in " + (top_ / "camp").string() + "\n");
  EXPECT_FALSE(fs::exists(top_ / "build"));
}

}  // namespace
