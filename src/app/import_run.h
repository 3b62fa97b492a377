// The run of `hollowfield import`: where each CSV file stands, and the
// Import that finds the files, reads what is on file, checks every row and
// then writes the new records.
#pragma once

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/command_line.h"
#include "app/csv_read.h"
#include "app/import.h"
#include "app/import_plan.h"
#include "store/check.h"
#include "store/schema.h"
#include "store/store.h"

namespace app::importer {

namespace fs = std::filesystem;

constexpr int kMostCampers = 999;  // CPR.CAMPERNUM has three digits

// Where one CSV file stands.
struct CsvFile {
  store::File* file = nullptr;
  fs::path path;
  std::string shown;                    // "CAMPER.csv", as errors name it
  std::vector<FieldPlan> plans;         // per field of the file
  std::vector<int> columns;             // per CSV column: its field
  std::vector<bool> present;            // per field: a column names it
  std::uint32_t checksum = 0;           // of the bytes the first pass read
  bool readable = false;                // header and rows read without a CSV error

  // What the file and the import hold.
  struct Count {
    std::uint32_t on_file = 0;
    std::uint32_t seen = 0;
  };
  std::unordered_map<std::string, Count> same;             // records (campers: without number)
  std::vector<std::unordered_map<std::string, std::string>> unique_on_file;  // per key
  std::vector<std::unordered_map<std::string, int>> unique_lines;           // per key
  // Campers: numbers on file, given by a row, and those whose row is equal to
  // the camper on file.
  std::vector<bool> number_on_file, number_given, number_claimed;
  int highest = 0;
  int next_number = 0;

  std::uint64_t added = 0, already = 0;
};

inline bool is_camper(const CsvFile& f) { return f.file == &store::CAMPER; }

// The record bytes a blank-numbered camper row is compared by.
std::string without_number(const unsigned char* record, std::size_t length);

class Import {
 public:
  Import(const ImportRequest& request, std::ostream& out, std::ostream& err)
      : request_(request), out_(out), err_(err), progress_(err, request.progress) {}

  int run();

 private:
  enum class Pass { kClaims, kCheck, kWrite };

  bool find_files();
  bool add_file(store::File& file, const fs::path& path);
  enum class Folder { kSound, kRefused, kFinish };
  Folder read_folder(store::FolderReader& reader, bool may_finish);
  bool finish_start();
  std::string marker_path() const;
  bool write_marker();
  bool remove_marker();
  void take_records(const store::File& file, const std::vector<std::vector<std::uint8_t>>& records);
  bool read_header(CsvFile& f, csv::Reader& reader, bool tell);
  void pass(CsvFile& f, Pass pass);
  bool row(CsvFile& f, const std::vector<std::string>& fields, int line, Pass pass);
  bool build(CsvFile& f, const std::vector<std::string>& fields, int line, bool tell,
             std::vector<bool>& failed);
  void check_lookups(CsvFile& f, int line, const std::vector<bool>& failed);
  bool check_unique(CsvFile& f, int line, const std::vector<bool>& failed, bool& on_file);
  void note_keys(CsvFile& f, const std::vector<bool>& failed);
  bool decide(CsvFile& f, int line, Pass pass, bool unique_on_file, bool& add);
  bool held_equal(CsvFile& f);
  bool unchanged(CsvFile& f);
  bool open_files(const std::vector<std::uint32_t>& counts);
  bool close_files();

  void error(const std::string& where, const std::string& what);
  void error(const CsvFile& f, int line, const std::string& field, const std::string& what) {
    error(f.shown + ":" + std::to_string(line), (field.empty() ? "" : field + ": ") + what);
  }

  const ImportRequest& request_;
  std::ostream& out_;
  std::ostream& err_;
  Progress progress_;
  std::uint64_t errors_ = 0;
  std::vector<CsvFile> files_;          // in import order
  // Key values of each file's records on file and in the import, for the
  // keys that other files look up.
  bool wanted_[store::kFileCount][store::schema::kMaxKeys] = {};
  std::set<std::string> known_[store::kFileCount][store::schema::kMaxKeys];
  bool unknown_[store::kFileCount] = {};  // its CSV file could not be read: look-ups pass
  bool present_[store::kFileCount] = {};
  bool to_finish_[store::kFileCount] = {};  // a start has work to do on it
  bool marker_found_ = false;               // an import was cut short here
  std::uint32_t on_file_[store::kFileCount] = {};
  std::uint64_t rows_done_ = 0, rows_total_ = 0;
  std::string scratch_;
};

}  // namespace app::importer
