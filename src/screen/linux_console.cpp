// The Linux console's keyboard lights.
#include "screen/linux_console.h"

#include <linux/kd.h>
#include <sys/ioctl.h>

namespace screen::tty {

// A descriptor that refuses KDGKBLED leaves present_ false, which turns show_num_lock() and
// restore() into no-ops.
bool ConsoleLights::open(int fd) {
  char flags = 0;
  if (ioctl(fd, KDGKBLED, &flags) != 0) return false;
  fd_ = fd;
  present_ = true;
  flags_ = static_cast<unsigned char>(flags);
  return true;
}

bool ConsoleLights::num_lock_at_open() const { return (flags_ & K_NUMLOCK) != 0; }

void ConsoleLights::show_num_lock(bool on) const {
  if (!present_) return;
  // The flags are read afresh instead of taken from flags_, so that changes to the other lights
  // since open survive; only the K_NUMLOCK bit is altered before writing back.
  char flags = 0;
  if (ioctl(fd_, KDGKBLED, &flags) != 0) return;
  unsigned long f = static_cast<unsigned char>(flags);
  f = on ? (f | K_NUMLOCK) : (f & ~static_cast<unsigned long>(K_NUMLOCK));
  ioctl(fd_, KDSKBLED, f);
}

void ConsoleLights::restore() const {
  if (present_) set_console_flags(fd_, flags_);
}

void set_console_flags(int fd, unsigned long flags) { ioctl(fd, KDSKBLED, flags); }

}  // namespace screen::tty
