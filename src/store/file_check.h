// The check of one file as it stands, used by the file check and the
// export's reading (check.h): its data file (locked by the FolderReader),
// its log and its keys, read into memory of its own and never written.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "store/check.h"
#include "store/env.h"
#include "store/file_impl.h"
#include "store/format.h"
#include "store/log_record.h"
#include "store/schema.h"

namespace store {

// One file read as it stands: its data file (locked by the FolderReader),
// its log and its keys. Uses the file's own slot arithmetic and decoding,
// and nothing of its open state.
class FileCheck {
 public:
  FileCheck(const File& file, EnvFile& data, std::vector<Problem>& problems)
      : impl_(*file.impl()), def_(impl_.def()), data_(data), problems_(problems) {}

  // Reads the data file's header copies, and its log through the reader
  // the open uses, deciding as the open does; its slots are read as they
  // are needed, a run of pages at a time, so that memory does not grow with
  // the file. 0, or the code that stops the reading of its slots (2 nothing
  // written, 27 another layout, 36 no sound header copy, or a fault reading
  // it).
  int load();

  // The changes of a session that ended without closing the file, which
  // the next start writes into the data file.
  std::uint32_t pending() const {
    return plan_.action == OpenPlan::kRecover && plan_.replay ? scan_.sound : 0;
  }
  // Whether the next start takes the file as its header says (not after a
  // crash or a damaged header copy), so that the counts and keys must agree.
  bool as_it_stands() const {
    return start_ == 0 && (plan_.action == OpenPlan::kOpen || plan_.action == OpenPlan::kClearMark);
  }
  const OpenPlan& plan() const { return plan_; }
  // What the next start's open does, as far as this file's data and log
  // tell: 0 it goes on, otherwise the code it stops with.
  int start() const { return start_; }
  std::uint32_t damaged_slots() const { return damaged_; }
  bool short_file() const { return short_; }

  // Every slot the header counts: sound, live or free, and the free list
  // through exactly the free slots. Slots the log rewrites are left out.
  void check_slots();

  // The key file of key k against its header, its pages and the records.
  void check_key(int k, std::uint64_t& entries_read);

  // Puts the live records in first-key order (see FolderReader::order):
  // their key entries sorted, then only their slots kept.
  void order_records();

  // Hands the records ordered by order_records() to `visit`, each read
  // from the file as it is needed.
  int visit_records(const std::function<int(const std::uint8_t*)>& visit, std::string& why);

  std::size_t ordered() const { return order_.size(); }

  std::uint32_t records() const { return records_; }

 private:
  // A key file's pages in memory and what walking them found.
  struct Tree {
    const std::uint8_t* bytes;
    std::uint32_t pages;
    std::uint32_t e;
    std::uint32_t leaf_capacity;
    std::uint32_t interior_capacity;
    std::vector<bool> seen;
    std::vector<std::uint8_t> entries;  // in the order walked
    std::uint32_t last_leaf = 0;
    bool sound = true;
    const std::uint8_t* page(std::uint32_t p) const {
      return bytes + std::size_t{p} * format::kPageSize;
    }
  };

  static std::uint32_t next_of(const std::uint8_t* p) {
    return format::get32(p + format::tree_page::kNext);
  }

  static bool page_sound(const Tree& t, std::uint32_t p);

  // Walks the subtree at page p, `level` levels above the leaves' level 1,
  // every entry of which must lie in [lo, hi) (nullptr: no bound), in key
  // order; leaves must link to each other in that order.
  template <class Report>
  void walk(Tree& t, std::uint32_t p, std::uint32_t level, const std::uint8_t* lo,
            const std::uint8_t* hi, Report& problem);

  // The order of the entries of e bytes in `bytes`: their indexes, each in
  // the low 32 bits of a sorted element. Sorted
  // by the first four bytes of each entry kept beside its index, and the
  // whole entries compared only where those are equal: the sort then seldom
  // leaves the array it moves.
  static std::vector<std::uint64_t> sorted_index(const std::vector<std::uint8_t>& bytes,
                                                 std::uint32_t e);

  static void sort_entries(std::vector<std::uint8_t>& bytes, std::uint32_t e);

  // The bytes of a slot, from a run of whole pages read at a time (reading
  // slot after slot costs a read a run); valid until the next call.
  // nullptr, with read_error_ set, when the file could not be read there.
  const std::uint8_t* slot_bytes(Position slot);
  bool touched(Position slot) const { return pending() && scan_.touches(slot); }
  // A slot counted by the header that is neither live nor free: one the
  // log rewrites or one found damaged.
  bool unknown(Position slot) const {
    return slot >= 1 && slot < live_.size() && !live_[slot] && !free_[slot];
  }

  std::string log_name() const { return std::string(def_.name) + ".LOG"; }
  void data_problem(Position record, std::string what, bool unreadable = false) {
    problems_.push_back({def_.data_file, record, std::move(what), unreadable});
  }

  const FileImpl& impl_;
  const schema::FileDef& def_;
  EnvFile& data_;
  std::vector<Problem>& problems_;
  static constexpr std::uint32_t kRunPages = 16;
  std::uint64_t size_ = 0;            // the data file's length
  std::vector<std::uint8_t> run_;     // pages read together (slot_bytes)
  std::uint32_t run_first_ = 0;       // the first of them
  std::uint32_t run_pages_ = 0;
  int read_error_ = err::kOk;
  std::vector<Position> order_;       // live slots in first-key order
  DataHeader header_;
  LogScan scan_;
  OpenPlan plan_;
  int start_ = 0;
  bool short_ = false;
  std::vector<bool> live_;
  std::vector<bool> free_;
  std::uint32_t damaged_ = 0;
  std::uint32_t records_ = 0;
};

}  // namespace store
