// The end of the program with a closing write that fails: the user is told
// which file, the exit status says so, and the changes come back at the
// next start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app.h"
#include "app/app_terminal.h"
#include "screen/backend.h"
#include "screen/keys.h"
#include "screen/services.h"
#include "store/env.h"
#include "store/records.h"
#include "store/store.h"
#include "support/memory_env.h"
#include "support/records.h"
#include "support/screen_expect.h"
#include "support/temp_dir.h"

namespace {

using app_test::FrameTerminal;
using namespace screen::key;

class CloseFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    screen::reset();
    screen::install(&term_);
    screen::set_end_handler(testing_support::end_by_throwing);
    store::set_durable(true);  // the syncs happen, and can fail
  }
  void TearDown() override {
    store::close_all();
    store::set_env(nullptr);
    screen::set_end_handler(nullptr);
    screen::install(nullptr);
  }

  // A first start in the folder, then 40 staff members added.
  void start_and_add_staff() {
    app::G_OPENFILES();
    for (int i = 0; i < 40; ++i)
      ASSERT_NO_FATAL_FAILURE(testing_support::add_staff(
          {.first = "Staff", .last = ("Member" + std::to_string(i)).c_str()}));
    term_.clear_waits();
  }

  // The stop messages the program waited on, as their message lines read.
  std::vector<std::string> stop_messages() const {
    std::vector<std::string> out;
    for (const screen::Display& d : term_.waits())
      if (app_test::row_has(d, 11, "Program Stop")) out.push_back(testing_support::cells(d, 13, 18, 46));
    return out;
  }

  // In a death test's child: the real terminal's end, with the program's
  // own clean-ups, from an end that asked for status 0.
  static void end_as_the_program_does() {
    screen::install(nullptr);
    screen::set_end_handler(nullptr);
    screen::at_end_program(app::tell_close_failures);
    screen::at_end_program([] { app::close_files(); });
    screen::end_program(0);
  }

  FrameTerminal term_;
};

// Writes refused with DISK FULL, or syncs with WRITE FAULT, at the close:
// the stop message names the file and the reason, once each, and nothing
// is lost: the next start with the disk in order finds every staff member.
TEST_F(CloseFiles, AFailedCloseIsToldAndItsChangesComeBackAtTheNextStart) {
  struct Case {
    const char* what;
    bool sync;  // the syncs fail (else the writes)
    int code;
    const char* text;
  };
  const Case cases[] = {
      {"the disk is full", false, store::err::kDiskFull, "DISK FULL"},
      {"the disk gives a write fault", true, store::err::kWriteFault, "WRITE FAULT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    store::FaultEnv disk;
    store::set_env(&disk);
    testing_support::TempDir dir;
    ASSERT_NO_FATAL_FAILURE(start_and_add_staff());
    if (c.sync)
      disk.fail_sync(1, c.code, /*sticky=*/true);
    else
      disk.fail_write(1, c.code, /*sticky=*/true);
    term_.keys({kEnter});
    EXPECT_FALSE(app::close_files());
    // Only STAFFER had changes to write.
    EXPECT_EQ(stop_messages(),
              std::vector<std::string>{screen::centre(std::string("'STAFFER: ") + c.text + "'", 46)});
    for (int i = 0; i < store::kFileCount; ++i)
      EXPECT_FALSE(store::all_files()[i]->is_open()) << store::all_files()[i]->name();

    disk.clear_faults();
    term_.clear_waits();
    app::G_OPENFILES();
    EXPECT_TRUE(stop_messages().empty());
    EXPECT_EQ(store::STAFFER.records(), 40u);
    EXPECT_TRUE(app::close_files());
    EXPECT_TRUE(stop_messages().empty());
    store::set_env(nullptr);
  }
}

// Ended as the program ends (the clean-ups of the real program, no
// terminal left to show a box): the exit status is 1 though the end asked
// for 0, and standard error names the file and where its changes wait.
TEST_F(CloseFiles, AFailedCloseEndsTheProgramWithStatus1AndAWordOnStandardError) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  store::FaultEnv disk;
  store::set_env(&disk);
  testing_support::TempDir dir;
  ASSERT_NO_FATAL_FAILURE(start_and_add_staff());
  EXPECT_EXIT(
      {
        disk.fail_write(1, store::err::kDiskFull, /*sticky=*/true);
        end_as_the_program_does();
      },
      ::testing::ExitedWithCode(1), "STAFFER: DISK FULL: .*STAFFER.LOG");
}

// All closed: status as asked, nothing said.
TEST_F(CloseFiles, ACleanCloseEndsWithTheStatusAskedFor) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  store::FaultEnv disk;
  store::set_env(&disk);
  testing_support::TempDir dir;
  ASSERT_NO_FATAL_FAILURE(start_and_add_staff());
  EXPECT_EXIT(
      {
        end_as_the_program_does();
      },
      ::testing::ExitedWithCode(0), "^$");
}

}  // namespace
