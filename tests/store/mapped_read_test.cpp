// The operating system's data and key files, read through a mapping: reads
// agree with the file across writes, growth, cutting and other handles; a
// file cut short behind the store's back gives a code, not a crash; a bus
// error that is no read of the store's still ends the program.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "store/env.h"
#include "store/store.h"
#include "support/temp_dir.h"

using namespace store;

namespace {

std::vector<std::uint8_t> pattern(std::size_t n, int seed) {
  std::vector<std::uint8_t> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(seed * 131 + i * 7 + (i >> 9));
  return v;
}

// The n bytes at offset as the handle reads them; got tells how many came.
std::vector<std::uint8_t> read_at(EnvFile& f, std::uint64_t offset, std::size_t n, std::size_t& got) {
  std::vector<std::uint8_t> out(n, 0xEE);
  EXPECT_EQ(f.read(offset, out.data(), n, got), 0);
  out.resize(got);
  return out;
}

// A handle maps its file once it has been read more than a few times.
void read_until_mapped(EnvFile& f) {
  std::uint8_t b[16];
  std::size_t got = 0;
  for (int i = 0; i < 100 && !f.cheap_reads(); ++i) ASSERT_EQ(f.read(0, b, sizeof b, got), 0);
  ASSERT_TRUE(f.cheap_reads());
}

std::vector<std::uint8_t> slice(const std::vector<std::uint8_t>& v, std::size_t from, std::size_t n) {
  return std::vector<std::uint8_t>(v.begin() + from, v.begin() + from + n);
}

TEST(MappedRead, ReadsAgreeWithTheFileThroughWritesGrowthAndCutting) {
  testing_support::TempDir dir;
  const std::string path = dir.file("T.DAT").string();
  std::unique_ptr<EnvFile> f;
  ASSERT_EQ(posix_env().open(path, Env::Mode::kCreate, f), 0);

  // Three pages, read in slot-sized and page-sized pieces.
  std::vector<std::uint8_t> file = pattern(3 * 4096, 1);
  ASSERT_EQ(f->write(0, file.data(), file.size()), 0);
  read_until_mapped(*f);
  std::size_t got = 0;
  EXPECT_EQ(read_at(*f, 4000, 181, got), slice(file, 4000, 181));
  EXPECT_EQ(read_at(*f, 8192, 4096, got), slice(file, 8192, 4096));

  // Rewritten in place by this handle and by another one: both are seen.
  std::vector<std::uint8_t> changed = pattern(300, 2);
  ASSERT_EQ(f->write(5000, changed.data(), changed.size()), 0);
  std::memcpy(file.data() + 5000, changed.data(), changed.size());
  {
    std::unique_ptr<EnvFile> other;
    ASSERT_EQ(posix_env().open(path, Env::Mode::kExisting, other), 0);
    std::vector<std::uint8_t> theirs = pattern(100, 3);
    ASSERT_EQ(other->write(100, theirs.data(), theirs.size()), 0);
    std::memcpy(file.data() + 100, theirs.data(), theirs.size());
  }
  EXPECT_EQ(read_at(*f, 0, 4096, got), slice(file, 0, 4096));
  EXPECT_EQ(read_at(*f, 4900, 500, got), slice(file, 4900, 500));

  // Grown past the first mapping (1 MiB) and read at its far end.
  std::vector<std::uint8_t> far = pattern(4096, 4);
  const std::uint64_t far_at = 3u << 20;
  ASSERT_EQ(f->write(far_at, far.data(), far.size()), 0);
  EXPECT_EQ(read_at(*f, far_at + 17, 181, got), slice(far, 17, 181));
  EXPECT_EQ(read_at(*f, 4096, 181, got), slice(file, 4096, 181));
  // The hole between reads as zeros; a read over the end stops there.
  EXPECT_EQ(read_at(*f, 2u << 20, 181, got), std::vector<std::uint8_t>(181, 0));
  read_at(*f, far_at + 4000, 181, got);
  EXPECT_EQ(got, 96u);

  // Cut back to 5000 bytes: what is left reads, what went reads as nothing.
  ASSERT_EQ(f->truncate(5000), 0);
  EXPECT_EQ(read_at(*f, 4800, 181, got), slice(file, 4800, 181));
  read_at(*f, 8192, 181, got);
  EXPECT_EQ(got, 0u);
  read_at(*f, far_at, 181, got);
  EXPECT_EQ(got, 0u);
}

// Another program cuts the file while this handle has it mapped: the bytes
// that went give a short read, as pread would, and what is left still reads.
TEST(MappedRead, AFileCutShortBehindTheHandleGivesAShortRead) {
  testing_support::TempDir dir;
  const std::string path = dir.file("C.DAT").string();
  std::unique_ptr<EnvFile> f;
  ASSERT_EQ(posix_env().open(path, Env::Mode::kCreate, f), 0);
  std::vector<std::uint8_t> file = pattern(4 * 4096, 5);
  ASSERT_EQ(f->write(0, file.data(), file.size()), 0);
  read_until_mapped(*f);
  std::size_t got = 0;
  EXPECT_EQ(read_at(*f, 12288, 181, got), slice(file, 12288, 181));

  ASSERT_EQ(::truncate(path.c_str(), 4096), 0);
  read_at(*f, 12288 + 200, 181, got);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(read_at(*f, 1000, 181, got), slice(file, 1000, 181));
}

// The same through the store: the records past the cut give code 36.
TEST(MappedRead, ARecordFileCutShortWhileOpenGivesInvalidDataFile) {
  testing_support::TempDir dir;
  set_durable(false);
  STAFFER.create();
  ASSERT_EQ(error_code(), 0);
  constexpr Position kRecords = 2000;  // 91 pages of 22 slots
  for (Position i = 1; i <= kRecords; ++i) {
    std::memset(STAFFER.buffer(), ' ', STAFFER.record_length());
    STF.LAST = "L" + std::to_string(1000000 + i);
    STAFFER.add();
    ASSERT_EQ(error_code(), 0);
  }
  STAFFER.close();
  set_durable(true);
  STAFFER.open();
  ASSERT_EQ(error_code(), 0);
  // One record a page: enough reads of the file for it to be mapped.
  for (Position p = 1; p <= kRecords; p += 22) {
    STAFFER.get(p);
    ASSERT_EQ(error_code(), 0);
    ASSERT_EQ(std::string(STF.LAST.bytes, 8), "L" + std::to_string(1000000 + p));
  }

  ASSERT_EQ(::truncate(dir.file("STAFFER.DAT").c_str(), 8192), 0);
  STAFFER.get(Position{1990});
  EXPECT_EQ(error_code(), err::kInvalidDataFile);
  STAFFER.get(Position{3});
  EXPECT_EQ(error_code(), 0);
  EXPECT_EQ(std::string(STF.LAST.bytes, 8), "L1000003");
  STAFFER.close();
}

// A bus error outside the store's reads reaches the handler that was in
// place before the store mapped a file (the terminal's, in the program), or
// ends the program when there was none.
TEST(MappedReadDeathTest, ABusErrorOutsideAReadIsNotSwallowed) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto map_a_file = [] {
    testing_support::TempDir dir;
    std::unique_ptr<EnvFile> f;
    if (posix_env().open(dir.file("B.DAT").string(), Env::Mode::kCreate, f) != 0) _exit(2);
    std::vector<std::uint8_t> bytes = pattern(4096, 6);
    std::size_t got = 0;
    if (f->write(0, bytes.data(), bytes.size()) != 0) _exit(3);
    for (int i = 0; i < 100 && !f->cheap_reads(); ++i)
      if (f->read(10, bytes.data(), 100, got) != 0) _exit(4);
    if (!f->cheap_reads()) _exit(5);
  };
  EXPECT_EXIT(
      {
        ::signal(SIGBUS, SIG_DFL);  // none before (a sanitizer has one of its own)
        map_a_file();
        ::raise(SIGBUS);
        _exit(0);
      },
      testing::KilledBySignal(SIGBUS), "");
  EXPECT_EXIT(
      {
        struct sigaction sa {};
        sa.sa_handler = [](int) { _exit(7); };
        sigemptyset(&sa.sa_mask);
        ::sigaction(SIGBUS, &sa, nullptr);
        map_a_file();
        ::raise(SIGBUS);
        _exit(0);
      },
      testing::ExitedWithCode(7), "");
}

}  // namespace
