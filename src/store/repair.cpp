// Repairing a file (see repair.h): the data file rewritten from its sound
// slots and the sound part of its log, then the keys rebuilt.
#include "store/repair.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <random>

#include "store/checksum.h"
#include "store/file_impl.h"
#include "store/format.h"
#include "store/log_record.h"
#include "store/schema.h"

namespace store {

using namespace format;

namespace {

std::string plural(std::uint64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string base_name(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Stops at the first step that fails and returns its code; kOk means the bytes were written and
// the sync succeeded too.
int write_file(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::unique_ptr<EnvFile> out;
  int rc = env().open(path, Env::Mode::kCreate, out);
  if (rc == err::kOk) rc = out->write(0, bytes.data(), bytes.size());
  if (rc == err::kOk) rc = out->sync();
  return rc;
}

}  // namespace

// Does one repair on an image of the data file held in bytes_: log changes, freed slots and the
// fresh header are all worked out there, and the file itself is written only once the image is
// complete.
class Repairer {
 public:
  Repairer(File& file, const std::string& aside, RepairReport& report)
      : file_(file), impl_(*file.impl()), def_(impl_.def()), aside_(aside), report_(report) {}

  // Copies the file at `path` (when it is a file) into the folder set aside.
  int save(const std::string& path) {
    Env& e = env();
    // A missing file is no fault here: there is nothing to set aside, and the repair goes on.
    if (!e.exists(path)) return err::kOk;
    std::unique_ptr<EnvFile> in;
    std::vector<std::uint8_t> bytes;
    int rc = e.open(path, Env::Mode::kReadOnly, in);
    if (rc == err::kNotAFile) {
      // Not read (a FIFO would wait, a device never end): moved aside whole.
      rc = e.rename(path, aside_ + "/" + base_name(path));
      if (rc == err::kOk)
        say(base_name(path) + " was not a file: moved into " + base_name(aside_) + "/");
      return rc;
    }
    if (rc == err::kOk) rc = read_whole(*in, bytes);
    if (rc == err::kOk) rc = write_file(aside_ + "/" + base_name(path), bytes);
    return rc;
  }

  // Runs before anything is rewritten, since data_and_log() later writes over the data file and
  // log in place. The first copy that fails ends the repair.
  int save_all() {
    int rc = save(impl_.data_path());
    if (rc == err::kOk) rc = save(impl_.log_path());
    for (int k = 0; rc == err::kOk && k < def_.key_count; ++k) rc = save(impl_.key_path(k, ".KEY"));
    return rc;
  }

  int keys_only() {
    for (int k = 0; k < def_.key_count; ++k)
      if (int rc = save(impl_.key_path(k, ".KEY"))) return rc;
    return rebuild_keys();
  }

  // The order matters: set aside, lock and read, choose a header, apply the log, sort the slots,
  // write the data file, then the log, then the keys. A failure before the truncate leaves the
  // data file's contents as they were read.
  int data_and_log() {
    Env& e = env();
    if (int rc = save_all()) return rc;
    std::unique_ptr<EnvFile> data;
    int rc = e.exists(impl_.data_path()) ? e.open(impl_.data_path(), Env::Mode::kExisting, data)
                                         : err::kFileNotFound;
    if (rc == err::kOk) rc = data->lock();
    if (rc == err::kOk) rc = read_whole(*data, bytes_);
    if (rc == err::kFileNotFound || (rc == err::kOk && bytes_.empty())) {
      // The handle goes first, because lost() removes the file and has it created anew.
      data.reset();
      return lost();
    }
    if (rc) return rc;

    // The header to go on from.
    DataHeader copies[2];
    bool valid[2] = {false, false};
    // A file too short for both header copies is not decoded: both stay invalid, and the header is
    // made anew below.
    if (bytes_.size() >= 2 * kHeaderCopySize &&
        impl_.decode_headers(bytes_.data(), copies, valid) == err::kLayoutMismatch) {
      // A refusal returns kOk, so the caller must look at report_.refused to tell it from a
      // finished repair.
      report_.refused = true;
      say(std::string(def_.data_file) + " was written for another record layout (DATA FILE "
                                        "DOES NOT MATCH PROGRAM): not repaired");
      return err::kOk;
    }
    DataHeader h;
    LogScan scan;
    if (valid[0] || valid[1]) {
      // take is 0 or 1, while the message counts copies from 1: with take 0 the damaged one is 2 -
      // 0 = copy 2, with take 1 it is copy 1.
      const int take = newer_copy(copies, valid);
      h = copies[take];
      if (!valid[1 - take])
        say("header copy " + std::to_string(2 - take) + " of " + def_.data_file +
            " was damaged: a fresh header is written from the other");
      scan_log(e, impl_.log_path(), h, def_.length, scan);
    } else {
      // Both lost: the file id from the log or a key, the counts from the slots.
      h.file_id = found_file_id();
      h.generation = 0;
      scan_log(e, impl_.log_path(), h, def_.length, scan);
      // With no header to give a generation, the log's own is taken over, and the log is scanned
      // again against the header so completed.
      if (scan.head == LogScan::kOfThisFile) {
        h.generation = scan.generation;
        scan_log(e, impl_.log_path(), h, def_.length, scan);
      }
      say("both header copies of " + std::string(def_.data_file) +
          " were damaged: a fresh header is made from the record slots");
    }
    std::uint64_t generation = h.generation;

    // The log: its sound part goes in when the data file may lack it.
    const bool wanted = scan.head == LogScan::kOfThisFile && scan.generation >= h.generation;
    std::vector<std::uint8_t> log_bytes;
    if (wanted) {
      generation = std::max(generation, scan.generation);
      std::unique_ptr<EnvFile> log;
      if ((rc = e.open(impl_.log_path(), Env::Mode::kReadOnly, log))) return rc;
      if ((rc = read_whole(*log, log_bytes))) return rc;
    }
    tell_log(h, scan, wanted);

    // The slots: the file's whole ones, and those the log writes.
    const std::uint32_t size = impl_.slot_size_;
    // Counts whole slots only; a part of a slot at the end of the file is cut off by the resize
    // after the log is applied.
    Position slots = impl_.slots_that_fit(bytes_.size());
    if (slots < h.slot_count)
      say(std::string(def_.data_file) + " was cut short: " +
          plural(h.slot_count - slots, "record slot", "record slots") +
          " its header counted are gone (their records are lost)");
    const std::size_t record = kLogRecordHeader + def_.length;
    if (wanted)
      for (std::uint32_t i = 0; i < scan.sound; ++i) {
        const std::uint8_t* r = log_bytes.data() + kLogHeader + std::size_t{i} * record;
        const Position slot = get32(r + log_record::kSlot);
        // The log may write a slot past the end of the file. The image grows before slot_at() is
        // called, as growing can move bytes_ and leave older pointers into it dangling.
        if (slot > slots) {
          grow(slot);
          slots = slot;
        }
        // An operation other than a write passes no record, which makes the slot a free one; its
        // link of 0 is replaced when the chain is built below.
        impl_.encode_slot(slot, r[log_record::kOperation] == kLogWrite ? r + kLogRecordHeader
                                                                        : nullptr,
                          0, slot_at(slot));
      }
    bytes_.resize(impl_.data_length(slots));

    // Damaged slots move out; the free ones are chained again, lowest first.
    std::vector<Position> free_slots;
    std::uint32_t live = 0, never = 0;
    for (Position s = 1; s <= slots; ++s) {
      std::uint8_t* raw = slot_at(s);
      bool is_live = false;
      // An all-zero slot is not damage but one never written. It counts as a lost record only
      // within the header's slot count; gaps opened past that by grow() held nothing.
      if (all_zero(raw, size)) {
        if (s <= h.slot_count) ++never;
      } else if (impl_.decode_slot(s, raw, is_live, nullptr, nullptr) != err::kOk) {
        RepairReport::Moved m;
        m.slot = s;
        m.saved_as = std::string(def_.name) + ".record-" + std::to_string(s) + ".bin";
        // The report gets the record's bytes alone, while the file set aside gets the whole slot
        // with its overhead.
        m.image.assign(raw + kSlotOverhead, raw + kSlotOverhead + def_.length);
        const std::vector<std::uint8_t> whole(raw, raw + size);
        // Written before the slot is encoded as free below, which would wipe the only copy in the
        // image.
        if ((rc = write_file(aside_ + "/" + m.saved_as, whole))) return rc;
        say("moved the damaged record " + std::to_string(s) + " out of " + def_.data_file +
            " (its slot is free now; its bytes are in " + base_name(aside_) + "/" + m.saved_as +
            ")");
        report_.moved.push_back(std::move(m));
      }
      if (is_live) ++live;
      else free_slots.push_back(s);
    }
    if (never)
      say(std::string(def_.data_file) + ": " +
          plural(never, "record slot was", "record slots were") +
          " never written (their records are lost); freed");
    std::uint32_t head = 0;
    // Goes from the highest slot down so that each links to the next higher one. With 3, 5 and 9
    // free, 9 gets link 0, 5 links to 9, 3 links to 5, and head ends as 3.
    for (auto it = free_slots.rbegin(); it != free_slots.rend(); ++it) {
      impl_.encode_slot(*it, nullptr, head, slot_at(*it));
      head = *it;
    }
    h.slot_count = slots;
    h.live = live;
    h.free_head = head;
    // Lies above both the old header and an applied log: with 5 and 6 it becomes 8. Should the
    // work stop before the log is replaced, the old log is then older than the header and a later
    // repair does not apply it.
    h.generation = generation + 2;
    h.session_open = false;
    encode_header(h);

    // Written over in place (the file as it was is set aside), then synced.
    if ((rc = data->truncate(bytes_.size()))) return rc;
    if ((rc = data->write(0, bytes_.data(), bytes_.size()))) return rc;
    if ((rc = data->sync())) return rc;
    // Only after the data file is synced, since until then the old log may be the only place in
    // use that holds its changes.
    if ((rc = fresh_log(h))) return rc;
    // Lets go of the locked handle before build() opens the same file through file_.
    data.reset();
    return rebuild_keys();
  }

 private:
  void say(std::string line) { report_.lines.push_back(std::move(line)); }

  // Slots count from 1. The pointer holds only until bytes_ is next resized.
  std::uint8_t* slot_at(Position s) { return bytes_.data() + impl_.slot_offset(s); }

  // Room for the slots up to `to`: the gap between is zeros (never written).
  void grow(Position to) {
    const std::size_t want = static_cast<std::size_t>(impl_.data_length(to));
    if (bytes_.size() < want) bytes_.resize(want, 0);
  }

  // What became of the log's changes.
  void tell_log(const DataHeader& h, const LogScan& scan, bool wanted) {
    const std::string log = std::string(def_.name) + ".LOG";
    if (wanted && scan.sound)
      say("wrote " + plural(scan.sound, "change", "changes") + " of the last session from " +
          log + " into " + def_.data_file);
    if (wanted && scan.damaged)
      say(log + ": record " + std::to_string(scan.damaged) + " is damaged; it and the " +
          plural(scan.after, "change", "changes") +
          " after it could not be applied (enter them again)");
    else if (wanted && h.session_open && !scan.whole_extents)
      say(log + " was cut short: changes of the last session past the " +
          plural(scan.sound, "change", "changes") + " applied may be lost (enter them again)");
    if (!wanted && h.session_open) {
      std::string how = scan.head == LogScan::kMissing     ? "is missing"
                        : scan.head == LogScan::kOtherFile ? "belongs to another data file"
                        : scan.head == LogScan::kOfThisFile
                            ? "is of another generation"
                            : "is damaged";
      say(log + " " + how + ": the changes of the last session, which did not close, could "
                            "not be applied (enter them again)");
    }
  }

  // A data file missing or of no bytes: created empty. What its keys and
  // log listed is set aside, and said lost.
  int lost() {
    std::string what;
    // Must come before the removals below, as it draws on the keys and log that they delete.
    impl_.lost_records(what);
    Env& e = env();
    if (!what.empty())
      say(std::string(def_.data_file) + " is lost (" + what +
          "): its records cannot be repaired; put it back from a copy if you have one");
    for (int k = 0; k < def_.key_count; ++k)
      if (int rc = e.remove(impl_.key_path(k, ".KEY"))) return rc;
    if (int rc = e.remove(impl_.log_path())) return rc;
    if (int rc = e.remove(impl_.data_path())) return rc;
    // create() refuses when a data file is already there, hence the removals first. It leaves the
    // file open, so it is closed again to end as it began.
    file_.create();
    if (int rc = error_code()) return rc;
    file_.close();
    if (int rc = error_code()) return rc;
    report_.kept = 0;
    say("created " + std::string(def_.data_file) + " empty");
    return err::kOk;
  }

  // The file id the log or a key file names, else a new one.
  std::uint64_t found_file_id() {
    Env& e = env();
    // Takes an id only from a head that reads in full and whose checksum, stored in front, matches
    // the rest; otherwise id is left alone.
    auto sound_head = [&](const std::string& path, std::uint32_t length, std::uint32_t at,
                          std::uint64_t& id) {
      std::unique_ptr<EnvFile> f;
      std::vector<std::uint8_t> b(length);
      std::size_t got = 0;
      if (e.open(path, Env::Mode::kReadOnly, f) || f->read(0, b.data(), length, got) ||
          got < length ||
          get32(b.data()) != crc32c(b.data() + kChecksumSize, length - kChecksumSize))
        return false;
      id = get64(b.data() + at);
      return true;
    };
    std::uint64_t id = 0;
    if (sound_head(impl_.log_path(), kLogHeader, log_header::kFileId, id)) return id;
    for (int k = 0; k < def_.key_count; ++k)
      if (sound_head(impl_.key_path(k, ".KEY"), kPageSize, key_header::kFileId, id)) return id;
    std::random_device rd;
    id = (std::uint64_t{rd()} << 32) ^ rd() ^
         static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    // 0 is never handed out as a new id; it becomes 1.
    return id ? id : 1;
  }

  void encode_header(const DataHeader& h) {
    // An image too short for the header area is extended first, so the clearing and both copies
    // stay within bytes_.
    if (bytes_.size() < kDataStart) bytes_.resize(kDataStart, 0);
    std::memset(bytes_.data(), 0, kDataStart);
    // A fresh header is a clean one: no session is open on it.
    DataHeader clean = h;
    clean.session_open = false;
    std::uint8_t* c = bytes_.data();
    impl_.encode_header(clean, c);
    std::memcpy(c + kHeaderCopySize, c, kHeaderCopySize);
  }

  // A log of the new generation with no records, one extent long.
  int fresh_log(const DataHeader& h) {
    std::vector<std::uint8_t> log(kLogExtent, 0);
    std::memcpy(log.data() + log_header::kMagic, kLogMagic, kMagicSize);
    put64(log.data() + log_header::kFileId, h.file_id);
    put64(log.data() + log_header::kGeneration, h.generation);
    put32(log.data() + log_header::kRecordLength, def_.length);
    put32(log.data(), crc32c(log.data() + kChecksumSize, kLogHeader - kChecksumSize));
    return write_file(impl_.log_path(), log);
  }

  // The record count is read before close(), and the file is closed even when the build failed.
  // The build's code is saved first because close() sets a new outcome; a close fault is returned
  // only if the build succeeded.
  int rebuild_keys() {
    file_.build();
    int rc = error_code();
    if (rc == err::kOk) report_.kept = file_.records();
    file_.close();
    if (rc == err::kOk) rc = error_code();
    if (rc == err::kOk)
      say("rebuilt the " + plural(def_.key_count, "key file", "key files") + " of " + def_.name +
          " from its " + plural(report_.kept, "record", "records"));
    return rc;
  }

  File& file_;
  const FileImpl& impl_;
  const schema::FileDef& def_;
  const std::string aside_;
  RepairReport& report_;
  // Image of the whole data file: the header area up to kDataStart, then the slots.
  std::vector<std::uint8_t> bytes_;
};

// The report is emptied before the open check, so a caller never sees lines from an earlier
// repair.
int repair_file(File& file, const std::string& aside, bool data, RepairReport& report) {
  report = RepairReport{};
  if (file.is_open()) return err::kFileAlreadyOpen;
  Repairer r(file, aside, report);
  return data ? r.data_and_log() : r.keys_only();
}

}  // namespace store
