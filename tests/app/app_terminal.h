// The in-memory terminal of the start-up tests: it also keeps every display
// the program presented, so that a status line shown and then overwritten
// without any wait for a key can still be looked at.
#pragma once

#include <string>
#include <vector>

#include "screen/backend.h"
#include "screen/memory_terminal.h"
#include "support/screen_expect.h"

namespace app_test {

class FrameTerminal : public screen::MemoryTerminal {
 public:
  void present(const screen::Display& display) override {
    MemoryTerminal::present(display);
    frames.push_back(display);
  }
  std::vector<screen::Display> frames;
};

// Whether a text (UTF-8) stands anywhere on a display row.
inline bool row_has(const screen::Display& d, int row, const std::string& utf8) {
  return testing_support::row_utf8(d, row).find(utf8) != std::string::npos;
}

}  // namespace app_test
