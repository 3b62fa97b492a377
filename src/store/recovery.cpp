// The log and recovery: opening the data file by what its log says
// (replay and recount after a crash), healing after a fault, and writing
// the log (append, cut, checkpoint).
#include <algorithm>
#include <cstring>

#include "store/checksum.h"
#include "store/file_impl.h"
#include "store/format.h"
#include "store/log_record.h"

namespace store {

using namespace format;

// ---- Opening: the log scanned, replayed, the slots counted again ----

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
  // A first record whose checksum holds, sound or not, is a change.
  LogReaderState state;
  state.seed = get32(b.data() + log_header::kChecksum);
  if (read_log_record(b.data() + kLogHeader, got - kLogHeader, def_.length, state).kind !=
      LogRecordReading::kEnd)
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
      if (int rc = e.sync_dir(directory())) return rc;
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

// ---- Healing after a fault ----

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

// ---- The log: append, cut, checkpoint ----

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

}  // namespace store
