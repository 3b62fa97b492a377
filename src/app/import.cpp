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
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/command_line.h"
#include "app/csv.h"
#include "app/csv_read.h"
#include "app/import.h"
#include "app/import_values.h"
#include "forms/form_defs.h"
#include "screen/cp437.h"
#include "screen/utf8.h"
#include "store/checksum.h"
#include "store/check.h"
#include "store/schema.h"
#include "store/store.h"

namespace app {

// ---------------------------------------------------------------------------
// The progress line.

Progress::Progress(std::ostream& out, bool shown, Clock clock)
    : out_(out), shown_(shown), clock_(std::move(clock)), start_(clock_()) {}

Progress::~Progress() { finish(); }

void Progress::update(const char* doing, std::uint64_t done, std::uint64_t total) {
  if (!shown_) return;
  const auto now = clock_();
  if (now - start_ < std::chrono::seconds(1)) return;
  if (width_ != 0 && now - last_ < std::chrono::milliseconds(100)) return;
  last_ = now;
  std::string line = std::string(doing) + " " + std::to_string(done);
  if (total) line += " of " + std::to_string(total);
  line += " rows";
  const std::size_t shown = line.size();
  if (line.size() < width_) line.append(width_ - line.size(), ' ');
  out_ << '\r' << line << std::flush;
  width_ = std::max(width_, shown);
}

void Progress::finish() {
  if (width_ == 0) return;
  out_ << '\r' << std::string(width_, ' ') << '\r' << std::flush;
  width_ = 0;
}

namespace {

namespace fs = std::filesystem;
using forms::CheckKind;
using store::schema::FieldDef;
using store::schema::FieldType;
using store::schema::FileDef;
using store::schema::KeyDef;

constexpr int kMostCampers = 999;  // CPR.CAMPERNUM has three digits

// The files in the order they are imported: each after the files its rows
// look up.
store::File* const kImportOrder[] = {&store::DIST,     &store::PACK,     &store::CAMPSIT,
                                     &store::POSITION, &store::GENINFO,  &store::SCHEDULE,
                                     &store::STAFFER,  &store::CAMPER};

// What a key's value is called in a message.
struct KeyName {
  store::Key* key;
  const char* what;
};
const KeyName kKeyNames[] = {
    {&store::PAC_PACKNUM, "pack"},         {&store::SCH_NUMERIC, "schedule"},
    {&store::CMP_ALPHA, "den shelter"},    {&store::POS_ALPHA, "position"},
    {&store::GEN_ALPHA, "activity"},       {&store::GEN_LOC, "location"},
    {&store::DIS_ALPHA, "district"},       {&store::CPR_REGNUM, "registration number"},
};

const char* name_of(const store::Key& key) {
  for (const KeyName& k : kKeyNames)
    if (k.key == &key) return k.what;
  return key.name();
}

std::string field_name(const FileDef& def, int field) {
  return std::string(def.prefix) + "." + def.fields[field].name;
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = upper(c);
  return out;
}

std::string in_quotes(std::string_view utf8) { return "\"" + std::string(utf8) + "\""; }

// The normalised value of a key of a record, as the key file orders it.
std::string key_value(const FileDef& def, const KeyDef& key, const unsigned char* record) {
  std::string out(store::schema::key_bytes(def, key), '\0');
  store::schema::normalise(def, key, record, reinterpret_cast<std::uint8_t*>(out.data()));
  return out;
}

// How a field's value is read from the CSV file.
enum class Shape {
  kText,          // text of the field's width
  kChoice,        // one of the form's choice texts
  kNumber,        // digits, at most `digits` of them
  kAmount,        // whole dollars
  kZip,
  kPhone,
  kDate,
  kTime,
  kCamperNumber,  // 1 to 999, or blank for the next free number
};

// One field of the file and the rules its value follows.
struct FieldPlan {
  std::string name;                            // "CPR.LAST"
  const FieldDef* def = nullptr;
  const screen::FieldDef* on_form = nullptr;   // null: no form shows it
  forms::CheckDef check{};                     // the form's check of it
  Shape shape = Shape::kText;
  int digits = 0;
  screen::Var var{};                           // where the value is stored
  std::string expected;                        // the forms a value may take
};

std::string choice_list(const screen::FieldDef& f) {
  std::string out;
  for (std::size_t i = 0; i < f.items.size(); ++i) out += (i ? ", " : "") + std::string(f.items[i].text);
  return out;
}

// The plan of every field of a file, from its form.
std::vector<FieldPlan> plans_of(const store::File& file) {
  const FileDef& def = store::schema::file_def(file.index());
  const forms::FormDef& form = forms::form_of(file);
  auto* buffer = file.buffer();
  std::vector<FieldPlan> plans(def.field_count);
  for (int i = 0; i < def.field_count; ++i) {
    FieldPlan& p = plans[i];
    p.def = &def.fields[i];
    p.name = field_name(def, i);
    void* at = buffer + p.def->offset;
    for (std::size_t f = 0; f < form.screen.fields.size(); ++f)
      if (form.screen.fields[f].var.p == at && form.screen.fields[f].var.type != screen::VarType::kNone) {
        p.on_form = &form.screen.fields[f];
        p.check = form.checks[f];
      }
    if (p.on_form == nullptr) {
      if (p.def->type == FieldType::kPacked) {
        // The one number no form shows: the camper's registration number.
        p.shape = Shape::kCamperNumber;
        p.var = screen::number_var(store::CPR.CAMPERNUM);
        p.expected = "a number from 1 to 999, or blank for the next free one";
      } else {
        p.var = screen::Var{screen::VarType::kText, at, p.def->bytes, nullptr, nullptr};
      }
      continue;
    }
    const screen::FieldDef& f = *p.on_form;
    p.var = f.var;
    if (f.kind == screen::FieldKind::kChoice) {
      p.shape = Shape::kChoice;
      p.expected = "one of " + choice_list(f);
      continue;
    }
    const screen::Picture& pic = f.picture;
    switch (pic.kind) {
      case screen::PictureKind::kText:
        p.shape = Shape::kText;
        break;
      case screen::PictureKind::kNumber:
        p.shape = Shape::kNumber;
        p.digits = pic.width;
        break;
      case screen::PictureKind::kMoney:
        p.shape = Shape::kAmount;
        p.digits = pic.width - 1;
        break;
      case screen::PictureKind::kDate:
        p.shape = Shape::kDate;
        p.expected = "a date from 1969 to 2068 as yyyy-mm-dd or m/d/yyyy";
        break;
      case screen::PictureKind::kTime:
        p.shape = Shape::kTime;
        p.expected = "a time as hh:mm or h:mm AM/PM";
        break;
      case screen::PictureKind::kDigits: {
        const std::string pattern = pic.pattern;
        if (pattern.find_first_not_of('9') == std::string::npos) {
          p.shape = Shape::kNumber;
          p.digits = static_cast<int>(pattern.size());
        } else if (pattern == "99999-9999") {
          p.shape = Shape::kZip;
          p.expected = "a ZIP code as 12345-6789, 123456789 or 12345";
        } else {
          p.shape = Shape::kPhone;
          p.expected = "a telephone number of ten digits, as (555)123-4567";
        }
        break;
      }
    }
    if (p.shape == Shape::kNumber)
      p.expected = "a number from 0 to " + std::string(static_cast<std::size_t>(p.digits), '9');
    if (p.shape == Shape::kAmount)
      p.expected = "whole dollars from 0 to " + std::string(static_cast<std::size_t>(p.digits), '9') +
                   ", as 25, $25 or 25.00";
  }
  return plans;
}

// UTF-8 to code page 437; false with `why` naming the first character that
// code page 437 cannot hold.
bool to_cp437(std::string_view utf8, std::string& out, std::string& why) {
  out.clear();
  while (!utf8.empty()) {
    const unsigned char first = static_cast<unsigned char>(utf8.front());
    if (first >= 0x20 && first < 0x7F) {  // printable ASCII: the same byte
      out += static_cast<char>(first);
      utf8.remove_prefix(1);
      continue;
    }
    char32_t c = 0;
    const std::size_t n = screen::decode_utf8(utf8, &c);
    if (n == screen::kUtf8Invalid || n == screen::kUtf8Incomplete) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned char>(utf8[0]));
      why = std::string("is not UTF-8 text (byte 0x") + hex +
            "); save the file as CSV in UTF-8";
      return false;
    }
    const int byte = c == 0 ? -1 : screen::unicode_to_cp437(c);
    if (byte < 0) {
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
      std::string ch;
      if (c >= 0x20) screen::append_utf8(ch, c);
      why = "the character " + (ch.empty() ? std::string() : in_quotes(ch) + " ") + "(" + code +
            ") cannot be stored (the record files hold code page 437)";
      return false;
    }
    out += static_cast<char>(byte);
    utf8.remove_prefix(n);
  }
  return true;
}

// A value as `export` writes it may begin with an apostrophe that keeps a
// spreadsheet from taking it for a formula; it is not part of the value.
std::string_view without_formula_guard(std::string_view v) {
  if (v.size() >= 2 && v[0] == '\'' && std::string_view("=+-@\t\r").find(v[1]) != std::string_view::npos)
    v.remove_prefix(1);
  return v;
}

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

bool is_camper(const CsvFile& f) { return f.file == &store::CAMPER; }

// The record bytes a blank-numbered camper row is compared by.
std::string without_number(const unsigned char* record, std::size_t length) {
  std::string r(reinterpret_cast<const char*>(record), length);
  store::CamperRecord c;
  std::memcpy(&c, r.data(), sizeof c);
  c.CAMPERNUM = 0;
  std::memcpy(r.data(), &c, sizeof c);
  return r;
}

class Import {
 public:
  Import(const ImportRequest& request, std::ostream& out, std::ostream& err)
      : request_(request), out_(out), err_(err), progress_(err, request.progress) {}

  int run();

 private:
  enum class Pass { kClaims, kCheck, kWrite };

  bool find_files();
  bool add_file(store::File& file, const fs::path& path);
  bool read_folder(store::FolderReader& reader);
  void take_records(const store::File& file, const std::vector<std::vector<std::uint8_t>>& records);
  bool read_header(CsvFile& f, csv::Reader& reader, bool tell);
  void pass(CsvFile& f, Pass pass);
  bool row(CsvFile& f, const std::vector<std::string>& fields, int line, Pass pass);
  bool build(CsvFile& f, const std::vector<std::string>& fields, int line, bool tell,
             std::vector<bool>& failed);
  bool value(FieldPlan& p, std::string_view v, std::string& why);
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
  std::uint32_t on_file_[store::kFileCount] = {};
  std::uint64_t rows_done_ = 0, rows_total_ = 0;
  std::string scratch_;
};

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

// The record file a CSV file's name names ("camper.csv": CAMPER), or null.
store::File* file_named(const fs::path& path) {
  const std::string name = upper(path.filename().string());
  for (int i = 0; i < store::kFileCount; ++i)
    if (name == std::string(store::all_files()[i]->name()) + ".CSV") return store::all_files()[i];
  return nullptr;
}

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
// need of each file's records.
bool Import::read_folder(store::FolderReader& reader) {
  const store::File* refused = nullptr;
  if (int rc = reader.lock_all(refused)) {
    err_ << "hollowfield: " << refused->name() << ": " << store::error_text_for(rc) << "\n";
    return false;
  }
  std::vector<store::Problem> problems;
  store::CheckTotals totals;
  for (int i = 0; i < store::kFileCount; ++i) {
    const store::File& file = *store::all_files()[i];
    present_[i] = reader.present(file);
    if (!present_[i]) continue;  // created by the import when it adds records to it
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
      return false;
    }
    reader.check(file, problems, totals);
    on_file_[i] = static_cast<std::uint32_t>(records.size());
    take_records(file, records);
  }
  if (!problems.empty()) {
    for (const store::Problem& p : problems) err_ << "hollowfield: " << store::describe(p) << "\n";
    err_ << "hollowfield: nothing imported: start hollowfield once in this folder and quit it, "
            "or mend what hollowfield check finds, then import again\n";
    return false;
  }
  return true;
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

// ---- Reading a CSV file ----

bool Import::read_header(CsvFile& f, csv::Reader& reader, bool tell) {
  const FileDef& def = store::schema::file_def(f.file->index());
  std::vector<std::string> names;
  if (!reader.next(names)) {
    if (!tell) return false;
    if (!reader.error().empty()) error(f, reader.line(), "", reader.error());
    else error(f, 1, "", "is empty: its first row must name the fields (a template: hollowfield "
                         "import --template " + std::string(f.file->name()) + ")");
    return false;
  }
  f.columns.assign(names.size(), -1);
  f.present.assign(def.field_count, false);
  bool ok = true;
  auto wrong = [&](const std::string& what) {
    if (tell) error(f, reader.line(), "", what);
    ok = false;
  };
  for (std::size_t c = 0; c < names.size(); ++c) {
    const std::string name = upper(values::trim(names[c]));
    int field = -1;
    for (int i = 0; i < def.field_count; ++i)
      if (name == field_name(def, i)) field = i;
    if (name.empty()) {
      wrong("column " + std::to_string(c + 1) + " has no name");
    } else if (field < 0) {
      std::string all;
      for (int i = 0; i < def.field_count; ++i) all += (i ? ", " : "") + field_name(def, i);
      wrong(in_quotes(values::trim(names[c])) + " is not a field of " + f.file->name() +
            "; its fields are " + all);
    } else if (f.present[field]) {
      wrong(field_name(def, field) + " names two columns");
    } else {
      f.columns[c] = field;
      f.present[field] = true;
    }
  }
  return ok;
}

// One pass over a CSV file. The claims pass only finds which registration
// numbers the camper rows give; the check pass tells every error; the
// write pass adds the new records.
void Import::pass(CsvFile& f, Pass pass) {
  std::ifstream in(f.path, std::ios::binary);
  if (!in) {
    if (pass == Pass::kCheck) error(f.path.string(), "cannot be read");
    f.readable = false;
    return;
  }
  csv::Reader reader(in);
  f.readable = read_header(f, reader, pass == Pass::kCheck);
  if (!f.readable) {
    if (pass == Pass::kCheck) unknown_[f.file->index()] = true;
    return;
  }
  for (auto& c : f.same) c.second.seen = 0;
  f.next_number = f.highest + 1;
  std::vector<std::string> fields;
  while (reader.next(fields)) {
    if (std::all_of(fields.begin(), fields.end(), [](const std::string& s) { return s.empty(); }))
      continue;  // a blank line, or a row of empty cells
    if (!row(f, fields, reader.line(), pass) && pass == Pass::kWrite) return;
    if (pass != Pass::kClaims) {
      ++rows_done_;
      progress_.update(pass == Pass::kCheck ? "checked" : "imported", rows_done_,
                       pass == Pass::kWrite ? rows_total_ : 0);
    }
  }
  if (!reader.error().empty() && pass == Pass::kCheck) {
    error(f, reader.line(), "", reader.error());
    f.readable = false;
    unknown_[f.file->index()] = true;
  }
  if (pass == Pass::kCheck) f.checksum = reader.checksum();
}

// Builds a row's record in the file's buffer; every value that breaks its
// form's rules is told (when `tell`) and marked in `failed`.
bool Import::build(CsvFile& f, const std::vector<std::string>& fields, int line, bool tell,
                   std::vector<bool>& failed) {
  const FileDef& def = store::schema::file_def(f.file->index());
  store::schema::clear_record(def, f.file->buffer());
  failed.assign(def.field_count, false);
  bool ok = true;
  if (fields.size() != f.columns.size()) {
    if (tell)
      error(f, line, "", "has " + std::to_string(fields.size()) + " fields where the header names " +
                             std::to_string(f.columns.size()));
    failed.assign(def.field_count, true);
    return false;
  }
  std::string why;
  for (std::size_t c = 0; c < fields.size(); ++c) {
    const int field = f.columns[c];
    FieldPlan& p = f.plans[field];
    if (!value(p, fields[c], why)) {
      if (tell) error(f, line, p.name, why);
      failed[field] = true;
      ok = false;
    }
  }
  // Required fields, whether a column gave them or not.
  for (int i = 0; i < def.field_count; ++i) {
    const FieldPlan& p = f.plans[i];
    const bool required = p.check.kind == CheckKind::kRequired || p.check.kind == CheckKind::kUniqueKey;
    if (!required || failed[i] || !forms::is_blank(p.var)) continue;
    if (tell) error(f, line, p.name, f.present[i] ? "must be filled in" : "must be filled in, and the file has no such column");
    failed[i] = true;
    ok = false;
  }
  return ok;
}

// Stores one value as its form would; false with `why` when the form could
// never store it.
bool Import::value(FieldPlan& p, std::string_view raw, std::string& why) {
  std::string_view v = without_formula_guard(raw);
  while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
  auto wrong = [&](const std::string& expected) {
    why = in_quotes(raw) + " is not " + expected;
    return false;
  };
  switch (p.shape) {
    case Shape::kText: {
      std::string& text = scratch_;
      if (!to_cp437(v, text, why)) return false;
      const std::uint8_t marks = p.on_form ? p.on_form->marks : 0;
      if (marks & screen::kLeftJustify) text.erase(0, std::min(text.size(), text.find_first_not_of(' ')));
      if (marks & screen::kUpper)
        for (char& c : text) c = upper(c);
      if (text.size() > p.var.size) {
        why = in_quotes(raw) + " is " + std::to_string(text.size()) + " characters long; the field holds " +
              std::to_string(p.var.size);
        return false;
      }
      std::memcpy(p.var.p, text.data(), text.size());
      std::memset(static_cast<char*>(p.var.p) + text.size(), ' ', p.var.size - text.size());
      return true;
    }
    case Shape::kChoice: {
      const std::string_view choice = values::trim(v);
      if (choice.empty()) return true;  // a choice never made
      for (const screen::ChoiceItem& item : p.on_form->items)
        if (choice.size() == std::strlen(item.text) &&
            std::equal(choice.begin(), choice.end(), item.text,
                       [](char a, char b) { return upper(a) == b; })) {
          std::memset(p.var.p, ' ', p.var.size);
          std::memcpy(p.var.p, item.text, std::strlen(item.text));
          return true;
        }
      return wrong(p.expected);
    }
    default:
      break;
  }
  // Numbers, dates and times.
  v = values::trim(v);
  if (v.empty()) return true;  // never entered: blank or zero
  std::int64_t n = 0;
  switch (p.shape) {
    case Shape::kNumber:
      if (!values::plain_number(v, p.digits, n)) return wrong(p.expected);
      break;
    case Shape::kAmount:
      if (!values::amount(v, p.digits, n)) return wrong(p.expected);
      break;
    case Shape::kZip:
      if (!values::zip(v, n)) return wrong(p.expected);
      break;
    case Shape::kPhone:
      if (!values::phone(v, n)) return wrong(p.expected);
      break;
    case Shape::kCamperNumber:
      if (!values::plain_number(v, 3, n)) return wrong(p.expected);
      break;
    case Shape::kDate: {
      int y = 0, m = 0, d = 0;
      if (!values::date(v, y, m, d) || y < 1969 || y > 2068) return wrong(p.expected);
      n = (y % 100) * 10000 + m * 100 + d;  // yymmdd, as the date picture holds it
      break;
    }
    case Shape::kTime: {
      int h = 0, m = 0;
      if (!values::time(v, h, m)) return wrong(p.expected);
      n = h * 100 + m;  // hhmm, as the time picture holds it
      break;
    }
    default:
      return true;
  }
  if (p.var.type == screen::VarType::kNumber) {
    p.var.set_number(p.var.p, n);
  } else {
    // A date or time the record keeps as the text of its picture's digits.
    char digits[16];
    std::snprintf(digits, sizeof digits, "%0*lld", p.shape == Shape::kDate ? 6 : 4,
                  static_cast<long long>(n));
    std::memcpy(p.var.p, digits, std::min<std::size_t>(p.var.size, std::strlen(digits)));
  }
  return true;
}

// A field's value as a message shows it: a number as its form shows it
// (pack 045), a text in quotes without its padding.
std::string shown_value(const FieldPlan& p) {
  if (p.var.type == screen::VarType::kNumber) {
    const std::int64_t n = p.var.get_number(p.var.p);
    return p.on_form ? screen::format_number(p.on_form->picture, n) : std::to_string(n);
  }
  std::string text(static_cast<const char*>(p.var.p), p.var.size);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return in_quotes(screen::cp437_to_utf8(text));
}

// Each look-up of the form: a value that must name a record of another file
// names one on file or in the import, letter case ignored as the keys do. A
// pack's district is on file when a district's first twelve characters are
// the field's, blanks included, as the pack form takes it: a name cut on a
// blank ("South Hills " of "South Hills District") as well as a full one.
void Import::check_lookups(CsvFile& f, int line, const std::vector<bool>& failed) {
  for (std::size_t i = 0; i < f.plans.size(); ++i) {
    const FieldPlan& p = f.plans[i];
    const bool looks_up = p.check.kind == CheckKind::kLookupAlways ||
                          p.check.kind == CheckKind::kLookupWhenNotBlank;
    if (!looks_up || failed[i]) continue;
    if (p.check.kind == CheckKind::kLookupWhenNotBlank && forms::is_blank(p.var)) continue;
    const forms::LookupDef& lookup = *p.check.lookup;
    const int file = lookup.file->index();
    const int key = lookup.key->index();
    if (unknown_[file]) continue;
    const FileDef& def = store::schema::file_def(file);
    store::schema::clear_record(def, lookup.file->buffer());
    forms::copy_value(p.var, lookup.key_field);
    const std::string value = key_value(def, def.keys[key], lookup.file->buffer());
    const std::set<std::string>& known = known_[file][key];
    if (known.count(value)) continue;
    if (lookup.prefix_when_full && p.var.type == screen::VarType::kText &&
        p.var.size < lookup.key_field.size) {
      const std::string begins = value.substr(0, p.var.size);
      auto it = known.lower_bound(begins);
      if (it != known.end() && it->compare(0, begins.size(), begins) == 0) continue;
    }
    error(f, line, p.name, std::string(name_of(*lookup.key)) + " " + shown_value(p) + " is not on file");
  }
}

// Every unique key of the file against the records on file and the rows
// before. `on_file`: the row's key value is on file, with an equal record.
bool Import::check_unique(CsvFile& f, int line, const std::vector<bool>& failed, bool& on_file) {
  const FileDef& def = store::schema::file_def(f.file->index());
  const unsigned char* record = f.file->buffer();
  on_file = false;
  bool ok = true;
  for (int k = 0; k < def.key_count; ++k) {
    const KeyDef& key = def.keys[k];
    if (!key.unique) continue;
    bool fine = true;
    for (int c = 0; c < key.component_count; ++c) fine = fine && !failed[key.components[c]];
    const FieldPlan& first = f.plans[key.components[0]];
    if (!fine || forms::is_blank(first.var)) continue;  // told, or a camper number to come
    const std::string value = key_value(def, key, record);
    const std::string what = std::string(name_of(f.file->key(k))) + " " + shown_value(first);
    auto held = f.unique_on_file[k].find(value);
    if (held != f.unique_on_file[k].end()) {
      if (std::memcmp(held->second.data(), record, def.length) == 0) {
        on_file = true;
      } else {
        error(f, line, first.name, what + " is on file with other values");
        ok = false;
      }
      continue;
    }
    auto [at, added] = f.unique_lines[k].emplace(value, line);
    if (!added && at->second != line) {
      error(f, line, first.name, what + " is on line " + std::to_string(at->second) + " too");
      ok = false;
    }
  }
  return ok;
}

// The key values of the row that other files look up.
void Import::note_keys(CsvFile& f, const std::vector<bool>& failed) {
  const int i = f.file->index();
  const FileDef& def = store::schema::file_def(i);
  for (int k = 0; k < def.key_count; ++k) {
    if (!wanted_[i][k]) continue;
    bool fine = true;
    for (int c = 0; c < def.keys[k].component_count; ++c) fine = fine && !failed[def.keys[k].components[c]];
    if (fine) known_[i][k].insert(key_value(def, def.keys[k], f.file->buffer()));
  }
}

// Whether a sound row is added or is on file already; a camper row without
// a number is given the next free one here.
bool Import::decide(CsvFile& f, int line, Pass pass, bool unique_on_file, bool& add) {
  const FileDef& def = store::schema::file_def(f.file->index());
  const unsigned char* record = f.file->buffer();
  add = false;
  if (unique_on_file) return true;
  if (is_camper(f)) {
    if (store::CPR.CAMPERNUM.get() != 0) {
      add = true;
      return true;
    }
    auto same = f.same.find(without_number(record, def.length));
    if (same != f.same.end() && ++same->second.seen <= same->second.on_file) return true;
    while (f.next_number <= kMostCampers &&
           (f.number_on_file[f.next_number] || f.number_given[f.next_number]))
      ++f.next_number;
    if (f.next_number > kMostCampers) {
      if (pass == Pass::kCheck)
        error(f, line, "CPR.CAMPERNUM", "no registration number is free after 999");
      return false;
    }
    store::CPR.CAMPERNUM = f.next_number++;
    add = true;
    return true;
  }
  bool has_unique = false;
  for (int k = 0; k < def.key_count; ++k) has_unique = has_unique || def.keys[k].unique;
  if (!has_unique) {
    auto same = f.same.find(std::string(reinterpret_cast<const char*>(record), def.length));
    if (same != f.same.end() && ++same->second.seen <= same->second.on_file) return true;
  }
  add = true;
  return true;
}

// Whether a record equal to the row's is on file under one of the file's
// unique keys.
bool Import::held_equal(CsvFile& f) {
  const FileDef& def = store::schema::file_def(f.file->index());
  const unsigned char* record = f.file->buffer();
  for (int k = 0; k < def.key_count; ++k) {
    if (!def.keys[k].unique || forms::is_blank(f.plans[def.keys[k].components[0]].var)) continue;
    auto held = f.unique_on_file[k].find(key_value(def, def.keys[k], record));
    if (held != f.unique_on_file[k].end() && std::memcmp(held->second.data(), record, def.length) == 0)
      return true;
  }
  return false;
}

// One row in one pass. False when it is wrong (the check pass tells why) or
// cannot be added (the write pass).
bool Import::row(CsvFile& f, const std::vector<std::string>& fields, int line, Pass pass) {
  std::vector<bool> failed;
  bool ok = build(f, fields, line, pass == Pass::kCheck, failed);
  if (pass == Pass::kClaims) {
    // A numbered camper row equal to the camper of that number on file is
    // that camper: it is not there to be matched by a row without number.
    const std::int64_t n = store::CPR.CAMPERNUM.get();
    if (!ok || n < 1 || n > kMostCampers) return ok;
    f.number_given[n] = true;
    if (f.number_on_file[n] && !f.number_claimed[n] && held_equal(f)) {
      f.number_claimed[n] = true;
      const FileDef& def = store::schema::file_def(f.file->index());
      --f.same[without_number(f.file->buffer(), def.length)].on_file;
    }
    return true;
  }
  if (pass == Pass::kWrite && !ok) {
    err_ << "hollowfield: " << f.shown << ":" << line << ": reads otherwise than when it was "
         << "checked; " << f.added << " of its records were added; run the import again\n";
    return false;
  }
  bool on_file = false;
  if (pass == Pass::kCheck) {
    check_lookups(f, line, failed);
    ok = check_unique(f, line, failed, on_file) && ok;
    note_keys(f, failed);
  } else {
    on_file = held_equal(f);
  }
  if (!ok) return false;
  bool add = false;
  if (!decide(f, line, pass, on_file, add)) return false;
  if (!add) {
    ++f.already;
    return true;
  }
  if (pass == Pass::kCheck) {
    ++f.added;
    return true;
  }
  f.file->add();
  if (store::error_code() != store::err::kOk) {
    err_ << "hollowfield: " << f.shown << ":" << line << ": " << f.file->name() << ": "
         << store::error_text() << "; " << f.added << " of its records were added before it; "
         << "run the import again when the cause is mended, to add the rest\n";
    return false;
  }
  ++f.added;
  return true;
}

// ---- Writing ----

// Whether every CSV file still holds what the check read.
bool Import::unchanged(CsvFile& f) {
  std::ifstream in(f.path, std::ios::binary);
  std::vector<char> buffer(64 * 1024);
  std::uint32_t crc = 0;
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    crc = store::crc32c(buffer.data(), static_cast<std::size_t>(in.gcount()), crc);
  }
  if (in.bad() || crc != f.checksum) {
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
  {
    auto reader = std::make_unique<store::FolderReader>();
    if (!read_folder(*reader)) return 1;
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
  if (!open_files(counts)) {
    store::close_all();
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
  if (!ok) return 1;
  for (std::size_t i = 0; i < files_.size(); ++i)
    out_ << files_[i].shown << ": " << files_[i].added << " added, "
         << files_[i].already << " already on file\n";
  out_.flush();
  return 0;
}

}  // namespace

int import_files(const ImportRequest& request, std::ostream& out, std::ostream& err) {
  Import import(request, out, err);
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
  const FileDef& def = store::schema::file_def(file->index());
  std::vector<std::string> names;
  for (int i = 0; i < def.field_count; ++i) names.push_back(field_name(def, i));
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
