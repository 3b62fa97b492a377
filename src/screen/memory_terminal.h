// The in-memory terminal: a queued key script, recorded beeps, and the
// display read back as text rows and attributes, so that tests drive real
// procedures and look at what the user would see.
#pragma once

#include <deque>
#include <initializer_list>
#include <vector>
#include <stdexcept>
#include <string>
#include <string_view>

#include "screen/backend.h"
#include "screen/cp437.h"

namespace screen {

// Thrown by read_key() when the script has run out (a test that expected the
// procedure to return sooner).
struct ScriptExhausted : std::runtime_error {
  ScriptExhausted() : std::runtime_error("key script exhausted") {}
};

class MemoryTerminal : public Backend {
 public:
  // Queues key codes; type() queues each byte of a text as its key code.
  MemoryTerminal& keys(std::initializer_list<int> codes);
  MemoryTerminal& key(int code);
  MemoryTerminal& type(std::string_view text);
  // The keys queued after a pause are typed only once the program waits for
  // a key: until then key_waiting() is false (a report's keyboard check
  // leaves them for the caller).
  MemoryTerminal& pause();
  // Keys not read yet (pauses not counted).
  std::size_t pending() const;

  int beeps() const { return beeps_; }
  void reset_beeps() { beeps_ = 0; }
  int presents() const { return presents_; }

  // Row r (1-based) of the last presented display as text: code page 437
  // bytes shown as UTF-8, 80 characters.
  std::string row_text(int r) const;
  // The 80 attribute bytes of row r as two hex digits each, space-separated.
  std::string row_attrs(int r) const;
  // All 25 rows, one a line.
  std::string dump_text() const;
  const Display& shown() const { return shown_; }
  // Row r of any display as text (as row_text).
  static std::string row_text(const Display& display, int r);

  // The display as the user saw it at each wait for a key, in order: wait 0
  // is the screen on which the first key of the script was pressed. A wait
  // that found the script empty is recorded too.
  const std::vector<Display>& waits() const { return waits_; }
  void clear_waits() { waits_.clear(); }

  void present(const Display& display) override;
  int read_key() override;
  bool key_waiting() override;
  void beep() override { ++beeps_; }
  void set_num_lock(bool on) override { num_lock_ = on; }
  bool num_lock() const override { return num_lock_; }

 private:
  static constexpr int kPause = -1;
  std::deque<int> script_;
  std::vector<Display> waits_;
  Display shown_{};
  int beeps_ = 0;
  int presents_ = 0;
  bool num_lock_ = false;
};

}  // namespace screen
