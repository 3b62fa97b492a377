// `hollowfield repair`: mends what the check finds damaged, after copying
// every file it changes into repair-<yyyymmdd-hhmmss>/ in the folder, and
// says exactly what it did.
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <vector>

#include "app/command_line.h"
#include "screen/cp437.h"
#include "store/check.h"
#include "store/repair.h"
#include "store/schema.h"
#include "store/store.h"

namespace app {

namespace {

namespace fs = std::filesystem;

// The folder the changed files are copied into, named after the time.
fs::path aside_folder(std::string& error) {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "repair-%Y%m%d-%H%M%S", &tm);
  const fs::path base = fs::path(store::directory()) / stamp;
  fs::path dir = base;
  for (int n = 2; fs::exists(dir); ++n) dir = base.string() + "-" + std::to_string(n);
  std::error_code ec;
  fs::create_directory(dir, ec);
  if (ec) error = "cannot make the folder " + dir.string() + ": " + ec.message();
  return dir;
}

// What of a damaged record's fields can still be read: text of characters
// that can be typed, numbers of sound digits.
void print_fields(const store::File& file, const std::vector<std::uint8_t>& image,
                  std::ostream& out) {
  const store::schema::FileDef& def = store::schema::file_def(file.index());
  for (int i = 0; i < def.field_count; ++i) {
    const store::schema::FieldDef& f = def.fields[i];
    const std::uint8_t* p = image.data() + f.offset;
    std::string value;
    bool readable = true;
    if (f.type == store::schema::FieldType::kText) {
      for (std::size_t k = 0; k < f.bytes && readable; ++k)
        readable = p[k] >= 0x20 && p[k] != 0x7F && p[k] != 0xFF;
      value.assign(reinterpret_cast<const char*>(p), f.bytes);
      while (!value.empty() && value.back() == ' ') value.pop_back();
      value = screen::cp437_to_utf8(value);
    } else {
      const unsigned sign = p[0] >> 4;
      readable = sign == 0 || sign == 0xF;
      for (unsigned nib = 1; nib < f.bytes * 2u && readable; ++nib)
        readable = ((p[nib / 2] >> (nib % 2 ? 0 : 4)) & 0xF) <= 9;
      const std::int64_t v = store::schema::packed_value(p, f.bytes);
      value = v ? std::to_string(v) : "";
    }
    if (!readable) value = "(cannot be read)";
    if (!value.empty()) out << "    " << def.prefix << "." << f.name << ": " << value << "\n";
  }
}

}  // namespace

int repair_files(std::ostream& out, std::ostream& err) {
  // What is wrong, file by file, read as the check reads it; the locks are
  // let go before anything is changed.
  std::vector<std::vector<store::Problem>> found(store::kFileCount);
  std::uint64_t problems = 0;
  {
    store::FolderReader reader;
    const store::File* refused = nullptr;
    if (int rc = reader.lock_all(refused)) {
      err << "hollowfield: " << refused->name() << ": " << store::error_text_for(rc)
          << "; quit the program in this folder before repairing\n";
      return kCouldNotCheck;
    }
    store::CheckTotals totals;
    for (int i = 0; i < store::kFileCount; ++i)
      reader.check(*store::all_files()[i], found[i], totals);
    if (totals.unreadable) {
      for (const auto& list : found)
        for (const store::Problem& p : list)
          if (p.unreadable) err << "hollowfield: " << store::describe(p) << "\n";
      err << "hollowfield: repair must read every file; nothing was changed\n";
      return kCouldNotCheck;
    }
    problems = totals.problems;
  }
  // An import cut short is finished by running the same import again; a
  // repair leaves its marker alone and says so.
  const bool import_cut_short =
      fs::exists(fs::path(store::directory()) / store::kImportMarker);
  if (import_cut_short)
    out << store::kImportMarker
        << ": an import was cut short; repair leaves it: run the same import again\n";
  if (problems == 0) {
    out << "The check finds no problems: nothing to repair.\n";
    return 0;
  }
  std::string error;
  const fs::path aside = aside_folder(error);
  if (!error.empty()) {
    err << "hollowfield: " << error << "\n";
    return kProblemsFound;
  }
  out << "Every file repair changes is copied first into " << aside.filename().string() << "/\n";
  bool refused = false;
  for (int i = 0; i < store::kFileCount; ++i) {
    if (found[i].empty()) continue;
    store::File& file = *store::all_files()[i];
    // The data file or its log named: both are mended; keys alone: rebuilt.
    bool data = false;
    for (const store::Problem& p : found[i])
      data = data || p.file == file.data_file_name() || p.file == std::string(file.name()) + ".LOG";
    out << file.name() << ":\n";
    store::RepairReport report;
    const int rc = store::repair_file(file, aside.string(), data, report);
    for (const std::string& line : report.lines) out << "  " << line << "\n";
    for (const store::RepairReport::Moved& m : report.moved) {
      out << "  what can still be read of record " << m.slot
          << " (the damage may lie in any of its fields):\n";
      print_fields(file, m.image, out);
    }
    if (rc) {
      out << "  could not be repaired: " << store::error_text_for(rc) << "\n";
      refused = true;
    }
    refused = refused || report.refused;
  }
  store::close_all();
  // The folder as the program will find it.
  std::vector<store::Problem> left;
  store::CheckTotals totals;
  const store::File* locked = nullptr;
  if (int rc = store::check_folder(left, totals, locked)) {
    err << "hollowfield: " << locked->name() << ": " << store::error_text_for(rc) << "\n";
    return kCouldNotCheck;
  }
  std::erase_if(left, [](const store::Problem& p) { return p.file == store::kImportMarker; });
  if (left.empty()) {
    out << "The check now finds no problems.\n";
    return refused ? kProblemsFound : 0;
  }
  out << "Problems left:\n";
  for (const store::Problem& p : left) out << "  " << store::describe(p) << "\n";
  return kProblemsFound;
}

}  // namespace app
