// The working state of one open file: its data file, log, key trees,
// reading position and current record. Its parts: data_file.cpp (slots,
// data pages, header copies), recovery.cpp (the open's log scan, replay and
// recount, healing, the log's append, cut and checkpoint), file_impl.cpp
// (open, create, close, add, put, remove), reading.cpp (the reading
// position) and rebuild.cpp (keys rebuilt from the records).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "store/btree.h"
#include "store/env.h"
#include "store/format.h"
#include "store/log_record.h"
#include "store/page_cache.h"
#include "store/schema.h"
#include "store/store.h"

namespace store {

// Bounds of the store's memory and log; tests lower them to reach
// evictions, checkpoints and spilled sort runs with few records.
struct Tuning {
  // Pages cached for one open file: its data pages and its keys' pages
  // (4096 pages are 16 MiB, taken only as the file's pages are used).
  std::size_t cache_pages_per_file = 4096;
  // The log is checkpointed when it grows past this many bytes.
  std::uint64_t log_bound = 4u << 20;
  // Memory for sorting entries while keys are rebuilt, all keys together.
  std::size_t rebuild_memory = 64u << 20;
};
Tuning& tuning();

bool durable();

class FileImpl {
 public:
  explicit FileImpl(int index);

  // The data file's header as last written or about to be written.
  using Header = DataHeader;

  // Entries of the table of data pages missed once lately (missed_).
  static constexpr std::size_t kMissedPages = 4096;

  // Reading position (see store.h): at the start, on an entry (or where a
  // removed entry was), or before a value.
  struct ReadPos {
    enum Kind { kStart, kEntry, kGap } kind = kStart;
    std::uint8_t bytes[schema::kMaxEntry] = {};  // entry, or the value; record order: slot
    std::uint64_t version = 0;  // the key's version when `it` was taken
    KeyTree::Iter it;           // where `bytes` is, while the version holds
  };

  [[nodiscard]] int open();
  [[nodiscard]] int create();
  [[nodiscard]] int build();
  [[nodiscard]] int close();

  void set_order(int key, bool from_buffer, Position record = 0);
  [[nodiscard]] int next();
  [[nodiscard]] int previous();
  // end_of_file() (forward) and beginning_of_file().
  [[nodiscard]] int at_edge(bool forward, bool& at);
  [[nodiscard]] int skip(long count);
  [[nodiscard]] int get(int key);
  [[nodiscard]] int get(Position position);
  [[nodiscard]] int add();
  [[nodiscard]] int put();
  [[nodiscard]] int remove();
  void clear();

  bool is_open() const { return open_; }
  Position position() const { return current_; }
  std::uint32_t records() const { return header_.live; }
  std::uint32_t key_entries(int key) const {
    return open_ && static_cast<std::size_t>(key) < keys_.size() ? keys_[key]->entries() : 0;
  }

  // Paths of this file's parts in the store's folder.
  std::string path(const std::string& name) const;
  std::string data_path() const { return path(def_.data_file); }
  std::string log_path() const { return path(std::string(def_.name) + ".LOG"); }
  std::string key_path(int key, const char* ending) const;

  const schema::FileDef& def() const { return def_; }

  // A data file that is missing or holds nothing while its key files list
  // records or its log holds changes was lost, not yet created: `what`
  // says which (empty when there is no sign of records).
  void lost_records(std::string& what) const;

 private:
  friend class Rebuilder;
  friend class FileCheck;  // check.cpp: reads the files' slots, never writes
  friend class Repairer;   // repair.cpp: rewrites a damaged file from its slots

  // Opening, in parts. `held` is the data file when create() has it open
  // and locked already. With `known` (when healing) the header is taken as
  // last synced rather than read, as what was read back after a failed sync
  // may not be on the disk, and the file is recovered from its log.
  [[nodiscard]] int open_data(bool& recovered, std::unique_ptr<EnvFile> held = nullptr,
                              const Header* known = nullptr);
  [[nodiscard]] int replay_log(const LogScan& scan);

  [[nodiscard]] int recount(std::uint32_t expected);
  // The current record's image into `old` before a change or a removal:
  // 0, or why it cannot be changed (not writable, no current record, a
  // free slot).
  [[nodiscard]] int current_for_change(std::vector<std::uint8_t>& old);
  [[nodiscard]] int open_keys();
  [[nodiscard]] int rebuild_keys();
  void drop_handles();
  [[nodiscard]] int finish_open(int rc);

  // Slots: slots_per_page_ to a data page, none crossing a page's end.
  std::uint32_t page_of(Position slot) const { return 1 + (slot - 1) / slots_per_page_; }
  std::uint32_t index_in_page(Position slot) const { return (slot - 1) % slots_per_page_; }
  std::uint64_t slot_offset(Position slot) const {
    return std::uint64_t{page_of(slot)} * format::kPageSize +
           std::uint64_t{index_in_page(slot)} * slot_size_;
  }
  // The length of a data file of `slots` slots.
  std::uint64_t data_length(std::uint32_t slots) const {
    return slots ? slot_offset(slots) + slot_size_ : format::kDataStart;
  }
  // Slots through the page cache; the direct form writes to the file at once
  // (recovery at open, before the cache holds anything).
  [[nodiscard]] int read_slot(Position slot, bool& live, std::uint8_t* record,
                              std::uint32_t* next_free);
  [[nodiscard]] int write_slot(Position slot, const std::uint8_t* record, std::uint32_t next_free);
  [[nodiscard]] int write_slot_direct(Position slot, const std::uint8_t* record,
                                      std::uint32_t next_free);
  [[nodiscard]] int load_data_page(std::uint32_t page, int& frame);
  [[nodiscard]] int write_data_pages(std::uint32_t first, std::uint8_t* const* pages,
                                     std::uint32_t count);
  // Hands every slot from 1 to `slots` to visit(slot, raw bytes), reading the
  // file a chunk of pages at a time; stops at the first code visit returns.
  [[nodiscard]] int each_slot(std::uint32_t slots,
                              const std::function<int(Position, const std::uint8_t*)>& visit);
  void encode_slot(Position slot, const std::uint8_t* record, std::uint32_t next_free,
                   std::uint8_t* out) const;
  [[nodiscard]] int decode_slot(Position slot, const std::uint8_t* raw, bool& live,
                                std::uint8_t* record, std::uint32_t* next_free) const;
  // decode_slot() for a slot the header counts, where zeros are damage.
  [[nodiscard]] int counted_slot(Position slot, const std::uint8_t* raw, bool& live,
                                 std::uint8_t* record, std::uint32_t* next_free) const;
  // One header copy of `header`, kHeaderCopySize bytes with its checksum.
  void encode_header(const Header& header, std::uint8_t* copy) const;
  // Writes a header copy: both, or the one `header` belongs in (a clean
  // header of generation g in copy g % 2; one with the session mark in the
  // other, so that the clean one stays whole while the mark is written).
  [[nodiscard]] int write_header(const Header& header, bool both);
  // The two header copies in a data file's first 2 x kHeaderCopySize bytes:
  // valid[i] when copy i has its checksum, its magic and counts that fit.
  // Returns 27 when a copy with a good checksum was written for another
  // record layout, otherwise 0 (whatever the copies' state).
  [[nodiscard]] int decode_headers(const std::uint8_t* region, Header copies[2],
                                   bool valid[2]) const;
  // Slots a data file of `size` bytes holds whole.
  Position slots_that_fit(std::uint64_t size) const;

  // Changes.
  [[nodiscard]] int writable();
  // Before every operation on an open file: heals it first when a write or
  // sync failed since; the fault while it cannot be healed.
  [[nodiscard]] int ready();
  // Reopens the file in place as a start after a crash does (its log
  // replayed, its keys rebuilt when out of step), keeping the reading
  // position and the current record; the fault when that fails.
  [[nodiscard]] int heal();
  // The end of a change whose log record is written: a fault met while the
  // slot, keys or a checkpoint follow is healed at once, and the change
  // stands either way (the log holds it).
  [[nodiscard]] int settle(int rc);
  // A key that met damage is marked out of date (the next start rebuilds
  // it); the code is passed on.
  [[nodiscard]] int key_fault(int key, int rc);
  // The same for a key change of a committed change: the change stands, so
  // a damaged key is no failure of it.
  [[nodiscard]] int committed_key_change(int key, int rc);
  // Drops a record that was not committed from the log: the record's bytes
  // at `length` are written over with zeros (the log keeps its length).
  [[nodiscard]] int cut_log(EnvFile& log, std::uint64_t length);
  // Starts the log afresh for the current generation: a header, no records,
  // one extent long; synced.
  [[nodiscard]] int start_log(EnvFile& log);
  // Writes the log's header for the current generation at its start.
  [[nodiscard]] int write_log_header(EnvFile& log);
  // Makes the log at least `end` bytes long, whole extents (synced when it
  // grows), before a record is written there.
  [[nodiscard]] int log_room(std::uint64_t end);
  // Before the first change of a generation: the log's header written and
  // synced, then the data header's session mark.
  [[nodiscard]] int open_session();
  [[nodiscard]] int log_append(std::uint8_t op, Position slot, const std::uint8_t* image);
  [[nodiscard]] int checkpoint();
  void fail(int code) { failed_ = code; }
  void make_entry(int key, const std::uint8_t* record, Position slot, std::uint8_t* out) const;
  [[nodiscard]] int unique_clash(int key, const std::uint8_t* entry, Position self, bool& clash);

  // Reading position.
  [[nodiscard]] int read_step(bool forward);  // next() and previous()
  [[nodiscard]] int skip_by(long count);
  [[nodiscard]] int get_by(int key);
  [[nodiscard]] int step_from(bool forward, KeyTree::Iter& it);
  [[nodiscard]] int slot_step_from(bool forward, Position& slot);
  [[nodiscard]] int next_live(Position after, bool forward, Position& slot);
  [[nodiscard]] int land(const KeyTree::Iter& it);
  [[nodiscard]] int read_entry_record(const KeyTree::Iter& it);

  // Writes the data file's changed pages back for the page cache.
  class DataPages : public PageCache::Owner {
   public:
    explicit DataPages(FileImpl& file) : file_(file) {}
    [[nodiscard]] int write_pages(std::uint32_t first, std::uint8_t* const* pages,
                                  std::uint32_t count) override {
      return file_.write_data_pages(first, pages, count);
    }

   private:
    FileImpl& file_;
  };

  const int index_;
  const schema::FileDef& def_;
  unsigned char* const buffer_;
  const std::uint32_t slot_size_;
  const std::uint32_t slots_per_page_;

  bool open_ = false;
  int failed_ = 0;  // a write or sync failed: the file heals before its next operation
  static constexpr std::uint64_t kNoCut = ~std::uint64_t{0};
  std::uint64_t log_cut_ = kNoCut;  // the log's length to cut back to when healing
  std::unique_ptr<EnvFile> data_;
  std::unique_ptr<EnvFile> log_;
  std::unique_ptr<PageCache> cache_;  // while open: data and key pages
  DataPages data_pages_{*this};
  int data_owner_ = -1;               // the data file's id in the cache
  std::uint64_t data_size_ = 0;       // length of the data file as written
  Position slot_high_ = 0;            // highest slot written through the cache
  // Pages of the data file missed once lately: a page is read whole into
  // the cache when it is missed again, so that reads spread over a large
  // file fetch just their slot and leave the cache to the pages used often.
  // Not used when the data file is mapped: its slots are read from memory.
  std::vector<std::uint32_t> missed_;
  Header header_;
  Header synced_;  // the data header as last synced
  std::vector<std::unique_ptr<KeyTree>> keys_;
  int order_ = -1;  // the key of the reading order, -1 record order
  ReadPos pos_;
  Position current_ = 0;
  std::uint64_t log_size_ = 0;   // the end of the log's records (0: no header of this generation)
  std::uint64_t log_room_ = 0;   // the log's length as known, whole extents
  std::uint32_t log_sequence_ = 0;
  std::uint32_t log_seed_ = 0;
  bool changed_ = false;  // changes since the last checkpoint
  std::vector<std::uint8_t> scratch_;
  std::vector<std::uint8_t> staging_;  // runs of data pages written back together
  std::vector<std::uint8_t> record_;  // a record read, before it reaches the buffer
};

}  // namespace store
