// A crash with changes waiting in every file's log, then one kind of damage
// to one file: the next open either holds every acknowledged record or
// stops with INVALID DATA FILE and leaves the files as they were, never
// fewer records without a word; and the file check says beforehand which of
// the two the open will do.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "model.h"
#include "store/check.h"
#include "store/checksum.h"
#include "store/env.h"
#include "store/format.h"
#include "store/schema.h"
#include "support/memory_env.h"

using namespace store;
using namespace store_model;

namespace {

using Bytes = std::vector<std::uint8_t>;

// A record of any file whose every field is made from n: text fields a
// letter and digits, numbers n itself, so that unique keys stay unique.
Image record_of(File& f, int n) {
  const schema::FileDef& def = schema::file_def(f.index());
  f.clear();
  unsigned char* b = f.buffer();
  for (int i = 0; i < def.field_count; ++i) {
    const schema::FieldDef& fd = def.fields[i];
    if (fd.type == schema::FieldType::kText) {
      const std::string text = std::string(1, static_cast<char>('A' + i % 26)) + std::to_string(n);
      std::memcpy(b + fd.offset, text.data(), std::min<std::size_t>(text.size(), fd.bytes));
    } else {
      // Packed decimal, sign nibble first: n's digits, lowest last.
      std::memset(b + fd.offset, 0, fd.bytes);
      unsigned v = static_cast<unsigned>(n);
      for (unsigned nib = fd.bytes * 2 - 1; nib >= 1 && v; --nib, v /= 10)
        b[fd.offset + nib / 2] |= static_cast<std::uint8_t>((v % 10) << (nib % 2 ? 0 : 4));
    }
  }
  return buffer_image(f);
}

void add(File& f, int n, Records& model) {
  const Image image = record_of(f, n);
  f.add();
  ASSERT_EQ(error_code(), 0) << f.name() << ": " << error_text();
  model[f.position()] = image;
}

// What the file check says the next start's open does with the file.
int check_says(const File& f, std::vector<std::string>* lines = nullptr) {
  FolderReader reader;
  const File* refused = nullptr;
  EXPECT_EQ(reader.lock_all(refused), 0);
  std::vector<Problem> problems;
  CheckTotals totals;
  const int start = reader.check(f, problems, totals);
  if (lines)
    for (const Problem& p : problems) lines->push_back(describe(p));
  return start;
}

void flip(Bytes& b, std::size_t at) {
  if (at < b.size()) b[at] ^= 0x20;
}

// A header copy whose checksum is made good again after a change.
void reseal_copy(Bytes& d, int copy) {
  std::uint8_t* p = d.data() + copy * format::kHeaderCopySize;
  format::put32(p, crc32c(p + 4, format::kHeaderCopySize - 4));
}

class CrashDamageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_dir_ = directory();
    set_env(&disk_);
    set_directory("mem");
    set_durable(true);
    // Every file: records checkpointed at a clean close, then three adds
    // and a change waiting in its log when the program is killed.
    for (int i = 0; i < kFileCount; ++i) {
      File& f = *all_files()[i];
      f.create();
      ASSERT_EQ(error_code(), 0) << error_text();
      for (int n = 1; n <= 5; ++n) ASSERT_NO_FATAL_FAILURE(add(f, n, models_[i]));
    }
    close_all();
    for (int i = 0; i < kFileCount; ++i) {
      File& f = *all_files()[i];
      f.open();
      ASSERT_EQ(error_code(), 0) << error_text();
      for (int n = 6; n <= 8; ++n) ASSERT_NO_FATAL_FAILURE(add(f, n, models_[i]));
      f.get(Position{2});
      ASSERT_EQ(error_code(), 0);
      const Image changed = record_of(f, 50);
      f.put();
      ASSERT_EQ(error_code(), 0) << error_text();
      models_[i][2] = changed;
    }
    disk_.crash(FaultEnv::Crash::kKeepAll);
    close_all();
    for (const char* ext : {".DAT", ".LOG"})
      for (int i = 0; i < kFileCount; ++i) {
        const std::string path = std::string("mem/") + all_files()[i]->name() + ext;
        crashed_[path] = disk_.contents(path);
      }
  }
  void TearDown() override {
    close_all();
    set_env(nullptr);
    set_directory(saved_dir_);
  }

  // The folder as the crash left it (keys included: they are not touched).
  void restore() {
    for (auto& [path, bytes] : crashed_) disk_.set_contents(path, bytes);
  }
  std::string path(const File& f, const char* ext) const {
    return std::string("mem/") + f.name() + ext;
  }

  FaultEnv disk_;
  std::string saved_dir_;
  Records models_[kFileCount];
  std::map<std::string, Bytes> crashed_;
};

struct Damage {
  const char* what;
  bool recovers;  // every change kept; otherwise the open stops
  // Changes the data file's and the log's bytes; `other` is another file's
  // log; a part left empty and `gone` set is removed.
  std::function<void(Bytes& data, Bytes& log, const Bytes& other, bool& data_gone,
                     bool& log_gone)>
      change;
};

TEST_F(CrashDamageTest, EveryAcknowledgedChangeOrTheStopNeverFewerRecords) {
  const std::size_t record1 = format::kLogHeader + 12;  // inside the first log record
  const Damage cases[] = {
      {"no damage", true, [](Bytes&, Bytes&, const Bytes&, bool&, bool&) {}},
      {"log header byte flipped", false,
       [](Bytes&, Bytes& l, const Bytes&, bool&, bool&) { flip(l, 10); }},
      {"log cut to 0 bytes", false,
       [](Bytes&, Bytes& l, const Bytes&, bool&, bool&) { l.clear(); }},
      {"log cut to 100 bytes", false,
       [](Bytes&, Bytes& l, const Bytes&, bool&, bool&) { l.resize(100); }},
      {"log cut to 1023 bytes", false,
       [](Bytes&, Bytes& l, const Bytes&, bool&, bool&) { l.resize(1023); }},
      {"log cut to 4096 bytes", false,
       [](Bytes&, Bytes& l, const Bytes&, bool&, bool&) { l.resize(4096); }},
      {"log zeroed", false,
       [](Bytes&, Bytes& l, const Bytes&, bool&, bool&) { l.assign(l.size(), 0); }},
      {"log replaced by another file's", false,
       [](Bytes&, Bytes& l, const Bytes& other, bool&, bool&) { l = other; }},
      {"log removed", false,
       [](Bytes&, Bytes&, const Bytes&, bool&, bool& gone) { gone = true; }},
      {"first log record damaged, sound ones after it", false,
       [&](Bytes&, Bytes& l, const Bytes&, bool&, bool&) { flip(l, record1); }},
      // Either header copy alone: the log is read and written in again.
      {"header copy 1 damaged", true,
       [](Bytes& d, Bytes&, const Bytes&, bool&, bool&) { flip(d, 44); }},
      {"header copy 2 damaged", true,
       [](Bytes& d, Bytes&, const Bytes&, bool&, bool&) { flip(d, 512 + 44); }},
      {"header copy 1 zeroed", true,
       [](Bytes& d, Bytes&, const Bytes&, bool&, bool&) { std::fill_n(d.begin(), 512, 0); }},
      {"header copy 2 zeroed", true,
       [](Bytes& d, Bytes&, const Bytes&, bool&, bool&) {
         std::fill_n(d.begin() + 512, 512, 0);
       }},
      // The session mark forged away: the log of this generation is still
      // written in, as after a crash of a program that kept no mark.
      {"session mark cleared", true,
       [](Bytes& d, Bytes&, const Bytes&, bool&, bool&) {
         for (int c = 0; c < 2; ++c) {
           d[c * 512 + format::data_header::kSessionOpen] = 0;
           reseal_copy(d, c);
         }
       }},
      {"both header copies damaged", false,
       [](Bytes& d, Bytes&, const Bytes&, bool&, bool&) {
         flip(d, 44);
         flip(d, 512 + 44);
       }},
      {"header region zeroed", false,
       [](Bytes& d, Bytes&, const Bytes&, bool&, bool&) { std::fill_n(d.begin(), 4096, 0); }},
      {"data file cut inside its header", false,
       [](Bytes& d, Bytes&, const Bytes&, bool&, bool&) { d.resize(700); }},
      {"header copy 1 damaged and the log removed", false,
       [](Bytes& d, Bytes&, const Bytes&, bool&, bool& gone) {
         flip(d, 44);
         gone = true;
       }},
      {"header copy 2 damaged and the log zeroed", false,
       [](Bytes& d, Bytes& l, const Bytes&, bool&, bool&) {
         flip(d, 512 + 44);
         l.assign(l.size(), 0);
       }},
      {"header copy 1 damaged and the log cut", false,
       [](Bytes& d, Bytes& l, const Bytes&, bool&, bool&) {
         flip(d, 44);
         l.resize(1023);
       }},
      {"data file emptied", false,
       [](Bytes& d, Bytes&, const Bytes&, bool&, bool&) { d.clear(); }},
      {"data file removed", false,
       [](Bytes&, Bytes&, const Bytes&, bool& gone, bool&) { gone = true; }},
      {"data file cut to its header", false,
       [](Bytes& d, Bytes&, const Bytes&, bool&, bool&) { d.resize(format::kDataStart); }},
  };
  for (int i = 0; i < kFileCount; ++i) {
    File& f = *all_files()[i];
    const Bytes other = crashed_.at(path(*all_files()[(i + 1) % kFileCount], ".LOG"));
    for (const Damage& c : cases) {
      SCOPED_TRACE(std::string(f.name()) + ": " + c.what);
      restore();
      Bytes data = crashed_.at(path(f, ".DAT")), log = crashed_.at(path(f, ".LOG"));
      bool data_gone = false, log_gone = false;
      c.change(data, log, other, data_gone, log_gone);
      if (data_gone) ASSERT_EQ(disk_.remove(path(f, ".DAT")), 0);
      else disk_.set_contents(path(f, ".DAT"), data);
      if (log_gone) ASSERT_EQ(disk_.remove(path(f, ".LOG")), 0);
      else disk_.set_contents(path(f, ".LOG"), log);

      std::vector<std::string> lines;
      const int said = check_says(f, &lines);
      std::string told;
      for (const std::string& l : lines) told += l + "\n";
      f.open();
      const int code = error_code();
      if (c.recovers) {
        EXPECT_TRUE(code == 0 || code == err::kKeyFileMustBeRebuilt) << code << " " << told;
      } else {
        EXPECT_EQ(code, err::kInvalidDataFile) << told;
      }
      if (code == err::kInvalidDataFile) {
        EXPECT_FALSE(f.is_open());
        EXPECT_EQ(said, err::kInvalidDataFile) << "the check foresaw another start\n" << told;
        bool named = false;
        for (const char* why : {"INVALID DATA FILE", "cannot be applied", "cannot be told",
                                "records lost"})
          named = named || told.find(why) != std::string::npos;
        EXPECT_TRUE(named) << "the check did not name the stop:\n" << told;
        EXPECT_EQ(disk_.contents(path(f, ".DAT")), data_gone ? Bytes() : data);
        EXPECT_EQ(disk_.contents(path(f, ".LOG")), log_gone ? Bytes() : log);
        EXPECT_EQ(disk_.exists(path(f, ".DAT")), !data_gone);
        EXPECT_EQ(disk_.exists(path(f, ".LOG")), !log_gone);
        continue;
      }
      EXPECT_EQ(said, 0) << "the check foresaw a stop the open did not make\n" << told;
      if (code == err::kKeyFileMustBeRebuilt) f.build();
      ASSERT_EQ(error_code(), 0) << error_text();
      EXPECT_EQ(read_all(f), models_[i]);
      EXPECT_TRUE(matches(f, models_[i]));
      close_all();
    }
  }
}

// A clean close, then the log alone damaged or gone: it holds nothing the
// data file needs, so the open goes on with every record.
TEST_F(CrashDamageTest, AfterACleanCloseTheLogIsNotNeeded) {
  restore();
  for (int i = 0; i < kFileCount; ++i) {
    File& f = *all_files()[i];
    f.open();
    if (error_code() == err::kKeyFileMustBeRebuilt) f.build();
    ASSERT_EQ(error_code(), 0) << error_text();
  }
  close_all();
  Bytes logs[kFileCount];
  for (int i = 0; i < kFileCount; ++i) logs[i] = disk_.contents(path(*all_files()[i], ".LOG"));
  for (const char* what : {"removed", "zeroed", "cut to 100 bytes"}) {
    for (int i = 0; i < kFileCount; ++i) {
      File& f = *all_files()[i];
      SCOPED_TRACE(std::string(f.name()) + ": log " + what);
      const Bytes& log = logs[i];
      ASSERT_GE(log.size(), 100u);
      if (what[0] == 'r') ASSERT_EQ(disk_.remove(path(f, ".LOG")), 0);
      else if (what[0] == 'z') disk_.set_contents(path(f, ".LOG"), Bytes(log.size(), 0));
      else disk_.set_contents(path(f, ".LOG"), Bytes(log.begin(), log.begin() + 100));
      EXPECT_EQ(check_says(f), 0);
      f.open();
      ASSERT_EQ(error_code(), 0) << error_text();
      EXPECT_EQ(read_all(f), models_[i]);
      close_all();
    }
  }
}

}  // namespace
