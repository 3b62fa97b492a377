// One key file: a B+tree of fixed-length entries (normalised key bytes plus
// record number) in 4096-byte pages, read through a bounded page cache.
//
// Entries are unique byte strings ordered by memcmp; the tree never holds
// the same entry twice. Pages are read through the cache (the file's shared
// one, or one of the tree's own) and written back when replaced or at a
// checkpoint; the on-disk form is in format.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "store/env.h"
#include "store/page_cache.h"

namespace store {

class KeyTree : private PageCache::Owner {
 public:
  // A place in the tree: an entry of a leaf. page 0 is no entry.
  struct Iter {
    std::uint32_t page = 0;
    int index = 0;
    bool valid() const { return page != 0; }
  };

  KeyTree();
  ~KeyTree() override;
  KeyTree(const KeyTree&) = delete;
  KeyTree& operator=(const KeyTree&) = delete;

  // Opens a key file with a cache of its own of cache_pages pages. Returns
  // err::kKeyFileMustBeRebuilt when it is missing or not in step with the
  // data file (other file id or generation, other entry count),
  // err::kInvalidKeyFile when it is not a readable key file of this key.
  [[nodiscard]] int open(Env& env, const std::string& path, std::uint32_t entry_length,
                         std::uint32_t signature, std::uint64_t file_id, std::uint64_t generation,
                         std::uint32_t live_count, std::size_t cache_pages);
  // The same, its pages kept in a cache shared with other parts of the
  // file; the cache must outlive the tree's use of it (until close()).
  [[nodiscard]] int open(Env& env, const std::string& path, std::uint32_t entry_length,
                         std::uint32_t signature, std::uint64_t file_id, std::uint64_t generation,
                         std::uint32_t live_count, PageCache& cache);
  // Drops the file and its cached pages without writing anything.
  void close();
  bool is_open() const { return file_ != nullptr; }

  std::uint32_t entries() const { return entries_; }
  std::uint32_t entry_length() const { return entry_length_; }
  // Changes with every insert and erase, so that a remembered Iter can be
  // known to be stale.
  std::uint64_t version() const { return version_; }

  // REQUIRES: the entry is absent (insert) / present (erase); otherwise the
  // key file disagrees with the data file: err::kInvalidKeyFile.
  [[nodiscard]] int insert(const std::uint8_t* entry);
  [[nodiscard]] int erase(const std::uint8_t* entry);

  // First entry not below probe (entry_length bytes); an invalid Iter when
  // there is none.
  [[nodiscard]] int lower_bound(const std::uint8_t* probe, Iter& it);
  [[nodiscard]] int first(Iter& it);
  [[nodiscard]] int last(Iter& it);
  // One entry on or back; invalid when there is none. prev() of an invalid
  // Iter gives the last entry.
  [[nodiscard]] int next(Iter& it);
  [[nodiscard]] int prev(Iter& it);
  // Moves forward (back) over up to count entries, stopping on the last
  // (first) entry; moved tells how many were passed. REQUIRES: it.valid().
  [[nodiscard]] int advance(Iter& it, std::uint32_t count, std::uint32_t& moved);
  [[nodiscard]] int retreat(Iter& it, std::uint32_t count, std::uint32_t& moved);
  // Copies the entry at it. REQUIRES: it.valid().
  [[nodiscard]] int entry(const Iter& it, std::uint8_t* out);
  // The same, and the record number of the entry `ahead` places after it
  // in its leaf, 0 when the leaf ends before (no other page is read).
  [[nodiscard]] int entry(const Iter& it, std::uint8_t* out, int ahead, std::uint32_t& slot_ahead);

  // Writes every changed page and the header stamped with the generation,
  // then syncs when asked. A key marked out of date writes nothing: it
  // stays out of date until it is rebuilt.
  [[nodiscard]] int checkpoint(std::uint64_t generation, bool sync);

  // Marks the key file out of date at once, after damage was met in it: its
  // header is stamped with generation 0 (synced when asked), so that the
  // next open reports a key that must be rebuilt. Pages are still read and
  // changed as far as they can be.
  void mark_out_of_date(bool sync);
  bool stale() const { return stale_; }

 private:
  class PageRef;

  [[nodiscard]] int open_file(Env& env, const std::string& path, std::uint32_t entry_length,
                              std::uint32_t signature, std::uint64_t file_id,
                              std::uint64_t generation, std::uint32_t live_count, PageCache* cache);
  [[nodiscard]] int write_pages(std::uint32_t first, std::uint8_t* const* pages,
                                std::uint32_t count) override;
  [[nodiscard]] int fetch(std::uint32_t page, PageRef& ref);
  [[nodiscard]] int allocate(PageRef& ref, std::uint8_t kind);
  [[nodiscard]] int release(std::uint32_t page);
  [[nodiscard]] int check_page(std::uint32_t page, const std::uint8_t* p) const;
  int leaf_search(const std::uint8_t* page, const std::uint8_t* probe) const;
  int child_search(const std::uint8_t* page, const std::uint8_t* probe) const;
  [[nodiscard]] int step_to_leaf(std::uint32_t from, std::uint32_t to, bool forward, PageRef& ref);
  [[nodiscard]] int end_entry(bool at_last, Iter& it);
  [[nodiscard]] int step(Iter& it, bool forward);
  [[nodiscard]] int walk(Iter& it, std::uint32_t count, bool forward, std::uint32_t& moved);
  struct Path;
  // Walks from the root to the leaf where `probe` belongs (its page number in
  // leaf_page), noting the way in `path` when one is given.
  [[nodiscard]] int descend(const std::uint8_t* probe, PageRef& leaf, std::uint32_t& leaf_page,
                            Path* path);

  Env* env_ = nullptr;
  std::unique_ptr<EnvFile> file_;
  std::uint64_t file_size_ = 0;  // length of the file as written
  std::uint32_t entry_length_ = 0;
  std::uint32_t signature_ = 0;
  std::uint64_t file_id_ = 0;
  std::uint32_t leaf_capacity_ = 0;
  std::uint32_t interior_capacity_ = 0;
  std::uint32_t root_ = 0;
  std::uint32_t height_ = 0;
  std::uint32_t page_count_ = 1;
  std::uint32_t free_head_ = 0;
  std::uint32_t entries_ = 0;
  std::uint64_t version_ = 0;
  bool stale_ = false;

  std::unique_ptr<PageCache> own_cache_;  // when the tree has a cache of its own
  PageCache* cache_ = nullptr;
  int owner_ = -1;                        // the tree's id in the cache
  std::vector<std::uint8_t> staging_;     // runs of pages written back together
};

// Writes a new key file from entries given in ascending order, filling the
// pages from the leaves up, and syncs it when asked.
class KeyBuilder {
 public:
  KeyBuilder();
  ~KeyBuilder();
  // Starts a key file at path, replacing one that is there. With in_place,
  // a file that is there is written over rather than replaced, its header
  // first marked as of no generation (a key that must be rebuilt), so that
  // a program killed on the way leaves a key that open() reports as out of
  // date; the true header is written last.
  [[nodiscard]] int start(Env& env, const std::string& path, std::uint32_t entry_length,
                          std::uint32_t signature, std::uint64_t file_id, std::uint64_t generation,
                          bool in_place = false);
  // REQUIRES: entry above the one added before.
  [[nodiscard]] int add(const std::uint8_t* entry);
  [[nodiscard]] int finish(bool sync);

 private:
  struct Level {
    std::vector<std::uint8_t> page;
    std::uint32_t number = 0;
    std::uint32_t count = 0;
    std::vector<std::uint8_t> first;  // the lowest entry of this page
  };
  [[nodiscard]] int push(std::size_t level, const std::uint8_t* entry, std::uint32_t child);
  [[nodiscard]] int write_page(Level& level);

  std::unique_ptr<EnvFile> file_;
  std::uint32_t entry_length_ = 0;
  std::uint32_t signature_ = 0;
  std::uint64_t file_id_ = 0;
  std::uint64_t generation_ = 0;
  std::uint32_t next_page_ = 1;
  std::uint32_t entries_ = 0;
  std::uint64_t old_size_ = 0;  // length of a file written over
  std::vector<std::unique_ptr<Level>> levels_;
};

}  // namespace store
