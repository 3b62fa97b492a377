// The in-memory terminal of the tests.
#include "screen/memory_terminal.h"

#include <cstdio>

namespace screen {

MemoryTerminal& MemoryTerminal::keys(std::initializer_list<int> codes) {
  for (int c : codes) script_.push_back(c);
  return *this;
}

MemoryTerminal& MemoryTerminal::key(int code) {
  script_.push_back(code);
  return *this;
}

MemoryTerminal& MemoryTerminal::type(std::string_view text) {
  // Going through unsigned char keeps bytes above 127 positive key codes; where char is signed,
  // byte 0xFF would otherwise become -1 and be taken for kPause.
  for (char c : text) script_.push_back(static_cast<unsigned char>(c));
  return *this;
}

MemoryTerminal& MemoryTerminal::pause() {
  script_.push_back(kPause);
  return *this;
}

std::size_t MemoryTerminal::pending() const {
  std::size_t n = 0;
  for (int k : script_)
    if (k != kPause) ++n;
  return n;
}

void MemoryTerminal::present(const Display& display) {
  shown_ = display;
  ++presents_;
}

int MemoryTerminal::read_key() {
  waits_.push_back(shown_);
  while (!script_.empty() && script_.front() == kPause) script_.pop_front();
  // Leading pauses are gone by now, so a script that held nothing but pauses ends here too.
  if (script_.empty()) throw ScriptExhausted();
  int k = script_.front();
  script_.pop_front();
  return k;
}

// A pause at the front hides the keys behind it until read_key() drops it. With 65, a pause and 66
// queued, this is true, turns false once 65 is read, and the next read_key() still returns 66.
bool MemoryTerminal::key_waiting() { return !script_.empty() && script_.front() != kPause; }

std::string MemoryTerminal::row_text(int r) const { return row_text(shown_, r); }

std::string MemoryTerminal::row_text(const Display& d, int r) {
  // A row off the screen gives an empty string, not a row of blanks.
  if (r < 1 || r > kRows) return {};
  std::string bytes;
  for (const Cell& c : d.cells[r - 1]) bytes += static_cast<char>(c.ch);
  return cp437_to_utf8(bytes);
}

std::string MemoryTerminal::row_attrs(int r) const {
  if (r < 1 || r > kRows) return {};
  std::string out;
  char buf[4];
  for (int c = 0; c < kCols; ++c) {
    std::snprintf(buf, sizeof buf, "%02X", shown_.cells[r - 1][c].attr);
    if (c > 0) out += ' ';
    out += buf;
  }
  return out;
}

std::string MemoryTerminal::dump_text() const {
  std::string out;
  for (int r = 1; r <= kRows; ++r) {
    out += row_text(r);
    out += '\n';
  }
  return out;
}

}  // namespace screen
