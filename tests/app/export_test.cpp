// The export all or nothing: a file in the way, a full disk, a symbolic
// link where a CSV file goes, a data file missing beside the others; and
// text a spreadsheet would run as a formula, guarded unless raw.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "store/store.h"
#include "support/files.h"
#include "support/records.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The names in a folder, sorted, hidden ones included.
std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> out;
  for (auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

const std::vector<std::string> kAllCsv = {"CAMPER.csv",  "CAMPSIT.csv",  "DIST.csv",
                                          "GENINFO.csv", "PACK.csv",     "POSITION.csv",
                                          "SCHEDULE.csv", "STAFFER.csv"};

class ExportAllOrNothing : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < store::kFileCount; ++i) {
      store::all_files()[i]->create();
      ASSERT_EQ(store::error_code(), 0) << store::error_text();
    }
    for (int n = 1; n <= 40; ++n)
      testing_support::add_camper({.first = "Kit", .last = "Camper" + std::to_string(n),
                                   .number = n, .pack = 7, .campsite = "Oak Hill"});
    store::close_all();
  }
  void TearDown() override { store::close_all(); }

  int export_to(const fs::path& folder, bool raw = false) {
    out_.str("");
    err_.str("");
    return app::export_files(folder.string(), raw, out_, err_);
  }

  // An earlier export of every file, each holding "old NAME".
  fs::path previous_export(const std::string& name) {
    const fs::path to = dir_.path() / name;
    fs::create_directories(to);
    for (const std::string& csv : kAllCsv) testing_support::write_file(to / csv, "old " + csv);
    return to;
  }
  void expect_previous_export(const fs::path& to) {
    EXPECT_EQ(names_in(to), kAllCsv);  // and no temporary file left
    for (const std::string& csv : kAllCsv) EXPECT_EQ(testing_support::read_file(to / csv), "old " + csv) << csv;
  }

  testing_support::TempDir dir_;
  std::ostringstream out_, err_;
};

TEST_F(ExportAllOrNothing, AFolderInTheWayWritesNothing) {
  const fs::path half = dir_.path() / "half";
  fs::create_directories(half / "CAMPER.csv");
  testing_support::write_file(half / "PACK.csv", "old PACK.csv");
  EXPECT_EQ(export_to(half), 1);
  EXPECT_EQ(err_.str(), "hollowfield: cannot write " + (half / "CAMPER.csv").string() +
                            ": a folder of that name is in the way; nothing exported\n");
  EXPECT_EQ(names_in(half), (std::vector<std::string>{"CAMPER.csv", "PACK.csv"}));
  EXPECT_EQ(testing_support::read_file(half / "PACK.csv"), "old PACK.csv");
  EXPECT_EQ(out_.str(), "");
}

// A disk that fills while CAMPER.csv is written (a file size limit stands
// in for it, in a child process of its own): every earlier file stays, no
// temporary file is left, and the status says it failed.
TEST_F(ExportAllOrNothing, AFullDiskLeavesThePreviousFiles) {
  const fs::path to = previous_export("roster");
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead
    const rlimit limit{2048, 2048};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::ostringstream out, err;
    const int status = app::export_files(to.string(), false, out, err);
    const bool told = err.str().find("cannot write " + (to / "CAMPER.csv").string()) !=
                      std::string::npos;
    ::_exit(status == 1 && told ? 0 : 10 + status);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "10 + the export's status, or 0 when it refused as it should";
  expect_previous_export(to);

  // With room, the same export replaces every file.
  ASSERT_EQ(export_to(to), 0) << err_.str();
  EXPECT_EQ(names_in(to), kAllCsv);
  EXPECT_NE(testing_support::read_file(to / "CAMPER.csv").find("Kit,Camper40,40,7"), std::string::npos);
}

TEST_F(ExportAllOrNothing, ALinkInPlaceOfAFileIsReplacedNotFollowed) {
  const fs::path to = dir_.path() / "roster";
  fs::create_directories(to);
  const fs::path outside = dir_.path() / "outside.txt";
  testing_support::write_file(outside, "not the export's");
  fs::create_symlink(outside, to / "CAMPER.csv");
  ASSERT_EQ(export_to(to), 0) << err_.str();
  EXPECT_EQ(testing_support::read_file(outside), "not the export's");
  EXPECT_FALSE(fs::is_symlink(to / "CAMPER.csv"));
  EXPECT_EQ(testing_support::read_file(to / "CAMPER.csv").substr(0, 18), "CPR.FIRST,CPR.LAST");
  EXPECT_EQ(names_in(to), kAllCsv);
  // The new files are as readable as any the user makes.
  struct stat st;
  ASSERT_EQ(::stat((to / "CAMPER.csv").c_str(), &st), 0);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

TEST_F(ExportAllOrNothing, ADataFileMissingEmptyOrNotAFileIsRefused) {
  const fs::path data = dir_.file("CAMPER.DAT");
  const std::string kept = testing_support::read_file(data);
  const struct Case {
    const char* what;
    void (*make)(const fs::path&);
    const char* told;
  } cases[] = {
      // Its keys still list its records: it was lost, not a create that
      // never finished.
      {"missing", [](const fs::path& p) { fs::remove(p); },
       "hollowfield: CAMPER.DAT: is missing or empty, though its key file CAMPER.ALPHA.KEY lists "
       "40 records; run hollowfield check; nothing exported\n"},
      {"empty", [](const fs::path& p) { testing_support::write_file(p, ""); },
       "hollowfield: CAMPER.DAT: is missing or empty, though its key file CAMPER.ALPHA.KEY lists "
       "40 records; run hollowfield check; nothing exported\n"},
      {"a folder", [](const fs::path& p) { fs::remove(p), fs::create_directory(p); },
       "hollowfield: CAMPER.DAT: is not a file (a folder, FIFO or device); nothing exported\n"},
      {"a pipe", [](const fs::path& p) { fs::remove(p), ::mkfifo(p.c_str(), 0600); },
       "hollowfield: CAMPER.DAT: is not a file (a folder, FIFO or device); nothing exported\n"},
  };
  const fs::path to = previous_export("roster");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.make(data);
    EXPECT_EQ(export_to(to), 1);
    EXPECT_EQ(err_.str(), c.told);
    expect_previous_export(to);
    EXPECT_FALSE(fs::exists(dir_.file("export")));
    fs::remove(data);
    testing_support::write_file(data, kept);
  }
  ASSERT_EQ(export_to(to), 0) << err_.str();
}

TEST_F(ExportAllOrNothing, FormulasGetAnApostropheUnlessRaw) {
  store::CAMPSIT.open();
  const char* names[] = {"=SUM(A1)", "+1", "-5", "@cmd", "=a,\"b\"", "a=b", " =c", "Oak",
                         "'=x", "'Tis"};
  for (const char* name : names)
    testing_support::add_record(store::CAMPSIT, [&] {
      store::CMP.CAMPSITE = name;
      store::CMP.OCCUPANCY = 5;
    });
  store::close_all();
  const fs::path to = dir_.path() / "roster";
  ASSERT_EQ(export_to(to), 0) << err_.str();
  // In CMP:ALPHA order: blanks, then ' + - = @ and letters as code page 437
  // orders them. A typed apostrophe before a formula gets one more, so that
  // a reader taking one off gets the text back.
  EXPECT_EQ(testing_support::read_file(to / "CAMPSIT.csv"),
            "CMP.CAMPSITE,CMP.OCCUPANCY\r\n"
            " =c,5\r\n"
            "''=x,5\r\n"
            "'Tis,5\r\n"
            "'+1,5\r\n"
            "'-5,5\r\n"
            "\"'=a,\"\"b\"\"\",5\r\n"
            "'=SUM(A1),5\r\n"
            "'@cmd,5\r\n"
            "a=b,5\r\n"
            "Oak,5\r\n");
  ASSERT_EQ(export_to(to, /*raw=*/true), 0) << err_.str();
  EXPECT_EQ(testing_support::read_file(to / "CAMPSIT.csv"),
            "CMP.CAMPSITE,CMP.OCCUPANCY\r\n"
            " =c,5\r\n"
            "'=x,5\r\n"
            "'Tis,5\r\n"
            "+1,5\r\n"
            "-5,5\r\n"
            "\"=a,\"\"b\"\"\",5\r\n"
            "=SUM(A1),5\r\n"
            "@cmd,5\r\n"
            "a=b,5\r\n"
            "Oak,5\r\n");
}

}  // namespace
