// The working state of one open file: its data file, log, key trees,
// reading position and current record. Used by store.cpp and rebuild.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "store/btree.h"
#include "store/env.h"
#include "store/schema.h"
#include "store/store.h"

namespace store {

// Bounds of the store's memory and log; tests lower them to reach
// evictions, checkpoints and spilled sort runs with few records.
struct Tuning {
  // Key pages cached for one file, shared out among its keys.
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
  struct Header {
    std::uint64_t file_id = 0;
    std::uint64_t generation = 0;
    std::uint32_t slot_count = 0;
    std::uint32_t live = 0;
    std::uint32_t free_head = 0;
  };

  // Reading position (see store.h): at the start, on an entry (or where a
  // removed entry was), or before a value.
  struct ReadPos {
    enum Kind { kStart, kEntry, kGap } kind = kStart;
    std::uint8_t bytes[schema::kMaxEntry] = {};  // entry, or the value; record order: slot
    std::uint64_t version = 0;  // the key's version when `it` was taken
    KeyTree::Iter it;           // where `bytes` is, while the version holds
  };

  int open();
  int create();
  int build();
  int close();

  void set_order(int key, bool from_buffer);
  int next();
  int previous();
  int end_of_file(bool& at_end);
  int beginning_of_file(bool& at_beginning);
  int skip(long count);
  int get(int key);
  int get(Position position);
  int add();
  int put();
  int remove();
  void clear();

  bool is_open() const { return open_; }
  Position position() const { return current_; }
  std::uint32_t records() const { return header_.live; }
  std::uint32_t key_entries(int key) const { return open_ ? keys_[key]->entries() : 0; }

  // Paths of this file's parts in the store's folder.
  std::string path(const std::string& name) const;
  std::string data_path() const { return path(def_.data_file); }
  std::string log_path() const { return path(std::string(def_.name) + ".LOG"); }
  std::string key_path(int key, const char* ending) const;

  const schema::FileDef& def() const { return def_; }

 private:
  friend class Rebuilder;

  // Opening, in parts.
  int open_data(bool& recovered);
  int replay_log(bool& replayed);
  int recount();
  int open_keys();
  int rebuild_keys();
  void drop_handles();

  // Slots.
  std::uint64_t slot_offset(Position slot) const {
    return 4096 + std::uint64_t{slot - 1} * slot_size_;
  }
  int read_slot(Position slot, bool& live, std::uint8_t* record, std::uint32_t* next_free);
  int write_slot(Position slot, const std::uint8_t* record, std::uint32_t next_free);
  void encode_slot(Position slot, const std::uint8_t* record, std::uint32_t next_free,
                   std::uint8_t* out) const;
  int decode_slot(Position slot, const std::uint8_t* raw, bool& live, std::uint8_t* record,
                  std::uint32_t* next_free) const;
  int write_header(const Header& header, bool both);

  // Changes.
  int writable() const;
  int log_append(std::uint8_t op, Position slot, const std::uint8_t* image);
  int checkpoint(bool final);
  void fail(int code) { failed_ = code; }
  void make_entry(int key, const std::uint8_t* record, Position slot, std::uint8_t* out) const;
  int unique_clash(int key, const std::uint8_t* entry, Position self, bool& clash);

  // Reading position.
  int step_from(bool forward, KeyTree::Iter& it);
  int slot_step_from(bool forward, Position& slot);
  int next_live(Position after, bool forward, Position& slot);
  int land(const KeyTree::Iter& it);
  int read_entry_record(const KeyTree::Iter& it);

  const int index_;
  const schema::FileDef& def_;
  unsigned char* const buffer_;
  const std::uint32_t slot_size_;

  bool open_ = false;
  int failed_ = 0;  // an earlier write or sync failed: only close is left
  std::unique_ptr<EnvFile> data_;
  std::unique_ptr<EnvFile> log_;
  Header header_;
  std::vector<std::unique_ptr<KeyTree>> keys_;
  int order_ = -1;  // the key of the reading order, -1 record order
  ReadPos pos_;
  Position current_ = 0;
  std::uint64_t log_size_ = 0;
  std::uint32_t log_sequence_ = 0;
  std::uint32_t log_seed_ = 0;
  bool changed_ = false;  // changes since the last checkpoint
  std::vector<std::uint8_t> scratch_;
  std::vector<std::uint8_t> record_;  // a record read, before it reaches the buffer
};

}  // namespace store
