// The record store: opening, reading and changing the eight files.
#include "store/store.h"

#include <chrono>
#include <climits>
#include <cstring>
#include <random>

#include "store/checksum.h"
#include "store/file_impl.h"
#include "store/format.h"

namespace store {

using namespace format;

// ---- Outcome of the last operation, and settings ----

namespace {

struct Outcome {
  int code = 0;
  std::string text;
};

Outcome& outcome() {
  static Outcome o;
  return o;
}

// The code and text that error_code() and error_text() tell.
void set_outcome(int code) {
  Outcome& o = outcome();
  o.code = code;
  o.text = code ? std::string(error_text_for(code)) : std::string();
}

std::string& folder() {
  static std::string dir = ".";
  return dir;
}

bool& durable_flag() {
  static bool on = true;
  return on;
}

std::uint64_t new_file_id() {
  std::random_device rd;
  std::uint64_t id = (std::uint64_t{rd()} << 32) ^ rd();
  id ^= static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  return id ? id : 1;
}

}  // namespace

int error_code() { return outcome().code; }
const std::string& error_text() { return outcome().text; }

void set_directory(std::string dir) { folder() = dir.empty() ? std::string(".") : std::move(dir); }
const std::string& directory() { return folder(); }
void set_durable(bool on) { durable_flag() = on; }
bool durable() { return durable_flag(); }

Tuning& tuning() {
  static Tuning t;
  return t;
}

void close_all() {
  for (int i = 0; i < kFileCount; ++i)
    if (all_files()[i]->is_open()) all_files()[i]->close();
}

// ---- FileImpl: paths, slots, header ----

FileImpl::FileImpl(int index)
    : index_(index),
      def_(schema::file_def(index)),
      buffer_(schema::buffer_of(index)),
      slot_size_(schema::file_def(index).length + kSlotOverhead),
      slots_per_page_(kPageSize / (schema::file_def(index).length + kSlotOverhead)),
      record_(schema::file_def(index).length) {
  schema::clear_record(def_, buffer_);
}

std::string FileImpl::path(const std::string& name) const { return folder() + "/" + name; }

std::string FileImpl::key_path(int key, const char* ending) const {
  return path(std::string(def_.name) + "." + schema::key_suffix(def_.keys[key]) + ending);
}

void FileImpl::encode_slot(Position slot, const std::uint8_t* record, std::uint32_t next_free,
                           std::uint8_t* out) const {
  std::memset(out, 0, slot_size_);
  out[data_slot::kStatus] = record ? kSlotLive : kSlotFree;
  put32(out + data_slot::kNextFree, record ? 0 : next_free);
  if (record) std::memcpy(out + data_slot::kRecord, record, def_.length);
  std::uint8_t number[4];
  put32(number, slot);
  std::uint32_t c = crc32c(number, sizeof number);
  c = crc32c(out, data_slot::kBeforeChecksum, c);
  c = crc32c(out + data_slot::kRecord, def_.length, c);
  put32(out + data_slot::kChecksum, c);
}

int FileImpl::decode_slot(Position slot, const std::uint8_t* raw, bool& live,
                          std::uint8_t* record, std::uint32_t* next_free) const {
  live = false;
  if (next_free) *next_free = 0;
  if (raw[data_slot::kStatus] == 0) {
    // Never written when all zero; no slot written has status 0.
    for (std::uint32_t i = 1; i < slot_size_; ++i)
      if (raw[i]) return err::kInvalidDataFile;
    return err::kOk;
  }
  std::uint8_t number[4];
  put32(number, slot);
  std::uint32_t c = crc32c(number, sizeof number);
  c = crc32c(raw, data_slot::kBeforeChecksum, c);
  c = crc32c(raw + data_slot::kRecord, def_.length, c);
  if (c != get32(raw + data_slot::kChecksum)) return err::kInvalidDataFile;
  if (raw[data_slot::kStatus] == kSlotLive) {
    live = true;
    if (record) std::memcpy(record, raw + data_slot::kRecord, def_.length);
    return err::kOk;
  }
  if (raw[data_slot::kStatus] != kSlotFree) return err::kInvalidDataFile;
  if (next_free) *next_free = get32(raw + data_slot::kNextFree);
  return err::kOk;
}

namespace {

// Entries of the table of data pages missed once lately (missed_), each
// page in the entry its number hashes to.
constexpr std::size_t kMissedPages = 4096;

// Records fetched ahead while reading in key order from a mapped data file.
constexpr int kReadAhead = 4;

std::size_t missed_index(std::uint32_t page) {
  return static_cast<std::size_t>((page * 0x9E3779B1u) >> 20) & (kMissedPages - 1);
}

}  // namespace

// A data page into the cache: what the file holds of it, zeros past its end.
int FileImpl::load_data_page(std::uint32_t page, int& frame) {
  if (int rc = cache_->take(data_owner_, page, frame)) return rc;
  std::uint8_t* p = cache_->data(frame);
  std::size_t got = 0;
  const std::uint64_t at = std::uint64_t{page} * kPageSize;
  int rc = at < data_size_ ? data_->read(at, p, kPageSize, got) : err::kOk;
  if (rc) {
    cache_->forget(frame);
    frame = -1;
    return rc;
  }
  std::memset(p + got, 0, kPageSize - got);
  return err::kOk;
}

int FileImpl::read_slot(Position slot, bool& live, std::uint8_t* record,
                        std::uint32_t* next_free) {
  live = false;
  if (slot == 0 || slot > header_.slot_count) return err::kOk;
  const std::uint32_t page = page_of(slot);
  const std::size_t at = std::size_t{index_in_page(slot)} * slot_size_;
  int f = cache_->find(data_owner_, page);
  if (f < 0) {
    std::uint32_t& missed = missed_[missed_index(page)];
    if (missed != page || data_->cheap_reads()) {
      // Just the slot: at a page's first miss lately, and always from a
      // mapped file, where the cache would only copy the page once more.
      missed = page;
      scratch_.resize(slot_size_);
      std::size_t got = 0;
      if (int rc = data_->read(slot_offset(slot), scratch_.data(), slot_size_, got)) return rc;
      if (got != slot_size_) return err::kInvalidDataFile;
      return counted_slot(slot, scratch_.data(), live, record, next_free);
    }
    if (int rc = load_data_page(page, f)) return rc;
    if (std::uint64_t{page} * kPageSize + at + slot_size_ > data_size_) {
      cache_->forget(f);
      return err::kInvalidDataFile;  // the header counts slots the file does not hold
    }
  }
  return counted_slot(slot, cache_->data(f) + at, live, record, next_free);
}

// A slot the header counts was written once at least, so zeros there are a
// record the data file lost, not a free slot: the record is damaged, and
// the key that names it is not to blame.
int FileImpl::counted_slot(Position slot, const std::uint8_t* raw, bool& live,
                           std::uint8_t* record, std::uint32_t* next_free) const {
  if (raw[data_slot::kStatus] == 0) {
    live = false;
    if (next_free) *next_free = 0;
    return err::kInvalidDataFile;
  }
  return decode_slot(slot, raw, live, record, next_free);
}

int FileImpl::write_slot(Position slot, const std::uint8_t* record, std::uint32_t next_free) {
  const std::uint32_t page = page_of(slot);
  int f = cache_->find(data_owner_, page);
  if (f < 0)
    if (int rc = load_data_page(page, f)) return rc;
  encode_slot(slot, record, next_free,
              cache_->data(f) + std::size_t{index_in_page(slot)} * slot_size_);
  cache_->mark_dirty(f);
  if (slot > slot_high_) slot_high_ = slot;
  return err::kOk;
}

int FileImpl::write_slot_direct(Position slot, const std::uint8_t* record,
                                std::uint32_t next_free) {
  scratch_.resize(slot_size_);
  encode_slot(slot, record, next_free, scratch_.data());
  if (int rc = data_->write(slot_offset(slot), scratch_.data(), slot_size_)) return rc;
  data_size_ = std::max(data_size_, slot_offset(slot) + slot_size_);
  return err::kOk;
}

// Changed data pages go back as far as their last slot in use, so that the
// file ends with the last slot; a run of consecutive pages in one write.
int FileImpl::write_data_pages(std::uint32_t first, std::uint8_t* const* pages,
                               std::uint32_t count) {
  const Position high = std::max(header_.slot_count, slot_high_);
  const std::uint64_t end = data_length(high);
  const std::uint64_t at = std::uint64_t{first} * kPageSize;
  if (at >= end) return err::kOk;  // no slot in use there
  const std::size_t length =
      static_cast<std::size_t>(std::min<std::uint64_t>(end - at, std::uint64_t{count} * kPageSize));
  if (int rc = write_page_run(*data_, at, pages, count, length, staging_)) return rc;
  data_size_ = std::max(data_size_, at + length);
  return err::kOk;
}

int FileImpl::each_slot(std::uint32_t slots,
                        const std::function<int(Position, const std::uint8_t*)>& visit) {
  if (slots == 0) return err::kOk;
  constexpr std::uint32_t kChunkPages = 256;
  const std::uint32_t last_page = page_of(slots);
  // As large as a chunk or the file, whichever is less; not cleared, as
  // every byte used is read first.
  std::unique_ptr<std::uint8_t[]> buf(
      new std::uint8_t[std::size_t{std::min(kChunkPages, last_page)} * kPageSize]);
  for (std::uint32_t page = 1; page <= last_page; page += kChunkPages) {
    const std::uint32_t n = std::min(kChunkPages, last_page - page + 1);
    const std::uint64_t at = std::uint64_t{page} * kPageSize;
    const std::uint64_t want = std::min<std::uint64_t>(std::uint64_t{n} * kPageSize,
                                                       data_length(slots) - at);
    std::size_t got = 0;
    if (int rc = data_->read(at, buf.get(), static_cast<std::size_t>(want), got)) return rc;
    if (got != want) return err::kInvalidDataFile;
    for (std::uint32_t i = 0; i < n; ++i) {
      Position base = (page + i - 1) * slots_per_page_;
      for (std::uint32_t k = 0; k < slots_per_page_ && base + k < slots; ++k)
        if (int rc = visit(base + k + 1,
                           buf.get() + std::size_t{i} * kPageSize + std::size_t{k} * slot_size_))
          return rc;
    }
  }
  return err::kOk;
}

int FileImpl::write_header(const Header& h, bool both) {
  std::uint8_t copy[kHeaderCopySize];
  std::memset(copy, 0, sizeof copy);
  std::memcpy(copy + data_header::kMagic, kDataMagic, kMagicSize);
  put32(copy + data_header::kRecordLength, def_.length);
  put32(copy + data_header::kSlotSize, slot_size_);
  put32(copy + data_header::kSignature, schema::layout_signature(def_));
  put64(copy + data_header::kFileId, h.file_id);
  put64(copy + data_header::kGeneration, h.generation);
  put32(copy + data_header::kSlotCount, h.slot_count);
  put32(copy + data_header::kLiveCount, h.live);
  put32(copy + data_header::kFreeHead, h.free_head);
  std::strncpy(reinterpret_cast<char*>(copy + data_header::kName), def_.name,
               data_header::kNameSize);
  copy[data_header::kSessionOpen] = h.session_open ? 1 : 0;
  put32(copy + data_header::kChecksum,
        crc32c(copy + kChecksumSize, kHeaderCopySize - kChecksumSize));
  if (both) {
    std::uint8_t region[kDataStart];
    std::memset(region, 0, sizeof region);
    std::memcpy(region, copy, kHeaderCopySize);
    std::memcpy(region + kHeaderCopySize, copy, kHeaderCopySize);
    return data_->write(0, region, kDataStart);
  }
  const std::uint64_t at = (h.generation + (h.session_open ? 1 : 0)) & 1;
  return data_->write(at * kHeaderCopySize, copy, kHeaderCopySize);
}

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

int FileImpl::decode_headers(const std::uint8_t* region, Header copies[2], bool valid[2]) const {
  for (int i = 0; i < 2; ++i) {
    const std::uint8_t* c = region + i * kHeaderCopySize;
    copies[i] = Header{};
    valid[i] = get32(c + data_header::kChecksum) ==
                   crc32c(c + kChecksumSize, kHeaderCopySize - kChecksumSize) &&
               std::memcmp(c + data_header::kMagic, kDataMagic, kMagicSize) == 0;
    if (!valid[i]) continue;
    if (get32(c + data_header::kRecordLength) != def_.length ||
        get32(c + data_header::kSlotSize) != slot_size_ ||
        get32(c + data_header::kSignature) != schema::layout_signature(def_))
      return err::kLayoutMismatch;
    copies[i].file_id = get64(c + data_header::kFileId);
    copies[i].generation = get64(c + data_header::kGeneration);
    copies[i].slot_count = get32(c + data_header::kSlotCount);
    copies[i].live = get32(c + data_header::kLiveCount);
    copies[i].free_head = get32(c + data_header::kFreeHead);
    copies[i].session_open = c[data_header::kSessionOpen] == 1;
    if (copies[i].live > copies[i].slot_count || copies[i].free_head > copies[i].slot_count ||
        c[data_header::kSessionOpen] > 1)
      valid[i] = false;
  }
  return err::kOk;
}

Position FileImpl::slots_that_fit(std::uint64_t size) const {
  if (size <= kDataStart) return 0;
  const std::uint64_t pages = (size - kDataStart) / kPageSize;
  const std::uint64_t rest = (size - kDataStart) % kPageSize;
  const std::uint64_t n =
      pages * slots_per_page_ + std::min<std::uint64_t>(slots_per_page_, rest / slot_size_);
  return static_cast<Position>(std::min<std::uint64_t>(n, UINT32_MAX));
}

void FileImpl::lost_records(std::string& what) const {
  what.clear();
  Env& e = env();
  for (int k = 0; k < def_.key_count && what.empty(); ++k) {
    const std::string path = key_path(k, ".KEY");
    if (!e.exists(path)) continue;
    const std::string name =
        std::string(def_.name) + "." + schema::key_suffix(def_.keys[k]) + ".KEY";
    std::unique_ptr<EnvFile> key;
    std::uint8_t head[kPageSize];
    std::size_t got = 0;
    if (e.open(path, Env::Mode::kReadOnly, key) || key->read(0, head, kPageSize, got) ||
        got < kPageSize ||
        get32(head + key_header::kChecksum) !=
            crc32c(head + kChecksumSize, kPageSize - kChecksumSize)) {
      what = "its key file " + name + " may list records (it cannot be read)";
    } else if (std::uint32_t n = get32(head + key_header::kEntryCount)) {
      what = "its key file " + name + " lists " + std::to_string(n) +
             (n == 1 ? " record" : " records");
    }
  }
  if (!what.empty() || !e.exists(log_path())) return;
  std::unique_ptr<EnvFile> log;
  std::uint64_t size = 0;
  if (e.open(log_path(), Env::Mode::kReadOnly, log) || log->size(size)) {
    what = "its log may hold changes (it cannot be read)";
    return;
  }
  if (size == 0) return;
  std::vector<std::uint8_t> b(kLogHeader + kLogRecordHeader + def_.length);
  std::size_t got = 0;
  if (log->read(0, b.data(), b.size(), got)) {
    what = "its log may hold changes (it cannot be read)";
    return;
  }
  if (got < kLogHeader || get32(b.data() + log_header::kChecksum) !=
                              crc32c(b.data() + kChecksumSize, kLogHeader - kChecksumSize)) {
    what = "its log may hold changes (its header is damaged)";
    return;
  }
  const std::uint32_t seed = get32(b.data() + log_header::kChecksum);
  const std::uint8_t* r = b.data() + kLogHeader;
  if (got == b.size() &&
      get32(r) == crc32c(r + kChecksumSize, b.size() - kLogHeader - kChecksumSize, seed))
    what = "its log holds changes";
}

int FileImpl::open_data(bool& recovered, std::unique_ptr<EnvFile> held, const Header* known) {
  recovered = false;
  failed_ = 0;
  log_cut_ = kNoCut;
  cache_ = std::make_unique<PageCache>(tuning().cache_pages_per_file);
  data_owner_ = cache_->attach(&data_pages_);
  missed_.assign(kMissedPages, 0);
  slot_high_ = 0;
  Env& e = env();
  if (held) {
    data_ = std::move(held);  // created and locked by create()
  } else {
    int rc = e.open(data_path(), Env::Mode::kExisting, data_);
    if (rc == err::kNotAFile) return err::kInvalidDataFile;
    if (rc) return rc;
    if ((rc = data_->lock())) return rc;
  }
  std::uint64_t size = 0;
  if (int rc = data_->size(size)) return rc;
  // Not one byte written yet: a create that another copy of the program has
  // only just begun, or that stopped before its first write. Either way it
  // holds nothing; create() takes it over (or finds it locked).
  if (size == 0) return err::kFileNotFound;
  Header copies[2];
  bool valid[2] = {true, true};
  if (known) {
    copies[0] = copies[1] = *known;
  } else {
    std::uint8_t region[2 * kHeaderCopySize];
    std::size_t got = 0;
    if (int rc = data_->read(0, region, sizeof region, got)) return rc;
    if (got < sizeof region) return err::kInvalidDataFile;
    if (int rc = decode_headers(region, copies, valid)) return rc;
    if (!valid[0] && !valid[1]) return err::kInvalidDataFile;
  }

  // The log, read by the one reader the file check uses too, and what it
  // means for the data file.
  LogScan scan;
  const bool have_log = e.exists(log_path());
  if (have_log) {
    int rc = e.open_log(log_path(), Env::Mode::kExisting, log_);
    if (rc == err::kNotAFile) scan.head = LogScan::kNotAFile;
    else if (rc) return rc;
    else scan_log(*log_, copies[newer_copy(copies, valid)], def_.length, scan);
    if (scan.head == LogScan::kUnreadable) return scan.read_error;
  }
  const OpenPlan plan = plan_open(copies, valid, scan);
  if (plan.action == OpenPlan::kStop) return plan.code;
  header_ = copies[plan.header];
  data_size_ = size;
  // The header counts slots that were synced before it was written: a file
  // that holds fewer has lost records, whatever the log says.
  if (size < data_length(header_.slot_count)) return err::kInvalidDataFile;
  if (!have_log) {
    if (int rc = e.open_log(log_path(), Env::Mode::kCreate, log_)) return rc;
    if (durable())
      if (int rc = e.sync_dir(folder())) return rc;
  }

  log_size_ = 0;
  log_room_ = 0;
  log_sequence_ = 0;
  changed_ = false;
  if (plan.action == OpenPlan::kRecover) {
    // After a crash: the slots are the truth, once the log is in them. Every
    // slot the header counts and the log leaves alone must still hold what
    // was synced before the header was written; a slot of zeros or one that
    // fails its checksum there means the file lost records, and it is left
    // as it is.
    int rc = each_slot(header_.slot_count, [&](Position slot, const std::uint8_t* raw) {
      if (plan.replay && scan.touches(slot)) return err::kOk;
      if (raw[data_slot::kStatus] == 0) return err::kInvalidDataFile;
      bool live = false;
      return decode_slot(slot, raw, live, nullptr, nullptr);
    });
    if (rc) return rc;
    if (plan.replay)
      if ((rc = replay_log(scan))) return rc;
    // Count the slots, start a new generation (so that every key file is
    // out of step) and start the log afresh.
    if ((rc = recount(std::max(header_.slot_count, plan.replay ? scan.high : 0)))) return rc;
    header_.generation = plan.generation;
    header_.session_open = false;
    if ((rc = write_header(header_, true))) return rc;
    if (durable())
      if ((rc = data_->sync())) return rc;
    if ((rc = start_log(*log_))) return rc;
    recovered = true;
  } else {
    if (plan.action == OpenPlan::kClearMark) {
      // The last session ended without closing the file but had committed
      // nothing: the slots and keys are as the header says.
      header_.session_open = false;
      if (int rc = write_header(header_, true)) return rc;
      if (durable())
        if (int rc = data_->sync()) return rc;
    }
    if (scan.head == LogScan::kOfThisFile && scan.generation == header_.generation) {
      // The log already starts this generation: new records follow its
      // header (whatever lies past them fails its checksum).
      std::uint8_t head[kLogHeader];
      std::size_t got = 0;
      if (int rc = log_->read(0, head, kLogHeader, got)) return rc;
      log_seed_ = get32(head + log_header::kChecksum);
      log_size_ = kLogHeader;
    }
  }
  synced_ = header_;
  return err::kOk;
}

// Writes the records the scan found into their slots (the same result
// however often it runs).
int FileImpl::replay_log(const LogScan& scan) {
  std::vector<std::uint8_t> rec(kLogRecordHeader + def_.length);
  std::uint64_t at = kLogHeader;
  for (std::uint32_t i = 0; i < scan.sound; ++i, at += rec.size()) {
    std::size_t got = 0;
    if (int rc = log_->read(at, rec.data(), rec.size(), got)) return rc;
    if (got < rec.size()) return err::kReadFault;
    const Position slot = get32(rec.data() + log_record::kSlot);
    if (slot > header_.slot_count) header_.slot_count = slot;
    if (int rc = write_slot_direct(
            slot, rec[log_record::kOperation] == kLogWrite ? rec.data() + log_record::kImage
                                                           : nullptr,
            0))
      return rc;
  }
  return err::kOk;
}

// Counts the slots the file holds after recovery: at least `expected`, the
// slots the header and the log account for; slots past them are kept only
// when whole (a slot cut short at the end was never committed).
int FileImpl::recount(std::uint32_t expected) {
  std::uint64_t size = 0;
  if (int rc = data_->size(size)) return rc;
  const std::uint32_t slots = slots_that_fit(size);
  if (slots < expected) return err::kInvalidDataFile;
  if (int rc = data_->truncate(data_length(slots))) return rc;
  data_size_ = data_length(slots);
  header_.slot_count = slots;
  std::vector<std::uint32_t> free_slots;
  std::uint32_t live = 0;
  int rc = each_slot(slots, [&](Position slot, const std::uint8_t* raw) {
    bool is_live = false;
    if (int rc = decode_slot(slot, raw, is_live, nullptr, nullptr)) return rc;
    if (is_live) ++live;
    else free_slots.push_back(slot);
    return err::kOk;
  });
  if (rc) return rc;
  // Chain the free slots lowest first.
  std::uint32_t head = 0;
  for (auto it = free_slots.rbegin(); it != free_slots.rend(); ++it) {
    if (int rc = write_slot_direct(*it, nullptr, head)) return rc;
    head = *it;
  }
  header_.live = live;
  header_.free_head = head;
  return err::kOk;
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
  if (rc == err::kOk && durable()) rc = e.sync_dir(folder());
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
  if (rc == err::kOk && durable()) rc = e.sync_dir(folder());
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

int FileImpl::heal() {
  const int fault = failed_;
  const int order = order_;
  ReadPos pos = pos_;
  const Position current = current_;
  int rc = err::kOk;
  if (log_cut_ != kNoCut) {
    // The record of a change that was refused may be in the log still: cut
    // it off first, so that the replay cannot bring the change back.
    std::unique_ptr<EnvFile> log;
    rc = log_ ? err::kOk : env().open_log(log_path(), Env::Mode::kExisting, log);
    if (rc == err::kOk) rc = cut_log(log_ ? *log_ : *log, log_cut_);
  }
  if (rc == err::kOk) {
    const Header known = synced_;
    drop_handles();
    bool recovered = false;
    rc = open_data(recovered, nullptr, &known);
    if (rc == err::kOk) rc = recovered ? err::kKeyFileMustBeRebuilt : open_keys();
    if (rc == err::kKeyFileMustBeRebuilt || rc == err::kInvalidKeyFile) {
      rc = rebuild_keys();
      if (rc == err::kOk) rc = open_keys();
    }
  }
  if (rc) {
    // Still open to the program, which is told the first fault until a
    // later operation heals the file; close() lets it go.
    const std::uint64_t cut = log_cut_;
    drop_handles();
    open_ = true;
    failed_ = fault;
    log_cut_ = cut;
    return fault;
  }
  open_ = true;
  order_ = order;
  pos.it = KeyTree::Iter{};  // the trees are new: find the place again by its bytes
  pos_ = pos;
  bool live = false;
  current_ = current && read_slot(current, live, nullptr, nullptr) == err::kOk && live
                 ? current : 0;
  return err::kOk;
}

int FileImpl::settle(int rc) {
  if (rc == err::kOk && log_size_ > tuning().log_bound) rc = checkpoint();
  if (rc) {
    fail(rc);
    // Its code is dropped on purpose: the change stands (the log holds it),
    // and a heal that fails leaves the fault set, so that the next operation
    // tries again and tells it.
    (void)heal();
  }
  return err::kOk;
}

int FileImpl::committed_key_change(int key, int rc) {
  return key_fault(key, rc) == err::kInvalidKeyFile ? err::kOk : rc;
}

int FileImpl::key_fault(int key, int rc) {
  if (rc == err::kInvalidKeyFile && key >= 0 && static_cast<std::size_t>(key) < keys_.size())
    keys_[key]->mark_out_of_date(durable());
  return rc;
}

int FileImpl::cut_log(EnvFile& log, std::uint64_t length) {
  const std::vector<std::uint8_t> zeros(kLogRecordHeader + def_.length, 0);
  int rc = log.write(length, zeros.data(), zeros.size());
  if (rc == err::kOk && durable()) rc = log.sync();
  log_cut_ = rc ? length : kNoCut;
  return rc;
}

int FileImpl::write_log_header(EnvFile& log) {
  std::uint8_t head[kLogHeader] = {};
  std::memcpy(head + log_header::kMagic, kLogMagic, kMagicSize);
  put64(head + log_header::kFileId, header_.file_id);
  put64(head + log_header::kGeneration, header_.generation);
  put32(head + log_header::kRecordLength, def_.length);
  log_seed_ = crc32c(head + kChecksumSize, kLogHeader - kChecksumSize);
  put32(head + log_header::kChecksum, log_seed_);
  if (int rc = log.write(0, head, kLogHeader)) return rc;
  log_size_ = kLogHeader;
  log_sequence_ = 0;
  return err::kOk;
}

int FileImpl::start_log(EnvFile& log) {
  log_size_ = 0;
  log_room_ = 0;
  int rc = log.truncate(0);
  if (rc == err::kOk) rc = log.truncate(kLogExtent);
  if (rc == err::kOk) rc = write_log_header(log);
  if (rc == err::kOk && durable()) rc = log.sync();
  if (rc) {
    log_size_ = 0;
    return rc;
  }
  log_room_ = kLogExtent;
  return err::kOk;
}

int FileImpl::log_room(std::uint64_t end) {
  if (end <= log_room_) return err::kOk;
  std::uint64_t size = 0;
  if (int rc = log_->size(size)) return rc;
  if (size < end || size % kLogExtent != 0) {
    const std::uint64_t want = std::max(end, size);
    size = (want + kLogExtent - 1) / kLogExtent * kLogExtent;
    if (int rc = log_->truncate(size)) return rc;
    if (durable())
      if (int rc = log_->sync()) return rc;
  }
  log_room_ = size;
  return err::kOk;
}

int FileImpl::open_session() {
  const std::uint64_t record = kLogRecordHeader + def_.length;
  const bool headed = log_size_ != 0;
  int rc = headed ? err::kOk : write_log_header(*log_);
  // log_room() syncs what it extends; the header is synced here.
  if (rc == err::kOk) rc = log_room(log_size_ + record);
  if (rc == err::kOk && !headed && durable()) rc = log_->sync();
  Header marked = header_;
  marked.session_open = true;
  if (rc == err::kOk) rc = write_header(marked, false);
  if (rc == err::kOk && durable()) rc = data_->sync();
  if (rc) {
    // What reached the files is unknown: the file heals before its next
    // operation, reading them again.
    log_size_ = 0;
    fail(rc);
    return rc;
  }
  header_.session_open = true;
  synced_.session_open = true;
  return err::kOk;
}

int FileImpl::log_append(std::uint8_t op, Position slot, const std::uint8_t* image) {
  std::vector<std::uint8_t>& b = scratch_;
  const std::size_t record = kLogRecordHeader + def_.length;
  if (!header_.session_open)
    if (int rc = open_session()) return rc;
  if (int rc = log_room(log_size_ + record)) return rc;
  b.assign(record, 0);
  std::uint8_t* r = b.data();
  put32(r + log_record::kSequence, log_sequence_ + 1);
  put32(r + log_record::kSlot, slot);
  r[log_record::kOperation] = op;
  if (image) std::memcpy(r + log_record::kImage, image, def_.length);
  put32(r + log_record::kChecksum, crc32c(r + kChecksumSize, record - kChecksumSize, log_seed_));
  int rc = log_->write(log_size_, b.data(), b.size());
  // A failed sync is never tried again as if nothing happened: what it was
  // to make durable may be lost, or may be on the disk.
  if (rc == err::kOk && durable()) rc = log_->sync();
  if (rc) {
    // Not committed: the change is refused, and the record is cut off what
    // may have reached the file. Nothing else was touched, so the file goes
    // on as it was; when the cut fails too, it heals before its next
    // operation (the cut first).
    if (cut_log(*log_, log_size_) != err::kOk) fail(rc);
    return rc;
  }
  log_size_ += b.size();
  ++log_sequence_;
  changed_ = true;
  return err::kOk;
}

int FileImpl::checkpoint() {
  if (!changed_ && !header_.session_open) return err::kOk;
  const bool sync = durable();
  Header next = header_;
  ++next.generation;
  next.session_open = false;
  int rc = err::kOk;
  for (auto& k : keys_)
    if ((rc = k->checkpoint(next.generation, sync))) break;
  if (rc == err::kOk) rc = cache_->flush(data_owner_);
  if (rc == err::kOk && sync) rc = data_->sync();
  if (rc == err::kOk) rc = write_header(next, false);
  if (rc == err::kOk && sync) rc = data_->sync();
  if (rc) {
    fail(rc);
    return rc;
  }
  header_ = next;
  synced_ = next;
  // From here the log is stale (it names the previous generation): new
  // records start again at its beginning, under a header whose checksum
  // seeds theirs, so that the old records past them never verify.
  log_size_ = 0;
  log_room_ = 0;
  log_sequence_ = 0;
  changed_ = false;
  return err::kOk;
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

int FileImpl::put() {
  if (int rc = writable()) return rc;
  if (!current_) return err::kRecordNotAvailable;
  std::vector<std::uint8_t> old(def_.length);
  bool live = false;
  if (int rc = read_slot(current_, live, old.data(), nullptr)) return rc;
  if (!live) return err::kRecordNotAvailable;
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
  if (int rc = writable()) return rc;
  if (!current_) return err::kRecordNotAvailable;
  std::vector<std::uint8_t> old(def_.length);
  bool live = false;
  if (int rc = read_slot(current_, live, old.data(), nullptr)) return rc;
  if (!live) return err::kRecordNotAvailable;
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

// ---- Reading ----

void FileImpl::set_order(int key, bool from_buffer, Position record) {
  order_ = key;
  pos_ = ReadPos{};
  if (key >= 0 && from_buffer) {
    // Entries of equal key values follow in slot order, and slot 0 comes
    // before every record: the gap lies before the first entry of the value,
    // or, with a record named, just before that record's own entry.
    pos_.kind = ReadPos::kGap;
    make_entry(key, buffer_, record, pos_.bytes);
  }
}

// The entry next to the position, forward or back; an invalid Iter when
// there is none. From the start, forward is the first entry and back the
// last.
int FileImpl::step_from(bool forward, KeyTree::Iter& it) {
  KeyTree& tree = *keys_[order_];
  it = KeyTree::Iter{};
  if (pos_.kind == ReadPos::kStart) return forward ? tree.first(it) : tree.last(it);
  if (pos_.kind == ReadPos::kEntry && pos_.version == tree.version() && pos_.it.valid()) {
    it = pos_.it;
    return forward ? tree.next(it) : tree.prev(it);
  }
  if (int rc = tree.lower_bound(pos_.bytes, it)) return rc;
  if (!forward) return tree.prev(it);
  if (pos_.kind == ReadPos::kGap || !it.valid()) return err::kOk;
  std::uint8_t found[schema::kMaxEntry];
  if (int rc = tree.entry(it, found)) return rc;
  if (std::memcmp(found, pos_.bytes, tree.entry_length()) == 0) return tree.next(it);
  return err::kOk;
}

// The live slot after (before) `after`, 0 when none. A damaged slot stands
// in record order as the record it held: a step lands on it and reading it
// tells the damage, so that the records beyond it can still be reached.
int FileImpl::next_live(Position after, bool forward, Position& slot) {
  slot = 0;
  Position s = after;
  while (forward ? s < header_.slot_count : s > 1) {
    s = forward ? s + 1 : s - 1;
    if (s > header_.slot_count) break;
    bool live = false;
    const int rc = read_slot(s, live, nullptr, nullptr);
    if (rc == err::kInvalidDataFile) live = true;
    else if (rc) return rc;
    if (live) {
      slot = s;
      return err::kOk;
    }
  }
  return err::kOk;
}

int FileImpl::slot_step_from(bool forward, Position& slot) {
  if (pos_.kind == ReadPos::kStart)
    return next_live(forward ? 0 : header_.slot_count + 1, forward, slot);
  Position at = get32be(pos_.bytes);
  if (pos_.kind == ReadPos::kGap && forward) at = at ? at - 1 : 0;
  return next_live(at, forward, slot);
}

int FileImpl::land(const KeyTree::Iter& it) {
  KeyTree& tree = *keys_[order_];
  if (int rc = tree.entry(it, pos_.bytes)) return rc;
  pos_.kind = ReadPos::kEntry;
  pos_.it = it;
  pos_.version = tree.version();
  return err::kOk;
}

int FileImpl::read_entry_record(const KeyTree::Iter& it) {
  std::uint8_t e[schema::kMaxEntry];
  KeyTree& tree = *keys_[order_];
  // Records read in key order lie anywhere in the data file. When it is
  // mapped, the record a few entries on is fetched from memory while this
  // one is read, so that a run of reads waits for memory once, not each.
  Position ahead = 0;
  if (int rc = tree.entry(it, e, data_->cheap_reads() ? kReadAhead : 0, ahead)) return rc;
  if (ahead && ahead <= header_.slot_count) data_->prefetch(slot_offset(ahead), slot_size_);
  Position slot = get32be(e + tree.entry_length() - kEntrySlotSize);
  bool live = false;
  if (int rc = read_slot(slot, live, record_.data(), nullptr)) return rc;
  if (!live) return err::kInvalidKeyFile;  // the key names a record that is not there
  std::memcpy(buffer_, record_.data(), def_.length);
  current_ = slot;
  std::memcpy(pos_.bytes, e, tree.entry_length());
  pos_.kind = ReadPos::kEntry;
  pos_.it = it;
  pos_.version = tree.version();
  return err::kOk;
}

// A key met damaged while reading is marked out of date at once, so that
// the next start rebuilds it; the read reports the damage.
int FileImpl::next() { return key_fault(order_, read_step(true)); }

int FileImpl::previous() { return key_fault(order_, read_step(false)); }

// Reads the record after (forward) or before the reading position.
int FileImpl::read_step(bool forward) {
  if (int rc = ready()) return rc;
  if (order_ < 0) {
    Position slot = 0;
    if (int rc = slot_step_from(forward, slot)) return rc;
    if (!slot) return err::kRecordNotAvailable;
    bool live = false;
    if (int rc = read_slot(slot, live, buffer_, nullptr)) return rc;
    current_ = slot;
    pos_.kind = ReadPos::kEntry;
    put32be(pos_.bytes, slot);
    return err::kOk;
  }
  KeyTree::Iter it;
  if (int rc = step_from(forward, it)) return rc;
  if (!it.valid()) return err::kRecordNotAvailable;
  return read_entry_record(it);
}

// Whether no entry (record) follows the reading position, forward, or
// precedes it.
int FileImpl::at_edge(bool forward, bool& at) {
  at = true;
  if (int rc = ready()) return rc;
  if (order_ < 0) {
    Position slot = 0;
    int rc = slot_step_from(forward, slot);
    at = slot == 0;
    return rc;
  }
  KeyTree::Iter it;
  int rc = key_fault(order_, step_from(forward, it));
  at = !it.valid();
  return rc;
}

int FileImpl::skip(long count) { return key_fault(order_, skip_by(count)); }

int FileImpl::skip_by(long count) {
  if (int rc = ready()) return rc;
  if (count == 0) return err::kOk;
  const bool forward = count > 0;
  std::uint64_t magnitude = forward ? static_cast<std::uint64_t>(count)
                                    : 0 - static_cast<std::uint64_t>(count);
  std::uint32_t steps = magnitude > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(magnitude);
  // From the start, a backward skip counts from the last entry: skip(-k)
  // leaves next() to read the k-th entry from the end.
  const bool from_last = !forward && pos_.kind == ReadPos::kStart;

  if (order_ < 0) {
    Position slot = 0;
    if (int rc = slot_step_from(forward, slot)) return rc;
    std::uint32_t left = from_last ? steps : steps - 1;
    if (!slot) {
      if (forward) {
        // Past the end: rest on the last record, if there is one.
        if (int rc = next_live(header_.slot_count + 1, false, slot)) return rc;
        if (slot) {
          pos_.kind = ReadPos::kEntry;
          put32be(pos_.bytes, slot);
        }
      } else {
        pos_.kind = ReadPos::kGap;
        put32be(pos_.bytes, 0);
      }
      return err::kOk;
    }
    while (left > 0) {
      Position s = 0;
      if (int rc = next_live(slot, forward, s)) return rc;
      if (!s) break;
      slot = s;
      --left;
    }
    if (!forward && left > 0) {
      pos_.kind = ReadPos::kGap;
      put32be(pos_.bytes, 0);
    } else {
      pos_.kind = ReadPos::kEntry;
      put32be(pos_.bytes, slot);
    }
    return err::kOk;
  }

  KeyTree& tree = *keys_[order_];
  KeyTree::Iter it;
  if (int rc = step_from(forward, it)) return rc;
  if (!it.valid()) {
    if (forward) {
      if (int rc = tree.last(it)) return rc;
      if (it.valid()) return land(it);
    } else {
      pos_ = ReadPos{};
      pos_.kind = ReadPos::kGap;  // before the first entry
    }
    return err::kOk;
  }
  std::uint32_t left = from_last ? steps : steps - 1;
  std::uint32_t moved = 0;
  if (left) {
    if (int rc = forward ? tree.advance(it, left, moved) : tree.retreat(it, left, moved))
      return rc;
  }
  if (!forward && moved < left) {
    pos_ = ReadPos{};
    pos_.kind = ReadPos::kGap;
    return err::kOk;
  }
  return land(it);
}

int FileImpl::get(int key) { return key_fault(key, get_by(key)); }

int FileImpl::get_by(int key) {
  if (int rc = ready()) return rc;
  KeyTree& tree = *keys_[key];
  std::size_t kb = schema::key_bytes(def_, def_.keys[key]);
  std::uint8_t probe[schema::kMaxEntry];
  make_entry(key, buffer_, 0, probe);
  KeyTree::Iter it;
  if (int rc = tree.lower_bound(probe, it)) return rc;
  if (!it.valid()) return err::kRecordNotFound;
  std::uint8_t found[schema::kMaxEntry];
  if (int rc = tree.entry(it, found)) return rc;
  if (std::memcmp(found, probe, kb) != 0) return err::kRecordNotFound;
  Position slot = get32be(found + kb);
  bool live = false;
  if (int rc = read_slot(slot, live, record_.data(), nullptr)) return rc;
  if (!live) return err::kInvalidKeyFile;
  std::memcpy(buffer_, record_.data(), def_.length);
  current_ = slot;
  return err::kOk;
}

int FileImpl::get(Position position) {
  if (int rc = ready()) return rc;
  bool live = false;
  if (int rc = read_slot(position, live, record_.data(), nullptr)) return rc;
  if (!live) return err::kRecordNotFound;
  std::memcpy(buffer_, record_.data(), def_.length);
  current_ = position;
  return err::kOk;
}

// ---- File and Key ----

File::File(int index) : index_(index), impl_(std::make_unique<FileImpl>(index)) {}
File::~File() = default;

const char* File::name() const { return impl_->def().name; }
const char* File::data_file_name() const { return impl_->def().data_file; }
const char* File::prefix() const { return impl_->def().prefix; }
std::size_t File::record_length() const { return impl_->def().length; }
unsigned char* File::buffer() const { return schema::buffer_of(index_); }
int File::key_count() const { return impl_->def().key_count; }
Key& File::key(int i) const { return schema::key_object(index_, i); }
bool File::is_open() const { return impl_->is_open(); }

void File::open() { set_outcome(impl_->open()); }
void File::create() { set_outcome(impl_->create()); }
void File::build() { set_outcome(impl_->build()); }
void File::close() { set_outcome(impl_->close()); }

void File::set_order(Key& key) {
  if (&key.file() != this) {
    set_outcome(err::kInvalidRecordDecl);
    return;
  }
  impl_->set_order(key.index(), false);
  set_outcome(impl_->is_open() ? err::kOk : err::kFileNotOpen);
}
void File::set_order(Key& key, FromBuffer) {
  if (&key.file() != this) {
    set_outcome(err::kInvalidRecordDecl);
    return;
  }
  impl_->set_order(key.index(), true);
  set_outcome(impl_->is_open() ? err::kOk : err::kFileNotOpen);
}
void File::set_order(Key& key, Position record) {
  if (&key.file() != this) {
    set_outcome(err::kInvalidRecordDecl);
    return;
  }
  impl_->set_order(key.index(), true, record);
  set_outcome(impl_->is_open() ? err::kOk : err::kFileNotOpen);
}
void File::set_order() {
  impl_->set_order(-1, false);
  set_outcome(impl_->is_open() ? err::kOk : err::kFileNotOpen);
}

void File::next() { set_outcome(impl_->next()); }
void File::previous() { set_outcome(impl_->previous()); }
bool File::end_of_file() const {
  bool at = true;
  set_outcome(impl_->at_edge(true, at));
  return at;
}
bool File::beginning_of_file() const {
  bool at = true;
  set_outcome(impl_->at_edge(false, at));
  return at;
}
void File::skip(long count) { set_outcome(impl_->skip(count)); }
void File::get(Key& key) {
  if (&key.file() != this) {
    set_outcome(err::kInvalidRecordDecl);
    return;
  }
  set_outcome(impl_->get(key.index()));
}
void File::get(Position position) { set_outcome(impl_->get(position)); }
Position File::position() const { return impl_->position(); }
std::uint32_t File::records() const { return impl_->records(); }
void File::add() { set_outcome(impl_->add()); }
void File::put() { set_outcome(impl_->put()); }
void File::remove() { set_outcome(impl_->remove()); }
void File::clear() {
  impl_->clear();
  set_outcome(err::kOk);
}

const char* Key::name() const { return file_->impl()->def().keys[index_].name; }
bool Key::unique() const { return file_->impl()->def().keys[index_].unique; }
std::uint32_t Key::records() const { return file_->impl()->key_entries(index_); }

}  // namespace store
