// The built program on a real terminal (tmux) printing to PDF files: the
// camper reports menu's " Alpha Report " with HOLLOW_PRINTER=pdf:FOLDER
// writes one PDF file into the folder it makes, and the file reads back as
// the report's page. Skipped when tmux, the PDF printer or poppler's tools
// are missing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "reports/pdf_printer.h"
#include "reports/report_engine.h"
#include "store/store.h"
#include "support/pdf_reader.h"
#include "support/end_to_end.h"
#include "support/tmux.h"

namespace {

namespace fs = std::filesystem;

using testing_support::EndToEnd;

std::vector<fs::path> pdf_files(const fs::path& folder) {
  std::vector<fs::path> found;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error))
    if (entry.path().extension() == ".pdf") found.push_back(entry.path());
  return found;
}

TEST_F(EndToEnd, AReportPrintedAsAPdfFileFromTheMenus) {
  const std::string cannot = testing_support::pdf_tests_cannot_run(reports::pdf_supported());
  if (!cannot.empty()) GTEST_SKIP() << cannot;
  const fs::path folder = dir.path() / "reports";
  // The tmux server of this test, and the program in it, print PDF files.
  ::setenv("HOLLOW_PRINTER", ("pdf:" + folder.string()).c_str(), 1);
  ::unsetenv("HOLLOW_PAPER");
  const ::testing::AssertionResult started = start_at_main_menu();
  ::unsetenv("HOLLOW_PRINTER");
  ASSERT_TRUE(started);
  ASSERT_TRUE(tmux.step("r Enter", {"Reports Menu"})) << tmux.capture();
  ASSERT_TRUE(tmux.step("Enter", {"Camper Reports"})) << tmux.capture();
  ASSERT_TRUE(tmux.step("Down Down Down", {" Alpha Report "})) << tmux.capture();
  tmux.keys("Enter");
  ASSERT_TRUE(tmux.wait_for([&](const std::string&) { return pdf_files(folder).size() == 1; }))
      << tmux.capture();
  const std::string today = reports::format_date(store::today());

  ASSERT_TRUE(tmux.back("Camper Reports")) << tmux.capture();
  ASSERT_TRUE(tmux.back("to back up to previous menu.")) << tmux.capture();
  tmux.keys("Escape");
  ASSERT_TRUE(tmux.wait_for_text("EXIT=")) << tmux.capture();
  EXPECT_NE(tmux.capture().find("EXIT=0"), std::string::npos) << tmux.capture();

  const std::vector<fs::path> made = pdf_files(folder);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0].filename().string().rfind("CAMPALPHA-", 0), 0u) << made[0];
  const std::vector<testing_support::TextPage> pages = testing_support::pdf_text_pages(made[0]);
  ASSERT_EQ(pages.size(), 1u);
  ASSERT_GE(pages[0].size(), 2u);
  EXPECT_EQ(pages[0][1], "                        Day Camp - Campers listed by Name");
  EXPECT_EQ(pages[0].back(), "                               Printed " + today);
}

}  // namespace
