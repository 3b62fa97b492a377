// Pieces of `hollowfield import` that are worth testing on their own.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

namespace app {

// The progress line of a long import on a terminal: nothing for its first
// second, then one line counting the rows, rewritten in place (at most ten
// times a second) and wiped at the end, so that what the import prints
// afterwards starts on a clean line.
class Progress {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  // Shows nothing unless `shown` (standard error is a terminal).
  Progress(std::ostream& out, bool shown, Clock clock = std::chrono::steady_clock::now);
  ~Progress();
  // `what` rows done ("checked 1200 rows", "added 300 of 999 records").
  void update(const char* doing, std::uint64_t done, std::uint64_t total = 0);
  // Wipes the line if one was shown.
  void finish();

 private:
  std::ostream& out_;
  bool shown_;
  Clock clock_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point last_{};
  std::size_t width_ = 0;  // of the line on the terminal, 0 when none
};

}  // namespace app
