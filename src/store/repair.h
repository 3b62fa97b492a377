// Repairing a damaged file so that it opens as it stands, saying exactly
// what was done. Every file it changes is copied into a folder set aside
// first (`aside`, which must exist), so nothing is lost that was there.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/records.h"
#include "store/store.h"

namespace store {

struct RepairReport {
  std::vector<std::string> lines;  // what was done, in order, for the user
  // A damaged record moved out of its data file: its slot freed, its raw
  // bytes written into the folder set aside.
  struct Moved {
    Position slot = 0;
    std::string saved_as;             // the file its bytes went to, in `aside`
    std::vector<std::uint8_t> image;  // the record's bytes as found (record_length())
  };
  std::vector<Moved> moved;
  std::uint32_t kept = 0;  // records the file holds afterwards
  bool refused = false;    // it could not be repaired (the lines say why); nothing changed
};

// Repairs `file`, which must not be open. With `data` the data file and log
// are mended: the sound part of the log that the data file may lack is
// written in (the changes after a damaged record, or of a log lost or cut,
// are told as lost), each damaged record is moved out, a fresh header is
// written from the good copy (or made anew when both are damaged, from the
// slots), the log is started afresh; a data file that is missing or holds
// nothing is created empty (what its keys and log held is set aside).
// Then, and without `data` alone, every key is rebuilt from the records.
// Returns 0, or the store's code of the fault that stopped it.
int repair_file(File& file, const std::string& aside, bool data, RepairReport& report);

}  // namespace store
