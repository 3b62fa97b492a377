// Random adds, changes and removes on CAMPER checked against a model of its
// records, with a cache of a few pages (shared by data and key pages),
// frequent checkpoints, reopening, and keys rebuilt from the records through
// spilled sort runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "model.h"
#include "store/file_impl.h"
#include "support/temp_dir.h"

using namespace store;
using store_model::Records;

namespace {

// Small bounds for one test, put back after.
class SmallBounds {
 public:
  SmallBounds(std::size_t cache_pages, std::uint64_t log_bound, std::size_t rebuild_memory)
      : saved_(tuning()) {
    tuning().cache_pages_per_file = cache_pages;
    tuning().log_bound = log_bound;
    tuning().rebuild_memory = rebuild_memory;
  }
  ~SmallBounds() { tuning() = saved_; }

 private:
  Tuning saved_;
};

const char* const kNames[] = {"Smith", "smith", "Jones", "Adams", "O'Hara", "van Dyke", "Zed",
                              "", "Brown", "BROWN"};

// Fills the CAMPER buffer with a random camper (number from the argument).
void random_camper(std::mt19937& rng, int number) {
  CAMPER.clear();
  CPR.CAMPERNUM = number;
  CPR.LAST = kNames[rng() % 10];
  CPR.FIRST = std::string(1, static_cast<char>('A' + rng() % 26));
  CPR.PACK = static_cast<int>(rng() % 40) - 5;
  CPR.FORMCOLOR = rng() % 2 ? "RED" : "blu";
  CPR.SCHEDULE = std::to_string(rng() % 5);
  CPR.CAMPSITE = rng() % 3 ? "Oak" : "Elm";
  CPR.AMOUNT = static_cast<int>(rng() % 100000);
}

// One random change; returns false when the store refused it as it should.
void random_change(std::mt19937& rng, Records& model) {
  int what = static_cast<int>(rng() % 10);
  if (what < 5 || model.empty()) {
    int number = static_cast<int>(rng() % 999) + 1;
    random_camper(rng, number);
    bool clash = false;
    for (auto& [pos, rec] : model) {
      CamperRecord r;
      std::memcpy(&r, rec.data(), sizeof r);
      clash |= r.CAMPERNUM.get() == number;
    }
    CAMPER.add();
    if (clash) {
      ASSERT_EQ(error_code(), err::kDuplicateKey);
    } else {
      ASSERT_EQ(error_code(), 0) << error_text();
      ASSERT_EQ(model.count(CAMPER.position()), 0u);
      model[CAMPER.position()] = store_model::buffer_image(CAMPER);
    }
    return;
  }
  auto it = model.begin();
  std::advance(it, rng() % model.size());
  CAMPER.get(it->first);
  ASSERT_EQ(error_code(), 0);
  if (what < 8) {
    int number = static_cast<int>(CPR.CAMPERNUM.get());
    random_camper(rng, number);
    CAMPER.put();
    ASSERT_EQ(error_code(), 0) << error_text();
    it->second = store_model::buffer_image(CAMPER);
  } else {
    CAMPER.remove();
    ASSERT_EQ(error_code(), 0) << error_text();
    model.erase(it);
  }
}

void random_changes_reopen_and_rebuild(std::size_t cache_pages) {
  SmallBounds bounds(cache_pages, 64u << 10, 16u << 10);  // sort runs of about 110 entries
  testing_support::TempDir dir;
  set_durable(false);
  CAMPER.create();
  ASSERT_EQ(error_code(), 0);
  std::mt19937 rng(11);
  Records model;
  for (int round = 0; round < 4; ++round) {
    for (int i = 0; i < 1500; ++i) {
      random_change(rng, model);
      if (::testing::Test::HasFatalFailure()) return;
    }
    ASSERT_TRUE(store_model::matches(CAMPER, model)) << "round " << round;
    CAMPER.close();
    ASSERT_EQ(error_code(), 0);
    CAMPER.open();
    ASSERT_EQ(error_code(), 0) << error_text();
    ASSERT_TRUE(store_model::matches(CAMPER, model)) << "reopened, round " << round;
  }
  // Keys rebuilt from the records alone, through several sorted runs.
  CAMPER.close();
  for (const char* k : {"ALPHA", "COLOR", "NUMERIC", "REGNUM", "SCHED", "SITE"})
    std::filesystem::remove(dir.file(std::string("CAMPER.") + k + ".KEY"));
  CAMPER.open();
  ASSERT_EQ(error_code(), err::kKeyFileMustBeRebuilt);
  CAMPER.build();
  ASSERT_EQ(error_code(), 0) << error_text();
  ASSERT_TRUE(store_model::matches(CAMPER, model));
  for (int i = 0; i < 500; ++i) random_change(rng, model);
  ASSERT_TRUE(store_model::matches(CAMPER, model));
  // build() of an open file with changes since its last checkpoint.
  CAMPER.build();
  ASSERT_EQ(error_code(), 0) << error_text();
  ASSERT_TRUE(store_model::matches(CAMPER, model));
  for (auto& entry : std::filesystem::directory_iterator(dir.path())) {
    std::string name = entry.path().filename().string();
    EXPECT_EQ(name.find(".RUN"), std::string::npos) << name;
    EXPECT_EQ(name.find(".NEW"), std::string::npos) << name;
  }
  set_durable(true);
}

TEST(ModelCheck, RandomChangesReopenAndRebuild) { random_changes_reopen_and_rebuild(96); }

// The smallest cache: data and key pages replaced at nearly every step.
TEST(ModelCheck, TheSameWithTheSmallestCache) { random_changes_reopen_and_rebuild(8); }

}  // namespace
