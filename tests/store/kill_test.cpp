// A child process changing CAMPER on disk is killed with SIGKILL at random
// moments, durable or not, some of the time with a tiny page cache and log
// bound; after each kill the files are opened again (keys rebuilt on 46)
// and must hold every change the child reported done, the change under way
// whole or not at all, and keys that agree with the records.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "model.h"
#include "store/file_impl.h"
#include "support/temp_dir.h"

using namespace store;
using namespace store_model;

namespace {

// The child: opens (rebuilding keys when asked), then makes planned changes
// until killed, writing each done change's new position to the pipe.
[[noreturn]] void child(unsigned seed, Records model, int out, bool durable_run, bool small) {
  set_durable(durable_run);
  if (small) {
    // Pages replaced and checkpoints made all the time, so that the kill
    // also comes while they are written back.
    tuning().cache_pages_per_file = 8;
    tuning().log_bound = 16u << 10;
  }
  CAMPER.open();
  if (error_code() == err::kKeyFileMustBeRebuilt) CAMPER.build();
  if (error_code()) _exit(2);
  std::mt19937 rng(seed);
  for (;;) {
    Change c = plan(rng, model);
    Position added = 0;
    if (perform(c, added) != 0) _exit(3);
    commit(c, added, model);
    std::uint32_t word = added;
    if (write(out, &word, sizeof word) != sizeof word) _exit(4);
  }
}

TEST(KillTest, DoneChangesSurviveSigkill) {
  testing_support::TempDir dir;
  CAMPER.create();
  ASSERT_EQ(error_code(), 0);
  CAMPER.close();
  Records model;
  std::mt19937 timing(17);
  const int cycles = stress() ? 300 : 14;
  int killed_mid_change = 0;
  for (int cycle = 0; cycle < cycles; ++cycle) {
    SCOPED_TRACE("cycle " + std::to_string(cycle));
    unsigned seed = timing();
    bool durable_run = cycle % 4 != 3;
    bool small = cycle % 3 == 1;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      child(seed, model, fds[1], durable_run, small);
    }
    close(fds[1]);
    usleep(1000 + timing() % 25000);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself, status " << status;
    std::vector<std::uint32_t> done;
    std::uint32_t word;
    while (read(fds[0], &word, sizeof word) == sizeof word) done.push_back(word);
    close(fds[0]);

    // Replay the child's plan on the model: the changes it reported done,
    // then the one it may have been making.
    std::mt19937 rng(seed);
    for (std::uint32_t added : done) {
      Change c = plan(rng, model);
      commit(c, added, model);
    }
    Change pending = plan(rng, model);

    CAMPER.open();
    if (error_code() == err::kKeyFileMustBeRebuilt) CAMPER.build();
    ASSERT_EQ(error_code(), 0) << error_text();
    Records actual = read_all(CAMPER);
    ASSERT_TRUE(before_or_after(actual, model, pending)) << done.size() << " changes done";
    if (actual != model) ++killed_mid_change;
    ASSERT_TRUE(matches(CAMPER, actual));
    model = actual;
    CAMPER.close();
    ASSERT_EQ(error_code(), 0);
  }
  set_durable(true);
  RecordProperty("killed_mid_change", killed_mid_change);
}

}  // namespace
