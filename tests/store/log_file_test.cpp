// The operating system's log files, written through a mapping: what was
// written is in the file for any other reader, across the growth of the
// mapping, after emptying, and after the writer was killed.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "store/env.h"
#include "store/store.h"
#include "support/temp_dir.h"

using namespace store;

namespace {

constexpr std::size_t kRecord = 297;  // a CAMPER log record
constexpr int kRecords = 4000;        // past the first mapping of 1 MiB

std::vector<std::uint8_t> record(int i) {
  std::vector<std::uint8_t> r(kRecord);
  for (std::size_t k = 0; k < kRecord; ++k) r[k] = static_cast<std::uint8_t>(i * 31 + k);
  return r;
}

void write_records(EnvFile& log, int from, int count) {
  for (int i = from; i < from + count; ++i) {
    auto r = record(i);
    ASSERT_EQ(log.write(std::uint64_t(i) * kRecord, r.data(), r.size()), 0);
  }
}

// The records as a reader of the plain file sees them.
void expect_records(const std::string& path, int count) {
  std::unique_ptr<EnvFile> f;
  ASSERT_EQ(posix_env().open(path, Env::Mode::kExisting, f), 0);
  std::uint64_t size = 0;
  ASSERT_EQ(f->size(size), 0);
  ASSERT_GE(size, std::uint64_t(count) * kRecord);
  std::vector<std::uint8_t> got(kRecord);
  for (int i = 0; i < count; ++i) {
    std::size_t n = 0;
    ASSERT_EQ(f->read(std::uint64_t(i) * kRecord, got.data(), kRecord, n), 0);
    ASSERT_EQ(n, kRecord);
    ASSERT_EQ(got, record(i)) << "record " << i;
  }
}

TEST(LogFile, WritesReachTheFileAcrossGrowthAndEmptying) {
  testing_support::TempDir dir;
  const std::string path = dir.file("T.LOG").string();
  std::unique_ptr<EnvFile> log;
  ASSERT_EQ(posix_env().open_log(path, Env::Mode::kCreate, log), 0);
  write_records(*log, 0, kRecords);
  expect_records(path, kRecords);
  // Reads through the log's own handle agree.
  std::vector<std::uint8_t> got(kRecord);
  std::size_t n = 0;
  ASSERT_EQ(log->read(std::uint64_t(kRecords - 1) * kRecord, got.data(), kRecord, n), 0);
  EXPECT_EQ(got, record(kRecords - 1));
  ASSERT_EQ(log->sync(), 0);

  // Emptied, then written again from the start.
  ASSERT_EQ(log->truncate(0), 0);
  std::uint64_t size = 1;
  ASSERT_EQ(log->size(size), 0);
  EXPECT_EQ(size, 0u);
  write_records(*log, 0, 10);
  log.reset();
  expect_records(path, 10);
}

TEST(LogFile, WritesSurviveTheWriterBeingKilled) {
  testing_support::TempDir dir;
  const std::string path = dir.file("K.LOG").string();
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    std::unique_ptr<EnvFile> log;
    if (posix_env().open_log(path, Env::Mode::kCreate, log) != 0) _exit(2);
    for (int i = 0; i < kRecords; ++i) {
      auto r = record(i);
      if (log->write(std::uint64_t(i) * kRecord, r.data(), r.size()) != 0) _exit(3);
    }
    raise(SIGKILL);  // no unmapping, no close, no sync
    _exit(4);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << "child status " << status;
  expect_records(path, kRecords);
}

}  // namespace
