// The PDF printer: how printer bytes fall on pages, the file names, every
// report read back from its PDF against the text printer's output for the
// same run, the document's font, paper and data, and its faults.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "reports/pdf_printer.h"
#include "reports/report_fixture.h"
#include "screen/keys.h"
#include "support/pdf_reader.h"

namespace {

namespace fs = std::filesystem;
using reports::Page;
using reports::PageSetter;
using reports_test::ProgramEnded;
using reports_test::ReportTest;
using reports_test::add_activity;
using reports_test::add_pack;
using reports_test::add_schedule;
using reports_test::add_shelter;
using reports_test::add_staff;
using testing_support::TextPage;

// ---------------------------------------------------------------------------
// The page layout.

// The printed lines of a page, the blank ones at its end left out.
std::vector<std::string> inked(const Page& page) {
  std::vector<std::string> lines(page.begin(), page.end());
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

std::vector<std::vector<std::string>> layout(const std::string& bytes) {
  PageSetter setter;
  setter.feed(bytes);
  std::vector<std::vector<std::string>> pages;
  for (const Page& page : setter.pages()) {
    EXPECT_EQ(page.size(), static_cast<std::size_t>(reports::kPageLines));
    pages.push_back(inked(page));
  }
  return pages;
}

std::string lines(int n, const std::string& text) {
  std::string out;
  for (int i = 0; i < n; ++i) out += text + "\n";
  return out;
}

TEST(PageLayout, ControlBytesPlaceTheTextOnItsPages) {
  using Pages = std::vector<std::vector<std::string>>;
  struct Case {
    const char* what;
    std::string bytes;
    Pages pages;
  };
  const std::vector<std::string> full(66, "x");
  std::vector<std::string> blank_then_x(65, "");
  blank_then_x.push_back("x");
  const Case cases[] = {
      {"CR returns to column 1, LF keeps the column", "ab\ncd\rX\n\r\n  e",
       {{"ab", "X cd", "", "  e"}}},
      {"a form feed starts a new page", "one\r\n\ftwo\r\f", {{"one"}, {"two"}}},
      {"a page that fills starts the next one", lines(66, "\rx") + "\ry", {full, {"y"}}},
      {"a line feed from the 66th line starts the next page", lines(65, "") + "x\n\ry",
       {blank_then_x, {"y"}}},
      {"blank pages are not written", "\f\f  \r\n\fa\f" + lines(70, "\r") + "\f", {{"a"}}},
      {"a form feed just after a page filled writes no blank page",
       lines(66, "\rx") + "\f\r\r" + lines(66, "\rx") + "\ry", {full, full, {"y"}}},
      {"nothing printed, no page", "\r\r\n\f\r", {}},
      {"a character past column 80 goes on at column 1 of the next line",
       std::string(80, '-') + "+", {{std::string(80, '-'), "+"}}},
      {"a blank does not rub out what is printed, a character replaces it", "abc\r d\rX",
       {{"Xdc"}}},
      {"other control bytes take a column and print nothing", "a\tb\x7F" "c\x1B", {{"a b c"}}},
      {"code page 437 bytes pass unchanged", "\xC9\xCD\xBB M\x81ller",
       {{"\xC9\xCD\xBB M\x81ller"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(layout(c.bytes), c.pages) << c.what;
}

TEST(PageLayout, BytesFedInPiecesLayOutAsInOne) {
  const std::string bytes = lines(100, "\rline") + "\f\rlast";
  PageSetter pieces;
  for (const char c : bytes) pieces.feed(std::string_view(&c, 1));
  PageSetter whole;
  whole.feed(bytes);
  EXPECT_EQ(pieces.pages(), whole.pages());
  EXPECT_EQ(whole.pages().size(), 3u);
}

// 15 June 2026, 9:30:12 local time: when every PDF job here begins.
std::time_t fixed_start() {
  std::tm local{};
  local.tm_year = 2026 - 1900;
  local.tm_mon = 5;
  local.tm_mday = 15;
  local.tm_hour = 9;
  local.tm_min = 30;
  local.tm_sec = 12;
  local.tm_isdst = -1;
  return std::mktime(&local);
}

TEST(PdfFileName, ReportNameAndStartTimeThenTheNumberOfTheTry) {
  const std::time_t t = fixed_start();
  EXPECT_EQ(reports::pdf_file_name("PACKREP", t, 1), "PACKREP-2026-06-15-093012.pdf");
  EXPECT_EQ(reports::pdf_file_name("PACKREP", t, 2), "PACKREP-2026-06-15-093012-2.pdf");
  EXPECT_EQ(reports::pdf_file_name("PACKREP", t, 13), "PACKREP-2026-06-15-093012-13.pdf");
}

// ---------------------------------------------------------------------------
// Reports printed as PDF files.

// A font's name without the tag of its subset ("ABCDEF+DejaVuSansMono").
std::string base_font(const std::string& name) {
  const std::size_t plus = name.find('+');
  return plus == std::string::npos ? name : name.substr(plus + 1);
}

class PdfPrinter : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    for (store::File* f : {&store::STAFFER, &store::GENINFO}) {
      f->create();
      ASSERT_EQ(store::error_code(), 0) << f->name() << ": " << store::error_text();
    }
    reports::set_pdf_clock(fixed_start);
    folder = dir.file("pdf");
    ::unsetenv("HOLLOW_PAPER");
  }
  void TearDown() override {
    reports::set_pdf_clock(nullptr);
    ::unsetenv("HOLLOW_PAPER");
    ReportTest::TearDown();
  }

  // Skips the test where the PDF cannot be written or read back.
  bool can_read_pdf() {
    reason = testing_support::pdf_tests_cannot_run(reports::pdf_supported());
    return reason.empty();
  }

  void use_pdf() { use_printer("pdf:" + folder.string()); }

  // The files of the PDF folder, by name.
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    if (!fs::is_directory(folder)) return names;
    for (const auto& entry : fs::directory_iterator(folder))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // Runs a report on the text printer, then as a PDF; gives back the text
  // printer's output and the PDF's path (empty when there is not exactly
  // one new file).
  std::pair<std::string, fs::path> print_both(const char* report) {
    fs::remove(printer_file);
    use_printer(printer_file.string());
    screen::call(report);
    const std::string text = printed();
    fs::remove_all(folder);
    use_pdf();
    screen::call(report);
    const std::vector<std::string> made = files();
    return {text, made.size() == 1 ? folder / made[0] : fs::path()};
  }

  fs::path folder;
  std::string reason;
};

// Enough records for every report to run over several pages, with accented
// letters and line-drawing characters among the texts printed.
class EveryReport : public PdfPrinter {
 protected:
  void SetUp() override {
    PdfPrinter::SetUp();
    add_shelter("EAGLE", 80);
    add_pack(7, "North", "Ann Contact");
    const std::string names[] = {"M\x81ller", "Baker", "\x8Avora", "Young", "Smith", "Cole"};
    for (int i = 0; i < 100; ++i) {
      const std::string last = names[i % 6] + std::to_string(i);
      add_camper({.first = "J\x81rgen", .last = last, .pack = 7, .campsite = "EAGLE",
                  .paid = "N", .amount = i, .tshirt = "YM", .schedule = "001",
                  .allergy = "Y", .allergy_note = "Peanuts \xB3 bees \xC4\xC4",
                  .diet = "Y", .diet_note = "No pork \xDB", .religion = "Y",
                  .religion_note = "Sabbath \xC9\xCD\xBB"});
    }
    const char* activities[] = {"Archery", "Swimming", "Crafts"};
    for (int i = 0; i < 90; ++i) {
      const std::string last = "Stra\xE1" "e" + std::to_string(i);
      add_staff({.first = "Ren\x82", .last = last, .activity = activities[i % 3],
                 .title = "Counselor", .position = "Aide", .unit = "Pack 7",
                 .campsite = "EAGLE"});
    }
    for (int i = 0; i < 50; ++i)
      add_activity("Activity " + std::to_string(i), "Y", "Field \xB3 " + std::to_string(i),
                   "Counselor " + std::to_string(i));
    for (int i = 0; i < 8; ++i)
      add_schedule("001", "Morning " + std::to_string(i),
                   {{1, "Archery", "Range"}, {15, "Swimming", "Lake \xC4"}});
    store::WRK.PACK = 7;
    store::WRK.SHELTER = "EAGLE";
    store::WRK.SCHEDULE = "001";
  }
};

TEST_F(EveryReport, ThePdfReadsBackAsTheTextPrinterPrintsItPageForPage) {
  if (!can_read_pdf()) GTEST_SKIP() << reason;
  for (const char* report : {"PACKREP", "CAMPERSITE", "CAMPALPHA", "UNPAID", "PICKUP", "ALLERGY",
                             "DIET", "RELIGREQ", "STAFFREP", "STFACTIVITY", "ACTREPS",
                             "SCHEDPRT"}) {
    SCOPED_TRACE(report);
    const auto [text, pdf] = print_both(report);
    ASSERT_FALSE(pdf.empty()) << "one PDF file in the folder";
    EXPECT_EQ(pdf.filename().string(), std::string(report) + "-2026-06-15-093012.pdf");
    const std::vector<TextPage> expected = testing_support::printed_pages(text);
    ASSERT_GE(expected.size(), 2u) << "the fixture runs over several pages";
    EXPECT_EQ(testing_support::pdf_text_pages(pdf), expected);
    EXPECT_EQ(testing_support::pdf_info(pdf)["Pages"], std::to_string(expected.size()));
    const std::vector<testing_support::PdfFont> fonts = testing_support::pdf_fonts(pdf);
    // One font, embedded; the writer may split its glyphs into subsets.
    ASSERT_FALSE(fonts.empty());
    for (const testing_support::PdfFont& font : fonts) {
      EXPECT_TRUE(font.embedded) << font.name;
      EXPECT_EQ(base_font(font.name), base_font(fonts[0].name));
    }
  }
  EXPECT_EQ(term.waits().size(), 0u) << "no fault box";
}

// The page count follows the paper's 66 lines: CAMPALPHA's 100 campers of
// three lines each, after a header of four, fill four pages, the 66th line
// of a page holding the second line of a camper whose third goes on the next
// page, and a part of a fifth; its closing form feed writes no blank page.
TEST_F(EveryReport, APageFillsAfter66LinesAndTheLastEndsWhereTheReportDoes) {
  if (!can_read_pdf()) GTEST_SKIP() << reason;
  const auto [text, pdf] = print_both("CAMPALPHA");
  ASSERT_FALSE(pdf.empty());
  const std::vector<TextPage> pages = testing_support::pdf_text_pages(pdf);
  ASSERT_EQ(pages.size(), 5u);
  EXPECT_NE(pages[0][1].find("Day Camp - Campers listed by Name"), std::string::npos);
  ASSERT_EQ(pages[0].size(), 66u);
  EXPECT_NE(pages[0][65].find("T-shirt size YM"), std::string::npos);
  EXPECT_EQ(pages[1][0], "");
  EXPECT_NE(pages[1][1].find("Shelter: EAGLE"), std::string::npos);
  EXPECT_NE(pages[4].back().find("Printed JAN 15,1991"), std::string::npos);
}

// The page is the same on either paper; only the pitch and line height
// differ, and the reader puts every word back in its column and line.
TEST_F(PdfPrinter, TheDocumentNamesTheReportAndTheProgramOnItsPaper) {
  if (!can_read_pdf()) GTEST_SKIP() << reason;
  add_camper({.first = "Ann", .last = "Baker", .pack = 7});
  use_pdf();
  const std::vector<TextPage> roster = {{
      "",
      "                    Day Camp - Campers Transportation Roster",
      "Date: ___________  M/T/W/T/F                    Circle one  Pick Up / Drop Off",
      "",
      "                  by                     time               name",
      "",
      "      _______________________________  _________  Baker, Ann",
      "",
      "",
      "",
      "",
      "                               Printed JAN 15,1991",
  }};
  constexpr const char* kLetter = "612 x 792 pts (letter)";
  constexpr const char* kA4 = "595.276 x 841.89 pts (A4)";
  struct Case {
    const char* paper;
    const char* size;
  };
  for (const Case& c : {Case{nullptr, kLetter}, Case{"a4", kA4}, Case{"A4", kA4},
                        Case{"legal", kLetter}}) {
    const std::string paper = c.paper != nullptr ? c.paper : "(unset)";
    if (c.paper != nullptr) ::setenv("HOLLOW_PAPER", c.paper, 1);
    fs::remove_all(folder);
    screen::call("PICKUP");
    const std::vector<std::string> made = files();
    ASSERT_EQ(made.size(), 1u) << paper;
    std::map<std::string, std::string> info = testing_support::pdf_info(folder / made[0]);
    EXPECT_EQ(info["Page size"], c.size) << paper;
    EXPECT_EQ(info["Title"], "PICKUP 2026-06-15 09:30:12") << paper;
    EXPECT_EQ(info["Creator"], "Hollowfield") << paper;
    EXPECT_EQ(testing_support::pdf_text_pages(folder / made[0]), roster) << paper;
  }
}

TEST_F(PdfPrinter, TwoJobsInOneSecondGetTwoNamesAndAMissingFolderIsMade) {
  if (!can_read_pdf()) GTEST_SKIP() << reason;
  add_camper({.first = "Ann", .last = "Baker", .pack = 7});
  folder = dir.file("reports/june");
  use_pdf();
  for (int i = 0; i < 3; ++i) screen::call("PICKUP");
  screen::call("UNPAID");
  EXPECT_EQ(files(), (std::vector<std::string>{
                         "PICKUP-2026-06-15-093012-2.pdf", "PICKUP-2026-06-15-093012-3.pdf",
                         "PICKUP-2026-06-15-093012.pdf", "UNPAID-2026-06-15-093012.pdf"}));
  EXPECT_EQ(term.waits().size(), 0u);
}

TEST_F(PdfPrinter, CtrlEscEndsThePdfWithWhatWasPrinted) {
  if (!can_read_pdf()) GTEST_SKIP() << reason;
  add_camper({.first = "Ann", .last = "Baker", .pack = 7});
  add_camper({.first = "Bob", .last = "Young", .pack = 7});
  use_pdf();
  term.key(screen::key::kCtrlEsc);  // read at the check after Baker's block
  screen::call("PICKUP");
  const std::vector<std::string> made = files();
  ASSERT_EQ(made.size(), 1u);
  const std::vector<TextPage> pages = testing_support::pdf_text_pages(folder / made[0]);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_NE(pages[0].back().find("Baker, Ann"), std::string::npos) << "ends after Baker";
}

// A folder that cannot be made: a file stands where it would go.
class PdfFault : public PdfPrinter {
 protected:
  void SetUp() override {
    PdfPrinter::SetUp();
    add_camper({.first = "Ann", .last = "Baker", .pack = 7});
    std::ofstream(dir.file("blocked")) << "in the way";
    folder = dir.file("blocked/pdf");
    use_pdf();
    term.quiet_checks = 1000;  // the keys are for the box, not the keyboard check
  }
  std::string reason_at(std::size_t shot) const {
    return testing_support::cells(term.waits().at(shot), 10, 24, 20);
  }
};

TEST_F(PdfFault, AFolderThatCannotBeMadeAsksOnceAndIgnoreDropsTheJob) {
  term.key('i');
  screen::call("PICKUP");
  ASSERT_EQ(term.waits().size(), 1u) << "asked once for the whole run";
  EXPECT_EQ(testing_support::cells(term.waits()[0], 9, 24, 17), "Error on Printer ");
  EXPECT_EQ(reason_at(0), "Printer off-line    ");
  EXPECT_TRUE(fs::is_regular_file(dir.file("blocked")));
  EXPECT_EQ(term.pending(), 0u);
}

TEST_F(PdfFault, RetryWritesTheWholeReportOnceTheFolderCanBeMade) {
  if (!can_read_pdf()) GTEST_SKIP() << reason;
  term.at_read = [&] { fs::remove(dir.file("blocked")); };
  term.key('r');
  screen::call("PICKUP");
  ASSERT_EQ(term.waits().size(), 1u);
  ASSERT_EQ(files(), std::vector<std::string>{"PICKUP-2026-06-15-093012.pdf"});
  const std::vector<TextPage> pages = testing_support::pdf_text_pages(folder / files()[0]);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_NE(pages[0][1].find("Transportation Roster"), std::string::npos);
  EXPECT_NE(pages[0].back().find("Printed JAN 15,1991"), std::string::npos);
}

// The folder goes away between the job's first byte and its end: the fault
// is told when the file is written, and nothing is left under any name.
TEST_F(PdfFault, AbortWhenTheFileCannotBeWrittenLeavesNoFile) {
  if (!reports::pdf_supported()) GTEST_SKIP() << "the program was built without PDF";
  fs::remove(dir.file("blocked"));
  term.at_check = [&] {
    if (term.checks == 1) {
      fs::remove_all(dir.file("blocked"));
      std::ofstream(dir.file("blocked")) << "in the way";
    }
  };
  term.key('a');
  try {
    screen::call("PICKUP");
    ADD_FAILURE() << "the program went on";
  } catch (const ProgramEnded& e) {
    EXPECT_EQ(e.status, 1);
  }
  ASSERT_EQ(term.waits().size(), 1u);
  EXPECT_EQ(reason_at(0), "Printer off-line    ");
  EXPECT_TRUE(fs::is_regular_file(dir.file("blocked")));
  // The next run is a fresh job with nothing of the aborted one.
  term.at_check = nullptr;
  fs::remove(dir.file("blocked"));
  screen::call("PICKUP");
  EXPECT_EQ(files(), std::vector<std::string>{"PICKUP-2026-06-15-093012.pdf"});
}

}  // namespace
