// The record store: the eight keyed files and the operations the program
// reaches its data through.
//
// Every operation sets the error code and error text of the last operation,
// code 0 and an empty text on success (error_code(), error_text()); callers
// test them right after the call. No exception leaves the store.
//
// Reading position. Each open file has one reading position in its chosen
// order (a key, or record order). It is one of:
//   - at the start: set by set_order(key). next() reads the first entry,
//     previous() the last. skip(+k) passes the first k entries (next() then
//     reads entry k+1); skip(-k) passes the last k entries backwards, so that
//     next() then reads the k-th entry from the end (the first of the last k).
//   - on an entry: after next(), previous() or skip() landed on it. next()
//     reads the entry after it, previous() the one before; skip(n) moves n
//     entries from it. Deleting the record it rests on leaves the position
//     where the entry was: next() reads what followed, previous() what
//     preceded, skip(-1) lands on what preceded.
//   - before a value: set by set_order(key, kFromBuffer). next() reads the
//     first entry not below the key fields now in the buffer, previous() the
//     last entry below them; skip(-1) lands on that last entry below, so a
//     following next() reads the first entry not below.
// A skip stops at either end: past the end the position rests on the last
// entry (end_of_file() true), past the beginning it stands before the first
// (beginning_of_file() true, next() reads the first entry).
// end_of_file(): no entry follows the position; beginning_of_file(): none
// precedes it (at the start, both are true only when there are no entries).
// get() by key or by position, add(), put() and remove() never move the
// reading position; they set the current record (the record last read or
// written), which position(), put() and remove() work on.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "store/dates.h"
#include "store/errors.h"
#include "store/records.h"

namespace store {

// The outcome of the last store operation, whichever file it was on.
[[nodiscard]] int error_code();
const std::string& error_text();

// A record position: the slot number of a record, 1 and up, stable while the
// record exists. 0 is no record.
using Position = std::uint32_t;

// Option of set_order(): start at the buffer's key value.
enum FromBuffer { kFromBuffer };

class FileImpl;
class KeyImpl;

// One key of a file.
class Key {
 public:
  Key(File& file, int index) : file_(&file), index_(index) {}
  File& file() const { return *file_; }
  int index() const { return index_; }
  const char* name() const;  // "CPR:ALPHA"
  bool unique() const;
  // Number of entries (the number of records).
  std::uint32_t records() const;

 private:
  File* file_;
  int index_;
};

// One of the eight files: its layout, record buffer and store handle.
class File {
 public:
  File(int index);
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  int index() const { return index_; }       // 0..7 in start-up order
  const char* name() const;                   // "CAMPER"
  const char* data_file_name() const;         // "CAMPER.DAT"
  const char* prefix() const;                 // "CPR"
  std::size_t record_length() const;
  unsigned char* buffer() const;              // the global record buffer
  int key_count() const;
  Key& key(int i) const;
  bool is_open() const;

  // Opens the data file and its keys. Codes: 2 data file missing (or of no
  // bytes: a create that never wrote) while no key file lists a record and
  // its log holds no change (else 36: the data file was lost, and is not to
  // be created anew), 46 a key file missing, left out of
  // date by a crash or marked out of date after damage, 38 a key file
  // damaged or foreign, 27 stored layout differs, 36 data file damaged
  // (after a crash too: a file that holds fewer records than its header
  // and log account for, or a log record that cannot be its own, is
  // refused and left untouched; so is a session that did not close whose
  // log is missing, cut, damaged or another file's, and a damaged header
  // copy whose log cannot show it is stale), 32 locked by another process,
  // 51 already open. A folder, FIFO or device in place of the data file or
  // log is refused with 36, in place of a key with 38.
  void open();
  // Creates an empty data file with all its keys, then opens it. The data
  // file is made exclusively and locked before anything is written: when
  // another copy of the program is creating or using it, 32; when a data
  // file is there already, 5 and nothing is replaced.
  void create();
  // Rebuilds every key from the records alone, opening the file first when
  // it is not open; the file is open afterwards.
  void build();
  // Writes everything out, marks the files clean and releases the lock.
  void close();

  void set_order(Key& key);              // start of the key
  void set_order(Key& key, FromBuffer);  // first entry not below the buffer
  // Before the entry of the record at `record`, whose key fields the buffer
  // holds: next() reads that very record even among equal key values, and
  // skip(-1) lands on the entry before it.
  void set_order(Key& key, Position record);
  void set_order();                      // record order, from the start

  void next();       // read the following record; 33 when none
  void previous();   // read the preceding record; 33 when none
  bool end_of_file() const;
  bool beginning_of_file() const;
  void skip(long count);

  // Reads the record whose key value equals the key's fields in the buffer
  // (letter case ignored); 35 when none, and the buffer keeps what it held.
  void get(Key& key);
  // Reads the record at a position; 35 when there is none there.
  void get(Position position);
  // Position of the current record (last read or written), 0 when none.
  Position position() const;
  std::uint32_t records() const;

  // Faults while changing. An add, put or remove succeeds exactly when its
  // change is committed (its log record written and, durable, synced); a
  // committed change is in the file after any restart, and one that failed
  // is not, in this session or after it:
  //   - a write or sync of its log record that fails refuses the change
  //     (WRITE FAULT, DISK FULL, ...) and cuts the record off the log;
  //   - a fault after the commit (writing back pages, a checkpoint) is not
  //     the change's: the file heals at once and the change succeeds;
  //   - a damaged key page met after the commit marks that key out of date
  //     (the next start rebuilds it) and the change succeeds, entered in the
  //     other keys; met before it (the unique test), the change is refused
  //     with 38 and the key marked.
  // Healing reopens the file in place as a start after a crash does (log
  // replayed, keys rebuilt), keeping the reading position and the current
  // record. A file that cannot be healed stays open and every operation
  // reports the first fault, trying to heal again first, until one heals it
  // or close() lets it go. A read that meets a damaged key page reports 38
  // and marks that key out of date.
  //
  // Writes the buffer as a new record; 40 and nothing written when a unique
  // key value is already present.
  void add();
  // Rewrites the current record from the buffer; the same unique rule.
  void put();
  // Removes the current record and its key entries.
  void remove();
  // Blanks the buffer: text to blanks, numbers to zero.
  void clear();

  FileImpl* impl() const { return impl_.get(); }

 private:
  int index_;
  std::unique_ptr<FileImpl> impl_;
};

// Damage met while reading, told once. After a read of `file` (a record, or
// its key while paging): returns true when it failed with anything but 33
// "RECORD NOT AVAILABLE" (a damaged record or key page). `tell` is then the
// message for the user, "CAMPER: INVALID DATA FILE", the first time that
// file and code occur in the session, and empty after that.
bool damaged_read(const File& file, std::string& tell);
// Forgets the damage told, as a new session starts.
void forget_damage_told();

// Store-wide settings.
// Folder the data and key files live in ("." by default, the current one).
void set_directory(std::string dir);
const std::string& directory();
// With durable writes on (the default), an add, put or delete that returned
// success survives a crash or power loss. Off, the store never syncs: every
// change that returned success still survives the program being killed, but
// a power loss or a crash of the system may lose changes and leave the files
// damaged (as SQLite with synchronous=OFF).
void set_durable(bool on);
// Closes every open file cleanly.
void close_all();

}  // namespace store
