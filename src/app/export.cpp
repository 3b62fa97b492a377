// `hollowfield export`: every record file as a CSV file for spreadsheets.
//
// A field's column is headed by its name as the program names it
// ("CPR.LAST"). Text loses its padding blanks and goes from code page 437 to
// UTF-8; numbers are plain digits (pack numbers, dens, ages, money in whole
// dollars); dates are yyyy-mm-dd and times hh:mm; ZIP codes and telephone
// numbers are written as the forms show them, so their leading zeros stay.
// A date, time, ZIP code or telephone number never entered is left empty.
// Text that a spreadsheet would run as a formula gets a leading apostrophe
// unless the export is raw.
//
// All or nothing: every data file is checked and its records put in order
// before anything is written; each CSV file is then written, record by
// record, to a temporary file of its own in the folder, created exclusively
// and synced, and only when all eight are written do they take the places
// of the files of their names (a symbolic link there is replaced, never
// followed). On any failure the temporary files go and the previous files
// stay as they were.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>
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
  kPlain,         // text as it stands, a number as digits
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

// One column of a file: where its field lies and how it is written,
// resolved once for the whole file.
struct Column {
  std::uint16_t offset;
  std::uint16_t bytes;
  FieldType type;
  Shape shape;
};

// Code page 437 bytes as UTF-8, a table entry a byte.
struct Utf8Byte {
  std::uint8_t length;
  char bytes[3];
};

struct Utf8Table {
  Utf8Byte of[256];
  Utf8Table() {
    for (int b = 0; b < 256; ++b) {
      // A byte never typed is a blank, not a NUL in the CSV.
      const std::string s = screen::cp437_to_utf8(std::string(1, b == 0 ? ' ' : char(b)));
      of[b].length = static_cast<std::uint8_t>(s.size());
      std::memcpy(of[b].bytes, s.data(), s.size());
    }
  }
};

const Utf8Table& utf8_table() {
  static const Utf8Table table;
  return table;
}

// Appends the text of a text field: padding blanks gone, UTF-8.
void append_text(std::string& out, const unsigned char* p, std::size_t bytes) {
  while (bytes > 0 && (p[bytes - 1] == ' ' || p[bytes - 1] == '\0')) --bytes;
  std::size_t plain = 0;  // the leading run of printable ASCII, copied as it is
  while (plain < bytes && p[plain] >= 0x20 && p[plain] < 0x7F) ++plain;
  out.append(reinterpret_cast<const char*>(p), plain);
  const Utf8Table& table = utf8_table();
  for (std::size_t i = plain; i < bytes; ++i) {
    const Utf8Byte& u = table.of[p[i]];
    out.append(u.bytes, u.length);
  }
}

void append_digits(std::string& out, std::int64_t v, int width = 0) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
  for (int pad = width - static_cast<int>(end - digits); pad > 0; --pad) out += '0';
  out.append(digits, end);
}

void append_iso_date(std::string& out, std::int64_t date_number) {
  int y = 0, m = 0, d = 0;
  store::date_parts(date_number, y, m, d);
  append_digits(out, y, 4);
  out += '-';
  append_digits(out, m, 2);
  out += '-';
  append_digits(out, d, 2);
}

void append_clock_time(std::string& out, std::int64_t hours, std::int64_t minutes) {
  append_digits(out, hours, 2);
  out += ':';
  append_digits(out, minutes, 2);
}

bool all_digits(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Appends the value of a field to `out`, unquoted.
void append_value(std::string& out, const Column& c, const unsigned char* record) {
  const unsigned char* p = record + c.offset;
  if (c.type == FieldType::kText) {
    const std::size_t from = out.size();
    append_text(out, p, c.bytes);
    if (c.shape == Shape::kPlain || out.size() == from) return;
    const std::string text = out.substr(from);
    if (c.shape == Shape::kDateText) {
      if (const std::int64_t date = store::date_from_yymmdd(text)) {
        out.resize(from);
        append_iso_date(out, date);
      }  // not a date: as it was typed
    } else if (c.shape == Shape::kTimeText && text.size() == 4 && all_digits(text)) {
      const int hours = (text[0] - '0') * 10 + (text[1] - '0');
      const int minutes = (text[2] - '0') * 10 + (text[3] - '0');
      if (hours < 24 && minutes < 60) {
        out.resize(from);
        append_clock_time(out, hours, minutes);
      }
    }
    return;
  }
  const std::int64_t v = store::schema::packed_value(p, c.bytes);
  if (c.shape == Shape::kPlain) return append_digits(out, v);
  if (v == 0) return;  // never entered
  switch (c.shape) {
    case Shape::kDateNumber: return append_iso_date(out, v);
    case Shape::kHoursMinutes: return append_clock_time(out, v / 100, v % 100);
    case Shape::kZip: out += screen::format_number(kZipPicture, v); return;
    case Shape::kPhone: out += screen::format_number(kPhonePicture, v); return;
    default: return append_digits(out, v);
  }
}

// A file's CSV text, made a record at a time.
class CsvMaker {
 public:
  CsvMaker(const store::File& file, bool raw) : raw_(raw) {
    const store::schema::FileDef& def = store::schema::file_def(file.index());
    for (int i = 0; i < def.field_count; ++i) {
      const FieldDef& f = def.fields[i];
      const std::string name = csv::column_name(def, i);
      Shape shape = Shape::kPlain;
      for (const FieldShape& s : kShapes)
        if (name == s.field) shape = s.shape;
      columns_.push_back({f.offset, f.bytes, f.type, shape});
      names_.push_back(name);
    }
  }

  void header(std::string& out) const { out += csv::row(names_); }

  void record(std::string& out, const unsigned char* record) {
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      if (i) out += ',';
      value_.clear();
      append_value(value_, columns_[i], record);
      csv::append_field(out, value_, !raw_ && columns_[i].type == FieldType::kText);
    }
    out += "\r\n";
  }

 private:
  bool raw_;
  std::vector<Column> columns_;
  std::vector<std::string> names_;
  std::string value_;  // one value before it is quoted, reused
};

std::string reason(int error) { return std::strerror(error); }

// One CSV file being written: a temporary file in the export folder,
// written through a buffer of its own.
class CsvFile {
 public:
  CsvFile() { buffer_.reserve(kBuffer + 4096); }
  ~CsvFile() { discard(); }
  CsvFile(const CsvFile&) = delete;
  CsvFile& operator=(const CsvFile&) = delete;

  // Creates the temporary file beside `target`. 0, or the errno.
  int create(const fs::path& target) {
    target_ = target;
    std::string leaf = ".";
    leaf += target.filename().string();
    leaf += ".XXXXXX";
    std::string name = (target.parent_path() / leaf).string();
    fd_ = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd_ < 0) return errno;
    temp_ = name;
    // mkostemp makes the file readable by its owner only; an export is as
    // readable as any file the user makes.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (::fchmod(fd_, 0666 & ~mask) != 0) return errno;
    return 0;
  }

  std::string& buffer() { return buffer_; }
  // Writes the buffer out once it holds enough. 0, or the errno.
  int drain() { return buffer_.size() >= kBuffer ? flush() : 0; }
  // Writes what is left and starts the system writing the file to disk.
  // 0, or the errno.
  int finish() {
    if (int e = flush()) return e;
    (void)::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);  // a head start for sync()
    return 0;
  }
  // Waits until the file is on disk, and closes it. 0, or the errno.
  int sync() {
    while (::fsync(fd_) != 0)
      if (errno != EINTR) return errno;
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) return errno;
    return 0;
  }

  const fs::path& target() const { return target_; }
  const std::string& temp() const { return temp_; }
  // The temporary name no longer names a file of ours.
  void forget_temp() { temp_.clear(); }
  // Closes and removes the temporary file, if there is one.
  void discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
  }

 private:
  static constexpr std::size_t kBuffer = 64 * 1024;

  int flush() {
    const char* p = buffer_.data();
    std::size_t left = buffer_.size();
    while (left > 0) {
      const ssize_t n = ::write(fd_, p, left);
      if (n < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      p += n;
      left -= static_cast<std::size_t>(n);
    }
    buffer_.clear();
    return 0;
  }

  int fd_ = -1;
  fs::path target_;
  std::string temp_;
  std::string buffer_;
};

// Puts the written files in the places of the files of their names, all or
// none. Where the file system can, each is exchanged with the file it
// replaces, which stays under the temporary name until every exchange has
// been made, so that a failure part-way can put every previous file back.
// 0, or the errno of the rename that failed, with `failed` naming its file.
int put_in_place(std::vector<CsvFile>& files, const fs::path& folder, fs::path& failed) {
  enum class Done { kNothing, kExchanged, kNew, kReplaced };
  std::vector<Done> done(files.size(), Done::kNothing);
  int error = 0;
  std::size_t i = 0;
  for (; i < files.size(); ++i) {
    CsvFile& f = files[i];
    struct stat st;
    const bool exists = ::lstat(f.target().c_str(), &st) == 0;
    if (exists &&
        ::renameat2(AT_FDCWD, f.temp().c_str(), AT_FDCWD, f.target().c_str(), RENAME_EXCHANGE) ==
            0) {
      done[i] = Done::kExchanged;  // the previous file now has the temporary name
      continue;
    }
    if (!exists &&
        ::renameat2(AT_FDCWD, f.temp().c_str(), AT_FDCWD, f.target().c_str(), RENAME_NOREPLACE) ==
            0) {
      done[i] = Done::kNew;
      f.forget_temp();
      continue;
    }
    // A file system that exchanges nothing (EINVAL): a plain rename, which
    // cannot be undone, but which nothing found in the way before writing.
    if ((errno == EINVAL || errno == ENOSYS) &&
        ::rename(f.temp().c_str(), f.target().c_str()) == 0) {
      done[i] = exists ? Done::kReplaced : Done::kNew;
      f.forget_temp();
      continue;
    }
    error = errno;
    failed = f.target();
    break;
  }
  if (error) {
    // Back as it was: the previous files in their places, the new ones gone.
    for (std::size_t j = 0; j < i; ++j) {
      CsvFile& f = files[j];
      if (done[j] == Done::kExchanged)
        (void)::renameat2(AT_FDCWD, f.temp().c_str(), AT_FDCWD, f.target().c_str(),
                          RENAME_EXCHANGE);
      else if (done[j] == Done::kNew)
        ::unlink(f.target().c_str());
    }
  }
  for (CsvFile& f : files) f.discard();  // the previous files, or the unused new ones
  if (!error) {
    // The new names made durable, as the files' contents already are.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      (void)::fsync(dir);
      ::close(dir);
    }
  }
  return error;
}

}  // namespace

int export_files(const std::string& folder, bool raw, std::ostream& out, std::ostream& err) {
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
  // Every file is checked and ordered before anything is written. A data
  // file missing or empty beside the others is refused: an export with
  // that file's records left out would pass for a whole one.
  for (int i = 0; i < store::kFileCount; ++i) {
    const store::File& file = *store::all_files()[i];
    std::string why;
    if (int rc = reader.order(file, why)) {
      err << "hollowfield: " << why << "; nothing exported";
      if (rc == store::err::kFileNotFound)
        err << " (restore it from your backup, or start hollowfield once here to create it "
               "empty)";
      err << "\n";
      return 1;
    }
  }

  std::vector<CsvFile> files(store::kFileCount);
  for (int i = 0; i < store::kFileCount; ++i) {
    const fs::path target = to / (std::string(store::all_files()[i]->name()) + ".csv");
    std::error_code ec;
    if (fs::is_directory(fs::symlink_status(target, ec))) {
      err << "hollowfield: cannot write " << target.string()
          << ": a folder of that name is in the way; nothing exported\n";
      return 1;
    }
  }
  // The folder and any folders above it that are not there yet; removed
  // again when the export fails.
  std::vector<fs::path> made;
  for (fs::path p = to; !p.empty() && !fs::exists(p); p = p.parent_path()) {
    made.push_back(p);
    if (p == p.parent_path()) break;
  }
  std::error_code ec;
  fs::create_directories(to, ec);
  if (ec) {
    err << "hollowfield: cannot make the folder " << to.string() << ": " << ec.message() << "\n";
    return 1;
  }
  auto fail = [&](const fs::path& name, int error) {
    for (CsvFile& f : files) f.discard();
    for (const fs::path& p : made) fs::remove(p, ec);  // deepest first; only empty ones
    err << "hollowfield: cannot write " << name.string() << ": " << reason(error)
        << "; nothing exported\n";
    return 1;
  };
  for (int i = 0; i < store::kFileCount; ++i) {
    const store::File& file = *store::all_files()[i];
    CsvFile& csv = files[i];
    const fs::path target = to / (std::string(file.name()) + ".csv");
    if (int e = csv.create(target)) return fail(target, e);
    CsvMaker maker(file, raw);
    maker.header(csv.buffer());
    int write_error = 0;
    std::string why;
    const int rc = reader.each_record(file, [&](const std::uint8_t* record) {
      maker.record(csv.buffer(), record);
      write_error = csv.drain();
      return write_error ? 1 : 0;
    }, why);
    if (write_error) return fail(target, write_error);
    if (rc) {
      for (CsvFile& f : files) f.discard();
      for (const fs::path& p : made) fs::remove(p, ec);
      err << "hollowfield: " << why << "; nothing exported\n";
      return 1;
    }
    if (int e = csv.finish()) return fail(target, e);
  }
  // Synced together at the end, the files' writes overlap.
  for (CsvFile& csv : files)
    if (int e = csv.sync()) return fail(csv.target(), e);
  fs::path failed;
  if (int e = put_in_place(files, to, failed)) return fail(failed, e);
  for (int i = 0; i < store::kFileCount; ++i) {
    const std::size_t n = reader.ordered(*store::all_files()[i]);
    out << (to / (std::string(store::all_files()[i]->name()) + ".csv")).string() << ": " << n
        << (n == 1 ? " record\n" : " records\n");
  }
  return 0;
}

}  // namespace app
