// `hollowfield export`: every record file as a CSV file for spreadsheets.
//
// A field's column is headed by its name as the program names it
// ("CPR.LAST"). Text loses its padding blanks and goes from code page 437 to
// UTF-8; numbers are plain digits (pack numbers, dens, ages, money in whole
// dollars); dates are yyyy-mm-dd and times hh:mm; ZIP codes and telephone
// numbers are written as the forms show them, so their leading zeros stay.
// A date, time, ZIP code or telephone number never entered is left empty.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "app/command_line.h"
#include "app/csv.h"
#include "screen/cp437.h"
#include "screen/picture.h"
#include "store/check.h"
#include "store/schema.h"
#include "store/store.h"

namespace app {

namespace {

namespace fs = std::filesystem;
using store::schema::FieldDef;
using store::schema::FieldType;

// How a field is written when its type alone does not say.
enum class Shape {
  kDateNumber,    // a date number
  kHoursMinutes,  // a number holding hours x 100 + minutes
  kDateText,      // text yymmdd
  kTimeText,      // text hhmm
  kZip,
  kPhone,
};

struct FieldShape {
  const char* field;  // "PAC.DATE"
  Shape shape;
};

constexpr FieldShape kShapes[] = {
    {"PAC.ZIP", Shape::kZip},          {"PAC.PHONE", Shape::kPhone},
    {"PAC.DATE", Shape::kDateNumber},  {"PAC.TIME", Shape::kHoursMinutes},
    {"STF.ZIP", Shape::kZip},          {"STF.PHONE", Shape::kPhone},
    {"CPR.ZIP", Shape::kZip},          {"CPR.PHONE", Shape::kPhone},
    {"CPR.RECVDDATE", Shape::kDateText}, {"CPR.RECVDTIME", Shape::kTimeText},
};

// The pictures the forms show ZIP codes and telephone numbers with.
constexpr screen::Picture kZipPicture = screen::pic::digits("99999-9999");
constexpr screen::Picture kPhonePicture = screen::pic::digits("(999)999-9999");

std::string iso_date(std::int64_t date_number) {
  int y = 0, m = 0, d = 0;
  store::date_parts(date_number, y, m, d);
  char out[48];
  std::snprintf(out, sizeof out, "%04d-%02d-%02d", y, m, d);
  return out;
}

std::string clock_time(int hours, int minutes) {
  char out[32];
  std::snprintf(out, sizeof out, "%02d:%02d", hours, minutes);
  return out;
}

// The text of a text field: padding blanks gone, UTF-8.
std::string text_of(const unsigned char* p, std::size_t bytes) {
  std::string s(reinterpret_cast<const char*>(p), bytes);
  for (char& c : s)
    if (c == '\0') c = ' ';  // a byte never typed: a blank, not a NUL in the CSV
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return screen::cp437_to_utf8(s);
}

bool all_digits(const std::string& s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

std::string value_of(const std::string& name, const FieldDef& f, const unsigned char* record) {
  const unsigned char* p = record + f.offset;
  const Shape* shape = nullptr;
  for (const FieldShape& s : kShapes)
    if (name == s.field) shape = &s.shape;
  if (f.type == FieldType::kText) {
    const std::string text = text_of(p, f.bytes);
    if (!shape || text.empty()) return text;
    if (*shape == Shape::kDateText) {
      const std::int64_t date = store::date_from_yymmdd(text);
      return date ? iso_date(date) : text;  // not a date: as it was typed
    }
    if (*shape == Shape::kTimeText && text.size() == 4 && all_digits(text)) {
      const int hours = std::stoi(text.substr(0, 2)), minutes = std::stoi(text.substr(2));
      if (hours < 24 && minutes < 60) return clock_time(hours, minutes);
    }
    return text;
  }
  const std::int64_t v = store::schema::packed_value(p, f.bytes);
  if (!shape) return std::to_string(v);
  if (v == 0) return "";  // never entered
  switch (*shape) {
    case Shape::kDateNumber: return iso_date(v);
    case Shape::kHoursMinutes:
      return clock_time(static_cast<int>(v / 100), static_cast<int>(v % 100));
    case Shape::kZip: return screen::format_number(kZipPicture, v);
    case Shape::kPhone: return screen::format_number(kPhonePicture, v);
    default: return std::to_string(v);
  }
}

std::string csv_of(const store::File& file, const std::vector<std::vector<std::uint8_t>>& records) {
  const store::schema::FileDef& def = store::schema::file_def(file.index());
  std::vector<std::string> names;
  for (int i = 0; i < def.field_count; ++i)
    names.push_back(std::string(def.prefix) + "." + def.fields[i].name);
  std::string out = csv::row(names);
  std::vector<std::string> values(names.size());
  for (const auto& record : records) {
    for (int i = 0; i < def.field_count; ++i)
      values[i] = value_of(names[i], def.fields[i], record.data());
    out += csv::row(values);
  }
  return out;
}

}  // namespace

int export_files(const std::string& folder, std::ostream& out, std::ostream& err) {
  const fs::path to = !folder.empty()                ? fs::path(folder)
                      : store::directory() == "." ? fs::path("export")
                                                  : fs::path(store::directory()) / "export";
  store::FolderReader reader;
  const store::File* refused = nullptr;
  if (int rc = reader.lock_all(refused)) {
    err << "hollowfield: " << refused->name() << ": " << store::error_text_for(rc) << "\n";
    return 1;
  }
  // In a folder without a single record file the user is most likely in
  // the wrong folder: eight empty exports would only hide that.
  bool any = false;
  for (int i = 0; i < store::kFileCount; ++i) any = any || reader.present(*store::all_files()[i]);
  if (!any) {
    err << "hollowfield: no record files here (PACK.DAT, CAMPER.DAT ...); run export in the "
           "camp's folder\n";
    return 1;
  }
  // Everything is read before anything is written.
  std::vector<std::string> texts;
  std::vector<std::size_t> counts;
  for (int i = 0; i < store::kFileCount; ++i) {
    const store::File& file = *store::all_files()[i];
    std::vector<std::vector<std::uint8_t>> records;
    std::string why;
    if (reader.records(file, records, why)) {
      err << "hollowfield: " << why << "\n";
      return 1;
    }
    texts.push_back(csv_of(file, records));
    counts.push_back(records.size());
  }
  std::error_code ec;
  fs::create_directories(to, ec);
  if (ec) {
    err << "hollowfield: cannot make the folder " << to.string() << ": " << ec.message() << "\n";
    return 1;
  }
  for (int i = 0; i < store::kFileCount; ++i) {
    const fs::path name = to / (std::string(store::all_files()[i]->name()) + ".csv");
    std::ofstream csv(name, std::ios::binary | std::ios::trunc);
    csv << texts[i];
    csv.close();
    if (!csv) {
      err << "hollowfield: cannot write " << name.string() << "\n";
      return 1;
    }
    out << name.string() << ": " << counts[i] << (counts[i] == 1 ? " record\n" : " records\n");
  }
  out.flush();
  return 0;
}

}  // namespace app
