// What `hollowfield import` does around its writing pass: the CSV files
// are read again to be sure they are still what was checked, the record
// files are opened and found as they were, and closed at the end.
#include <fstream>
#include <string>
#include <vector>

#include "app/import_run.h"
#include "store/store.h"

namespace app::importer {

// Whether every CSV file still holds what the check read.
bool Import::unchanged(CsvFile& f) {
  std::ifstream in(f.path, std::ios::binary);
  csv::Reader reader(in);
  reader.skip_to_end();
  if (in.bad() || reader.checksum() != f.checksum) {
    err_ << "hollowfield: " << f.path.string() << " changed while it was checked; nothing was "
         << "imported; run the import again\n";
    return false;
  }
  return true;
}

bool Import::open_files(const std::vector<std::uint32_t>& counts) {
  for (int i = 0; i < store::kFileCount; ++i) {
    // A missing data file is created as a start creates it, so that the
    // folder holds all eight whatever the import brought.
    store::File& file = *store::all_files()[i];
    if (present_[i]) file.open();
    else file.create();
    if (store::error_code() != store::err::kOk) {
      err_ << "hollowfield: " << file.name() << ": " << store::error_text() << "; nothing was imported\n";
      return false;
    }
    if (file.records() != counts[i]) {
      err_ << "hollowfield: " << file.name() << " changed while the import checked it; nothing "
           << "was imported; run the import again\n";
      return false;
    }
  }
  return true;
}

bool Import::close_files() {
  bool ok = true;
  for (int i = 0; i < store::kFileCount; ++i) {
    store::File& file = *store::all_files()[i];
    if (!file.is_open()) continue;
    file.close();
    if (store::error_code() != store::err::kOk) {
      err_ << "hollowfield: " << file.name() << ": " << store::error_text()
           << "; the records added may not all be on disk: run the import again\n";
      ok = false;
    }
  }
  return ok;
}

}  // namespace app::importer
