// `hollowfield repair` on damaged folders: after it the check finds no
// problem, every file opens, and CAMPER holds as many records as repair
// said it kept; the files it changed are in the folder it set aside; it
// refuses while the program runs.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>

#include "store/check.h"
#include "store/records.h"
#include "store/store.h"
#include "support/files.h"
#include "support/records.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

void flip(const fs::path& p, std::size_t at) {
  std::string s = testing_support::read_file(p);
  ASSERT_LT(at, s.size());
  s[at] ^= 0x40;
  testing_support::write_file(p, s);
}

struct Outcome {
  int status;
  std::string out;
};

Outcome run(const fs::path& dir, const std::string& args) {
  const fs::path program = fs::path(HOLLOW_BINARY_DIR) / "hollowfield";
  const fs::path out = dir.parent_path() / (dir.filename().string() + ".out");
  const std::string command = "cd '" + dir.string() + "' && '" + program.string() + "' " + args +
                              " </dev/null >'" + out.string() + "' 2>&1";
  const int raw = std::system(command.c_str());
  Outcome r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, testing_support::read_file(out)};
  fs::remove(out);
  return r;
}

// Opens every file as the start does (keys rebuilt when asked); the
// records of CAMPER.
std::uint32_t start_and_count() {
  for (int i = 0; i < store::kFileCount; ++i) {
    store::File& f = *store::all_files()[i];
    f.open();
    if (store::error_code() == store::err::kKeyFileMustBeRebuilt ||
        store::error_code() == store::err::kInvalidKeyFile)
      f.build();
    EXPECT_EQ(store::error_code(), 0) << f.name() << ": " << store::error_text();
  }
  const std::uint32_t n = store::CAMPER.records();
  store::close_all();
  return n;
}

constexpr int kCampers = 30;
constexpr int kLogged = 3;  // adds of the session that did not close

// CAMPER with kCampers campers, closed; with `crash`, kLogged more added in
// a session that did not close (the folder copied while the files were
// open, as a killed program leaves it).
void make_folder(const fs::path& into, bool crash) {
  testing_support::TempDir work;
  for (int i = 0; i < store::kFileCount; ++i) {
    store::all_files()[i]->create();
    ASSERT_EQ(store::error_code(), 0);
  }
  for (int n = 1; n <= kCampers; ++n)
    testing_support::add_camper({.first = "Ann", .last = "Lee" + std::to_string(n), .number = n});
  store::close_all();
  if (crash) {
    for (int i = 0; i < store::kFileCount; ++i) store::all_files()[i]->open();
    for (int n = kCampers + 1; n <= kCampers + kLogged; ++n)
      testing_support::add_camper({.first = "Bo", .last = "Kim" + std::to_string(n), .number = n});
  }
  for (auto& e : fs::directory_iterator(work.path()))
    fs::copy_file(e.path(), into / e.path().filename(), fs::copy_options::overwrite_existing);
  store::close_all();
}

TEST(Repair, EachDamagedFolderIsMendedAsItSays) {
  // CAMPER's slots are 293 bytes, 13 to a page from offset 4096.
  const std::size_t slot8 = 4096 + 293 * 7;
  struct Case {
    const char* what;
    bool crash;
    std::function<void(const fs::path&)> damage;
    const char* damaged;  // the file damaged, which repair changes
    int kept;             // records CAMPER holds afterwards
    const char* said;     // a line repair prints
  };
  const Case cases[] = {
      {"damaged record", false, [&](const fs::path& d) { flip(d / "CAMPER.DAT", slot8 + 40); },
       "CAMPER.DAT", kCampers - 1, "moved the damaged record 8 out of CAMPER.DAT"},
      {"damaged key page", false,
       [](const fs::path& d) { flip(d / "CAMPER.ALPHA.KEY", 4096 + 300); }, "CAMPER.ALPHA.KEY",
       kCampers,
       "rebuilt the 6 key files of CAMPER from its 30 records"},
      {"damaged log in the middle", true,
       [](const fs::path& d) { flip(d / "CAMPER.LOG", 32 + 300 + 12); }, "CAMPER.LOG",
       kCampers + 1,
       "CAMPER.LOG: record 2 is damaged; it and the 1 change after it could not be applied"},
      {"one header copy damaged", true, [](const fs::path& d) { flip(d / "CAMPER.DAT", 44); },
       "CAMPER.DAT", kCampers + kLogged, "header copy 1 of CAMPER.DAT was damaged"},
      {"both header copies damaged", false,
       [](const fs::path& d) {
         flip(d / "CAMPER.DAT", 44);
         flip(d / "CAMPER.DAT", 512 + 44);
       },
       "CAMPER.DAT", kCampers, "a fresh header is made from the record slots"},
      {"lost log of an unclosed session", true,
       [](const fs::path& d) { fs::remove(d / "CAMPER.LOG"); }, "CAMPER.DAT", kCampers,
       "CAMPER.LOG is missing: the changes of the last session, which did not close, could not "
       "be applied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::TempDir dir;
    ASSERT_NO_FATAL_FAILURE(make_folder(dir.path(), c.crash));
    c.damage(dir.path());
    const std::string damaged = testing_support::read_file(dir.file(c.damaged));
    ASSERT_EQ(run(dir.path(), "check").status, 1);

    const Outcome repair = run(dir.path(), "repair");
    EXPECT_EQ(repair.status, 0) << repair.out;
    EXPECT_NE(repair.out.find(c.said), std::string::npos) << repair.out;
    EXPECT_NE(repair.out.find("The check now finds no problems."), std::string::npos)
        << repair.out;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(repair.out, m, std::regex("from its (\\d+) records")))
        << repair.out;
    EXPECT_EQ(std::stoi(m[1]), c.kept) << repair.out;

    // What it changed is set aside as it was.
    fs::path aside;
    for (auto& e : fs::directory_iterator(dir.path()))
      if (e.path().filename().string().rfind("repair-", 0) == 0) aside = e.path();
    ASSERT_FALSE(aside.empty());
    EXPECT_TRUE(testing_support::read_file(aside / c.damaged) == damaged) << "not set aside as it was";

    const Outcome check = run(dir.path(), "check");
    EXPECT_EQ(check.status, 0) << check.out;
    EXPECT_EQ(start_and_count(), static_cast<std::uint32_t>(c.kept));
  }
}

TEST(Repair, TheDamagedRecordsReadableFieldsArePrinted) {
  testing_support::TempDir dir;
  ASSERT_NO_FATAL_FAILURE(make_folder(dir.path(), false));
  // Record 8's checksum fails; its text is still there to read.
  flip(dir.file("CAMPER.DAT"), 4096 + 293 * 7 + 8);
  const Outcome repair = run(dir.path(), "repair");
  EXPECT_EQ(repair.status, 0) << repair.out;
  EXPECT_NE(repair.out.find("what can still be read of record 8 (the damage may lie in any of "
                                      "its fields):\n"), std::string::npos)
      << repair.out;
  EXPECT_NE(repair.out.find("    CPR.LAST: Lee8\n"), std::string::npos) << repair.out;
  EXPECT_NE(repair.out.find("    CPR.FIRST: Ann\n"), std::string::npos) << repair.out;
  EXPECT_NE(repair.out.find("    CPR.CAMPERNUM: 8\n"), std::string::npos) << repair.out;
  fs::path aside;
  for (auto& e : fs::directory_iterator(dir.path()))
    if (e.path().filename().string().rfind("repair-", 0) == 0) aside = e.path();
  EXPECT_EQ(fs::file_size(aside / "CAMPER.record-8.bin"), 293u);
}

TEST(Repair, NothingToRepairAndNotWhileTheProgramRuns) {
  testing_support::TempDir dir;
  ASSERT_NO_FATAL_FAILURE(make_folder(dir.path(), false));
  const Outcome clean = run(dir.path(), "repair");
  EXPECT_EQ(clean.status, 0);
  EXPECT_EQ(clean.out, "The check finds no problems: nothing to repair.\n");

  // An import cut short is the import's to finish: its marker is told and
  // left where it is.
  testing_support::write_file(dir.file(store::kImportMarker), "");
  const Outcome marked = run(dir.path(), "repair");
  EXPECT_EQ(marked.status, 0);
  EXPECT_EQ(marked.out,
            "IMPORT.RUN: an import was cut short; repair leaves it: run the same import again\n"
            "The check finds no problems: nothing to repair.\n");
  EXPECT_TRUE(fs::exists(dir.file(store::kImportMarker)));
  fs::remove(dir.file(store::kImportMarker));

  flip(dir.file("CAMPER.DAT"), 4096 + 40);
  const std::string damaged = testing_support::read_file(dir.file("CAMPER.DAT"));
  store::set_directory(dir.path().string());
  store::PACK.open();
  ASSERT_EQ(store::error_code(), 0);
  const Outcome locked = run(dir.path(), "repair");
  EXPECT_EQ(locked.status, 3);
  EXPECT_EQ(locked.out,
            "hollowfield: PACK: FILE IS ALREADY LOCKED; quit the program in this folder before "
            "repairing\n");
  store::close_all();
  EXPECT_EQ(testing_support::read_file(dir.file("CAMPER.DAT")), damaged);
  for (auto& e : fs::directory_iterator(dir.path()))
    EXPECT_NE(e.path().filename().string().rfind("repair-", 0), 0u) << "a folder was made";
}

}  // namespace
