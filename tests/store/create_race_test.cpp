// Two copies of the program started at the same moment in an empty folder:
// each opens the eight files as start-up does (creating a missing one). The
// first runs; the second is told FILE IS ALREADY LOCKED and nothing else.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "model.h"
#include "store/records.h"
#include "store/store.h"
#include "support/temp_dir.h"

using namespace store;

namespace {

// Opens the files as start-up does, reports the first failure's code (0
// when all eight opened) and holds them open until `release` closes.
[[noreturn]] void start_copy(const std::string& folder, int go, int report, int release) {
  set_directory(folder);
  set_durable(false);  // the race is in the order of the writes, not their syncs
  char byte;
  if (read(go, &byte, 1) != 1) _exit(2);
  int code = 0;
  for (int i = 0; i < kFileCount && code == 0; ++i) {
    File& f = *all_files()[i];
    f.open();
    if (error_code() == err::kFileNotFound) f.create();
    code = error_code();
  }
  if (write(report, &code, sizeof code) != sizeof code) _exit(3);
  while (read(release, &byte, 1) > 0) {
  }
  _exit(0);
}

TEST(CreateRace, TheSecondCopyFindsTheFilesLocked) {
  testing_support::TempDir dir;
  const int rounds = store_model::stress() ? 400 : 25;
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string folder = (dir.path() / ("r" + std::to_string(round))).string();
    std::filesystem::create_directory(folder);
    int go[2], report[2], release[2];
    ASSERT_EQ(pipe(go), 0);
    ASSERT_EQ(pipe(report), 0);
    ASSERT_EQ(pipe(release), 0);
    pid_t pids[2];
    for (pid_t& pid : pids) {
      pid = fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        close(go[1]);
        close(report[0]);
        close(release[1]);
        start_copy(folder, go[0], report[1], release[0]);
      }
    }
    close(go[0]);
    close(report[1]);
    close(release[0]);
    ASSERT_EQ(write(go[1], "gg", 2), 2);  // both at once
    close(go[1]);
    int codes[2] = {-1, -1};
    for (int& code : codes) ASSERT_EQ(read(report[0], &code, sizeof code), int(sizeof code));
    close(report[0]);
    close(release[1]);
    for (pid_t pid : pids) {
      int status = 0;
      waitpid(pid, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::sort(codes, codes + 2);
    EXPECT_EQ(codes[0], 0) << "one copy runs";
    EXPECT_EQ(codes[1], err::kFileLocked) << "the other is told " << error_text_for(codes[1]);
    // What the first made opens whole.
    set_directory(folder);
    for (int i = 0; i < kFileCount; ++i) {
      all_files()[i]->open();
      EXPECT_EQ(error_code(), 0) << all_files()[i]->name() << ": " << error_text();
    }
    close_all();
    set_directory(dir.path().string());
  }
}

}  // namespace
