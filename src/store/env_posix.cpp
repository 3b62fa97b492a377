// The Env of the operating system: POSIX descriptors, fdatasync, flock.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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

 private:
  int fd_;
};

class PosixEnv : public Env {
 public:
  int open(const std::string& path, Mode mode, std::unique_ptr<EnvFile>& file) override {
    int flags = O_RDWR | O_CLOEXEC;
    if (mode == Mode::kCreate) flags |= O_CREAT | O_TRUNC;
    int fd;
    do {
      fd = ::open(path.c_str(), flags, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return open_error(errno, path);
    file = std::make_unique<PosixFile>(fd);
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
