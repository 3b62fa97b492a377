// The page cache alone, against a model of what each owner's file must hold:
// changed pages reach their owner when replaced or flushed (runs of
// consecutive pages together, in page order), pinned pages stay, a failed
// write-back loses nothing, and a detached owner's pages are gone unwritten.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <vector>

#include "store/format.h"
#include "store/page_cache.h"
#include "store/store.h"

using namespace store;

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::size_t kPage = format::kPageSize;

// An owner whose "file" is a map of page numbers to bytes.
struct FakeFile : PageCache::Owner {
  std::map<std::uint32_t, Bytes> pages;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> writes;  // first, count
  int fail = 0;

  int write_pages(std::uint32_t first, std::uint8_t* const* data, std::uint32_t count) override {
    if (fail) return fail;
    writes.emplace_back(first, count);
    for (std::uint32_t i = 0; i < count; ++i) pages[first + i] = Bytes(data[i], data[i] + kPage);
    return err::kOk;
  }
  Bytes page(std::uint32_t n) const {
    auto it = pages.find(n);
    return it == pages.end() ? Bytes(kPage, 0) : it->second;
  }
};

Bytes pattern(std::mt19937& rng) {
  Bytes b(kPage);
  std::uint8_t seed = static_cast<std::uint8_t>(rng());
  for (std::size_t i = 0; i < kPage; ++i) b[i] = static_cast<std::uint8_t>(seed + i * 7);
  return b;
}

// Brings a page into the cache as an owner does: found, or taken and filled
// from the file.
int bring(PageCache& cache, int owner, FakeFile& file, std::uint32_t page) {
  int f = cache.find(owner, page);
  if (f >= 0) return f;
  EXPECT_EQ(cache.take(owner, page, f), 0);
  Bytes b = file.page(page);
  std::memcpy(cache.data(f), b.data(), kPage);
  return f;
}

TEST(PageCache, ChangedPagesReachTheirOwnersWhenReplacedOrFlushed) {
  std::mt19937 rng(21);
  PageCache cache(8);
  FakeFile files[2];
  int ids[2] = {cache.attach(&files[0]), cache.attach(&files[1])};
  std::map<std::pair<int, std::uint32_t>, Bytes> truth;  // the latest bytes of each page
  auto latest = [&](int o, std::uint32_t p) {
    auto it = truth.find({o, p});
    return it == truth.end() ? files[o].page(p) : it->second;
  };
  for (int step = 0; step < 20000; ++step) {
    int o = static_cast<int>(rng() % 2);
    std::uint32_t p = 1 + rng() % 30;
    int f = bring(cache, ids[o], files[o], p);
    ASSERT_EQ(Bytes(cache.data(f), cache.data(f) + kPage), latest(o, p)) << "step " << step;
    if (rng() % 3 == 0) {
      Bytes b = pattern(rng);
      std::memcpy(cache.data(f), b.data(), kPage);
      cache.mark_dirty(f);
      truth[{o, p}] = b;
    }
    if (step % 997 == 0) {
      // Every page is in the cache as last changed, or in its file.
      for (int oo = 0; oo < 2; ++oo)
        for (std::uint32_t pp = 1; pp <= 30; ++pp) {
          int g = cache.find(ids[oo], pp);
          Bytes have = g >= 0 ? Bytes(cache.data(g), cache.data(g) + kPage) : files[oo].page(pp);
          ASSERT_EQ(have, latest(oo, pp)) << "owner " << oo << " page " << pp;
        }
    }
  }
  for (int o = 0; o < 2; ++o) {
    files[o].writes.clear();
    ASSERT_EQ(cache.flush(ids[o]), 0);
    // In page order, and runs of consecutive pages in one write.
    for (std::size_t i = 1; i < files[o].writes.size(); ++i) {
      auto [first, count] = files[o].writes[i - 1];
      EXPECT_GT(files[o].writes[i].first, first + count) << "runs not joined or out of order";
    }
    for (std::uint32_t p = 1; p <= 30; ++p) EXPECT_EQ(files[o].page(p), latest(o, p));
    files[o].writes.clear();
    ASSERT_EQ(cache.flush(ids[o]), 0);
    EXPECT_TRUE(files[o].writes.empty()) << "flushed pages written again";
  }
}

TEST(PageCache, PinnedPagesStayAndAFailedWriteBackLosesNothing) {
  std::mt19937 rng(4);
  PageCache cache(8);
  FakeFile file;
  int id = cache.attach(&file);
  std::vector<int> frames;
  std::vector<Bytes> wrote;
  for (std::uint32_t p = 1; p <= 8; ++p) {
    int f = bring(cache, id, file, p);
    Bytes b = pattern(rng);
    std::memcpy(cache.data(f), b.data(), kPage);
    cache.mark_dirty(f);
    cache.pin(f);
    frames.push_back(f);
    wrote.push_back(b);
  }
  // Every frame pinned: the cache grows rather than replace one.
  int extra = -1;
  ASSERT_EQ(cache.take(id, 100, extra), 0);
  EXPECT_TRUE(file.writes.empty());
  for (std::uint32_t p = 1; p <= 8; ++p) {
    EXPECT_EQ(cache.find(id, p), frames[p - 1]);
    EXPECT_EQ(Bytes(cache.data(frames[p - 1]), cache.data(frames[p - 1]) + kPage), wrote[p - 1]);
  }
  for (int f : frames) cache.unpin(f);
  cache.forget(extra);
  EXPECT_EQ(cache.find(id, 100), -1);

  // The write-back of the page to be replaced fails: the call fails and the
  // page stays, changed; once writes work again it goes back to the file.
  file.fail = err::kDiskFull;
  int f = -1;
  ASSERT_EQ(cache.take(id, 200, f), 0);  // the frame forget() freed: no write-back
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(cache.take(id, 300, f), err::kDiskFull);
    EXPECT_EQ(cache.find(id, 300), -1);
  }
  for (std::uint32_t p = 1; p <= 8; ++p) {
    int g = cache.find(id, p);
    ASSERT_GE(g, 0) << "page " << p << " lost";
    EXPECT_EQ(Bytes(cache.data(g), cache.data(g) + kPage), wrote[p - 1]);
  }
  EXPECT_EQ(cache.flush(id), err::kDiskFull);
  file.fail = 0;
  ASSERT_EQ(cache.take(id, 300, f), 0);
  ASSERT_EQ(cache.flush(id), 0);
  for (std::uint32_t p = 1; p <= 8; ++p) EXPECT_EQ(file.page(p), wrote[p - 1]);
}

TEST(PageCache, ADetachedOwnersPagesAreGoneUnwritten) {
  std::mt19937 rng(8);
  PageCache cache(16);
  FakeFile a, b;
  int ia = cache.attach(&a);
  int ib = cache.attach(&b);
  for (std::uint32_t p = 1; p <= 6; ++p) {
    for (auto [id, file] : {std::pair{ia, &a}, std::pair{ib, &b}}) {
      int f = bring(cache, id, *file, p);
      Bytes v = pattern(rng);
      std::memcpy(cache.data(f), v.data(), kPage);
      cache.mark_dirty(f);
    }
  }
  cache.detach(ia);
  for (std::uint32_t p = 1; p <= 6; ++p) {
    EXPECT_EQ(cache.find(ia, p), -1);
    EXPECT_GE(cache.find(ib, p), 0);
  }
  EXPECT_TRUE(a.writes.empty());
  // A new owner may get the freed id; it sees none of the old pages.
  FakeFile c;
  int ic = cache.attach(&c);
  for (std::uint32_t p = 1; p <= 6; ++p) EXPECT_EQ(cache.find(ic, p), -1);
  // Pages 1 to 6 changed: one write of six pages.
  ASSERT_EQ(cache.flush(ib), 0);
  ASSERT_EQ(b.writes.size(), 1u);
  EXPECT_EQ(b.writes[0], (std::pair<std::uint32_t, std::uint32_t>{1, 6}));
  EXPECT_EQ(b.pages.size(), 6u);
  EXPECT_TRUE(c.writes.empty());
}

}  // namespace
