// `hollowfield import`: records from CSV files, checked as their forms check
// what is typed, added all or nothing, and safe to run again.
//
// Each record file's rows are held to its form (APPSUP for campers, STFADD
// for staff ...): the form's own fields, pictures, marks, choice texts,
// look-ups and checks, so that a row is accepted exactly when its values
// are ones the form can store. Fields no form shows (a camper's number and
// the fields kept only in the record) take any text of their width.
//
// The work goes in two passes over the files, in the order they look each
// other up (districts, packs, den shelters, positions, activities,
// schedules, staff, campers). The first checks every row and keeps only
// what the look-ups and the unique keys need; when it finds nothing wrong,
// the second reads the files again and adds their new records through the
// store, each with its keys. A row equal to a record on file is passed over
// and counted, so that running the import again adds nothing, and an import
// cut short is finished by running it again.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/csv.h"
#include "app/import_run.h"
#include "store/check.h"
#include "store/schema.h"
#include "store/store.h"

namespace app {

namespace importer {

using store::schema::FileDef;

// The files in the order they are imported: each after the files its rows
// look up.
store::File* const kImportOrder[] = {&store::DIST,     &store::PACK,     &store::CAMPSIT,
                                     &store::POSITION, &store::GENINFO,  &store::SCHEDULE,
                                     &store::STAFFER,  &store::CAMPER};

std::string without_number(const unsigned char* record, std::size_t length) {
  std::string r(reinterpret_cast<const char*>(record), length);
  store::CamperRecord c;
  std::memcpy(&c, r.data(), sizeof c);
  c.CAMPERNUM = 0;
  std::memcpy(r.data(), &c, sizeof c);
  return r;
}

void Import::error(const std::string& where, const std::string& what) {
  progress_.finish();
  err_ << where << ": " << what << "\n";
  ++errors_;
}

// ---- Which files ----

bool Import::add_file(store::File& file, const fs::path& path) {
  for (CsvFile& f : files_)
    if (f.file == &file) {
      std::error_code ec;
      if (fs::equivalent(f.path, path, ec)) return true;
      error(path.string(), std::string("a second file for ") + file.name() + " beside " +
                               f.path.string() + "; import one of them");
      return false;
    }
  CsvFile f;
  f.file = &file;
  f.path = path;
  f.shown = path.filename().string();
  files_.push_back(std::move(f));
  return true;
}

namespace {

// The record file a CSV file's name names ("camper.csv": CAMPER), or null.
store::File* file_named(const fs::path& path) {
  const std::string name = upper(path.filename().string());
  for (int i = 0; i < store::kFileCount; ++i)
    if (name == std::string(store::all_files()[i]->name()) + ".CSV") return store::all_files()[i];
  return nullptr;
}

}  // namespace

bool Import::find_files() {
  bool ok = true;
  for (const std::string& given : request_.paths) {
    const fs::path path(given);
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
      std::vector<fs::path> found;
      for (const auto& e : fs::directory_iterator(path, ec))
        if (file_named(e.path()) && e.is_regular_file(ec)) found.push_back(e.path());
      std::sort(found.begin(), found.end());
      if (found.empty()) {
        error(given, "holds no CSV file named after a record file (PACK.csv, STAFFER.csv, "
                     "CAMPER.csv, DIST.csv, CAMPSIT.csv, POSITION.csv, GENINFO.csv, SCHEDULE.csv)");
        ok = false;
      }
      for (const fs::path& p : found) ok = add_file(*file_named(p), p) && ok;
    } else if (!fs::exists(path, ec)) {
      error(given, "no such file or folder");
      ok = false;
    } else if (store::File* file = file_named(path)) {
      ok = add_file(*file, path) && ok;
    } else {
      error(given, "not named after a record file: the CSV file of CAMPER is CAMPER.csv, of "
                   "PACK PACK.csv, and so on");
      ok = false;
    }
  }
  std::sort(files_.begin(), files_.end(), [](const CsvFile& a, const CsvFile& b) {
    auto rank = [](const store::File* f) {
      return std::find(std::begin(kImportOrder), std::end(kImportOrder), f) - std::begin(kImportOrder);
    };
    return rank(a.file) < rank(b.file);
  });
  return ok;
}

// ---- What is on file ----

// Takes the locks, refuses a folder the check finds anything wrong with, and
// keeps what the look-ups, the unique keys and the comparison with the rows
// need of each file's records. After an import cut short (its marker left in
// the folder), a folder whose only need is what a start does for its files
// is kFinish: the caller lets the locks go, finishes the start's work and
// reads the folder again (`may_finish` false).
Import::Folder Import::read_folder(store::FolderReader& reader, bool may_finish) {
  const store::File* refused = nullptr;
  if (int rc = reader.lock_all(refused)) {
    err_ << "hollowfield: " << refused->name() << ": " << store::error_text_for(rc) << "\n";
    return Folder::kRefused;
  }
  std::vector<store::Problem> problems;
  store::CheckTotals totals;
  bool all_mended_by_start = true;
  for (int i = 0; i < store::kFileCount; ++i) {
    const store::File& file = *store::all_files()[i];
    present_[i] = reader.present(file);
    to_finish_[i] = false;
    if (!present_[i]) continue;  // created by the import when it adds records to it
    const std::size_t before = problems.size();
    reader.check(file, problems, totals);
    for (std::size_t p = before; p < problems.size(); ++p) {
      all_mended_by_start = all_mended_by_start && problems[p].start_mends;
      to_finish_[i] = true;
    }
  }
  if (!problems.empty()) {
    if (all_mended_by_start && marker_found_ && may_finish) return Folder::kFinish;
    for (const store::Problem& p : problems) err_ << "hollowfield: " << store::describe(p) << "\n";
    err_ << "hollowfield: nothing imported: start hollowfield once in this folder and quit it, "
            "or mend what hollowfield check finds, then import again\n";
    return Folder::kRefused;
  }
  for (int i = 0; i < store::kFileCount; ++i) {
    if (!present_[i]) continue;
    const store::File& file = *store::all_files()[i];
    std::vector<std::vector<std::uint8_t>> records;
    std::string why;
    const std::size_t length = store::schema::file_def(i).length;
    int rc = reader.order(file, why);
    if (rc == 0)
      rc = reader.each_record(
          file,
          [&](const std::uint8_t* r) {
            records.emplace_back(r, r + length);
            return 0;
          },
          why);
    if (rc) {
      err_ << "hollowfield: " << why << "\n";
      return Folder::kRefused;
    }
    on_file_[i] = static_cast<std::uint32_t>(records.size());
    take_records(file, records);
  }
  return Folder::kSound;
}

void Import::take_records(const store::File& file,
                          const std::vector<std::vector<std::uint8_t>>& records) {
  const int i = file.index();
  const FileDef& def = store::schema::file_def(i);
  for (int k = 0; k < def.key_count; ++k)
    if (wanted_[i][k])
      for (const auto& r : records) known_[i][k].insert(key_value(def, def.keys[k], r.data()));
  for (CsvFile& f : files_) {
    if (f.file != &file) continue;
    for (const auto& r : records) {
      const unsigned char* p = r.data();
      if (is_camper(f)) {
        const std::int64_t n = store::schema::packed_value(p + offsetof(store::CamperRecord, CAMPERNUM), 2);
        if (n >= 1 && n <= kMostCampers) f.number_on_file[n] = true;
        f.highest = std::max<int>(f.highest, static_cast<int>(n));
        ++f.same[without_number(p, def.length)].on_file;
      } else {
        ++f.same[std::string(reinterpret_cast<const char*>(p), def.length)].on_file;
      }
      for (int k = 0; k < def.key_count; ++k)
        if (def.keys[k].unique)
          f.unique_on_file[k][key_value(def, def.keys[k], p)] =
              std::string(reinterpret_cast<const char*>(p), def.length);
    }
  }
}

int Import::run() {
  if (!find_files()) return 1;
  for (CsvFile& f : files_) {
    f.plans = plans_of(*f.file);
    const int n = store::schema::file_def(f.file->index()).key_count;
    f.unique_on_file.resize(n);
    f.unique_lines.resize(n);
    if (is_camper(f)) {
      f.number_on_file.assign(kMostCampers + 1, false);
      f.number_given.assign(kMostCampers + 1, false);
      f.number_claimed.assign(kMostCampers + 1, false);
    }
    for (const FieldPlan& p : f.plans)
      if (p.check.lookup) wanted_[p.check.lookup->file->index()][p.check.lookup->key->index()] = true;
  }
  std::vector<std::uint32_t> counts(store::kFileCount, 0);
  marker_found_ = store::env().exists(marker_path());
  {
    auto reader = std::make_unique<store::FolderReader>();
    Folder folder = read_folder(*reader, true);
    if (folder == Folder::kFinish) {
      reader.reset();  // the start's work takes the files' own locks
      if (!finish_start()) return 1;
      reader = std::make_unique<store::FolderReader>();
      folder = read_folder(*reader, false);
    }
    if (folder != Folder::kSound) return 1;
    for (int i = 0; i < store::kFileCount; ++i) counts[i] = on_file_[i];

    for (CsvFile& f : files_) {
      // Which registration numbers the camper rows give, before a row
      // without one is given one.
      if (is_camper(f)) pass(f, Pass::kClaims);
      pass(f, Pass::kCheck);
    }
  }  // the locks are let go here; the store takes them again to write
  progress_.finish();
  if (errors_) {
    err_ << "hollowfield: " << errors_ << (errors_ == 1 ? " error" : " errors")
         << "; nothing was imported\n";
    return 1;
  }
  if (request_.dry_run) {
    for (const CsvFile& f : files_)
      out_ << f.shown << ": " << f.added << " to add, " << f.already << " already on file\n";
    out_ << "(a dry run: nothing was written)\n";
    return 0;
  }
  for (CsvFile& f : files_)
    if (!unchanged(f)) return 1;
  for (CsvFile& f : files_) rows_total_ += f.added + f.already;
  const bool marked_here = !marker_found_;
  if (marked_here && !write_marker()) return 1;
  if (!open_files(counts)) {
    store::close_all();
    // Nothing was added: the marker this run wrote goes again.
    if (marked_here) remove_marker();
    return 1;
  }
  // Each add is written to its file's log without a sync of its own; the
  // files are synced once, as they are closed, and the import reports done
  // only when that has succeeded. A kill meanwhile loses no added record; a
  // power loss may lose some, and running the import again adds them.
  rows_done_ = 0;
  std::vector<std::uint64_t> expected;
  for (CsvFile& f : files_) {
    expected.push_back(f.added);
    f.added = 0;
    f.already = 0;
  }
  store::set_durable(false);
  bool ok = true;
  for (CsvFile& f : files_) {
    pass(f, Pass::kWrite);
    if (f.added != expected[&f - files_.data()]) {
      ok = false;
      break;
    }
  }
  store::set_durable(true);
  progress_.finish();
  ok = close_files() && ok;
  // The marker stays after a failure: the import is then one cut short.
  if (!ok || !remove_marker()) return 1;
  for (std::size_t i = 0; i < files_.size(); ++i)
    out_ << files_[i].shown << ": " << files_[i].added << " added, "
         << files_[i].already << " already on file\n";
  out_.flush();
  return 0;
}

}  // namespace importer

using importer::upper;
namespace fs = std::filesystem;

int import_files(const ImportRequest& request, std::ostream& out, std::ostream& err) {
  importer::Import import(request, out, err);
  return import.run();
}

int write_template(const std::string& name, const std::string& folder, std::ostream& out,
                   std::ostream& err) {
  std::string wanted = upper(name);
  if (wanted.size() > 4 && wanted.substr(wanted.size() - 4) == ".CSV") wanted.resize(wanted.size() - 4);
  const store::File* file = nullptr;
  for (int i = 0; i < store::kFileCount; ++i)
    if (wanted == store::all_files()[i]->name()) file = store::all_files()[i];
  if (file == nullptr) {
    err << "hollowfield: no record file is called " << name
        << "; the files are PACK, STAFFER, CAMPER, DIST, CAMPSIT, POSITION, GENINFO and SCHEDULE\n";
    return 1;
  }
  const std::string csv_name = std::string(file->name()) + ".csv";
  const fs::path to = !folder.empty()                ? fs::path(folder) / csv_name
                      : store::directory() == "." ? fs::path(csv_name)
                                                  : fs::path(store::directory()) / csv_name;
  std::error_code ec;
  if (fs::exists(to, ec)) {
    err << "hollowfield: " << to.string() << " is there already; it is left as it is\n";
    return 1;
  }
  const store::schema::FileDef& def = store::schema::file_def(file->index());
  std::vector<std::string> names;
  for (int i = 0; i < def.field_count; ++i) names.push_back(csv::column_name(def, i));
  std::ofstream csv(to, std::ios::binary);
  csv << csv::row(names);
  csv.close();
  if (!csv) {
    err << "hollowfield: cannot write " << to.string() << "\n";
    return 1;
  }
  out << to.string() << ": the header row of " << file->name() << "\n";
  return 0;
}

}  // namespace app
