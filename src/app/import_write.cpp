// What `hollowfield import` does around its writing pass: the CSV files
// are read again to be sure they are still what was checked, the record
// files are opened and found as they were, and closed at the end; the
// marker that tells an import cut short is written before the first add and
// removed once every record is on disk, and an import cut short is finished
// by first doing what a start does for the files it left open.
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/import_run.h"
#include "store/check.h"
#include "store/env.h"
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

std::string Import::marker_path() const {
  return store::directory() + "/" + store::kImportMarker;
}

// Made new and synced with the folder's entries, so that a crash at any
// later point leaves it on disk.
bool Import::write_marker() {
  std::unique_ptr<store::EnvFile> marker;
  int rc = store::env().open(marker_path(), store::Env::Mode::kCreateNew, marker);
  if (rc == store::err::kOk) rc = marker->sync();
  marker.reset();
  if (rc == store::err::kOk) rc = store::env().sync_dir(store::directory());
  if (rc != store::err::kOk) {
    err_ << "hollowfield: " << store::kImportMarker << ": " << store::error_text_for(rc)
         << "; nothing was imported\n";
    return false;
  }
  return true;
}

bool Import::remove_marker() {
  int rc = store::env().remove(marker_path());
  if (rc == store::err::kOk) rc = store::env().sync_dir(store::directory());
  if (rc != store::err::kOk) {
    err_ << "hollowfield: every record is on disk, but " << store::kImportMarker
         << " could not be removed (" << store::error_text_for(rc) << "); remove it\n";
    return false;
  }
  return true;
}

// The files an import cut short left as a start finds them after a kill:
// each is opened and closed as a start does, which writes the changes
// waiting in its log into it, rebuilds its keys and makes afresh one whose
// create never finished. A dry run only says so.
bool Import::finish_start() {
  std::string names;
  for (int i = 0; i < store::kFileCount; ++i)
    if (to_finish_[i]) names += std::string(names.empty() ? "" : ", ") + store::all_files()[i]->name();
  if (request_.dry_run) {
    err_ << "hollowfield: an import was cut short here; the import run without --dry-run first "
         << "finishes it by doing what a start does for " << names
         << " (writing in the changes waiting in their logs, rebuilding their keys), then "
         << "imports; a dry run writes nothing, so the rows were not checked\n";
    return false;
  }
  err_ << "hollowfield: finishing the import cut short: " << names
       << " opened and closed as a start does, writing in the changes waiting in their logs "
       << "and rebuilding their keys\n";
  bool ok = true;
  for (int i = 0; i < store::kFileCount && ok; ++i) {
    if (!to_finish_[i]) continue;
    store::File& file = *store::all_files()[i];
    if (open_as_the_start_does(file) != store::err::kOk) {
      err_ << "hollowfield: " << file.name() << ": " << store::error_text() << "; nothing was "
           << "imported\n";
      ok = false;
    }
  }
  ok = close_files() && ok;
  return ok;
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
