// A bounded cache of 4096-byte pages for one open file: the pages of its
// data file and of its key files share one budget.
//
// Replacement is the CLOCK rule: a page used since the hand last passed it
// gets a second chance, so the root and interior pages of a key, which every
// search passes through, stay while leaves and data pages come and go.
// Pages in use are pinned and never replaced. A changed page is written back
// by its owner (the data file or a key) when it is replaced or flushed; the
// cache itself never reads or writes a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace store {

class EnvFile;

// Writes the first `length` bytes of a run of `count` consecutive pages to
// the file at `at`, in one write: the page itself when there is one, else the
// pages gathered in `staging`. The owners' write_pages use it.
[[nodiscard]] int write_page_run(EnvFile& file, std::uint64_t at, std::uint8_t* const* pages,
                                 std::uint32_t count, std::size_t length,
                                 std::vector<std::uint8_t>& staging);

class PageCache {
 public:
  // The part of a file whose pages are cached.
  class Owner {
   public:
    virtual ~Owner() = default;
    // Writes back `count` changed pages with consecutive numbers from
    // `first`; pages[i] holds the bytes of page first + i (the owner may
    // seal them in place).
    [[nodiscard]] virtual int write_pages(std::uint32_t first, std::uint8_t* const* pages,
                                          std::uint32_t count) = 0;
  };

  explicit PageCache(std::size_t capacity);
  ~PageCache();
  PageCache(const PageCache&) = delete;
  PageCache& operator=(const PageCache&) = delete;

  // A new owner of pages; its id names it in the calls below.
  int attach(Owner* owner);
  // Forgets every page of the owner, changed or not, and the owner itself.
  void detach(int owner);

  // The frame holding the page, -1 when it is not cached. Counts as a use.
  int find(int owner, std::uint32_t page);
  // A frame for a page that is not cached: an unused one while the cache is
  // below its bound, else the first unpinned page the hand finds unused
  // since its last pass, written back first when changed. The frame's bytes
  // are the caller's to fill. Fails only when a write-back fails.
  [[nodiscard]] int take(int owner, std::uint32_t page, int& frame);
  // Forgets the page of a frame (one whose bytes could not be read).
  void forget(int frame);

  std::uint8_t* data(int frame) { return frames_[frame].data.get(); }
  std::uint32_t page(int frame) const { return frames_[frame].page; }
  void pin(int frame) { ++frames_[frame].pins; }
  void unpin(int frame) { --frames_[frame].pins; }
  void mark_dirty(int frame) { frames_[frame].dirty = true; }

  // Writes back every changed page of the owner, in page order, runs of
  // consecutive pages together.
  [[nodiscard]] int flush(int owner);

  std::size_t capacity() const { return capacity_; }

 private:
  struct Frame {
    std::uint32_t page = 0;
    int owner = -1;     // -1: unused
    int pins = 0;
    bool dirty = false;
    bool used = false;  // used since the hand last passed
    std::unique_ptr<std::uint8_t[]> data;
  };

  static std::uint64_t name(int owner, std::uint32_t page) {
    return (std::uint64_t(std::uint32_t(owner)) << 32) | page;
  }
  std::size_t slot_of(std::uint64_t name) const {
    return static_cast<std::size_t>((name * 0x9E3779B97F4A7C15ull) >> shift_);
  }
  void index_insert(int frame);
  void index_erase(int frame);
  void rehash(std::size_t table_size);
  int new_frame();
  [[nodiscard]] int write_back(int frame);

  std::size_t capacity_;
  std::vector<Frame> frames_;
  std::vector<int> index_;  // open addressing: frame numbers, -1 empty
  int shift_ = 64;
  std::size_t hand_ = 0;
  std::vector<int> free_;   // frames left unused by forget() and detach()
  std::vector<Owner*> owners_;
};

}  // namespace store
