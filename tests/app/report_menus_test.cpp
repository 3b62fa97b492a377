// Every item of the medical, staff and reports menus that prints a report
// prints it, to each kind of printer: a file, a command and the spooler.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "menus/menus.h"
#include "reports/report_fixture.h"
#include "screen/keys.h"

namespace {

namespace fs = std::filesystem;
using reports_test::ReportTest;

class ReportMenus : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    menus::register_procedures();
    for (store::File* f : {&store::STAFFER, &store::GENINFO}) {
      f->create();
      ASSERT_EQ(store::error_code(), 0) << f->name() << ": " << store::error_text();
    }
    ASSERT_NO_FATAL_FAILURE(add_camper({.first = "Ann", .last = "Baker", .number = 1,
                                        .allergy = "Y", .diet = "Y", .religion = "Y"}));
    ASSERT_NO_FATAL_FAILURE(
        reports_test::add_staff({.first = "Mary", .last = "Archer", .activity = "Archery"}));
    ASSERT_NO_FATAL_FAILURE(reports_test::add_activity("Archery", "Y"));
    // The keys are for the menus; the reports' keyboard checks find none.
    term.quiet_checks = 1000000;
  }

  void TearDown() override {
    if (saved_path)
      ::setenv("PATH", saved_path->c_str(), 1);
    ReportTest::TearDown();
  }

  // A spooler "lp" on its own PATH folder that writes its input to `out`.
  void use_spooler(const fs::path& out) {
    const fs::path bin = dir.file("bin");
    fs::create_directories(bin);
    std::ofstream(bin / "lp") << "#!/bin/sh\n/bin/cat > '" << out.string() << "'\n";
    fs::permissions(bin / "lp", fs::perms::owner_all);
    if (!saved_path) saved_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", bin.c_str(), 1);
    ::unsetenv("HOLLOW_PRINTER");
  }

  std::optional<std::string> saved_path;
};

struct Item {
  screen::Procedure menu;
  int tabs;              // Tabs from the first item to this one
  const char* title;     // the report's title line
  const char* listed;    // a record it lists
};

const Item kItems[] = {
    {menus::MEDREPSEL, 0, "Day Camp Medical Reports - Medical Alerts", "Ann Baker"},
    {menus::MEDREPSEL, 1, "Day Camp Medical Reports - Dietary Considerations", "Ann Baker"},
    {menus::MEDREPSEL, 2, "Day Camp Medical Reports - Religious Considerations", "Ann Baker"},
    {menus::STAFFREP1, 0, "Staff list for Cub Scout Day Camp", "Mary Archer"},
    {menus::STAFFREP1, 1, "Day Camp - Staff Assignments Roster", "Activity: Archery"},
    {menus::REPORTS1, 2, "Day Camp - Activity Report", "Archery"},
};

TEST_F(ReportMenus, EveryItemPrintsToAFileACommandAndTheSpooler) {
  enum class Printer { kFile, kCommand, kSpooler };
  const fs::path out = dir.file("job.out");
  for (Printer printer : {Printer::kFile, Printer::kCommand, Printer::kSpooler}) {
    if (printer == Printer::kFile) use_printer(out.string());
    if (printer == Printer::kCommand) use_printer("|cat > '" + out.string() + "'");
    if (printer == Printer::kSpooler) use_spooler(out);
    for (const Item& item : kItems) {
      SCOPED_TRACE(std::string(item.title) + " on printer " +
                   std::to_string(static_cast<int>(printer)));
      fs::remove(out);
      for (int i = 0; i < item.tabs; ++i) term.key(screen::key::kTab);
      term.keys({screen::key::kEnter, screen::key::kEsc});
      run(item.menu);
      const std::string job = reports_test::read_file(out);
      EXPECT_EQ(job.find(item.title), job.find_first_not_of("\r\n ")) << "the title comes first";
      EXPECT_NE(job.find(item.listed), std::string::npos);
      EXPECT_EQ(job.substr(job.size() < 3 ? 0 : job.size() - 3), "\f\r\r") << "the page footer";
      EXPECT_EQ(term.pending(), 0u);
    }
  }
  EXPECT_EQ(term.beeps(), 0);
}

}  // namespace
