// Reading the record files of the folder without changing them: the file
// check, and the records as the export takes them. The data files are read
// a run of pages at a time, never held whole in memory.
//
// A FolderReader opens and locks the data file of each of the eight files
// as the program does, so that a copy of the program running in the folder
// makes it refuse, and a copy started meanwhile finds its files locked. It
// never writes a byte of a data, key or log file, and it leaves the store's
// own files (store::PACK ...) and record buffers alone: everything it reads
// goes into memory of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "store/env.h"
#include "store/records.h"
#include "store/store.h"

namespace store {

// One thing wrong with a file.
struct Problem {
  std::string file;     // "CAMPER.DAT", "CAMPER.ALPHA.KEY", "CAMPER.LOG"
  Position record = 0;  // the record position it concerns, 0 when none
  std::string what;
  bool unreadable = false;  // the file could not be read: the check is incomplete
  // The next start's open mends it exactly and loses nothing: it writes in
  // the changes an unclosed session left waiting in a log (both header
  // copies sound), brings an out-of-date key up to date from the records,
  // or creates empty a file whose create never finished.
  bool start_mends = false;
};

// The file an import keeps in the data folder while it adds records: there,
// an import was cut short, and running the same import again finishes it.
inline constexpr const char kImportMarker[] = "IMPORT.RUN";

// "CAMPER.DAT: record 12: damaged (checksum does not match)".
std::string describe(const Problem& problem);

struct CheckTotals {
  int files = 0;               // data files found and checked
  std::uint64_t records = 0;   // records the sound slots hold
  std::uint64_t entries = 0;   // key entries read
  std::uint64_t problems = 0;
  std::uint64_t unreadable = 0;  // problems that are files that could not be read
};

class FolderReader {
 public:
  FolderReader();
  ~FolderReader();
  FolderReader(const FolderReader&) = delete;
  FolderReader& operator=(const FolderReader&) = delete;

  // Opens (read-only) and locks every data file there is, in start-up
  // order; a missing one, or something that is not a file in its place, is
  // no failure (present() tells). Returns 0, or the code of the first
  // file that could not be taken (32 "FILE IS ALREADY LOCKED" when a running
  // program holds it) with `refused` naming that file; nothing stays locked
  // then. Locks are held until the reader is destroyed.
  int lock_all(const File*& refused);
  bool present(const File& file) const;

  // Checks the file's data file, log and every key: headers and checksums,
  // every record slot and the free slots, every key page, every key entry
  // against its record and every record against each key. Appends one
  // Problem per thing wrong; a missing data file is one. With one header
  // copy damaged it goes on with the other. Memory and time are bounded by
  // the files' sizes, whatever their headers count.
  // Returns what the next start's open does with the file, as far as its
  // data file and log tell (the log read by the reader the open uses): 0 it
  // goes on (rebuilding keys on the way when they are out of date or
  // damaged), 2 it creates the file empty, otherwise the code it stops with.
  int check(const File& file, std::vector<Problem>& problems, CheckTotals& totals);

  // Takes the records of the file as they stand and puts them in the order
  // of its first key (equal key values in record position order, as the
  // store keeps them), keeping only their positions; each_record() then
  // reads them. Fails, with `why` telling the user and naming the data file
  // as check() does: 2 when the file is missing or holds nothing (and its
  // keys and log show no records); 36 when it is missing or empty while its
  // keys list records or its log holds changes (it was lost), or is not a
  // file; 46 when
  // changes of a session that ended without closing the file wait in its
  // log (a start of the program writes them into the file), 36 or 27 for a
  // damaged or foreign data file. The keys are not read: records are
  // ordered here.
  int order(const File& file, std::string& why);
  // The number of records order() found.
  std::size_t ordered(const File& file) const;
  // Hands each record found by order(), in that order, to `visit` as
  // record_length() bytes valid during the call, read from the file one by
  // one. Stops at the first non-zero result of `visit` and returns it; 30
  // with `why` when a record can no longer be read.
  int each_record(const File& file, const std::function<int(const std::uint8_t*)>& visit,
                  std::string& why);

 private:
  std::unique_ptr<EnvFile> data_[kFileCount];
  struct Ordered;  // a file's check, kept by order() for each_record()
  std::unique_ptr<Ordered> ordered_[kFileCount];
  bool not_a_file_[kFileCount] = {};
};

// Checks every file of the store's folder, and tells of an import cut short
// there. Returns 0 with the problems and totals filled, or the lock failure
// of FolderReader::lock_all().
int check_folder(std::vector<Problem>& problems, CheckTotals& totals, const File*& refused);

}  // namespace store
