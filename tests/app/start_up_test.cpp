// Start-up on a temporary folder: the progress line, creating missing files,
// rebuilding missing keys, and the stop message for a file that cannot be
// opened (or created, or rebuilt).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/app_terminal.h"
#include "screen/backend.h"
#include "screen/keys.h"
#include "screen/procedures.h"
#include "screen/services.h"
#include "store/env.h"
#include "store/records.h"
#include "store/store.h"
#include "support/memory_env.h"
#include "support/records.h"
#include "support/screen_expect.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using app_test::FrameTerminal;
using namespace screen::key;

const char* const kNames[] = {"PACK",    "STAFFER",  "CAMPER",  "DIST",
                              "CAMPSIT", "POSITION", "GENINFO", "SCHEDULE"};

// The program ending (at a stop message) in a test.
using testing_support::ProgramEnded;

// A text centred in the 80 columns of the status row: the odd blank before.
std::string centred(const std::string& text) {
  const std::size_t before = (80 - text.size() + 1) / 2;
  return std::string(before, ' ') + text + std::string(80 - before - text.size(), ' ');
}

// Row 25 as it changed from one presented display to the next, with the
// attribute of every cell when they were all alike (-1 otherwise).
struct StatusLine {
  std::string text;
  int attr;
  bool operator==(const StatusLine&) const = default;
};

std::vector<StatusLine> status_lines(const std::vector<screen::Display>& frames) {
  std::vector<StatusLine> out;
  for (const screen::Display& d : frames) {
    StatusLine line{testing_support::cells(d, 25, 1, 80), d.cells[24][0].attr};
    for (const screen::Cell& cell : d.cells[24])
      if (cell.attr != line.attr) line.attr = -1;
    if (line.text == std::string(80, ' ')) continue;
    if (out.empty() || !(out.back() == line)) out.push_back(line);
  }
  return out;
}

std::vector<StatusLine> opening_lines(int from, int to) {
  std::vector<StatusLine> out;
  for (int i = from; i < to; ++i) out.push_back({centred(std::string("OPENING FILE: ") + kNames[i]), 0x07});
  return out;
}

bool blank_screen(const screen::Display& d) {
  for (const auto& row : d.cells)
    for (const screen::Cell& cell : row)
      if (!(cell == screen::Cell{' ', 0x07})) return false;
  return true;
}

class StartUp : public ::testing::Test {
 protected:
  void SetUp() override {
    screen::reset();
    screen::clear_procedures();
    screen::install(&term_);
    screen::set_end_handler(&testing_support::end_by_throwing);
  }
  void TearDown() override {
    store::close_all();
    screen::install(nullptr);
  }

  // Runs G_OPENFILES; the status the program ended with, or -1 when it
  // returned.
  int open_files() {
    try {
      app::G_OPENFILES();
    } catch (const ProgramEnded& e) {
      return e.status;
    } catch (const screen::ScriptExhausted&) {
      ADD_FAILURE() << "start-up was still waiting for a key";
    }
    return -1;
  }

  void fresh_terminal() {
    term_.frames.clear();
    term_.clear_waits();
    term_.reset_beeps();
  }

  testing_support::TempDir dir_;
  FrameTerminal term_;
};

TEST_F(StartUp, FirstStartCreatesTheEightFilesWithAProgressLineEach) {
  EXPECT_EQ(open_files(), -1);
  for (store::File* f : std::span(store::all_files(), store::kFileCount)) {
    EXPECT_TRUE(fs::is_regular_file(dir_.file(f->data_file_name()))) << f->name();
    EXPECT_TRUE(f->is_open()) << f->name();
  }
  EXPECT_EQ(status_lines(term_.frames), opening_lines(0, 8));
  // The first and second texts as the user sees them: 31 blanks on each side
  // of PACK's, 30 before and 29 after STAFFER's.
  ASSERT_FALSE(term_.frames.empty());
  EXPECT_EQ(testing_support::cells(term_.frames.front(), 25, 1, 80),
            std::string(31, ' ') + "OPENING FILE: PACK" + std::string(31, ' '));
  EXPECT_EQ(centred("OPENING FILE: STAFFER"),
            std::string(30, ' ') + "OPENING FILE: STAFFER" + std::string(29, ' '));
  EXPECT_TRUE(blank_screen(term_.shown())) << term_.dump_text();
  EXPECT_TRUE(term_.waits().empty()) << "no key is asked for";
  EXPECT_EQ(term_.beeps(), 0);
}

TEST_F(StartUp, MissingCamperKeysAreRebuiltFromTheRecords) {
  ASSERT_EQ(open_files(), -1);
  const char* const lasts[] = {"Smith", "adams", "Jones"};
  for (int i = 0; i < 3; ++i)
    ASSERT_NO_FATAL_FAILURE(
        testing_support::add_camper({.first = "Al", .last = lasts[i], .number = i + 1}));
  store::close_all();
  int removed = 0;
  for (const fs::directory_entry& e : fs::directory_iterator(dir_.path())) {
    const std::string name = e.path().filename().string();
    if (name.starts_with("CAMPER.") && name.ends_with(".KEY")) {
      fs::remove(e.path());
      ++removed;
    }
  }
  ASSERT_EQ(removed, store::CAMPER.key_count());

  fresh_terminal();
  EXPECT_EQ(open_files(), -1);
  std::vector<StatusLine> expected = opening_lines(0, 3);
  expected.push_back({centred("REBUILDING KEY FILES FOR CAMPER"), 0x70});
  for (const StatusLine& line : opening_lines(3, 8)) expected.push_back(line);
  EXPECT_EQ(status_lines(term_.frames), expected);
  EXPECT_TRUE(blank_screen(term_.shown()));

  EXPECT_TRUE(store::CAMPER.is_open());
  EXPECT_EQ(store::CAMPER.records(), 3u);
  store::CAMPER.set_order(store::CPR_ALPHA);
  std::vector<std::string> order;
  while (!store::CAMPER.end_of_file()) {
    store::CAMPER.next();
    ASSERT_EQ(store::error_code(), 0) << store::error_text();
    order.push_back(store::CPR.LAST.trimmed());
  }
  EXPECT_EQ(order, (std::vector<std::string>{"adams", "Jones", "Smith"}));
  store::CAMPER.clear();
  store::CPR.CAMPERNUM.set(3);
  store::CAMPER.get(store::CPR_REGNUM);
  EXPECT_EQ(store::error_code(), 0);
  EXPECT_EQ(store::CPR.LAST.trimmed(), "Jones");
}

// A file whose data file cannot be opened stops start-up with the file's
// prefix; Enter shows the message again, Esc ends the program, and no later
// file is opened.
TEST_F(StartUp, EachFileThatCannotBeOpenedStopsWithItsPrefix) {
  for (int bad = 0; bad < store::kFileCount; ++bad) {
    SCOPED_TRACE(kNames[bad]);
    testing_support::TempDir dir;  // a fresh folder for each file
    store::File& file = *store::all_files()[bad];
    fs::create_directory(dir.file(file.data_file_name()));
    fresh_terminal();
    term_.keys({kEnter, kEsc});

    EXPECT_GT(open_files(), 0);
    const std::string reason = store::error_text();
    EXPECT_FALSE(reason.empty());
    EXPECT_NE(store::error_code(), store::err::kFileNotFound);
    const std::string message = "'" + std::string(kNames[bad]) + ": " + reason + "'";
    ASSERT_EQ(term_.waits().size(), 2u) << "shown, then shown again after Enter";
    for (const screen::Display& d : term_.waits())
      EXPECT_TRUE(app_test::row_has(d, 13, message)) << testing_support::cells(d, 13, 1, 80);
    const std::vector<StatusLine> lines = status_lines(term_.frames);
    EXPECT_EQ(lines, opening_lines(0, bad + 1)) << "the status line stops at the bad file";

    for (int i = 0; i < store::kFileCount; ++i) {
      store::File& f = *store::all_files()[i];
      EXPECT_EQ(f.is_open(), i < bad) << f.name();
      if (i > bad) {
        EXPECT_FALSE(fs::exists(dir.file(f.data_file_name()))) << f.name();
      }
    }
    store::close_all();
  }
}

// A damaged data file is refused with the store's reason, not repaired.
TEST_F(StartUp, DamagedFilesStopWithTheStoresReason) {
  struct Case {
    const char* damaged;   // file overwritten with junk after a first start
    const char* prefix;
    int code;              // expected store code, 0 when any but 2 and 46
  };
  const Case cases[] = {
      {"STAFFER.DAT", "STAFFER: ", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.damaged);
    testing_support::TempDir dir;
    ASSERT_EQ(open_files(), -1);
    store::close_all();
    ASSERT_TRUE(fs::exists(dir.file(c.damaged)));
    {
      std::ofstream junk(dir.file(c.damaged), std::ios::binary | std::ios::trunc);
      junk << std::string(5000, 'x');
    }
    fresh_terminal();
    term_.keys({kEsc});
    EXPECT_GT(open_files(), 0);
    if (c.code != 0) {
      EXPECT_EQ(store::error_code(), c.code);
    }
    EXPECT_NE(store::error_code(), store::err::kFileNotFound);
    EXPECT_NE(store::error_code(), store::err::kKeyFileMustBeRebuilt);
    ASSERT_EQ(term_.waits().size(), 1u);
    EXPECT_TRUE(app_test::row_has(term_.waits()[0], 13,
                                      "'" + std::string(c.prefix) + store::error_text() + "'"))
        << testing_support::cells(term_.waits()[0], 13, 1, 80);
    store::close_all();
  }
}

// A damaged or foreign key file is rebuilt from the records, with the
// rebuild text, as a missing one is.
TEST_F(StartUp, DamagedOrForeignKeyFilesAreRebuilt) {
  const char* const kinds[] = {"junk", "another key's file"};
  for (const char* kind : kinds) {
    SCOPED_TRACE(kind);
    testing_support::TempDir dir;
    ASSERT_EQ(open_files(), -1);
    const char* const lasts[] = {"Smith", "adams"};
    for (int i = 0; i < 2; ++i)
      ASSERT_NO_FATAL_FAILURE(testing_support::add_camper({.last = lasts[i], .number = i + 1}));
    store::close_all();
    if (std::string(kind) == "junk") {
      std::ofstream junk(dir.file("CAMPER.ALPHA.KEY"), std::ios::binary | std::ios::trunc);
      junk << std::string(5000, 'x');
    } else {
      fs::copy_file(dir.file("CAMPER.REGNUM.KEY"), dir.file("CAMPER.ALPHA.KEY"),
                    fs::copy_options::overwrite_existing);
    }
    fresh_terminal();
    EXPECT_EQ(open_files(), -1);
    std::vector<StatusLine> expected = opening_lines(0, 3);
    expected.push_back({centred("REBUILDING KEY FILES FOR CAMPER"), 0x70});
    for (const StatusLine& line : opening_lines(3, 8)) expected.push_back(line);
    EXPECT_EQ(status_lines(term_.frames), expected);
    EXPECT_TRUE(term_.waits().empty()) << "no stop message";
    store::CAMPER.set_order(store::CPR_ALPHA);
    std::vector<std::string> order;
    while (!store::CAMPER.end_of_file()) {
      store::CAMPER.next();
      ASSERT_EQ(store::error_code(), 0) << store::error_text();
      order.push_back(store::CPR.LAST.trimmed());
    }
    EXPECT_EQ(order, (std::vector<std::string>{"adams", "Smith"}));
    store::close_all();
  }
}

// A create or a rebuild that fails is not passed over: start-up stops with
// that operation's reason, and the files after it are never opened.
TEST_F(StartUp, CreateOrRebuildThatFailsStopsWithItsReason) {
  struct Case {
    const char* what;
    bool rebuild;  // CAMPER's keys lost (else: a first start)
    const char* message;
    int stopped_at;  // index of the file that stops start-up
  };
  const Case cases[] = {
      {"the disk fills while PACK is created", false, "'PACK: DISK FULL'", 0},
      {"the disk fills while CAMPER's keys are rebuilt", true, "'CAMPER: DISK FULL'", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    store::FaultEnv disk;
    store::set_env(&disk);
    testing_support::TempDir dir;
    if (c.rebuild) {
      ASSERT_EQ(open_files(), -1);
      ASSERT_NO_FATAL_FAILURE(testing_support::add_camper({.last = "Smith", .number = 1}));
      store::close_all();
      for (int k = 0; k < store::CAMPER.key_count(); ++k) {
        const std::string key = store::CAMPER.key(k).name();  // "CPR:ALPHA"
        const std::string path =
            store::directory() + "/CAMPER." + key.substr(key.find(':') + 1) + ".KEY";
        ASSERT_TRUE(disk.exists(path)) << path;
        ASSERT_EQ(disk.remove(path), store::err::kOk) << path;
      }
    }
    disk.fail_write(1, store::err::kDiskFull, /*sticky=*/true);
    fresh_terminal();
    term_.keys({kEnter, kEsc});
    EXPECT_GT(open_files(), 0);

    ASSERT_EQ(term_.waits().size(), 2u);
    for (const screen::Display& d : term_.waits())
      EXPECT_TRUE(app_test::row_has(d, 13, c.message)) << testing_support::cells(d, 13, 1, 80);
    std::vector<StatusLine> expected = opening_lines(0, c.stopped_at + 1);
    if (c.rebuild) expected.push_back({centred("REBUILDING KEY FILES FOR CAMPER"), 0x70});
    EXPECT_EQ(status_lines(term_.frames), expected);
    for (int i = 0; i < store::kFileCount; ++i) {
      store::File& f = *store::all_files()[i];
      EXPECT_EQ(f.is_open(), i < c.stopped_at) << f.name();
    }
    disk.clear_faults();
    store::close_all();
    store::set_env(nullptr);
  }
}

}  // namespace
