// The PDF printer's job: the pages are laid out as the report prints them,
// and the file is written in one go when the job ends, unnamed (or under a
// hidden temporary name) until it is complete, then linked under its final
// name, which is never overwritten.
#include "reports/pdf_printer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "reports/printer.h"

namespace reports {

namespace {

namespace fs = std::filesystem;

struct PdfJob {
  bool active = false;
  std::string folder;
  std::string report;
  std::time_t started = 0;
  Paper paper = Paper::kLetter;
  PageSetter pages;
  bool checked = false;   // the folder took a file at the job's first byte
  bool ignoring = false;  // the user chose Ignore: the job is dropped
};

PdfJob job;
WallClock wall_clock = nullptr;

std::time_t now() { return wall_clock != nullptr ? wall_clock() : std::time(nullptr); }

// The file being written: open in the job's folder, with no name there
// (`path` empty) where the system allows it, else under a hidden name.
struct TempFile {
  int fd = -1;
  std::string path;

  TempFile() = default;
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  // Whatever was not given its final name goes.
  ~TempFile() {
    if (fd >= 0) ::close(fd);
    if (!path.empty()) ::unlink(path.c_str());
  }
};

bool unnamed_files_can_be_linked() { return ::access("/proc/self/fd", X_OK) == 0; }

// Makes the folder when missing and opens a new file in it.
int open_temp(const std::string& folder, TempFile& file) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return error.value();
  if (unnamed_files_can_be_linked()) {
    file.fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (file.fd >= 0) return 0;
    // Folders whose file system has no unnamed files take a named one.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return errno;
  }
  std::string name = folder + "/.hollowfield-XXXXXX.pdf";
  file.fd = ::mkostemps(name.data(), 4, O_CLOEXEC);
  if (file.fd < 0) return errno;
  file.path = name;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(file.fd, 0666 & ~mask);
  return 0;
}

// Gives the complete file the first free name of the job. Returns 0 or the
// errno of the failure.
int publish(TempFile& file, const PdfJob& done) {
  constexpr int kMostNames = 10000;
  bool named = false;
  for (int nth = 1; nth <= kMostNames && !named; ++nth) {
    const std::string final_name =
        done.folder + "/" + pdf_file_name(done.report, done.started, nth);
    int rc;
    if (file.path.empty()) {
      const std::string self = "/proc/self/fd/" + std::to_string(file.fd);
      rc = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, final_name.c_str(), AT_SYMLINK_FOLLOW);
    } else {
      rc = ::link(file.path.c_str(), final_name.c_str());
    }
    if (rc == 0) {
      named = true;  // a temporary name goes with the TempFile
      continue;
    }
    if (errno == EEXIST) continue;
    if (file.path.empty() || (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP))
      return errno;
    // A file system without hard links: renamed onto a name that is free.
    struct stat st;
    if (::lstat(final_name.c_str(), &st) == 0) continue;
    if (::rename(file.path.c_str(), final_name.c_str()) != 0) return errno;
    file.path.clear();
    named = true;
  }
  if (!named) return EEXIST;
  // The folder's entry for the new name is made to last too.
  const int dir = ::open(done.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return 0;
}

// Writes the job's whole file and names it. Returns 0 or the errno of the
// failure, after which nothing of the attempt is left in the folder.
int write_job(const PdfJob& done, const std::vector<Page>& pages) {
  TempFile file;
  if (const int error = open_temp(done.folder, file)) return error;
  char date[32];
  std::tm local{};
  ::localtime_r(&done.started, &local);
  std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S", &local);
  const PdfInfo info{.title = done.report + " " + date,
                     .creator = "Hollowfield",
                     .created = done.started};
  if (const int error = write_pdf(pages, done.paper, info, file.fd)) return error;
  if (::fsync(file.fd) != 0) return errno;
  return publish(file, done);
}

bool out_of_paper(int error) { return error == ENOSPC || error == EDQUOT; }

}  // namespace

void pdf_begin_job(std::string folder, std::string report) {
  job = PdfJob{};
  job.active = true;
  job.folder = folder.empty() ? std::string(".") : std::move(folder);
  job.report = std::move(report);
  job.started = now();
  job.paper = paper_setting();
}

void pdf_print(std::string_view cp437) {
  if (!job.active || job.ignoring) return;
  // The first byte finds out whether the folder takes a file, so that a
  // fault is told while the report prints, not only at its end.
  while (!job.checked) {
    TempFile probe;
    const int error = pdf_supported() ? open_temp(job.folder, probe) : ENOTSUP;
    if (error == 0) {
      job.checked = true;
    } else if (printer_fault(out_of_paper(error)) == FaultChoice::kIgnore) {
      job.ignoring = true;
      return;
    }
  }
  job.pages.feed(cp437);
}

void pdf_end_job() {
  if (!job.active) return;
  // The job leaves the channel before it is written, so that a program
  // ended at the fault box leaves nothing of it behind.
  const PdfJob done = std::move(job);
  job = PdfJob{};
  if (done.ignoring) return;
  const std::vector<Page> pages = done.pages.pages();
  if (pages.empty()) return;
  for (;;) {
    const int error = write_job(done, pages);
    if (error == 0) return;
    if (printer_fault(out_of_paper(error)) == FaultChoice::kIgnore) return;
  }
}

void pdf_drop_job() { job = PdfJob{}; }

void set_pdf_clock(WallClock clock) { wall_clock = clock; }

}  // namespace reports
