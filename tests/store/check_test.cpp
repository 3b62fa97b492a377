// The file check: sound files pass, each kind of damage is named by file
// and record, nothing is ever written, a running program's lock refuses;
// and the records as the export takes them.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "model.h"
#include "store/check.h"
#include "store/checksum.h"
#include "store/format.h"
#include "store/records.h"
#include "support/files.h"
#include "support/temp_dir.h"

using namespace store;
namespace fs = std::filesystem;

namespace {

using testing_support::read_file;
using testing_support::write_file;

std::map<std::string, std::string> folder_bytes(const fs::path& dir) {
  std::map<std::string, std::string> out;
  for (auto& e : fs::directory_iterator(dir)) out[e.path().filename().string()] = read_file(e.path());
  return out;
}

void restore(const fs::path& dir, const std::map<std::string, std::string>& files) {
  for (auto& e : fs::directory_iterator(dir)) fs::remove(e.path());
  for (auto& [name, bytes] : files) write_file(dir / name, bytes);
}

std::vector<std::string> check_lines(CheckTotals* totals_out = nullptr) {
  std::vector<Problem> problems;
  CheckTotals totals;
  const File* refused = nullptr;
  EXPECT_EQ(check_folder(problems, totals, refused), 0);
  std::vector<std::string> lines;
  for (const Problem& p : problems) lines.push_back(describe(p));
  EXPECT_EQ(totals.problems, problems.size());
  if (totals_out) *totals_out = totals;
  return lines;
}

// A key file's header made to say `generation` and `entries`, checksum
// good again.
void forge_key_header(const fs::path& key, std::uint64_t generation, std::uint32_t entries) {
  std::string s = read_file(key);
  auto* p = reinterpret_cast<std::uint8_t*>(s.data());
  format::put64(p + format::key_header::kGeneration, generation);
  format::put32(p + format::key_header::kEntryCount, entries);
  format::put32(p + format::key_header::kChecksum,
                crc32c(p + format::kChecksumSize, format::kPageSize - format::kChecksumSize));
  write_file(key, s);
}

std::uint64_t key_generation(const fs::path& key) {
  std::string s = read_file(key);
  return format::get64(reinterpret_cast<const std::uint8_t*>(s.data()) +
                       format::key_header::kGeneration);
}

// CAMPER's slots: the record and the slot's own bytes, from the data start.
constexpr std::size_t kCamperSlot = sizeof(CamperRecord) + format::kSlotOverhead;
constexpr std::size_t camper_slot(int n) { return format::kDataStart + kCamperSlot * (n - 1); }
static_assert(kCamperSlot == 293);

void flip(const fs::path& p, std::size_t at) {
  std::string s = read_file(p);
  s[at] ^= 0x40;
  write_file(p, s);
}

class FileCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < kFileCount; ++i) {
      all_files()[i]->create();
      ASSERT_EQ(error_code(), 0) << error_text();
    }
    // Adds, changes and removes, so that the free slots and key pages of
    // a file in use are there to be checked.
    std::mt19937 rng(15);
    store_model::add_campers(rng, model_, 300);
    store_model::change(rng, model_, 300);
    close_all();
    pristine_ = folder_bytes(dir_.path());
  }
  void TearDown() override { close_all(); }

  // The position of a record in CAMPER.
  Position live_slot() const { return model_.rbegin()->first; }

  // Makes a change through the store, then puts the old ALPHA key back with
  // its header made to look in step: the key no longer matches the records.
  void stale_alpha_key(const std::function<void()>& change) {
    const std::string old_key = pristine_.at("CAMPER.ALPHA.KEY");
    CAMPER.open();
    ASSERT_EQ(error_code(), 0);
    change();
    ASSERT_EQ(error_code(), 0) << error_text();
    const std::uint32_t live = CAMPER.records();
    CAMPER.close();
    const std::uint64_t generation = key_generation(dir_.file("CAMPER.REGNUM.KEY"));
    write_file(dir_.file("CAMPER.ALPHA.KEY"), old_key);
    forge_key_header(dir_.file("CAMPER.ALPHA.KEY"), generation, live);
  }

  testing_support::TempDir dir_;
  store_model::Records model_;
  std::map<std::string, std::string> pristine_;
};

TEST_F(FileCheckTest, SoundFilesPassAndAreCounted) {
  CheckTotals totals;
  EXPECT_EQ(check_lines(&totals), std::vector<std::string>{});
  EXPECT_EQ(totals.files, kFileCount);
  EXPECT_EQ(totals.records, model_.size());
  EXPECT_EQ(totals.entries, model_.size() * CAMPER.key_count());
  EXPECT_EQ(folder_bytes(dir_.path()), pristine_);
}

TEST_F(FileCheckTest, EachDamageIsNamedAndNothingIsWritten) {
  const std::size_t slot8 = camper_slot(8);
  struct Case {
    const char* what;
    std::function<void()> damage;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"record byte flipped", [&] { flip(dir_.file("CAMPER.DAT"), slot8 + 40); },
       {"CAMPER.DAT: record 8: is damaged (checksum does not match)"}},
      {"slot status flipped", [&] { flip(dir_.file("CAMPER.DAT"), slot8); },
       {"CAMPER.DAT: record 8: is damaged (checksum does not match)"}},
      {"slot zeroed",
       [&] {
         std::string s = read_file(dir_.file("CAMPER.DAT"));
         std::fill(s.begin() + slot8, s.begin() + slot8 + kCamperSlot, '\0');
         write_file(dir_.file("CAMPER.DAT"), s);
       },
       {"CAMPER.DAT: record 8: was never written (records lost)"}},
      {"data file cut short",
       [&] {
         const fs::path data = dir_.file("CAMPER.DAT");
         fs::resize_file(data, fs::file_size(data) - 400);
       },
       {"CAMPER.DAT: is shorter than the " + std::to_string(model_.rbegin()->first) +
        " record slots its header counts (records lost)"}},
      // The copy damaged holds the generation of the last close, so the log
      // of the one before cannot be shown to be in the data file: it is
      // written in again.
      {"one header copy damaged", [&] { flip(dir_.file("CAMPER.DAT"), format::data_header::kLiveCount); },
       {"CAMPER.DAT: copy 1 of its header is damaged; the next start counts the records again "
        "from the other",
        "CAMPER.LOG: holds 600 changes that the data file may lack, its header copy being "
        "lost; the next start writes them into the data file again and rebuilds its keys"}},
      {"the other header copy damaged", [&] { flip(dir_.file("CAMPER.DAT"), format::kHeaderCopySize + format::data_header::kLiveCount); },
       {"CAMPER.DAT: copy 2 of its header is damaged; the next start counts the records again "
        "from the other"}},
      // The other copy serves: the records behind it are checked.
      {"one header copy and a record damaged",
       [&] {
         flip(dir_.file("CAMPER.DAT"), format::kHeaderCopySize + format::data_header::kLiveCount);
         flip(dir_.file("CAMPER.DAT"), slot8 + 40);
       },
       {"CAMPER.DAT: copy 2 of its header is damaged; the next start counts the records again "
        "from the other",
        "CAMPER.DAT: record 8: is damaged (checksum does not match)"}},
      // Counts are weighed against the file's size before they are used.
      {"header counting 0x7FFFFFFF slots",
       [&] {
         std::string s = read_file(dir_.file("CAMPER.DAT"));
         for (int copy = 0; copy < 2; ++copy) {
           auto* p = reinterpret_cast<std::uint8_t*>(s.data()) + copy * format::kHeaderCopySize;
           format::put32(p + format::data_header::kSlotCount, 0x7FFFFFFF);
           format::put32(p, crc32c(p + 4, format::kHeaderCopySize - 4));
         }
         write_file(dir_.file("CAMPER.DAT"), s);
       },
       {"CAMPER.DAT: is shorter than the 2147483647 record slots its header counts (records "
        "lost)"}},
      {"both header copies damaged",
       [&] {
         flip(dir_.file("CAMPER.DAT"), format::data_header::kLiveCount);
         flip(dir_.file("CAMPER.DAT"), format::kHeaderCopySize + format::data_header::kLiveCount);
       },
       {"CAMPER.DAT: both copies of its header are damaged (INVALID DATA FILE)"}},
      {"data file empty", [&] { write_file(dir_.file("CAMPER.DAT"), ""); },
       {"CAMPER.DAT: holds nothing, though its key file CAMPER.ALPHA.KEY lists " +
        std::to_string(model_.size()) +
        " records: the next start stops (INVALID DATA FILE); put it back from a copy, or run "
        "hollowfield repair"}},
      {"data file of no records empty",
       [&] {
         write_file(dir_.file("DIST.DAT"), "");
         write_file(dir_.file("DIST.LOG"), "");
       },
       {"DIST.DAT: holds nothing (a create that never finished); the next start creates it "
        "empty"}},
      {"data file missing", [&] { fs::remove(dir_.file("DIST.DAT")); },
       {"DIST.DAT: is missing; the next start creates it empty"}},
      {"key page byte flipped", [&] { flip(dir_.file("CAMPER.ALPHA.KEY"), format::kPageSize * 2 + 500); },
       {"CAMPER.ALPHA.KEY: page 2: damaged (checksum does not match)"}},
      {"key header byte flipped", [&] { flip(dir_.file("CAMPER.SITE.KEY"), 30); },
       {"CAMPER.SITE.KEY: has a damaged header (INVALID KEY FILE); the next start rebuilds "
        "it"}},
      {"key file missing", [&] { fs::remove(dir_.file("CAMPER.REGNUM.KEY")); },
       {"CAMPER.REGNUM.KEY: is missing; the next start rebuilds it from the records"}},
      {"key marked out of date",
       [&] { forge_key_header(dir_.file("CAMPER.COLOR.KEY"), 0, model_.size()); },
       {"CAMPER.COLOR.KEY: was marked out of date when damage was met in it; the next start "
        "rebuilds it"}},
      {"key of another data file",
       [&] { write_file(dir_.file("DIST.ALPHA.KEY"), pristine_.at("CAMPSIT.ALPHA.KEY")); },
       {"DIST.ALPHA.KEY: was written for another key declaration (INVALID KEY FILE)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    restore(dir_.path(), pristine_);
    c.damage();
    const auto damaged = folder_bytes(dir_.path());
    EXPECT_EQ(check_lines(), c.lines);
    EXPECT_EQ(folder_bytes(dir_.path()), damaged) << "the check changed a file";
  }
}

// A key whose entries no longer agree with the records, its header made to
// look in step (so that only the entries tell): each record concerned is
// named.
TEST_F(FileCheckTest, KeyEntriesAreCheckedAgainstTheRecords) {
  struct Case {
    const char* what;
    std::function<void()> change;  // through the store, CAMPER open
    const char* line;              // after "CAMPER.ALPHA.KEY: record N: "
    int entries_told;              // entries the pages hold beyond the header's count
  };
  const Case cases[] = {
      {"record changed",
       [&] {
         CAMPER.get(live_slot());
         CPR.LAST = "Zwicky";
         CAMPER.put();
       },
       "its entry in this key does not match the record", 0},
      {"record removed",
       [&] {
         CAMPER.get(live_slot());
         CAMPER.remove();
       },
       "is named by an entry of this key but holds no record", +1},
      {"record added",
       [&] {
         CAMPER.clear();
         CPR.CAMPERNUM = 999;
         CAMPER.add();
       },
       "is missing from this key", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    restore(dir_.path(), pristine_);
    Position concerned = 0;
    stale_alpha_key([&] {
      c.change();
      // The record written, or after a remove (no record current) the one removed.
      concerned = CAMPER.position() ? CAMPER.position() : live_slot();
    });
    std::vector<std::string> lines;
    // The count in the forged header is the records', not the pages'.
    const long records = static_cast<long>(model_.size()) - c.entries_told;
    if (c.entries_told)
      lines.push_back("CAMPER.ALPHA.KEY: its header counts " + std::to_string(records) +
                      " entries where the pages hold " + std::to_string(model_.size()));
    lines.push_back("CAMPER.ALPHA.KEY: record " + std::to_string(concerned) + ": " + c.line);
    EXPECT_EQ(check_lines(), lines);
  }
}

// A session that ended without closing its files leaves committed changes
// in the log: the check says so and leaves the keys, which the next start
// rebuilds anyway, unchecked.
TEST_F(FileCheckTest, ChangesWaitingInTheLogAreTold) {
  CAMPER.open();
  ASSERT_EQ(error_code(), 0);
  CAMPER.clear();
  CPR.CAMPERNUM = 998;
  CAMPER.add();
  CAMPER.get(live_slot());
  CAMPER.remove();
  ASSERT_EQ(error_code(), 0);
  const auto crashed = folder_bytes(dir_.path());  // as if the program died here
  close_all();
  restore(dir_.path(), crashed);
  EXPECT_EQ(check_lines(),
            std::vector<std::string>{"CAMPER.LOG: holds 2 changes of a session that ended without "
                                     "closing the file; the next start writes them into the data "
                                     "file and rebuilds its keys"});
  EXPECT_EQ(folder_bytes(dir_.path()), crashed);

  FolderReader reader;
  const File* refused = nullptr;
  ASSERT_EQ(reader.lock_all(refused), 0);
  std::string why;
  EXPECT_EQ(reader.order(CAMPER, why), err::kKeyFileMustBeRebuilt);
  EXPECT_NE(why.find("start hollowfield once in this folder"), std::string::npos) << why;
}

TEST_F(FileCheckTest, OneChangeWaitingIsToldInTheSingular) {
  CAMPER.open();
  ASSERT_EQ(error_code(), 0);
  CAMPER.clear();
  CPR.CAMPERNUM = 998;
  CAMPER.add();
  ASSERT_EQ(error_code(), 0);
  const auto crashed = folder_bytes(dir_.path());
  close_all();
  restore(dir_.path(), crashed);
  EXPECT_EQ(check_lines(),
            std::vector<std::string>{"CAMPER.LOG: holds 1 change of a session that ended without "
                                     "closing the file; the next start writes it into the data "
                                     "file and rebuilds its keys"});
}

TEST_F(FileCheckTest, ARunningProgramsLockRefuses) {
  CAMPSIT.open();
  ASSERT_EQ(error_code(), 0);
  std::vector<Problem> problems;
  CheckTotals totals;
  const File* refused = nullptr;
  EXPECT_EQ(check_folder(problems, totals, refused), err::kFileLocked);
  EXPECT_EQ(refused, &CAMPSIT);
  CAMPSIT.close();
  // The reader let go of the files it had locked before CAMPSIT.
  PACK.open();
  EXPECT_EQ(error_code(), 0);
  PACK.close();
  // And while the reader holds them, the program cannot open them.
  FolderReader reader;
  ASSERT_EQ(reader.lock_all(refused), 0);
  CAMPER.open();
  EXPECT_EQ(error_code(), err::kFileLocked);
}

// The records come in the first key's order, equal values by position,
// as reading the key through the store gives them; a damaged record
// refuses with its position.
TEST_F(FileCheckTest, RecordsInFirstKeyOrder) {
  CAMPER.open();
  ASSERT_EQ(error_code(), 0);
  std::vector<std::string> expected;
  CAMPER.set_order(CPR_ALPHA);
  while (!CAMPER.end_of_file()) {
    CAMPER.next();
    expected.push_back(store_model::buffer_image(CAMPER));
  }
  CAMPER.close();
  {
    FolderReader reader;
    const File* refused = nullptr;
    ASSERT_EQ(reader.lock_all(refused), 0);
    std::string why;
    ASSERT_EQ(reader.order(CAMPER, why), 0) << why;
    EXPECT_EQ(reader.ordered(CAMPER), expected.size());
    std::vector<std::string> got;
    ASSERT_EQ(reader.each_record(CAMPER, [&](const std::uint8_t* r) {
      got.emplace_back(r, r + CAMPER.record_length());
      return 0;
    }, why), 0) << why;
    EXPECT_EQ(got, expected);
  }
  flip(dir_.file("CAMPER.DAT"), camper_slot(8) + 40);
  FolderReader reader;
  const File* refused = nullptr;
  ASSERT_EQ(reader.lock_all(refused), 0);
  std::string why;
  EXPECT_EQ(reader.order(CAMPER, why), err::kInvalidDataFile);
  EXPECT_EQ(why,
            "CAMPER.DAT: record 8: is damaged (checksum does not match); run hollowfield check");
}

// A data file gone while its keys still list records gives no records: it
// refuses, where an empty list would hide the loss.
TEST_F(FileCheckTest, RecordsOfALostDataFileAreRefused) {
  fs::remove(dir_.file("CAMPER.DAT"));
  FolderReader reader;
  const File* refused = nullptr;
  ASSERT_EQ(reader.lock_all(refused), 0);
  std::string why;
  EXPECT_EQ(reader.order(CAMPER, why), err::kInvalidDataFile);
  EXPECT_EQ(why, "CAMPER.DAT: is missing or empty, though its key file CAMPER.ALPHA.KEY lists " +
                     std::to_string(model_.size()) + " records; run hollowfield check");
  EXPECT_EQ(reader.ordered(CAMPER), 0u);
  EXPECT_EQ(reader.order(DIST, why), 0) << why;
}

// With the data file and its keys gone, the log alone tells whether the file
// held records: a first record whose checksum holds is a change (refused),
// a log of just its header is a file never used (created at the next start).
TEST_F(FileCheckTest, ALostDataFileIsToldByItsLog) {
  struct Case {
    const char* name;
    bool keep_records;
    int code;
    std::string why;
  } cases[] = {
      {"records in the log", true, err::kInvalidDataFile,
       "CAMPER.DAT: is missing or empty, though its log holds changes; run hollowfield check"},
      {"the log's header only", false, err::kFileNotFound,
       "CAMPER.DAT: is missing; the next start creates it empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& [name, bytes] : pristine_) write_file(dir_.file(name), bytes);
    fs::remove(dir_.file("CAMPER.DAT"));
    for (const auto& entry : fs::directory_iterator(dir_.path())) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with("CAMPER.") && name.ends_with(".KEY")) fs::remove(entry.path());
    }
    if (!c.keep_records) fs::resize_file(dir_.file("CAMPER.LOG"), format::kLogHeader);
    FolderReader reader;
    const File* refused = nullptr;
    ASSERT_EQ(reader.lock_all(refused), 0);
    std::string why;
    EXPECT_EQ(reader.order(CAMPER, why), c.code);
    EXPECT_EQ(why, c.why);
  }
}

}  // namespace
