// The one log reader and the open's plan (see log_record.h).
#include "store/log_record.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "store/checksum.h"
#include "store/format.h"
#include "store/errors.h"

namespace store {

using namespace format;

namespace {

std::string changes(std::uint32_t n) {
  return std::to_string(n) + (n == 1 ? " sound change" : " sound changes");
}

}  // namespace

bool LogScan::touches(Position slot) const {
  return std::binary_search(touched.begin(), touched.end(), slot);
}

LogRecordReading read_log_record(const std::uint8_t* b, std::size_t have,
                                 std::uint32_t record_length, const LogReaderState& state) {
  LogRecordReading r;
  const std::size_t size = kLogRecordHeader + std::size_t{record_length};
  if (have < size) return r;  // the file ends inside it: a torn last record
  if (get32(b + log_record::kChecksum) !=
      crc32c(b + kChecksumSize, size - kChecksumSize, state.seed))
    return r;
  r.slot = get32(b + log_record::kSlot);
  r.operation = b[log_record::kOperation];
  const std::uint32_t sequence = get32(b + log_record::kSequence);
  auto damaged = [&](std::string why) {
    r.kind = LogRecordReading::kDamaged;
    r.reason = std::move(why);
    return r;
  };
  if (sequence != state.sequence)
    return damaged("its sequence number is " + std::to_string(sequence) + " where " +
                   std::to_string(state.sequence) + " is due");
  if (!all_zero(b + log_record::kZero, log_record::kImage - log_record::kZero))
    return damaged("bytes that must be zero are not");
  if (r.slot == 0) return damaged("it names record slot 0");
  if (r.operation == kLogWrite) {
    // A record goes into a slot in use or free, or the one after the last:
    // the file grows a slot at a time.
    if (r.slot > std::uint64_t{state.high} + 1)
      return damaged("it writes record slot " + std::to_string(r.slot) + ", past the file's " +
                     std::to_string(state.high));
  } else if (r.operation == kLogFree) {
    if (r.slot > state.high)
      return damaged("it frees record slot " + std::to_string(r.slot) + ", past the file's " +
                     std::to_string(state.high));
    if (!all_zero(b + log_record::kImage, record_length))
      return damaged("it frees a slot yet carries a record");
  } else {
    return damaged("unknown operation " + std::to_string(r.operation));
  }
  r.kind = LogRecordReading::kSound;
  return r;
}

void advance(LogReaderState& state, const LogRecordReading& sound) {
  ++state.sequence;
  state.high = std::max(state.high, sound.slot);
}

void scan_log(Env& env, const std::string& path, const DataHeader& header,
              std::uint32_t record_length, LogScan& scan) {
  scan = LogScan{};
  if (!env.exists(path)) return;  // kMissing
  std::unique_ptr<EnvFile> log;
  if (int rc = env.open(path, Env::Mode::kReadOnly, log)) {
    scan.head = rc == err::kNotAFile ? LogScan::kNotAFile
                : rc == err::kFileNotFound ? LogScan::kMissing
                                           : LogScan::kUnreadable;
    scan.read_error = rc;
    return;
  }
  scan_log(*log, header, record_length, scan);
}

void scan_log(EnvFile& log, const DataHeader& header, std::uint32_t record_length,
              LogScan& scan) {
  scan = LogScan{};
  auto unreadable = [&](int rc) {
    scan = LogScan{};
    scan.head = LogScan::kUnreadable;
    scan.read_error = rc;
  };
  if (int rc = log.size(scan.length)) return unreadable(rc);
  if (scan.length == 0) {
    scan.head = LogScan::kEmpty;
    return;
  }
  std::uint8_t head[kLogHeader];
  std::size_t got = 0;
  if (int rc = log.read(0, head, kLogHeader, got)) return unreadable(rc);
  scan.head = LogScan::kDamaged;
  if (got < kLogHeader) {
    scan.damage = "is cut short inside its header";
    return;
  }
  if (get32(head + log_header::kChecksum) !=
          crc32c(head + kChecksumSize, kLogHeader - kChecksumSize) ||
      std::memcmp(head + log_header::kMagic, kLogMagic, kMagicSize) != 0) {
    scan.damage = "has a damaged header";
    return;
  }
  if (get64(head + log_header::kFileId) != header.file_id) {
    scan.head = LogScan::kOtherFile;
    return;
  }
  if (get32(head + log_header::kRecordLength) != record_length) {
    scan.damage = "names another record length";
    return;
  }
  scan.head = LogScan::kOfThisFile;
  scan.generation = get64(head + log_header::kGeneration);
  scan.whole_extents = scan.length % kLogExtent == 0;
  scan.high = header.slot_count;
  if (scan.generation < header.generation) return;  // stale: its records are in the slots

  LogReaderState state;
  state.seed = get32(head + log_header::kChecksum);
  state.high = header.slot_count;
  const std::size_t size = kLogRecordHeader + std::size_t{record_length};
  const std::size_t per_chunk = std::max<std::size_t>(1, (std::size_t{1} << 16) / size);
  std::vector<std::uint8_t> chunk(per_chunk * size);
  std::uint32_t first_bad = 0;
  std::string reason;
  std::uint64_t chunk_at = 0;   // offset of the chunk in the file
  std::size_t chunk_have = 0;   // bytes of it read
  std::uint32_t number = 0;     // the record's number, from 1
  for (std::uint64_t at = kLogHeader; at < scan.length; at += size) {
    ++number;
    if (at + size > chunk_at + chunk_have) {
      chunk_at = at;
      if (int rc = log.read(at, chunk.data(), chunk.size(), chunk_have)) return unreadable(rc);
    }
    const std::uint8_t* b = chunk.data() + (at - chunk_at);
    const std::size_t have = static_cast<std::size_t>(
        std::min<std::uint64_t>(size, chunk_at + chunk_have - at));
    if (first_bad) {
      // Past the end of the log proper: a record here whose checksum holds
      // was written after the one that failed, so that one is damage.
      if (have == size && !all_zero(b, size) &&
          get32(b + log_record::kChecksum) ==
              crc32c(b + kChecksumSize, size - kChecksumSize, state.seed))
        ++scan.after;
      continue;
    }
    const LogRecordReading r = read_log_record(b, have, record_length, state);
    if (r.kind == LogRecordReading::kSound) {
      advance(state, r);
      scan.touched.push_back(r.slot);
      ++scan.sound;
      continue;
    }
    first_bad = number;
    if (r.kind == LogRecordReading::kDamaged) {
      reason = r.reason;
      scan.damaged = number;
    }
  }
  if (first_bad && scan.after) scan.damaged = first_bad;
  if (scan.damaged) {
    scan.damage = "record " + std::to_string(scan.damaged) + " is damaged";
    if (!reason.empty()) scan.damage += " (" + reason + ")";
    if (scan.after) scan.damage += " and " + changes(scan.after) + " follow it";
  }
  scan.high = state.high;
  std::sort(scan.touched.begin(), scan.touched.end());
  scan.touched.erase(std::unique(scan.touched.begin(), scan.touched.end()), scan.touched.end());
}

int newer_copy(const DataHeader copies[2], const bool valid[2]) {
  if (!valid[0]) return 1;
  if (!valid[1]) return 0;
  if (copies[0].generation != copies[1].generation)
    return copies[1].generation > copies[0].generation ? 1 : 0;
  return copies[1].session_open && !copies[0].session_open ? 1 : 0;
}

namespace {

// How a log that is not one of this file's stands, in words.
std::string log_state(const LogScan& scan) {
  switch (scan.head) {
    case LogScan::kMissing: return "is missing";
    case LogScan::kNotAFile: return "is not a file";
    case LogScan::kUnreadable: return "cannot be read";
    case LogScan::kEmpty: return "is empty";
    case LogScan::kDamaged: return scan.damage;
    case LogScan::kOtherFile: return "belongs to another data file";
    case LogScan::kOfThisFile: break;
  }
  return "is sound";
}

}  // namespace

OpenPlan plan_open(const DataHeader copies[2], const bool valid[2], const LogScan& scan) {
  OpenPlan p;
  p.header = newer_copy(copies, valid);
  const DataHeader& h = copies[p.header];
  auto stop = [&](std::string why, bool about_log) {
    p.action = OpenPlan::kStop;
    p.code = scan.head == LogScan::kUnreadable ? scan.read_error : err::kInvalidDataFile;
    p.why = std::move(why);
    p.about_log = about_log;
    return p;
  };
  auto recover = [&](bool replay, std::uint64_t generation) {
    p.action = OpenPlan::kRecover;
    p.replay = replay;
    // Two on: a checkpoint that failed half-way may have stamped keys
    // with the next.
    p.generation = generation + 2;
    return p;
  };
  const char* cannot = ": the last session's changes cannot be applied";
  if (scan.head == LogScan::kNotAFile)
    return stop("is not a file (a folder, FIFO or device)", true);
  const bool of_file = scan.head == LogScan::kOfThisFile;
  const bool doubt = !(valid[0] && valid[1]) || copies[0].file_id != copies[1].file_id;
  if (doubt) {
    // The copy lost may have been the one telling that a session was open:
    // the log must show whether its changes are in the slots already.
    const std::string lost =
        !(valid[0] && valid[1])
            ? "copy " + std::to_string(2 - p.header) + " of its header is damaged"
            : "the two copies of its header name different files";
    if (!of_file)
      return stop(lost + ", and its log " + log_state(scan) +
                      ": whether changes of the last session wait in it cannot be told",
                  false);
    if (scan.generation < h.generation) return recover(false, h.generation);
    if (scan.damaged) return stop(scan.damage + cannot, true);
    if (h.session_open && !scan.whole_extents)
      return stop("is cut short (" + std::to_string(scan.length) + " bytes)" + cannot, true);
    return recover(true, std::max(h.generation, scan.generation));
  }
  if (h.session_open) {
    // The last session did not close: its log holds every change it made.
    if (!of_file)
      return stop("the last session did not close, and the log " + log_state(scan) + cannot,
                  true);
    if (scan.generation != h.generation)
      return stop("the last session did not close, and the log is of another generation of "
                  "the data file" + std::string(cannot), true);
    if (scan.damaged) return stop(scan.damage + cannot, true);
    if (!scan.whole_extents)
      return stop("is cut short (" + std::to_string(scan.length) + " bytes)" + cannot, true);
    if (scan.sound) return recover(true, h.generation);
    p.action = OpenPlan::kClearMark;
    return p;
  }
  // The last session closed, or the file was last written by a program
  // that kept no session mark: a log of this generation with records is
  // what a crash of that program left.
  if (of_file && scan.generation == h.generation) {
    if (scan.damaged) return stop(scan.damage + cannot, true);
    if (scan.sound) return recover(true, h.generation);
  }
  if (of_file && scan.generation > h.generation)
    return stop("is of a later generation than the data file's header (was the data file put "
                "back from a copy?)" + std::string(cannot), true);
  return p;
}

}  // namespace store
