// The PDF printer: with HOLLOW_PRINTER=pdf:FOLDER each printer job (one
// report run) becomes a PDF file of its own in FOLDER, the printed page as
// a page printer would lay it out.
//
// The page: 80 columns and 66 lines at a fixed pitch, in a monospaced font
// that holds every character of code page 437 the reports print (embedded
// in the file), inside half-inch margins on US Letter, or on A4 with
// HOLLOW_PAPER=a4. CR returns to column 1, LF moves down a line (keeping the
// column), FF starts a new page, and so does a line feed from the 66th line;
// a character past the 80th column goes on at column 1 of the next line.
// Other control bytes take a column and print nothing. A page with nothing
// but blanks on it is not written, and a job with no page written leaves no
// file.
//
// The file is named after the report and the time its job began,
// FOLDER/PACKREP-2026-06-15-093012.pdf; a name already taken gets -2, -3,
// ... before ".pdf". FOLDER is made when missing. Until the job ends its
// file has no name in the folder (or a hidden temporary one), so that no
// half-written PDF ever stands under the final name. A folder that cannot be
// made or written, or a disk that fills, is a printer fault: the fault box
// asks to retry (the whole file is written again), ignore (the job is
// dropped) or abort.
#pragma once

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace reports {

// Whether this build writes PDF files (it was built with cairo).
bool pdf_supported();

constexpr int kPageColumns = 80;
constexpr int kPageLines = 66;

// One page as printed: kPageLines lines of code page 437 text, each without
// its trailing blanks.
using Page = std::vector<std::string>;

// Lays printer bytes out on pages the way a page printer does.
class PageSetter {
 public:
  void feed(std::string_view cp437);
  // The pages that have something printed on them, in order, the page in
  // progress included.
  std::vector<Page> pages() const;

 private:
  void new_line();
  void new_page();
  void put(char c);

  std::vector<Page> done_;
  Page page_ = Page(kPageLines);
  bool page_inked_ = false;
  int line_ = 0;
  int column_ = 0;
};

enum class Paper { kLetter, kA4 };
// The paper HOLLOW_PAPER names: "a4" (either case) is A4, anything else US
// Letter.
Paper paper_setting();

// What the document says about itself.
struct PdfInfo {
  std::string title;
  std::string creator;
  std::time_t created = 0;
};

// Writes `pages` as a PDF document to `fd` (from where it stands). Returns
// 0, or the errno of what failed (ENOSPC for a full disk; ENOENT when no
// font holds the characters; EIO for any other failure of the writer).
int write_pdf(const std::vector<Page>& pages, Paper paper, const PdfInfo& info, int fd);

// The job's file name without its folder: NAME-yyyy-mm-dd-hhmmss.pdf in
// local time, with -N before ".pdf" for the N-th (N > 1) name tried.
std::string pdf_file_name(std::string_view report, std::time_t started, int nth);

// The job, as the printer channel runs it (printer.cpp).
void pdf_begin_job(std::string folder, std::string report);
void pdf_print(std::string_view cp437);
// Writes the file and gives it its name, asking the user on a fault.
void pdf_end_job();
// Drops an unfinished job without writing it.
void pdf_drop_job();

// The clock the file names and the document's date are read from: the
// system clock unless a test sets its own. Null restores the system clock.
using WallClock = std::time_t (*)();
void set_pdf_clock(WallClock clock);

}  // namespace reports
