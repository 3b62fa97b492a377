// The progress line of `hollowfield import`.
#include <algorithm>
#include <string>

#include "app/import.h"

namespace app {

// start_ is read from the member clock_, which is declared before it and so is already set; the
// parameter has been moved from.
Progress::Progress(std::ostream& out, bool shown, Clock clock)
    : out_(out), shown_(shown), clock_(std::move(clock)), start_(clock_()) {}

Progress::~Progress() { finish(); }

void Progress::update(const char* doing, std::uint64_t done, std::uint64_t total) {
  if (!shown_) return;
  const auto now = clock_();
  if (now - start_ < std::chrono::seconds(1)) return;
  // The first line is not held back by this limit.
  if (width_ != 0 && now - last_ < std::chrono::milliseconds(100)) return;
  last_ = now;
  std::string line = std::string(doing) + " " + std::to_string(done);
  if (total) line += " of " + std::to_string(total);
  line += " rows";
  const std::size_t shown = line.size();
  // Blanks cover the tail of a longer earlier line.
  if (line.size() < width_) line.append(width_ - line.size(), ' ');
  out_ << '\r' << line << std::flush;
  width_ = std::max(width_, shown);
}

void Progress::finish() {
  // A second call does nothing, so the destructor may follow an explicit finish().
  if (width_ == 0) return;
  out_ << '\r' << std::string(width_, ' ') << '\r' << std::flush;
  width_ = 0;
}

}  // namespace app
