// Records that cannot be read, met by the tables and the pick lists: told
// once a file a session with the data file named, the rest of the list
// shown, and Esc still leaving the table.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "screen/keys.h"
#include "screen/services.h"
#include "table_fixture.h"

namespace tables_test {
namespace {

namespace key = screen::key;
using store::WRK;

// The stop messages among the screens the table waited on, as their
// message lines read.
std::vector<std::string> stop_messages(const std::vector<screen::Display>& waits) {
  std::vector<std::string> out;
  for (const screen::Display& d : waits)
    if (cells(d, 11, 18, 46).find("Program Stop") != std::string::npos)
      out.push_back(cells(d, 13, 18, 46));
  return out;
}

std::string stop_line(const std::string& text) { return screen::centre("'" + text + "'", 46); }

class DamagedRecordsTest : public TableTest {
 protected:
  void SetUp() override {
    TableTest::SetUp();
    // STAFFER, which the shared fixture leaves alone.
    store::STAFFER.create();
    ASSERT_EQ(store::error_code(), 0) << store::error_text();
  }
  void TearDown() override {
    store::STAFFER.close();
    TableTest::TearDown();
  }

  // Runs `edit` on the bytes of a data file while every file is closed,
  // then opens them again (a clean close: the open reads no slot).
  void edit_data_file(const char* file, void (*edit)(std::string& bytes)) {
    store::close_all();
    const std::filesystem::path path = dir.path() / (std::string(file) + ".DAT");
    std::string bytes;
    {
      std::ifstream in(path, std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    edit(bytes);
    {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    reopen();
  }
  void reopen() {
    for (store::File* f : kFiles) {
      f->open();
      ASSERT_EQ(store::error_code(), 0) << f->name() << ": " << store::error_text();
    }
    store::STAFFER.open();
    ASSERT_EQ(store::error_code(), 0) << store::error_text();
  }
};

// The first data page of a file zeroed (every record on it lost) after a
// clean close: the table's whole page is records that cannot be read. The
// stop message names the data file, not the key, and comes once; the
// table still takes keys (Enter on the lost record beeps) and Esc leaves
// it; opened again in the session it stays quiet, and the next start does
// not blame the keys.
TEST_F(DamagedRecordsTest, AZeroedPageIsToldOnceAsTheDataFileAndEscLeavesTheTable) {
  struct Case {
    const char* table;
    store::File* file;
    void (*add)();
    std::int16_t action;  // WRK.ACTION at the call: 4 for a picker
  };
  const Case cases[] = {
      {"PACKFIND", &store::PACK, [] {
         add_pack(7);
         add_pack(12);
       }, 0},
      {"PACKLOOK", &store::PACK, [] {
         add_pack(7);
         add_pack(12);
       }, store::action::kLookup},
      {"STF1", &store::STAFFER,
       [] {
         add_staff({.first = "A", .last = "Able"});
         add_staff({.first = "B", .last = "Baker"});
       },
       0},
      {"ACTUP", &store::GENINFO, [] {
         add_activity("Archery");
         add_activity("Boating");
       },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    recreate_files();
    store::STAFFER.close();
    store::STAFFER.create();
    store::forget_damage_told();
    c.add();
    edit_data_file(c.file->name(), [](std::string& bytes) {
      ASSERT_GT(bytes.size(), 4096u);
      std::fill(bytes.begin() + 4096, bytes.begin() + std::min<std::size_t>(bytes.size(), 8192), '\0');
    });

    const std::string told = stop_line(std::string(c.file->name()) + ": INVALID DATA FILE");
    WRK.ACTION = c.action;
    c.file->clear();
    term.keys({key::kEnter, key::kDown, key::kEnter, key::kPgDn, key::kEsc});
    EXPECT_TRUE(run(c.table));
    EXPECT_EQ(stop_messages(term.waits()), std::vector<std::string>{told});
    EXPECT_GE(term.beeps(), 1);  // Enter on a record that cannot be read
    if (c.action == store::action::kLookup) {
      EXPECT_EQ(WRK.ACTION, store::action::kLookup);  // left without a pick
    }

    term.clear_waits();
    WRK.ACTION = c.action;
    term.keys({key::kEsc});
    EXPECT_TRUE(run(c.table));
    EXPECT_TRUE(stop_messages(term.waits()).empty());

    store::close_all();
    reopen();  // every file opens as it is: no key is out of date
  }
}

// A damaged record in the middle of the activities: the pick list tells it
// once and still lists every activity that can be read, those after it in
// the file among them.
TEST_F(DamagedRecordsTest, APickListToldOfADamagedRecordListsTheOthers) {
  for (const char* name : {"K01", "K02", "K03", "K04", "K05"}) add_activity(name, "Y");
  edit_data_file("GENINFO", [](std::string& bytes) {
    const std::size_t at = bytes.find("K03");
    ASSERT_NE(at, std::string::npos);
    bytes[at + 2] = '9';
  });
  WRK.ACTION = store::action::kLookup;
  term.keys({key::kEnter});  // at the stop message
  EXPECT_FALSE(run("ACTLOOK"));
  EXPECT_EQ(stop_messages(term.waits()), std::vector<std::string>{stop_line("GENINFO: INVALID DATA FILE")});
  constexpr ListPlace kActLook{.top = 4, .left = 56, .rows = 17, .width = 22};
  std::vector<std::string> expected = {" K01", " K02", " K04", " K05"};
  expected.resize(17);
  EXPECT_EQ(list_rows(last_wait(), kActLook), expected);
}

}  // namespace
}  // namespace tables_test
