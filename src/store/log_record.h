// Reading a file's log, one way for the open, the heal and the file check,
// and what the open does with what it finds, so that the check always says
// what the next start will do.
//
//   read_log_record()  one record's bytes and the reader's state: sound, the
//                      end of the log, or damaged with the reason
//   scan_log()         every record of a log file through read_log_record(),
//                      telling a torn last record (the normal end of a log)
//                      from a damaged one that sound records follow
//   plan_open()        the two header copies and the scan: open as it is,
//                      write the log into the slots, count the slots again,
//                      clear the session mark, or stop with the reason
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "store/env.h"

namespace store {

using Position = std::uint32_t;

// A copy of the data file's header as decoded, or about to be written.
struct DataHeader {
  std::uint64_t file_id = 0;
  std::uint64_t generation = 0;
  std::uint32_t slot_count = 0;
  std::uint32_t live = 0;
  std::uint32_t free_head = 0;
  // Changes of this generation may wait in the log: set before the first
  // change of a generation, cleared by the checkpoint that ends it.
  bool session_open = false;
};

// What the reader knows when it meets a record.
struct LogReaderState {
  std::uint32_t seed = 0;      // the log header's checksum, seeding every record's
  std::uint32_t sequence = 1;  // the sequence number the record must carry
  Position high = 0;           // the highest slot the file reaches so far
};

struct LogRecordReading {
  enum Kind {
    kSound,    // a change of this log: write `slot` (kLogWrite) or free it
    kEnd,      // not a record of this log: cut short, zeros, another seed
    kDamaged,  // its checksum holds, yet it cannot be a record of this file
  } kind = kEnd;
  std::string reason;  // kDamaged: what is wrong with it
  Position slot = 0;
  std::uint8_t operation = 0;
};

// One record at the reader's place: `have` bytes of it are at `bytes` (the
// whole record is 16 + record_length bytes; fewer when the file ends first).
// A record whose checksum holds must carry the sequence number due, a slot
// from 1 to one past the highest so far (a freed slot: one in the file), a
// known operation, zero bytes where they must be and, freeing a slot, an
// image of zeros.
LogRecordReading read_log_record(const std::uint8_t* bytes, std::size_t have,
                                 std::uint32_t record_length, const LogReaderState& state);
// The state after a sound record.
void advance(LogReaderState& state, const LogRecordReading& sound);

// A file's log as it stands.
struct LogScan {
  enum Head {
    kMissing,     // no log file
    kNotAFile,    // a folder, FIFO or device in its place
    kUnreadable,  // could not be opened or read (`read_error`)
    kEmpty,       // no bytes
    kDamaged,     // its header cut short, failing its checksum, or naming another
                  // record length (`damage` says which)
    kOtherFile,   // a sound header naming another data file
    kOfThisFile,  // a sound header of this file: `generation`, then the records
  } head = kMissing;
  int read_error = 0;
  std::uint64_t length = 0;      // bytes in the file
  std::uint64_t generation = 0;  // kOfThisFile
  // kOfThisFile: whether the length is whole log extents, as a log is kept
  // while a session is open; a log cut short is not.
  bool whole_extents = false;
  // The records are read only when the log continues the header's
  // generation or a later one: a log of an earlier one is stale.
  std::uint32_t sound = 0;        // records read as sound, from the first on
  std::uint32_t damaged = 0;      // 0, or the number of the record found damaged
  std::string damage;             // why it is damaged
  std::uint32_t after = 0;        // records after the damaged one whose checksums hold
  Position high = 0;              // the highest slot the sound records reach
  std::vector<Position> touched;  // the slots they write or free, ascending
  bool touches(Position slot) const;
};

// Reads the log file at `path` (read-only; nothing is written) for the data
// file `header` (its file id, and its slot count as the first bound of the
// records' slots). Time and memory are bounded by the log file's size.
void scan_log(Env& env, const std::string& path, const DataHeader& header,
              std::uint32_t record_length, LogScan& scan);
// The same through a log already open.
void scan_log(EnvFile& log, const DataHeader& header, std::uint32_t record_length, LogScan& scan);

// What the open does.
struct OpenPlan {
  enum Action {
    kOpen,       // as it is: the last session closed (the log holds nothing it needs)
    kClearMark,  // the last session did not close but committed nothing: clear the mark
    kRecover,    // write the log's `scan.sound` records into the slots (none when the
                 // log is stale), count the slots again, start generation `generation`
    kStop,       // INVALID DATA FILE, for `why`
  } action = kOpen;
  int code = 0;                  // kStop: 36, or the fault that kept the log from being read
  int header = 0;                // the copy taken (0 or 1)
  bool replay = false;           // kRecover: the log's sound records are written
  std::uint64_t generation = 0;  // kRecover: the generation after it
  // kStop: the reason, for the check ("the last session did not close, and
  // its log is missing: its changes cannot be applied"), and the file it is
  // about: false the data file, true the log.
  std::string why;
  bool about_log = false;
};

// Which copy a start takes: the only sound one; else the later generation;
// of one generation, the one with the session mark (it is written after
// the other).
int newer_copy(const DataHeader copies[2], const bool valid[2]);

// What the open does with the data file's two header copies (`valid[i]`:
// copy i is sound; not both false) and its log (scanned for the copy taken).
OpenPlan plan_open(const DataHeader copies[2], const bool valid[2], const LogScan& scan);

}  // namespace store
