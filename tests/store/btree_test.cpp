// The key tree alone, against a sorted set: inserts and erases that split
// and empty pages over three levels with a cache of a few pages, searches,
// long skips both ways, a checkpoint and reopen, and bulk loading.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <set>

#include "store/btree.h"
#include "store/store.h"
#include "support/memory_env.h"

using namespace store;

namespace {

constexpr std::uint32_t kLength = 44;  // the longest entry: 40 key bytes + record number
using Entry = std::array<std::uint8_t, kLength>;

Entry random_entry(std::mt19937& rng) {
  Entry e{};
  // Few distinct leading bytes, so that many entries share long prefixes.
  for (std::uint32_t i = 0; i < kLength; ++i) e[i] = static_cast<std::uint8_t>(i < 3 ? rng() % 4 : rng());
  return e;
}

void expect_same(KeyTree& tree, const std::set<Entry>& model) {
  ASSERT_EQ(tree.entries(), model.size());
  KeyTree::Iter it;
  ASSERT_EQ(tree.first(it), 0);
  for (const Entry& want : model) {
    ASSERT_TRUE(it.valid());
    Entry got;
    ASSERT_EQ(tree.entry(it, got.data()), 0);
    ASSERT_EQ(got, want);
    ASSERT_EQ(tree.next(it), 0);
  }
  EXPECT_FALSE(it.valid());
  ASSERT_EQ(tree.last(it), 0);
  for (auto r = model.rbegin(); r != model.rend(); ++r) {
    ASSERT_TRUE(it.valid());
    Entry got;
    ASSERT_EQ(tree.entry(it, got.data()), 0);
    ASSERT_EQ(got, *r);
    ASSERT_EQ(tree.prev(it), 0);
  }
  EXPECT_FALSE(it.valid());
}

TEST(KeyTree, MatchesASortedSetThroughSplitsErasesAndReopen) {
  MemoryEnv env;
  KeyBuilder builder;
  ASSERT_EQ(builder.start(env, "T.KEY", kLength, 7, 42, 1), 0);
  ASSERT_EQ(builder.finish(true), 0);
  KeyTree tree;
  ASSERT_EQ(tree.open(env, "T.KEY", kLength, 7, 42, 1, 0, 16), 0);

  std::mt19937 rng(5);
  std::set<Entry> model;
  for (int i = 0; i < 20000; ++i) {
    Entry e = random_entry(rng);
    if (!model.insert(e).second) continue;
    ASSERT_EQ(tree.insert(e.data()), 0) << i;
  }
  // Inserting an entry already there, or erasing one that is not, is a key
  // file at odds with its data: reported, never done.
  EXPECT_EQ(tree.insert(model.begin()->data()), err::kInvalidKeyFile);
  Entry absent{};
  absent.fill(0xFF);
  EXPECT_EQ(tree.erase(absent.data()), err::kInvalidKeyFile);
  expect_same(tree, model);

  // Searches and long skips from random places.
  std::vector<Entry> sorted(model.begin(), model.end());
  for (int i = 0; i < 300; ++i) {
    Entry probe = random_entry(rng);
    KeyTree::Iter it;
    ASSERT_EQ(tree.lower_bound(probe.data(), it), 0);
    auto want = std::lower_bound(sorted.begin(), sorted.end(), probe);
    ASSERT_EQ(it.valid(), want != sorted.end());
    if (!it.valid()) continue;
    std::uint32_t k = rng() % 700, moved = 0;
    std::size_t at = static_cast<std::size_t>(want - sorted.begin());
    KeyTree::Iter fwd = it;
    ASSERT_EQ(tree.advance(fwd, k, moved), 0);
    std::size_t expect_at = std::min(at + k, sorted.size() - 1);
    EXPECT_EQ(moved, expect_at - at);
    Entry got;
    ASSERT_EQ(tree.entry(fwd, got.data()), 0);
    EXPECT_EQ(got, sorted[expect_at]);
    KeyTree::Iter back = it;
    ASSERT_EQ(tree.retreat(back, k, moved), 0);
    std::size_t back_at = at >= k ? at - k : 0;
    EXPECT_EQ(moved, at - back_at);
    ASSERT_EQ(tree.entry(back, got.data()), 0);
    EXPECT_EQ(got, sorted[back_at]);
  }

  // Erase two thirds, emptying many pages, then refill a little.
  std::vector<Entry> all(model.begin(), model.end());
  std::shuffle(all.begin(), all.end(), rng);
  for (std::size_t i = 0; i < all.size() * 2 / 3; ++i) {
    ASSERT_EQ(tree.erase(all[i].data()), 0) << i;
    model.erase(all[i]);
  }
  for (int i = 0; i < 2000; ++i) {
    Entry e = random_entry(rng);
    if (model.insert(e).second) {
      ASSERT_EQ(tree.insert(e.data()), 0);
    }
  }
  expect_same(tree, model);

  ASSERT_EQ(tree.checkpoint(2, true), 0);
  tree.close();
  EXPECT_EQ(tree.open(env, "T.KEY", kLength, 7, 42, 1, static_cast<std::uint32_t>(model.size()), 16),
            err::kKeyFileMustBeRebuilt);  // generation 1 asked, 2 stamped
  EXPECT_EQ(tree.open(env, "T.KEY", kLength, 7, 42, 2, 5, 16), err::kKeyFileMustBeRebuilt);
  EXPECT_EQ(tree.open(env, "T.KEY", kLength, 8, 42, 2, 0, 16), err::kInvalidKeyFile);
  ASSERT_EQ(tree.open(env, "T.KEY", kLength, 7, 42, 2, static_cast<std::uint32_t>(model.size()), 16), 0);
  expect_same(tree, model);

  // Emptying the tree entirely leaves a usable empty key.
  for (const Entry& e : model) ASSERT_EQ(tree.erase(e.data()), 0);
  model.clear();
  expect_same(tree, model);
  Entry one = random_entry(rng);
  ASSERT_EQ(tree.insert(one.data()), 0);
  model.insert(one);
  expect_same(tree, model);
}

TEST(KeyTree, BulkLoadedTreeReadsBackAndTakesChanges) {
  MemoryEnv env;
  std::mt19937 rng(9);
  std::set<Entry> model;
  while (model.size() < 15000) model.insert(random_entry(rng));
  KeyBuilder builder;
  ASSERT_EQ(builder.start(env, "B.KEY", kLength, 1, 2, 3), 0);
  for (const Entry& e : model) ASSERT_EQ(builder.add(e.data()), 0);
  ASSERT_EQ(builder.finish(true), 0);
  KeyTree tree;
  ASSERT_EQ(tree.open(env, "B.KEY", kLength, 1, 2, 3, static_cast<std::uint32_t>(model.size()), 16), 0);
  expect_same(tree, model);
  for (int i = 0; i < 3000; ++i) {
    Entry e = random_entry(rng);
    if (model.insert(e).second) {
      ASSERT_EQ(tree.insert(e.data()), 0);
    }
  }
  expect_same(tree, model);
}

}  // namespace
