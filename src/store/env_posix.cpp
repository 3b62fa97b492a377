// The Env of the operating system: POSIX descriptors, fdatasync, flock,
// small reads served from a read-only mapping, and logs written through a
// shared mapping.
#include <fcntl.h>
#include <setjmp.h>
#include <signal.h>
#include <linux/magic.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

#include "store/env.h"
#include "store/errors.h"

namespace store {

namespace {

// The store's code for an errno of an open.
[[nodiscard]] int open_error(int e, const std::string& path) {
  switch (e) {
    case ENOENT: {
      std::string dir = path.substr(0, path.find_last_of('/') == std::string::npos
                                           ? 0
                                           : path.find_last_of('/'));
      struct stat st;
      if (!dir.empty() && ::stat(dir.c_str(), &st) != 0) return err::kPathNotFound;
      return err::kFileNotFound;
    }
    case ENOTDIR: return err::kPathNotFound;
    case EMFILE:
    case ENFILE: return err::kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return err::kAccessDenied;
    case ENOMEM: return err::kInsufficientMemory;
    case ENOSPC:
    case EDQUOT: return err::kDiskFull;
    default: return err::kAccessDenied;
  }
}

[[nodiscard]] int write_error(int e) {
  switch (e) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return err::kDiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
    case EBADF: return err::kAccessDenied;
    case ENOMEM: return err::kInsufficientMemory;
    default: return err::kWriteFault;
  }
}

// Reads through a mapping fault (SIGBUS) where the system cannot bring a
// page in: an unreadable block, or the file cut short behind the store's
// back. Such reads are made under a guard: the handler below returns the
// fault to the guard, and the file reads the same bytes again with pread,
// which reports the failure as a code. A SIGBUS outside a guard goes on to
// the handler that was in place before (the terminal's, which puts the
// screen back before the program dies), or to the default action.
thread_local sigjmp_buf* t_guard = nullptr;
struct sigaction g_next_bus {};

void on_bus(int signo, siginfo_t* info, void* context) {
  if (sigjmp_buf* guard = t_guard) {
    t_guard = nullptr;
    siglongjmp(*guard, 1);
  }
  const struct sigaction next = g_next_bus;
  if (next.sa_flags & SA_SIGINFO) {
    if (next.sa_sigaction) {
      next.sa_sigaction(signo, info, context);
      return;
    }
  } else if (next.sa_handler != SIG_DFL && next.sa_handler != SIG_IGN) {
    next.sa_handler(signo);
    return;
  }
  ::signal(signo, SIG_DFL);
  ::raise(signo);
}

// Puts the guard's handler in place unless it is there already, keeping the
// one it covers. Checked whenever a file maps itself, so a handler installed
// since (the terminal's) is covered again. SA_NODEFER leaves SIGBUS
// unblocked while the handler runs, so leaving it by siglongjmp needs no
// saved signal mask (whose restoring would cost a system call a read).
bool ensure_bus_guard() {
  struct sigaction current {};
  if (::sigaction(SIGBUS, nullptr, &current) != 0) return false;
  if ((current.sa_flags & SA_SIGINFO) && current.sa_sigaction == on_bus) return true;
  g_next_bus = current;
  struct sigaction sa {};
  sa.sa_sigaction = on_bus;
  sa.sa_flags = SA_SIGINFO | SA_NODEFER | SA_ONSTACK;
  sigemptyset(&sa.sa_mask);
  return ::sigaction(SIGBUS, &sa, nullptr) == 0;
}

// Copies n bytes out of a mapping; false when a page could not be read.
bool guarded_copy(void* to, const void* from, std::size_t n) {
  sigjmp_buf here;
  if (sigsetjmp(here, 0) != 0) return false;
  t_guard = &here;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  std::memcpy(to, from, n);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  t_guard = nullptr;
  return true;
}

class PosixFile : public EnvFile {
 public:
  // `mapped_reads`: small reads are served from a read-only shared mapping
  // of the file, a memory copy instead of a system call each, once the
  // file has been read more than a few times. The system
  // keeps the mapping coherent with the file's writes; the mapping covers
  // the length the file is known to have (its size at the first read, then
  // what this handle wrote or cut), and reads past it go to pread.
  PosixFile(int fd, bool mapped_reads) : fd_(fd), mapped_reads_(mapped_reads) {}
  ~PosixFile() override {
    unmap_reads();
    ::close(fd_);
  }

  [[nodiscard]] int read(std::uint64_t offset, void* data, std::size_t n,
                         std::size_t& got) override {
    if (n <= kMappedReadMax && mapped_reads_ && (map_ || ++small_reads_ > kReadsBeforeMapping) &&
        mapped_read(offset, data, n)) {
      got = n;
      return err::kOk;
    }
    got = 0;
    auto* p = static_cast<char*>(data);
    while (got < n) {
      ssize_t r = ::pread(fd_, p + got, n - got, static_cast<off_t>(offset + got));
      if (r < 0) {
        if (errno == EINTR) continue;
        return errno == ENOMEM ? err::kInsufficientMemory : err::kReadFault;
      }
      if (r == 0) break;
      got += static_cast<std::size_t>(r);
    }
    return err::kOk;
  }

  [[nodiscard]] int write(std::uint64_t offset, const void* data, std::size_t n) override {
    const auto* p = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < n) {
      ssize_t r = ::pwrite(fd_, p + done, n - done, static_cast<off_t>(offset + done));
      if (r < 0) {
        if (errno == EINTR) continue;
        return write_error(errno);
      }
      if (r == 0) return err::kDiskFull;
      done += static_cast<std::size_t>(r);
    }
    if (known_ >= 0) known_ = std::max(known_, static_cast<std::int64_t>(offset + n));
    return err::kOk;
  }

  [[nodiscard]] int sync() override {
    while (::fdatasync(fd_) != 0) {
      if (errno == EINTR) continue;
      return write_error(errno);
    }
    return err::kOk;
  }

  [[nodiscard]] int truncate(std::uint64_t size) override {
    // Whatever the outcome, nothing past the new end is read through the
    // mapping again until the size has been asked anew.
    known_ = -1;
    populated_.clear();
    while (::ftruncate(fd_, static_cast<off_t>(size)) != 0) {
      if (errno == EINTR) continue;
      return write_error(errno);
    }
    return err::kOk;
  }

  [[nodiscard]] int size(std::uint64_t& size) override {
    struct stat st;
    if (::fstat(fd_, &st) != 0) return err::kReadFault;
    size = static_cast<std::uint64_t>(st.st_size);
    return err::kOk;
  }

  bool cheap_reads() const override { return map_ != nullptr; }

  void prefetch(std::uint64_t offset, std::size_t n) override {
    if (!map_ || known_ < 0 || offset + n > static_cast<std::uint64_t>(known_) ||
        offset + n > map_length_)
      return;
    for (std::uint64_t at = offset & ~std::uint64_t{63}; at < offset + n; at += 64)
      __builtin_prefetch(map_ + at);
  }

  [[nodiscard]] int lock() override {
    // flock belongs to the open file description: closing some other
    // descriptor of the same file does not drop it, as a classic fcntl lock
    // would be.
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      if (errno == EINTR) continue;
      if (errno == EWOULDBLOCK) return err::kFileLocked;
      return err::kSharingViolation;
    }
    return err::kOk;
  }

 protected:
  int fd_;

 private:
  // Reads up to a page long are the random reads of single slots and tree
  // pages; longer ones are runs read in order, where a system call per
  // read costs little and the file's pages need not join the mapping.
  static constexpr std::size_t kMappedReadMax = 4096;
  // A file opened for a few reads (its header, a look-up) is not mapped:
  // mapping and unmapping would cost more than the reads.
  static constexpr std::uint32_t kReadsBeforeMapping = 64;
  static constexpr std::uint64_t kMapStep = 1u << 20;
  static constexpr std::uint64_t kRegion = 64u << 10;  // pages entered together
  static constexpr std::uint64_t kPage = 4096;

  // The n bytes at offset from the mapping; false when they are to be read
  // with pread: past the known length, no mapping to be had, or a fault.
  bool mapped_read(std::uint64_t offset, void* data, std::size_t n) {
    if (known_ < 0) {
      struct stat st;
      if (::fstat(fd_, &st) != 0) return false;
      known_ = st.st_size;
    }
    if (offset + n > static_cast<std::uint64_t>(known_)) return false;
    if (offset + n > map_length_ && !map_reads(static_cast<std::uint64_t>(known_))) return false;
    populate(offset, n);
    if (guarded_copy(data, map_ + offset, n)) return true;
    // A page the system could not read: pread says what went wrong, and
    // the mapping is not used again.
    unmap_reads();
    mapped_reads_ = false;
    return false;
  }

  // Enters the pages of the regions holding [offset, offset + n) into the
  // mapping at their first read, a region in one call: much cheaper than
  // the page faults that would bring them in one by one. A region that
  // cannot be entered is left to fault in (under the guard) as it is read.
  void populate(std::uint64_t offset, std::size_t n) {
#ifdef MADV_POPULATE_READ
    if (!populate_works_) return;
    const std::uint64_t first = offset / kRegion, last = (offset + n - 1) / kRegion;
    if (populated_.size() <= last) populated_.resize(last + 1, false);
    for (std::uint64_t r = first; r <= last; ++r) {
      if (populated_[r]) continue;
      populated_[r] = true;
      const std::uint64_t from = r * kRegion;
      const std::uint64_t end = std::min<std::uint64_t>(
          from + kRegion, (static_cast<std::uint64_t>(known_) + kPage - 1) / kPage * kPage);
      if (::madvise(const_cast<std::uint8_t*>(map_) + from, end - from, MADV_POPULATE_READ) != 0 &&
          errno == EINVAL)
        populate_works_ = false;  // a system without it
    }
#else
    (void)offset;
    (void)n;
#endif
  }

  // Maps at least `length` bytes, twice the length mapped so far, so that a
  // growing file is mapped anew a few times only.
  bool map_reads(std::uint64_t length) {
    if (!ensure_bus_guard()) {
      mapped_reads_ = false;
      return false;
    }
    std::uint64_t want = std::max<std::uint64_t>(kMapStep, map_length_ * 2);
    while (want < length) want *= 2;
    void* p = map_ ? ::mremap(const_cast<std::uint8_t*>(map_), map_length_, want, MREMAP_MAYMOVE)
                   : ::mmap(nullptr, want, PROT_READ, MAP_SHARED, fd_, 0);
    if (p == MAP_FAILED) {
      unmap_reads();
      mapped_reads_ = false;
      return false;
    }
    map_ = static_cast<const std::uint8_t*>(p);
    map_length_ = want;
    return true;
  }

  void unmap_reads() {
    if (map_) ::munmap(const_cast<std::uint8_t*>(map_), map_length_);
    map_ = nullptr;
    map_length_ = 0;
    populated_.clear();
  }

  bool mapped_reads_;
  std::uint32_t small_reads_ = 0;  // made with pread before mapping
  const std::uint8_t* map_ = nullptr;
  std::uint64_t map_length_ = 0;  // bytes of address space mapped
  std::int64_t known_ = -1;       // the file's length as known; -1 to be asked
  std::vector<bool> populated_;   // regions entered into the mapping
  bool populate_works_ = true;
};

// A log written through a shared mapping of the file's first bytes: a write
// is a memory copy into the system's cache of the file, written out by the
// system as any written data is and kept when the program is killed.
//
// A write through a mapping that the system cannot serve is a fault the
// program would not survive, so before a length is mapped the file is
// extended over it with fallocate (no write ever needs a block the file
// system has not reserved), and before the copy the pages it touches are
// made present and writable with MADV_POPULATE_WRITE, which reports a
// failure (an unreadable block, say) as an error instead. Pages so prepared
// are trusted until the next sync (after which the system may write them out
// and drop them) or for a second. Where either call is not to be had, or
// fails, the writes go through pwrite instead.
class PosixLogFile : public PosixFile {
 public:
  PosixLogFile(int fd, bool mappable) : PosixFile(fd, false), mappable_(mappable) {}
  ~PosixLogFile() override { unmap(); }

  [[nodiscard]] int write(std::uint64_t offset, const void* data, std::size_t n) override {
    if (n == 0) return err::kOk;
    if (mappable_ && offset + n > mapped_)
      if (int rc = grow(offset + n)) return rc;
    if (mappable_ && !prepare(offset, n)) {
      unmap();
      mappable_ = false;
    }
    if (!mappable_) return PosixFile::write(offset, data, n);
    std::memcpy(map_ + offset, data, n);
    return err::kOk;
  }

  [[nodiscard]] int sync() override {
    ready_end_ = 0;
    return PosixFile::sync();
  }

  [[nodiscard]] int truncate(std::uint64_t size) override {
    unmap();
    return PosixFile::truncate(size);
  }

 private:
  static constexpr std::uint64_t kStep = 1u << 20;
  static constexpr std::uint64_t kPage = 4096;

  void unmap() {
    if (map_) ::munmap(map_, mapped_);
    map_ = nullptr;
    mapped_ = 0;
    ready_end_ = 0;
  }

  // Makes the pages of [offset, offset + n) present and writable, unless
  // they were lately; false when the system cannot.
  bool prepare(std::uint64_t offset, std::size_t n) {
    const std::uint64_t from = offset / kPage * kPage;
    const std::uint64_t to = (offset + n + kPage - 1) / kPage * kPage;
    const auto now = std::chrono::steady_clock::now();
    if (from >= ready_begin_ && to <= ready_end_ && now - ready_at_ < std::chrono::seconds(1))
      return true;
#ifdef MADV_POPULATE_WRITE
    if (::madvise(map_ + from, to - from, MADV_POPULATE_WRITE) != 0) return false;
    ready_begin_ = from;
    ready_end_ = to;
    ready_at_ = now;
    return true;
#else
    return false;
#endif
  }

  // Maps at least `need` bytes, a MiB more at a time (so a log that reaches
  // its bound of a few MiB stays about that long); falls back to pwrite
  // (mappable_ false) when the file system cannot reserve the blocks.
  [[nodiscard]] int grow(std::uint64_t need) {
    std::uint64_t length = std::max(need, mapped_ + kStep);
    length = (length + kStep - 1) / kStep * kStep;
    int r;
    do {
      r = ::fallocate(fd_, 0, 0, static_cast<off_t>(length));
    } while (r != 0 && errno == EINTR);
    if (r != 0) {
      if (errno == ENOSPC || errno == EDQUOT || errno == EFBIG) return err::kDiskFull;
      unmap();
      mappable_ = false;
      return err::kOk;
    }
    void* p = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
    unmap();
    if (p == MAP_FAILED) {
      mappable_ = false;
      return err::kOk;
    }
    map_ = static_cast<std::uint8_t*>(p);
    mapped_ = length;
    return err::kOk;
  }

  bool mappable_;
  std::uint8_t* map_ = nullptr;
  std::uint64_t mapped_ = 0;
  // The pages last made present and writable, and when.
  std::uint64_t ready_begin_ = 0, ready_end_ = 0;
  std::chrono::steady_clock::time_point ready_at_;
};

// Local file systems whose fallocate reserves real blocks, so that writes
// through a mapping of the reserved length cannot fail for want of space.
bool reserves_blocks(int fd) {
  struct statfs st;
  if (::fstatfs(fd, &st) != 0) return false;
  switch (static_cast<unsigned long>(st.f_type)) {
    case EXT4_SUPER_MAGIC:  // also ext2 and ext3
    case XFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
      return true;
    default:
      return false;
  }
}

class PosixEnv : public Env {
 public:
  [[nodiscard]] int open(const std::string& path, Mode mode,
                         std::unique_ptr<EnvFile>& file) override {
    int fd = -1;
    if (int rc = open_fd(path, mode, fd)) return rc;
    file = std::make_unique<PosixFile>(fd, true);
    return err::kOk;
  }

  [[nodiscard]] int open_log(const std::string& path, Mode mode,
                             std::unique_ptr<EnvFile>& file) override {
    int fd = -1;
    if (int rc = open_fd(path, mode, fd)) return rc;
    file = std::make_unique<PosixLogFile>(fd, reserves_blocks(fd));
    return err::kOk;
  }

  bool exists(const std::string& path) override {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
  }

  [[nodiscard]] int remove(const std::string& path) override {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return write_error(errno);
    return err::kOk;
  }

  [[nodiscard]] int rename(const std::string& from, const std::string& to) override {
    if (::rename(from.c_str(), to.c_str()) != 0) return write_error(errno);
    return err::kOk;
  }

  [[nodiscard]] int sync_dir(const std::string& dir) override {
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return open_error(errno, dir);
    int rc = err::kOk;
    while (::fsync(fd) != 0) {
      if (errno == EINTR) continue;
      // Some file systems cannot sync a folder; that is no failure of ours.
      if (errno != EINVAL && errno != EROFS) rc = write_error(errno);
      break;
    }
    ::close(fd);
    return rc;
  }

 private:
  // Reading leaves the access time alone where the owner may ask so: the
  // store reads its files constantly, and updating it costs each read.
  // Only regular files are taken: O_NONBLOCK keeps the open of a FIFO from
  // waiting for a writer, and a device is closed again before anything is
  // read from it (O_TRUNC is left to ftruncate, which a device would not
  // see). The flag has no effect on a regular file.
  [[nodiscard]] static int open_fd(const std::string& path, Mode mode, int& fd) {
    int flags = (mode == Mode::kReadOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC | O_NOATIME |
                O_NONBLOCK | O_NOCTTY;
    if (mode == Mode::kCreate) flags |= O_CREAT;
    if (mode == Mode::kCreateNew) flags |= O_CREAT | O_EXCL;
    for (;;) {
      fd = ::open(path.c_str(), flags, 0644);
      if (fd >= 0) {
        struct stat st;
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
          ::close(fd);
          fd = -1;
          return err::kNotAFile;
        }
        if (mode == Mode::kCreate) {
          while (::ftruncate(fd, 0) != 0) {
            if (errno == EINTR) continue;
            const int e = errno;
            ::close(fd);
            fd = -1;
            return write_error(e);
          }
        }
        return err::kOk;
      }
      if (errno == EINTR) continue;
      if (errno == EISDIR) return err::kNotAFile;
      if (errno == EEXIST && mode == Mode::kCreateNew) return err::kSharingViolation;
      if (errno == EPERM && (flags & O_NOATIME)) {
        flags &= ~O_NOATIME;  // not the file's owner
        continue;
      }
      return open_error(errno, path);
    }
  }
};

Env* g_env = nullptr;

}  // namespace

Env& posix_env() {
  static PosixEnv env;
  return env;
}

void set_env(Env* env) { g_env = env; }

Env& env() { return g_env ? *g_env : posix_env(); }

int read_whole(EnvFile& file, std::vector<std::uint8_t>& bytes) {
  std::uint64_t size = 0;
  if (int rc = file.size(size)) return rc;
  bytes.resize(static_cast<std::size_t>(size));
  std::size_t got = 0;
  if (int rc = file.read(0, bytes.data(), bytes.size(), got)) return rc;
  bytes.resize(got);
  return err::kOk;
}

}  // namespace store
