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

using namespace store;
using namespace store_model;

namespace {

bool stress() {
  const char* s = std::getenv("HOLLOW_STRESS");
  return s && *s && *s != '0';
}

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
    // A small log bound puts checkpoints among the writes that may fail.
    tuning().log_bound = (1 + rng() % 8) * 1024;
    set_durable(rng() % 4 != 0);
    bool durable_run = durable();
    CAMPER.create();
    ASSERT_EQ(error_code(), 0);
    Records model;
    int warmup = static_cast<int>(rng() % 40);
    for (int i = 0; i < warmup; ++i) {
      Change c = plan(rng, model);
      Position added = 0;
      ASSERT_EQ(perform(c, added), 0) << error_text();
      commit(c, added, model);
    }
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
  for (int i = 0; i < 5; ++i) {
    Change c = plan(rng, model);
    Position added;
    ASSERT_EQ(perform(c, added), 0);
    commit(c, added, model);
  }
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

TEST_F(FaultTest, FailedSyncIsNotRetriedAndRecoveryHappensAtTheNextOpen) {
  CAMPER.create();
  std::mt19937 rng(4);
  Records model;
  for (int i = 0; i < 5; ++i) {
    Change c = plan(rng, model);
    Position added;
    ASSERT_EQ(perform(c, added), 0);
    commit(c, added, model);
  }
  env_.fail_sync(1, err::kWriteFault);  // this sync only
  Change c = plan(rng, model);
  Position added;
  EXPECT_EQ(perform(c, added), err::kWriteFault);
  // The next change fails too, though syncing would work again now: the
  // file is unusable until opened again.
  Change d = plan(rng, model);
  EXPECT_EQ(perform(d, added), err::kWriteFault);
  CAMPER.close();
  EXPECT_EQ(error_code(), err::kWriteFault);
  EXPECT_FALSE(CAMPER.is_open());
  reopen();
  Records actual = read_all(CAMPER);
  EXPECT_TRUE(before_or_after(actual, model, c));
  EXPECT_TRUE(matches(CAMPER, actual));
}

TEST_F(FaultTest, OneSyncPerDurableChangeAndNoneWithoutDurability) {
  CAMPER.create();
  std::mt19937 rng(5);
  Records model;
  std::uint64_t syncs = env_.syncs();
  for (int i = 0; i < 50; ++i) {
    Change c = plan(rng, model);
    Position added;
    ASSERT_EQ(perform(c, added), 0);
    commit(c, added, model);
  }
  EXPECT_EQ(env_.syncs() - syncs, 50u);

  set_durable(false);
  syncs = env_.syncs();
  for (int i = 0; i < 50; ++i) {
    Change c = plan(rng, model);
    Position added;
    ASSERT_EQ(perform(c, added), 0);
    commit(c, added, model);
  }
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
  Change c = plan(rng, model);
  Position added;
  ASSERT_EQ(perform(c, added), 0);
  commit(c, added, model);
  env_.crash(FaultEnv::Crash::kDropUnsynced);
  close_all();
  // The keys were changed since the last checkpoint: 46, then rebuilt.
  CAMPER.open();
  EXPECT_EQ(error_code(), err::kKeyFileMustBeRebuilt);
  CAMPER.build();
  ASSERT_EQ(error_code(), 0);
  EXPECT_TRUE(matches(CAMPER, model));
}

}  // namespace
