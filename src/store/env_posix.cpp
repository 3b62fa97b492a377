// The Env of the operating system: POSIX descriptors, fdatasync, flock,
// and logs written through a shared mapping.
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "store/env.h"
#include "store/store.h"

namespace store {

namespace {

// The store's code for an errno of an open.
int open_error(int e, const std::string& path) {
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

int write_error(int e) {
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

class PosixFile : public EnvFile {
 public:
  explicit PosixFile(int fd) : fd_(fd) {}
  ~PosixFile() override { ::close(fd_); }

  int read(std::uint64_t offset, void* data, std::size_t n, std::size_t& got) override {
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

  int write(std::uint64_t offset, const void* data, std::size_t n) override {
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
    return err::kOk;
  }

  int sync() override {
    while (::fdatasync(fd_) != 0) {
      if (errno == EINTR) continue;
      return write_error(errno);
    }
    return err::kOk;
  }

  int truncate(std::uint64_t size) override {
    while (::ftruncate(fd_, static_cast<off_t>(size)) != 0) {
      if (errno == EINTR) continue;
      return write_error(errno);
    }
    return err::kOk;
  }

  int size(std::uint64_t& size) override {
    struct stat st;
    if (::fstat(fd_, &st) != 0) return err::kReadFault;
    size = static_cast<std::uint64_t>(st.st_size);
    return err::kOk;
  }

  int lock() override {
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
  PosixLogFile(int fd, bool mappable) : PosixFile(fd), mappable_(mappable) {}
  ~PosixLogFile() override { unmap(); }

  int write(std::uint64_t offset, const void* data, std::size_t n) override {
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

  int sync() override {
    ready_end_ = 0;
    return PosixFile::sync();
  }

  int truncate(std::uint64_t size) override {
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
  int grow(std::uint64_t need) {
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
  int open(const std::string& path, Mode mode, std::unique_ptr<EnvFile>& file) override {
    int fd = -1;
    if (int rc = open_fd(path, mode, fd)) return rc;
    file = std::make_unique<PosixFile>(fd);
    return err::kOk;
  }

  int open_log(const std::string& path, Mode mode, std::unique_ptr<EnvFile>& file) override {
    int fd = -1;
    if (int rc = open_fd(path, mode, fd)) return rc;
    file = std::make_unique<PosixLogFile>(fd, reserves_blocks(fd));
    return err::kOk;
  }

  bool exists(const std::string& path) override {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
  }

  int remove(const std::string& path) override {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return write_error(errno);
    return err::kOk;
  }

  int rename(const std::string& from, const std::string& to) override {
    if (::rename(from.c_str(), to.c_str()) != 0) return write_error(errno);
    return err::kOk;
  }

  int sync_dir(const std::string& dir) override {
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
  static int open_fd(const std::string& path, Mode mode, int& fd) {
    int flags = O_RDWR | O_CLOEXEC | O_NOATIME;
    if (mode == Mode::kCreate) flags |= O_CREAT | O_TRUNC;
    for (;;) {
      fd = ::open(path.c_str(), flags, 0644);
      if (fd >= 0) return err::kOk;
      if (errno == EINTR) continue;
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

}  // namespace store
