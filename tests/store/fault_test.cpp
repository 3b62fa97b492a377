// Failing writes and syncs, full disks and power loss, on the in-memory
// fault-injecting file system: acknowledged changes survive, a change under
// way is all there or not at all, and the keys agree with the records after
// recovery.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "model.h"
#include "store/env.h"
#include "store/file_impl.h"
#include "support/memory_env.h"

using namespace store;
using namespace store_model;

namespace {

// The store on a fault-injecting file system for one test.
class FaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = tuning();
    saved_dir_ = directory();
    set_env(&env_);
    set_directory("mem");
    set_durable(true);
  }
  void TearDown() override {
    close_all();
    set_env(nullptr);
    set_directory(saved_dir_);
    tuning() = saved_;
    set_durable(true);
  }
  // Opens CAMPER after a crash, rebuilding its keys when they are out of
  // date; the data must open either way.
  void reopen(FaultEnv* env = nullptr) {
    (env ? env : &env_)->clear_faults();
    CAMPER.open();
    if (error_code() == err::kKeyFileMustBeRebuilt) CAMPER.build();
    ASSERT_EQ(error_code(), 0) << error_text();
  }

  FaultEnv env_;
  Tuning saved_;
  std::string saved_dir_;
};

TEST_F(FaultTest, FailuresThenPowerLossLeaveEachChangeWholeOrAbsent) {
  const int trials = stress() ? 2000 : 120;
  for (int trial = 0; trial < trials; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    std::mt19937 rng(static_cast<unsigned>(trial) * 7919u + 1u);
    FaultEnv env;
    set_env(&env);
    // A small log bound puts checkpoints among the writes that may fail, a
    // small cache the write-back of replaced pages.
    tuning().log_bound = (1 + rng() % 8) * 1024;
    tuning().cache_pages_per_file = 8 + rng() % 40;
    set_durable(rng() % 4 != 0);
    bool durable_run = durable();
    CAMPER.create();
    ASSERT_EQ(error_code(), 0);
    Records model;
    int warmup = static_cast<int>(rng() % 40);
    ASSERT_NO_FATAL_FAILURE(change(rng, model, warmup));
    // Arm one fault, then change until a change fails.
    int code = rng() % 2 ? err::kWriteFault : err::kDiskFull;
    if (rng() % 2) env.fail_write(1 + rng() % 12, code, rng() % 2);
    else env.fail_sync(1 + rng() % 3, code, rng() % 2);
    Records before = model;
    Change pending;
    bool failed = false;
    for (int i = 0; i < 30 && !failed; ++i) {
      before = model;
      pending = plan(rng, model);
      Position added = 0;
      int rc = perform(pending, added);
      if (rc == 0) {
        commit(pending, added, model);
      } else {
        failed = true;
        EXPECT_EQ(rc, code);
      }
    }
    // Power lost (or, kept all, just the process).
    FaultEnv::Crash mode = static_cast<FaultEnv::Crash>(rng() % 3);
    if (!durable_run && mode != FaultEnv::Crash::kKeepAll) mode = FaultEnv::Crash::kKeepAll;
    env.crash(mode, rng());
    close_all();
    reopen(&env);
    if (HasFatalFailure()) return;
    Records actual = read_all(CAMPER);
    if (failed) {
      ASSERT_TRUE(before_or_after(actual, before, pending));
    } else {
      ASSERT_EQ(actual, model);
    }
    ASSERT_TRUE(matches(CAMPER, actual));
    close_all();
    set_env(&env_);
  }
}

TEST_F(FaultTest, WriteRefusedBeforeTheCommitLeavesTheFileUsable) {
  CAMPER.create();
  std::mt19937 rng(3);
  Records model;
  ASSERT_NO_FATAL_FAILURE(change(rng, model, 5));
  // The first write of an add is its log record: refused, nothing committed.
  env_.fail_write(1, err::kDiskFull);
  Change c = plan(rng, model);
  c.kind = Change::kAdd;
  Position added;
  EXPECT_EQ(perform(c, added), err::kDiskFull);
  EXPECT_EQ(error_text(), "DISK FULL");
  EXPECT_EQ(CAMPER.records(), model.size());
  // The disk has room again: the same add goes through.
  ASSERT_EQ(perform(c, added), 0) << error_text();
  commit(c, added, model);
  EXPECT_TRUE(matches(CAMPER, model));
  CAMPER.close();
  ASSERT_EQ(error_code(), 0);
  CAMPER.open();
  ASSERT_EQ(error_code(), 0);
  EXPECT_TRUE(matches(CAMPER, model));
}

// A sync that fails (once, or until the disk works again) at any point of a
// run of changes with checkpoints among them: a change told WRITE FAULT is
// not in the file, a change told success is, in this session and after the
// program or the machine stops; and the file heals in place, so that the
// changes after the fault are saved.
TEST_F(FaultTest, AFailedSyncHealsAndTheFileHoldsWhatTheCallerWasTold) {
  const FaultEnv::Crash modes[] = {FaultEnv::Crash::kKeepAll, FaultEnv::Crash::kDropUnsynced};
  for (bool sticky : {false, true}) {
    for (std::uint64_t nth = 1; nth <= 24; ++nth) {
      for (FaultEnv::Crash mode : modes) {
        SCOPED_TRACE(std::string(sticky ? "sticky" : "once") + ", failing sync " +
                     std::to_string(nth) + ", crash mode " + std::to_string(int(mode)));
        FaultEnv env;
        set_env(&env);
        tuning().log_bound = 2048;  // a checkpoint every few changes
        CAMPER.create();
        ASSERT_EQ(error_code(), 0);
        std::mt19937 rng(static_cast<unsigned>(nth));
        Records model;
        ASSERT_NO_FATAL_FAILURE(change(rng, model, 4));
        env.fail_sync(nth, err::kWriteFault, sticky);
        int refused = 0;
        for (int i = 0; i < 14; ++i) {
          if (sticky && i == 9) env.clear_faults();  // the disk works again
          Change c = plan(rng, model);
          Position added = 0;
          int rc = perform(c, added);
          if (rc == 0) {
            commit(c, added, model);
          } else {
            ASSERT_EQ(rc, err::kWriteFault);
            ASSERT_EQ(error_text(), "WRITE FAULT");
            if (sticky) {
              ASSERT_LT(i, 9) << "a change after the fault cleared was refused";
            }
            ++refused;
          }
        }
        if (!sticky) {
          EXPECT_LE(refused, 1);
        }
        // What a table reads now is what was saved.
        ASSERT_EQ(read_all(CAMPER), model) << error_text();
        ASSERT_TRUE(matches(CAMPER, model));
        env.crash(mode);
        close_all();
        reopen(&env);
        ASSERT_EQ(read_all(CAMPER), model);
        ASSERT_TRUE(matches(CAMPER, model));
        close_all();
        set_env(&env_);
      }
    }
  }
}

// While the disk keeps failing, every operation of the file reports the
// fault; the first one after it works again heals the file.
TEST_F(FaultTest, AFileThatCannotHealKeepsTellingTheFault) {
  CAMPER.create();
  std::mt19937 rng(4);
  Records model;
  ASSERT_NO_FATAL_FAILURE(change(rng, model, 5));
  env_.fail_sync(1, err::kWriteFault, /*sticky=*/true);
  Change c = plan(rng, model);
  Position added;
  EXPECT_EQ(perform(c, added), err::kWriteFault);
  CAMPER.set_order(CPR_ALPHA);
  CAMPER.next();
  EXPECT_EQ(error_code(), err::kWriteFault);
  EXPECT_TRUE(CAMPER.is_open());
  env_.clear_faults();
  CAMPER.next();
  ASSERT_EQ(error_code(), 0) << error_text();
  EXPECT_EQ(read_all(CAMPER), model);
  ASSERT_NO_FATAL_FAILURE(change(rng, model, 3));
  CAMPER.close();
  ASSERT_EQ(error_code(), 0);
  reopen();
  EXPECT_EQ(read_all(CAMPER), model);
}

TEST_F(FaultTest, OneSyncPerDurableChangeAndNoneWithoutDurability) {
  CAMPER.create();
  std::mt19937 rng(5);
  Records model;
  std::uint64_t syncs = env_.syncs();
  ASSERT_NO_FATAL_FAILURE(change(rng, model, 50));
  // The first change of a session syncs the session mark before its log record.
  EXPECT_EQ(env_.syncs() - syncs, 51u);

  set_durable(false);
  syncs = env_.syncs();
  ASSERT_NO_FATAL_FAILURE(change(rng, model, 50));
  EXPECT_EQ(env_.syncs(), syncs);
  // Nor does close; everything written reaches the system, so the program
  // being killed now loses nothing.
  CAMPER.close();
  EXPECT_EQ(env_.syncs(), syncs);
  env_.crash(FaultEnv::Crash::kKeepAll);
  CAMPER.open();
  ASSERT_EQ(error_code(), 0) << error_text();
  EXPECT_TRUE(matches(CAMPER, model));
}

TEST_F(FaultTest, CreatedFileAndAcknowledgedAddSurvivePowerLoss) {
  CAMPER.create();
  ASSERT_EQ(error_code(), 0);
  env_.crash(FaultEnv::Crash::kDropUnsynced);
  close_all();
  CAMPER.open();
  ASSERT_EQ(error_code(), 0) << error_text();
  EXPECT_EQ(CAMPER.records(), 0u);

  std::mt19937 rng(6);
  Records model;
  ASSERT_NO_FATAL_FAILURE(change(rng, model, 1));
  env_.crash(FaultEnv::Crash::kDropUnsynced);
  close_all();
  // The keys were changed since the last checkpoint: 46, then rebuilt.
  CAMPER.open();
  EXPECT_EQ(error_code(), err::kKeyFileMustBeRebuilt);
  CAMPER.build();
  ASSERT_EQ(error_code(), 0);
  EXPECT_TRUE(matches(CAMPER, model));
}

// A key rebuild stopped by a failing write at any point, then the program
// gone (and, durable, the power too): the keys open as out of date or whole,
// never as damaged or wrong, and a rebuild mends them. Changes before each
// rebuild leave key pages unlike the ones it writes, so that a key file
// half written over would show.
TEST_F(FaultTest, RebuildCutShortLeavesKeysThatOpenAsOutOfDate) {
  for (bool durable_run : {false, true}) {
    SCOPED_TRACE(durable_run ? "durable" : "not durable");
    FaultEnv env;
    set_env(&env);
    set_durable(durable_run);
    std::mt19937 rng(durable_run ? 31 : 30);
    CAMPER.create();
    Records model;
    ASSERT_NO_FATAL_FAILURE(add_campers(rng, model, 600));
    CAMPER.close();
    std::uint64_t before = env.writes();
    CAMPER.build();
    ASSERT_EQ(error_code(), 0) << error_text();
    CAMPER.close();
    const std::uint64_t writes = env.writes() - before;
    ASSERT_GT(writes, 30u);
    for (std::uint64_t n = 1; n <= writes; ++n) {
      SCOPED_TRACE("failing write " + std::to_string(n));
      CAMPER.open();
      ASSERT_EQ(error_code(), 0) << error_text();
      ASSERT_NO_FATAL_FAILURE(change(rng, model, 20));
      // Every other time the file stays open with these changes since its
      // last checkpoint, which the rebuild writes out first.
      if (n % 2 == 0) CAMPER.close();
      env.fail_write(n, err::kWriteFault, true);
      CAMPER.build();
      close_all();
      FaultEnv::Crash mode =
          durable_run ? static_cast<FaultEnv::Crash>(n % 3) : FaultEnv::Crash::kKeepAll;
      env.crash(mode, n);
      env.clear_faults();
      CAMPER.open();
      int code = error_code();
      ASSERT_TRUE(code == 0 || code == err::kKeyFileMustBeRebuilt) << "code " << code;
      if (code) CAMPER.build();
      ASSERT_EQ(error_code(), 0) << error_text();
      ASSERT_TRUE(matches(CAMPER, model));
      CAMPER.close();
    }
    set_env(&env_);
  }
}

// A checkpoint leaves the log's records in place; the next generation writes
// its own from the start. A crash then replays the new records only: the
// old ones past them, which wrote older images of the same slots, never.
TEST_F(FaultTest, OldLogRecordsPastTheNewOnesAreNeverReplayed) {
  for (bool durable_run : {false, true}) {
    SCOPED_TRACE(durable_run ? "durable" : "not durable");
    FaultEnv env;
    set_env(&env);
    set_durable(durable_run);
    std::mt19937 rng(12);
    CAMPER.create();
    Records model;
    ASSERT_NO_FATAL_FAILURE(add_campers(rng, model, 40));
    CAMPER.close();  // a checkpoint: the log's 40 records are stale
    CAMPER.open();
    ASSERT_EQ(error_code(), 0);
    for (Position slot : {10u, 20u, 30u}) {
      Change c;
      c.kind = Change::kPut;
      c.position = slot;
      c.image = random_camper(rng, number_of(model[slot]));
      Position added = 0;
      ASSERT_EQ(perform(c, added), 0);
      commit(c, added, model);
    }
    env.crash(FaultEnv::Crash::kKeepAll);
    close_all();
    CAMPER.open();
    EXPECT_EQ(error_code(), err::kKeyFileMustBeRebuilt);  // recovered from the log
    CAMPER.build();
    ASSERT_EQ(error_code(), 0) << error_text();
    EXPECT_EQ(read_all(CAMPER), model);
    EXPECT_TRUE(matches(CAMPER, model));
    close_all();
    set_env(&env_);
  }
}

}  // namespace
