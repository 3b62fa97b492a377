// Internal to the real terminal: what the Linux console does its own way.
//
// Its keyboard lights are set through ioctl, so that the Num Lock light can
// follow the program's Num Lock state and be put back at the end; its
// cursor shapes have sequences of its own where the terminal database names
// none.
#pragma once

#include <string_view>

namespace screen::tty {

// True for the terminal types of the Linux console ("linux", "linux-16color" ...).
inline bool is_linux_console(std::string_view term) { return term.starts_with("linux"); }

// The console's cursor shapes: block (insert mode), underline (overtype)
// and its default.
inline constexpr std::string_view kConsoleBlockCursor = "\x1b[?6c";
inline constexpr std::string_view kConsoleUnderlineCursor = "\x1b[?2c";
inline constexpr std::string_view kConsoleDefaultCursor = "\x1b[?0c";

// The keyboard lights of the console the program runs on.
class ConsoleLights {
 public:
  // Reads the keyboard flags of the console at `fd`; false (and no lights
  // are ever set) when `fd` is not a Linux console.
  bool open(int fd);
  bool present() const { return present_; }
  // Num Lock as it was at open, and all the flags as they were.
  bool num_lock_at_open() const;
  unsigned long flags_at_open() const { return flags_; }

  // Sets the Num Lock light, the other lights left as they are now.
  void show_num_lock(bool on) const;
  // Puts every light back as it was at open.
  void restore() const;

 private:
  int fd_ = -1;
  bool present_ = false;
  unsigned long flags_ = 0;  // the console's keyboard flags at open
};

// Sets the keyboard flags of the console at `fd`. Async-signal-safe (one
// ioctl), for the signal handlers that give the terminal back.
void set_console_flags(int fd, unsigned long flags);

}  // namespace screen::tty
