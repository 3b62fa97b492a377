// The PDF printer's page layout, its paper and its file names.
#include <cstdio>
#include <cstdlib>
#include <strings.h>

#include "reports/pdf_printer.h"

namespace reports {

void PageSetter::feed(std::string_view cp437) {
  for (const char c : cp437) {
    switch (c) {
      case '\r':
        column_ = 0;
        break;
      case '\n':
        new_line();
        break;
      case '\f':
        new_page();
        break;
      default: {
        // The cast matters where char is signed: a byte such as 0xC4 would be negative, test below
        // 0x20 and print as a blank.
        const auto b = static_cast<unsigned char>(c);
        put(b < 0x20 || b == 0x7F ? ' ' : c);
      }
    }
  }
}

std::vector<Page> PageSetter::pages() const {
  std::vector<Page> all = done_;
  // Works on a copy and leaves the page in progress open, so feeding can go on afterwards.
  if (page_inked_) all.push_back(page_);
  return all;
}

void PageSetter::new_line() {
  if (++line_ == kPageLines) new_page();
}

// The column is kept: a form feed after ten characters goes on at column_ 10 of the new page.
void PageSetter::new_page() {
  if (page_inked_) done_.push_back(std::move(page_));
  page_ = Page(kPageLines);
  page_inked_ = false;
  line_ = 0;
}

// A blank prints nothing: it neither marks the page nor rubs out what an
// earlier pass printed in its column.
void PageSetter::put(char c) {
  // The wrap waits for the next character, so a full 80-column line followed by CR LF moves down
  // one line, not two.
  if (column_ == kPageColumns) {
    column_ = 0;
    new_line();
  }
  if (c != ' ') {
    std::string& line = page_[static_cast<std::size_t>(line_)];
    // Lines grow only to reach a printed character: the first one at column_ 5 makes six bytes,
    // five of them blanks.
    if (line.size() <= static_cast<std::size_t>(column_))
      line.resize(static_cast<std::size_t>(column_) + 1, ' ');
    line[static_cast<std::size_t>(column_)] = c;
    page_inked_ = true;
  }
  ++column_;
}

Paper paper_setting() {
  const char* value = std::getenv("HOLLOW_PAPER");
  // The null test must come first, as strcasecmp needs a string.
  return value != nullptr && ::strcasecmp(value, "a4") == 0 ? Paper::kA4 : Paper::kLetter;
}

std::string pdf_file_name(std::string_view report, std::time_t started, int nth) {
  std::tm local{};
  ::localtime_r(&started, &local);
  char stamp[80];
  std::snprintf(stamp, sizeof stamp, "-%04d-%02d-%02d-%02d%02d%02d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  std::string name(report.empty() ? std::string_view("REPORT") : report);
  name += stamp;
  if (nth > 1) name += "-" + std::to_string(nth);
  return name + ".pdf";
}

}  // namespace reports
