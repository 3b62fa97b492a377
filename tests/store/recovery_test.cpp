// Opening after a crash: a data file that lost records while a change was in
// its log, and log records whose checksums hold but whose fields cannot
// belong to the file, stop the open with INVALID DATA FILE and leave the
// data file as it was; sound logs are replayed.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <set>

#include "model.h"
#include "store/check.h"
#include "store/checksum.h"
#include "store/env.h"
#include "store/file_impl.h"
#include "store/format.h"
#include "store/records.h"
#include "support/memory_env.h"

using namespace store;
using namespace store_model;

namespace {

constexpr const char* kData = "mem/CAMPER.DAT";
constexpr const char* kLog = "mem/CAMPER.LOG";
constexpr std::size_t kRecord = format::kLogRecordHeader + sizeof(CamperRecord);  // of CAMPER

// What the file check says the next start does with CAMPER (0 it goes on,
// else the code it stops with), and the lines it prints.
int check_says(std::string& told) {
  FolderReader reader;
  const File* refused = nullptr;
  EXPECT_EQ(reader.lock_all(refused), 0);
  std::vector<Problem> problems;
  CheckTotals totals;
  const int start = reader.check(CAMPER, problems, totals);
  told.clear();
  for (const Problem& p : problems) told += describe(p) + "\n";
  return start;
}

class RecoveryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_dir_ = directory();
    set_env(&env_);
    set_directory("mem");
    set_durable(true);
  }
  void TearDown() override {
    close_all();
    set_env(nullptr);
    set_directory(saved_dir_);
  }

  // CAMPER with `records` campers checkpointed, then three records of the
  // first page rewritten, in its log when the program is killed (slots 1,
  // 5 and 9 written, in that order). The model holds every change.
  Records crash_with_log(int records) {
    CAMPER.create();
    EXPECT_EQ(error_code(), 0);
    std::mt19937 rng(21);
    Records model;
    add_campers(rng, model, records);
    CAMPER.close();
    CAMPER.open();
    EXPECT_EQ(error_code(), 0);
    for (Position slot : {1u, 5u, 9u}) {
      Change c;
      c.kind = Change::kPut;
      c.position = slot;
      c.image = random_camper(rng, number_of(model[slot]));
      Position added = 0;
      EXPECT_EQ(perform(c, added), 0);
      commit(c, added, model);
    }
    disk_->crash(FaultEnv::Crash::kKeepAll);
    close_all();
    return model;
  }

  FaultEnv env_;
  FaultEnv* disk_ = &env_;  // the one in use
  std::string saved_dir_;
};

// The damage comes after the kill, before the next start: the records the
// header counts are not all in the file any more.
TEST_F(RecoveryTest, DataFileThatLostRecordsAfterACrashIsRefusedAndLeftAlone) {
  struct Damage {
    const char* what;
    std::function<void(std::vector<std::uint8_t>&)> change;
  };
  const std::size_t page = format::kPageSize;
  const Damage cases[] = {
      {"cut at a page boundary", [&](auto& d) { d.resize(d.size() / page / 2 * page); }},
      {"cut to its header", [&](auto& d) { d.resize(format::kDataStart); }},
      {"a page of zeros", [&](auto& d) { std::fill_n(d.begin() + 5 * page, page, 0); }},
      {"a slot's byte flipped", [&](auto& d) { d[7 * page + 100] ^= 0x20; }},
  };
  for (const Damage& c : cases) {
    SCOPED_TRACE(c.what);
    FaultEnv disk;
    disk_ = &disk;
    set_env(&disk);
    crash_with_log(300);
    std::vector<std::uint8_t> damaged = disk.contents(kData);
    c.change(damaged);
    disk.set_contents(kData, damaged);
    const std::vector<std::uint8_t> log = disk.contents(kLog);
    for (int attempt = 0; attempt < 2; ++attempt) {
      CAMPER.open();
      EXPECT_EQ(error_code(), err::kInvalidDataFile);
      EXPECT_EQ(error_text(), "INVALID DATA FILE");
      EXPECT_FALSE(CAMPER.is_open());
      EXPECT_EQ(disk.contents(kData), damaged) << "the data file was changed";
      EXPECT_EQ(disk.contents(kLog), log) << "the log was changed";
    }
    close_all();
    set_env(&env_);
    disk_ = &env_;
  }
}

TEST_F(RecoveryTest, SoundLogAfterACrashIsReplayed) {
  Records model = crash_with_log(300);
  CAMPER.open();
  ASSERT_EQ(error_code(), err::kKeyFileMustBeRebuilt);
  CAMPER.build();
  ASSERT_EQ(error_code(), 0) << error_text();
  EXPECT_EQ(read_all(CAMPER), model);
  EXPECT_TRUE(matches(CAMPER, model));
}

// Rewrites a log with a field changed and every checksum made good again:
// the header's, and each record's, seeded by the header's.
std::vector<std::uint8_t> forge(std::vector<std::uint8_t> log, std::size_t at, std::size_t width,
                                std::uint64_t value) {
  for (std::size_t i = 0; i < width; ++i) log[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
  const std::uint32_t seed = crc32c(log.data() + 4, format::kLogHeader - 4);
  format::put32(log.data(), seed);
  for (std::size_t r = format::kLogHeader; r + kRecord <= log.size(); r += kRecord) {
    std::uint8_t* p = log.data() + r;
    // Records past the log's own (zeros, or an older generation) stay unsealed.
    bool blank = true;
    for (std::size_t i = 0; i < kRecord && blank; ++i) blank = p[i] == 0;
    if (blank) break;
    format::put32(p, crc32c(p + 4, kRecord - 4, seed));
  }
  return log;
}

// Each field of a log record (and of the log's header) set to values that
// cannot belong to the file, the checksums made good: the open fails with
// INVALID DATA FILE, promptly, and neither the data file nor the log grows
// or changes. Values a sound log could hold are replayed instead. The file
// check, reading the log with the open's reader, says the same beforehand.
TEST_F(RecoveryTest, LogRecordsWithValidChecksumsAndWildFieldsAreRefused) {
  Records model = crash_with_log(40);
  const std::vector<std::uint8_t> data = env_.contents(kData);
  const std::vector<std::uint8_t> log = env_.contents(kLog);
  ASSERT_GE(log.size(), format::kLogHeader + 3 * kRecord);
  const std::size_t second = format::kLogHeader + kRecord;  // writes slot 5
  struct Field {
    const char* what;
    std::size_t at;
    std::size_t width;
    std::vector<std::uint64_t> wild;           // must be refused
    std::function<bool(std::uint64_t)> sound;  // the values a sound log may hold
  };
  const Field fields[] = {
      {"record length in the header", format::log_header::kRecordLength, 4, {0, 280, 282, 0xFFFFFFFF},
       [](std::uint64_t v) { return v == 281; }},
      {"sequence number", second + format::log_record::kSequence, 4, {0, 1, 3, 0x7FFFFFFF, 0xFFFFFFFF},
       [](std::uint64_t v) { return v == 2; }},
      // 40 slots in the file: a record may write any of them, or the 41st.
      {"slot", second + format::log_record::kSlot, 4, {0, 42, 1000, 0x7FFFFFFF, 0xFFFFFFFF},
       [](std::uint64_t v) { return v >= 1 && v <= 41; }},
      {"operation", second + format::log_record::kOperation, 1, {0, format::kLogFree, 3, 0x7F, 0xFF},
       [](std::uint64_t v) { return v == format::kLogWrite; }},
      {"zero bytes", second + format::log_record::kZero, 3, {1, 0x100, 0xFFFFFF}, [](std::uint64_t v) { return v == 0; }},
  };
  std::mt19937_64 rng(5);
  for (const Field& f : fields) {
    std::vector<std::uint64_t> values = f.wild;
    for (int i = 0; i < 8; ++i) values.push_back(rng() & ((std::uint64_t{1} << (8 * f.width)) - 1));
    values.push_back(f.at == second + 8 ? 41 : 0);  // one sound value at least, for the slot
    for (std::uint64_t v : values) {
      const bool sound = f.sound(v);
      SCOPED_TRACE(std::string(f.what) + " " + std::to_string(v) + (sound ? " (sound)" : ""));
      env_.set_contents(kData, data);
      env_.set_contents(kLog, forge(log, f.at, f.width, v));
      const std::vector<std::uint8_t> forged = env_.contents(kLog);
      std::string told;
      const int said = check_says(told);
      CAMPER.open();
      EXPECT_EQ(said, sound ? 0 : err::kInvalidDataFile) << told;
      if (sound) {
        EXPECT_NE(told.find("CAMPER.LOG: holds "), std::string::npos) << told;
      } else {
        EXPECT_NE(told.find("CAMPER.LOG: "), std::string::npos) << told;
        EXPECT_NE(told.find("cannot be applied"), std::string::npos) << told;
      }
      if (sound) {
        EXPECT_EQ(error_code(), err::kKeyFileMustBeRebuilt);
        CAMPER.build();
        ASSERT_EQ(error_code(), 0) << error_text();
        EXPECT_TRUE(matches(CAMPER, read_all(CAMPER)));
        EXPECT_LE(env_.contents(kData).size(), data.size() + 4096);
      } else {
        EXPECT_EQ(error_code(), err::kInvalidDataFile);
        EXPECT_EQ(env_.contents(kData), data);
        EXPECT_EQ(env_.contents(kLog), forged);
      }
      close_all();
    }
  }
  // A freed slot's record with an image: cannot be a record of the log.
  {
    std::vector<std::uint8_t> freed = forge(log, second + format::log_record::kOperation, 1, format::kLogFree);
    env_.set_contents(kData, data);
    env_.set_contents(kLog, forge(freed, second + format::log_record::kImage, 1, 'x'));
    std::string told;
    EXPECT_EQ(check_says(told), err::kInvalidDataFile);
    EXPECT_NE(told.find("CAMPER.LOG: record 2 is damaged (it frees a slot yet carries a record)"),
              std::string::npos)
        << told;
    CAMPER.open();
    EXPECT_EQ(error_code(), err::kInvalidDataFile);
    close_all();
  }
  // The session did not close, so the log must be its own: one naming
  // another file or generation would lose its changes. The open stops and
  // changes nothing.
  for (std::size_t at : {std::size_t{12}, std::size_t{20}}) {
    SCOPED_TRACE(at == 12 ? "file id" : "generation");
    env_.set_contents(kData, data);
    env_.set_contents(kLog, forge(log, at, 8, 0x1234567));
    const std::vector<std::uint8_t> forged = env_.contents(kLog);
    std::string told;
    EXPECT_EQ(check_says(told), err::kInvalidDataFile) << told;
    CAMPER.open();
    EXPECT_EQ(error_code(), err::kInvalidDataFile);
    EXPECT_EQ(env_.contents(kData), data);
    EXPECT_EQ(env_.contents(kLog), forged);
    close_all();
  }
  // And the log as it was still recovers every change.
  env_.set_contents(kData, data);
  env_.set_contents(kLog, log);
  CAMPER.open();
  ASSERT_EQ(error_code(), err::kKeyFileMustBeRebuilt);
  CAMPER.build();
  EXPECT_EQ(read_all(CAMPER), model);
}

}  // namespace
