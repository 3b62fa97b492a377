// Opening, creating, closing and changing one file.
#include <chrono>
#include <cstring>
#include <random>

#include "store/file_impl.h"
#include "store/format.h"

namespace store {

using namespace format;

namespace {

std::uint64_t new_file_id() {
  std::random_device rd;
  std::uint64_t id = (std::uint64_t{rd()} << 32) ^ rd();
  id ^= static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  return id ? id : 1;
}

}  // namespace

// ---- Opening ----

void FileImpl::drop_handles() {
  for (auto& k : keys_) k.reset();
  keys_.clear();
  cache_.reset();
  data_owner_ = -1;
  log_.reset();
  data_.reset();
  open_ = false;
}


int FileImpl::open_keys() {
  keys_.clear();
  int damaged = 0, stale = 0, other = 0;
  for (int k = 0; k < def_.key_count; ++k) {
    auto tree = std::make_unique<KeyTree>();
    std::uint32_t e =
        static_cast<std::uint32_t>(schema::key_bytes(def_, def_.keys[k]) + kEntrySlotSize);
    int rc = tree->open(env(), key_path(k, ".KEY"), e, schema::key_signature(def_, def_.keys[k]),
                        header_.file_id, header_.generation, header_.live, *cache_);
    if (rc == err::kInvalidKeyFile) damaged = damaged ? damaged : rc;
    else if (rc == err::kKeyFileMustBeRebuilt) stale = rc;
    else if (rc) other = other ? other : rc;
    keys_.push_back(std::move(tree));
  }
  if (damaged) return damaged;
  if (other) return other;
  return stale;
}

int FileImpl::open() {
  if (open_) return err::kFileAlreadyOpen;
  bool recovered = false;
  int rc = open_data(recovered);
  if (rc == err::kFileNotFound) {
    // Missing or empty: created at start-up, unless its records were there.
    std::string lost;
    lost_records(lost);
    if (!lost.empty()) rc = err::kInvalidDataFile;
  }
  if (rc == err::kOk && recovered) rc = err::kKeyFileMustBeRebuilt;
  if (rc == err::kOk) rc = open_keys();
  return finish_open(rc);
}

// The end of an open or a rebuild: after a failure nothing stays open; else
// the file is open in record order from the start, no record current.
int FileImpl::finish_open(int rc) {
  if (rc) {
    drop_handles();
    return rc;
  }
  open_ = true;
  order_ = -1;
  pos_ = ReadPos{};
  current_ = 0;
  return err::kOk;
}

int FileImpl::create() {
  if (open_) return err::kFileAlreadyOpen;
  Env& e = env();
  // The data file is made exclusively and locked before anything is
  // written, so that of two copies of the program started at once one
  // creates the file and the other finds it locked. A data file of no bytes
  // is a create that has not written yet: one that stopped there is taken
  // over, one still under way is locked.
  std::unique_ptr<EnvFile> data;
  int rc = e.open(data_path(), Env::Mode::kCreateNew, data);
  if (rc == err::kSharingViolation) rc = e.open(data_path(), Env::Mode::kExisting, data);
  if (rc == err::kNotAFile) return err::kInvalidDataFile;
  if (rc) return rc;
  if ((rc = data->lock())) return rc;
  std::uint64_t size = 0;
  if ((rc = data->size(size))) return rc;
  if (size != 0) return err::kAccessDenied;  // a file is there: nothing is replaced
  Header h;
  h.file_id = new_file_id();
  h.generation = 1;
  // The header first: from then on the file opens, its keys missing until
  // they are written (so rebuilt, should the program stop before).
  data_ = std::move(data);
  header_ = h;
  rc = write_header(h, true);
  if (rc == err::kOk && durable()) rc = data_->sync();
  if (rc == err::kOk && durable()) rc = e.sync_dir(directory());
  data = std::move(data_);
  for (int k = 0; rc == err::kOk && k < def_.key_count; ++k) {
    KeyBuilder b;
    std::uint32_t el =
        static_cast<std::uint32_t>(schema::key_bytes(def_, def_.keys[k]) + kEntrySlotSize);
    rc = b.start(e, key_path(k, ".KEY"), el, schema::key_signature(def_, def_.keys[k]),
                 h.file_id, h.generation);
    if (rc == err::kOk) rc = b.finish(durable());
  }
  // A log with a header and no records (one left by an earlier file of
  // this name is emptied; its file id would not match anyway).
  if (rc == err::kOk) {
    std::unique_ptr<EnvFile> log;
    rc = e.open_log(log_path(), Env::Mode::kCreate, log);
    if (rc == err::kNotAFile) rc = err::kInvalidDataFile;
    if (rc == err::kOk) rc = start_log(*log);
  }
  if (rc == err::kOk && durable()) rc = e.sync_dir(directory());
  if (rc) return rc;
  bool recovered = false;
  rc = open_data(recovered, std::move(data));
  if (rc == err::kOk) rc = open_keys();
  return finish_open(rc);
}

int FileImpl::build() {
  if (open_) {
    if (int rc = ready()) return rc;
    if (int rc = checkpoint()) return rc;
    for (auto& k : keys_) k->close();
  } else {
    bool recovered = false;
    if (int rc = open_data(recovered)) {
      drop_handles();
      return rc;
    }
  }
  int rc = rebuild_keys();
  if (rc == err::kOk) rc = open_keys();
  return finish_open(rc);
}

int FileImpl::close() {
  if (!open_) return err::kFileNotOpen;
  int rc = ready();
  if (rc == err::kOk) rc = checkpoint();
  drop_handles();
  failed_ = 0;
  return rc;
}

// ---- Changing ----

int FileImpl::writable() { return ready(); }

int FileImpl::ready() {
  if (!open_) return err::kFileNotOpen;
  return failed_ ? heal() : err::kOk;
}
int FileImpl::committed_key_change(int key, int rc) {
  return key_fault(key, rc) == err::kInvalidKeyFile ? err::kOk : rc;
}

int FileImpl::key_fault(int key, int rc) {
  if (rc == err::kInvalidKeyFile && key >= 0 && static_cast<std::size_t>(key) < keys_.size())
    keys_[key]->mark_out_of_date(durable());
  return rc;
}

void FileImpl::make_entry(int key, const std::uint8_t* record, Position slot,
                          std::uint8_t* out) const {
  const schema::KeyDef& k = def_.keys[key];
  schema::normalise(def_, k, record, out);
  put32be(out + schema::key_bytes(def_, k), slot);
}

// Whether another record than self has the entry's key value.
int FileImpl::unique_clash(int key, const std::uint8_t* entry, Position self, bool& clash) {
  clash = false;
  std::size_t kb = schema::key_bytes(def_, def_.keys[key]);
  std::uint8_t probe[schema::kMaxEntry];
  std::memcpy(probe, entry, kb);
  std::memset(probe + kb, 0, kEntrySlotSize);
  KeyTree::Iter it;
  if (int rc = keys_[key]->lower_bound(probe, it)) return rc;
  while (it.valid()) {
    std::uint8_t found[schema::kMaxEntry];
    if (int rc = keys_[key]->entry(it, found)) return rc;
    if (std::memcmp(found, probe, kb) != 0) return err::kOk;
    if (get32be(found + kb) != self) {
      clash = true;
      return err::kOk;
    }
    if (int rc = keys_[key]->next(it)) return rc;
  }
  return err::kOk;
}

int FileImpl::add() {
  if (int rc = writable()) return rc;
  const std::uint8_t* image = buffer_;
  std::uint8_t entries[schema::kMaxKeys][schema::kMaxEntry];
  Position slot = header_.free_head ? header_.free_head : header_.slot_count + 1;
  if (slot == 0) return err::kDiskFull;  // every slot number in use
  for (int k = 0; k < def_.key_count; ++k) {
    make_entry(k, image, slot, entries[k]);
    if (!def_.keys[k].unique) continue;
    bool clash = false;
    if (int rc = key_fault(k, unique_clash(k, entries[k], 0, clash))) return rc;
    if (clash) return err::kDuplicateKey;
  }
  std::uint32_t next_free = 0;
  if (header_.free_head) {
    bool live = false;
    if (int rc = read_slot(slot, live, nullptr, &next_free)) return rc;
    if (live || next_free > header_.slot_count) return err::kInvalidDataFile;
  }
  if (int rc = log_append(kLogWrite, slot, image)) return rc;
  // Committed: what follows only brings the data file and keys in line. A
  // damaged key does not undo the add: that key is out of date from now on
  // and the others take the record.
  int rc = write_slot(slot, image, 0);
  for (int k = 0; rc == err::kOk && k < def_.key_count; ++k)
    rc = committed_key_change(k, keys_[k]->insert(entries[k]));
  if (slot > header_.slot_count) header_.slot_count = slot;
  else header_.free_head = next_free;
  ++header_.live;
  current_ = slot;
  return settle(rc);
}

int FileImpl::current_for_change(std::vector<std::uint8_t>& old) {
  if (int rc = writable()) return rc;
  if (!current_) return err::kRecordNotAvailable;
  old.assign(def_.length, 0);
  bool live = false;
  if (int rc = read_slot(current_, live, old.data(), nullptr)) return rc;
  return live ? err::kOk : err::kRecordNotAvailable;
}

int FileImpl::put() {
  std::vector<std::uint8_t> old;
  if (int rc = current_for_change(old)) return rc;
  const std::uint8_t* image = buffer_;
  std::uint8_t before[schema::kMaxKeys][schema::kMaxEntry];
  std::uint8_t after[schema::kMaxKeys][schema::kMaxEntry];
  bool moved[schema::kMaxKeys];
  for (int k = 0; k < def_.key_count; ++k) {
    make_entry(k, old.data(), current_, before[k]);
    make_entry(k, image, current_, after[k]);
    moved[k] = std::memcmp(before[k], after[k], keys_[k]->entry_length()) != 0;
    if (!moved[k] || !def_.keys[k].unique) continue;
    bool clash = false;
    if (int rc = key_fault(k, unique_clash(k, after[k], current_, clash))) return rc;
    if (clash) return err::kDuplicateKey;
  }
  if (int rc = log_append(kLogWrite, current_, image)) return rc;
  int rc = write_slot(current_, image, 0);
  for (int k = 0; rc == err::kOk && k < def_.key_count; ++k) {
    if (!moved[k]) continue;
    rc = committed_key_change(k, keys_[k]->erase(before[k]));
    if (rc == err::kOk && !keys_[k]->stale())
      rc = committed_key_change(k, keys_[k]->insert(after[k]));
  }
  return settle(rc);
}

int FileImpl::remove() {
  std::vector<std::uint8_t> old;
  if (int rc = current_for_change(old)) return rc;
  if (int rc = log_append(kLogFree, current_, nullptr)) return rc;
  int rc = write_slot(current_, nullptr, header_.free_head);
  for (int k = 0; rc == err::kOk && k < def_.key_count; ++k) {
    std::uint8_t entry[schema::kMaxEntry];
    make_entry(k, old.data(), current_, entry);
    rc = committed_key_change(k, keys_[k]->erase(entry));
  }
  header_.free_head = current_;
  --header_.live;
  current_ = 0;
  return settle(rc);
}

void FileImpl::clear() { schema::clear_record(def_, buffer_); }

}  // namespace store
