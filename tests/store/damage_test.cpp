// Damaged, truncated and foreign files give an error code, never a crash or
// a hang; a torn copy of the data header is survived; locks and layouts.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "model.h"
#include "store/checksum.h"
#include "store/env.h"
#include "store/format.h"
#include "support/files.h"
#include "support/memory_env.h"
#include "support/temp_dir.h"

using namespace store;
namespace fs = std::filesystem;

namespace {

using testing_support::read_file;
using testing_support::write_file;

// Makes CAMPER with enough records for keys of several pages, closes it.
store_model::Records make_camper(int records) {
  CAMPER.create();
  std::mt19937 rng(8);
  store_model::Records model;
  for (int i = 0; i < records; ++i) {
    store_model::Change c = store_model::plan(rng, model);
    c.kind = store_model::Change::kAdd;
    c.image = store_model::random_camper(rng, i + 1);
    Position added = 0;
    EXPECT_EQ(store_model::perform(c, added), 0);
    store_model::commit(c, added, model);
  }
  CAMPER.close();
  return model;
}

// Opens CAMPER and reads everything every way; the first failure's code, 0
// when all went well.
int open_and_read_all() {
  CAMPER.open();
  if (error_code()) return error_code();
  for (int k = -1; k < CAMPER.key_count(); ++k) {
    if (k < 0) CAMPER.set_order();
    else CAMPER.set_order(CAMPER.key(k));
    std::uint32_t n = 0;
    while (!CAMPER.end_of_file() && n <= CAMPER.records()) {
      CAMPER.next();
      if (error_code()) {
        int code = error_code();
        CAMPER.close();
        return code;
      }
      ++n;
    }
    if (error_code()) return error_code();
    if (n != CAMPER.records()) return -1;  // read too many or too few: must not happen
  }
  CAMPER.close();
  return 0;
}

struct Damage {
  const char* what;
  const char* file;                           // part damaged
  std::function<void(std::string&)> change;   // applied to its bytes
  std::set<int> codes;                        // acceptable results of open_and_read_all
};

void flip(std::string& s, std::size_t at) { s[at % s.size()] ^= 0x40; }

// A header copy rewritten with another record length, checksum made good
// (the offsets pinned as numbers, as in the damages below).
void forge_length(std::string& s) {
  for (int copy = 0; copy < 2; ++copy) {
    auto* p = reinterpret_cast<std::uint8_t*>(s.data()) + copy * format::kHeaderCopySize;
    format::put32(p + 12, 280);
    format::put32(p, crc32c(p + 4, format::kHeaderCopySize - 4));
  }
}

// The offsets in these damages are numbers on purpose, not format.h's
// names: they pin the format as it lies on disk (header copies of 512 bytes,
// CAMPER's 293-byte slots from offset 4096, key pages of 4096 bytes), so a
// change that moves any of them fails here instead of moving with it.
TEST(DamagedFiles, EachGivesAnErrorCodeNeverACrash) {
  const std::string key = "CAMPER.ALPHA.KEY";
  const Damage cases[] = {
      // No byte, yet its keys list records: the data file was lost, not a
      // create stopped before it began.
      {"data file empty", "CAMPER.DAT", [](std::string& s) { s.clear(); }, {36}},
      {"data file cut inside the header", "CAMPER.DAT", [](std::string& s) { s.resize(700); }, {36}},
      {"data file cut inside the slots", "CAMPER.DAT",
       [](std::string& s) { s.resize(s.size() - 1000); }, {36}},
      {"data file foreign", "CAMPER.DAT",
       [](std::string& s) { s = std::string(9000, 'x'); }, {36}},
      {"data file of another layout", "CAMPER.DAT", forge_length, {27}},
      {"both header copies damaged", "CAMPER.DAT",
       [](std::string& s) { flip(s, 40); flip(s, 512 + 40); }, {36}},
      {"one header copy damaged", "CAMPER.DAT", [](std::string& s) { flip(s, 44); },
       {46}},  // survived: counted again from the slots, keys then rebuilt
      {"record byte flipped", "CAMPER.DAT", [](std::string& s) { flip(s, 4096 + 293 * 7 + 40); },
       {36}},
      {"slot status byte flipped", "CAMPER.DAT", [](std::string& s) { flip(s, 4096 + 293 * 3); },
       {36}},
      {"key file empty", key.c_str(), [](std::string& s) { s.clear(); }, {38}},
      {"key file cut short", key.c_str(), [](std::string& s) { s.resize(s.size() - 4096); }, {38}},
      {"key file cut mid-page", key.c_str(), [](std::string& s) { s.resize(s.size() - 100); }, {38}},
      {"key file foreign", key.c_str(), [](std::string& s) { s.assign(s.size(), '\x55'); }, {38}},
      {"key header byte flipped", key.c_str(), [](std::string& s) { flip(s, 30); }, {38}},
      {"key page byte flipped", key.c_str(), [](std::string& s) { flip(s, 4096 * 2 + 500); }, {38}},
      {"key last page byte flipped", key.c_str(), [](std::string& s) { flip(s, s.size() - 10); },
       {38}},
      {"log full of garbage", "CAMPER.LOG", [](std::string& s) { s = std::string(5000, '\x7f'); },
       {0}},
  };
  testing_support::TempDir dir;
  store_model::Records model = make_camper(400);
  std::map<std::string, std::string> pristine;
  for (auto& e : fs::directory_iterator(dir.path()))
    pristine[e.path().filename().string()] = read_file(e.path());
  for (const Damage& d : cases) {
    SCOPED_TRACE(d.what);
    for (auto& [name, bytes] : pristine) write_file(dir.file(name), bytes);
    std::string bytes = pristine[d.file];
    d.change(bytes);
    write_file(dir.file(d.file), bytes);
    int code = open_and_read_all();
    EXPECT_TRUE(d.codes.count(code)) << "code " << code;
    close_all();
    if (code == err::kKeyFileMustBeRebuilt) {
      CAMPER.build();
      ASSERT_EQ(error_code(), 0) << error_text();
      EXPECT_TRUE(store_model::matches(CAMPER, model));
      close_all();
    }
  }
}

TEST(DamagedFiles, KeyFileOfAnotherDataFileMustBeRebuilt) {
  testing_support::TempDir dir;
  make_camper(10);
  std::string old_key = read_file(dir.file("CAMPER.REGNUM.KEY"));
  fs::remove(dir.file("CAMPER.DAT"));
  make_camper(10);
  write_file(dir.file("CAMPER.REGNUM.KEY"), old_key);
  CAMPER.open();
  EXPECT_EQ(error_code(), err::kKeyFileMustBeRebuilt);
}

TEST(Locking, ASecondOpenOfTheDataFileIsRefused) {
  testing_support::TempDir dir;
  CAMPSIT.create();
  ASSERT_EQ(error_code(), 0);
  // Another opener (another process, or this one through another
  // descriptor) cannot lock it while it is open.
  int fd = ::open(dir.file("CAMPSIT.DAT").c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0);
  CAMPSIT.close();
  // And the other way round: held elsewhere, open says 32.
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  CAMPSIT.open();
  EXPECT_EQ(error_code(), err::kFileLocked);
  EXPECT_EQ(error_text(), "FILE IS ALREADY LOCKED");
  EXPECT_FALSE(CAMPSIT.is_open());
  ::close(fd);
  CAMPSIT.open();
  EXPECT_EQ(error_code(), 0);
}

TEST(Locking, MissingFolder) {
  testing_support::TempDir dir;
  set_directory((dir.path() / "nowhere").string());
  CAMPSIT.open();
  EXPECT_EQ(error_code(), err::kPathNotFound);
  EXPECT_EQ(error_text(), "PATH NOT FOUND");
  set_directory(dir.path().string());
}

TEST(Locking, ReadOnlyFile) {
  testing_support::TempDir dir;
  CAMPSIT.create();
  CAMPSIT.close();
  fs::permissions(dir.file("CAMPSIT.DAT"), fs::perms::owner_read);
  if (::access(dir.file("CAMPSIT.DAT").c_str(), W_OK) == 0) GTEST_SKIP() << "running as root";
  CAMPSIT.open();
  EXPECT_EQ(error_code(), err::kAccessDenied);
}

}  // namespace

// A key page found damaged while the file is in use: the read reports
// INVALID KEY FILE, an add is kept (its record stored once, in every other
// key), and the key is out of date from then on, so that the next open
// asks for the rebuild that mends it.
TEST(DamagedFiles, DamagedKeyPageMetInUseIsMarkedForRebuild) {
  for (bool adding : {false, true}) {
    SCOPED_TRACE(adding ? "an add meets it" : "a read meets it");
    FaultEnv disk;
    set_env(&disk);
    const std::string saved = directory();
    set_directory("mem");
    store_model::Records model = make_camper(600);
    // Every leaf of CPR:ALPHA damaged; its header and root stay sound, so
    // that the file opens.
    const std::string key = "mem/CAMPER.ALPHA.KEY";
    std::vector<std::uint8_t> bytes = disk.contents(key);
    const std::uint32_t root = format::get32(bytes.data() + 36);
    ASSERT_GT(bytes.size() / format::kPageSize, 2u);
    for (std::size_t page = 1; page < bytes.size() / format::kPageSize; ++page)
      if (page != root) bytes[page * format::kPageSize + 100] ^= 0x40;
    disk.set_contents(key, bytes);
    CAMPER.open();
    ASSERT_EQ(error_code(), 0) << error_text();
    if (adding) {
      std::mt19937 rng(3);
      store_model::Change c;
      c.image = store_model::random_camper(rng, 601);
      Position added = 0;
      EXPECT_EQ(store_model::perform(c, added), 0) << error_text();
      store_model::commit(c, added, model);
      CAMPER.clear();
      CPR.CAMPERNUM = 601;
      CAMPER.get(CPR_REGNUM);
      EXPECT_EQ(error_code(), 0) << "the other keys hold the record";
    } else {
      CAMPER.set_order(CPR_ALPHA);
      CAMPER.next();
      EXPECT_EQ(error_code(), err::kInvalidKeyFile);
      EXPECT_EQ(error_text(), "INVALID KEY FILE");
    }
    CAMPER.close();
    CAMPER.open();
    EXPECT_EQ(error_code(), err::kKeyFileMustBeRebuilt);
    CAMPER.build();
    ASSERT_EQ(error_code(), 0) << error_text();
    EXPECT_EQ(store_model::read_all(CAMPER), model);
    EXPECT_TRUE(store_model::matches(CAMPER, model));
    close_all();
    set_directory(saved);
    set_env(nullptr);
  }
}
