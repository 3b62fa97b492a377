// The order of work every report shares: grouping with its group start,
// break test and group end; the keyboard check with Ctrl+Esc and dropped
// keys; the output state across runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>

#include "reports/report_engine.h"
#include "reports/report_fixture.h"
#include "screen/keys.h"
#include "screen/services.h"

namespace {

using reports::Block;
using reports::Format;
using reports::Item;
using reports::ReportDef;
using reports::Source;
using reports_test::ReportTest;
using screen::number_var;
using screen::text_var;

// A grouped report over the campers by pack: the group footer shows the
// last camper printed in the finished group.
constexpr Item kPageHeader[] = {{.row = 1, .col = 1, .text = "HEAD"}};
constexpr Item kGroupHeader[] = {
    {.row = 1, .col = 1, .text = "PACK"},
    {.row = 1, .col = 6, .source = Source::kVar, .var = number_var(store::CPR.PACK), .width = 3,
     .format = Format::kPackNumber},
};
constexpr Item kDetail[] = {
    {.row = 1, .col = 3, .source = Source::kVar, .var = text_var(store::CPR.LAST), .width = 10},
};
constexpr Item kGroupFooter[] = {
    {.row = 1, .col = 1, .text = "END"},
    {.row = 1, .col = 5, .source = Source::kVar, .var = number_var(store::CPR.PACK), .width = 3,
     .format = Format::kPackNumber},
    {.row = 1, .col = 9, .source = Source::kVar, .var = text_var(store::CPR.LAST), .width = 10},
};
constexpr Item kPageFooter[] = {{.row = 1, .col = 1, .text = "FOOT"}};

reports::OutputState grouped_state;
bool skip_smith() { return !(store::CPR.LAST == "Smith"); }

constexpr ReportDef kGrouped{
    .file = &store::CAMPER,
    .key = &store::CPR_NUMERIC,
    .selects = skip_smith,
    .group = number_var(store::CPR.PACK),
    .page_header = {.rows = 1, .items = kPageHeader},
    .group_header = {.rows = 1, .items = kGroupHeader},
    .detail = {.rows = 1, .items = kDetail},
    .group_footer = {.rows = 1, .items = kGroupFooter},
    .page_footer = {.rows = 1, .items = kPageFooter},
    .state = &grouped_state,
};
static_assert(screen::keeps_rules<reports::well_formed(kGrouped)>);

class ReportEngine : public ReportTest {
 protected:
  void add_four() {
    add_camper({.first = "John", .last = "Smith", .pack = 7});
    add_camper({.first = "Bob", .last = "Young", .pack = 130});
    add_camper({.first = "Al", .last = "Adams", .pack = 7});
    add_camper({.first = "Ann", .last = "Baker", .pack = 12});
  }
};

TEST_F(ReportEngine, GroupsBreakOnTheGroupFieldAndFootersShowTheLastRecordPrinted) {
  add_four();
  add_camper({.first = "Cy", .last = "Zorn", .pack = 12});
  reports::run_report(kGrouped);
  // Smith (pack 7, last in its group) fails the test: the footer of pack 7
  // shows Adams, the last camper printed, and Baker's break puts Baker back.
  EXPECT_EQ(printed(),
            "\r"
            "HEAD\n\r\r"
            "PACK 007\n\r\r"
            "  Adams     \n\r\r"
            "END 007 Adams     \n\r\r"
            "PACK 012\n\r\r"
            "  Baker     \n\r\r"
            "  Zorn      \n\r\r"
            "END 012 Zorn      \n\r\r"
            "PACK 130\n\r\r"
            "  Young     \n\r\r"
            "END 130 Young     \n\r\r"
            "\r"
            "FOOT\n\r\r");
}

TEST_F(ReportEngine, AGroupedReportOnAnEmptyFilePrintsOneGroupOfTheClearedRecord) {
  reports::run_report(kGrouped);
  EXPECT_EQ(printed(), "\rHEAD\n\r\rPACK 000\n\r\rEND 000           \n\r\r\rFOOT\n\r\r");
}

TEST_F(ReportEngine, CtrlEscStopsAfterTheCurrentBlockAndTheNextRunStartsAfresh) {
  add_four();
  // The first keyboard check (after Adams) finds no key; the second, after
  // Baker, reads Ctrl+Esc.
  term.quiet_checks = 1;
  term.key(screen::key::kCtrlEsc);
  screen::call("CAMPALPHA");
  const std::string header = "\r\n\r                        Day Camp - Campers listed by Name\n\n\n\r\r";
  const std::string adams =
      "       Adams, Al                  Shelter:                        Pack 007\n"
      "\r          T-shirt size      Schedule    \n\n\r\r";
  const std::string baker =
      "       Baker, Ann                 Shelter:                        Pack 012\n"
      "\r          T-shirt size      Schedule    \n\n\r\r";
  EXPECT_EQ(printed(), header + adams + baker) << "no closing CR, no page footer, no form feed";
  EXPECT_EQ(screen::last_key(), screen::key::kCtrlEsc) << "the caller sees the Ctrl+Esc";

  screen::call("CAMPALPHA");
  const std::string second = printed().substr(header.size() + adams.size() + baker.size());
  EXPECT_EQ(second.substr(0, header.size() + adams.size()), header + adams)
      << "the next run prints its page header again";
  EXPECT_NE(second.find("Printed JAN 15,1991\n\n\r\f\r\r"), std::string::npos);
}

TEST_F(ReportEngine, CtrlEscAtTheGroupHeaderLeavesBeforeAnyDetail) {
  add_four();
  term.key(screen::key::kCtrlEsc);
  reports::run_report(kGrouped);
  EXPECT_EQ(printed(), "\rHEAD\n\r\rPACK 007\n\r\r");
  EXPECT_FALSE(grouped_state.open);
}

// PACKREP's blocks one by one: the start-up CR with the empty page header,
// then every block that has a keyboard check after it, then the page footer.
// Ctrl+Esc seen at the k-th check leaves the printout just after block k.
TEST_F(ReportEngine, AKeyboardCheckFollowsEveryBlockAfterThePageHeader) {
  add_four();
  add_camper({.first = "Al", .last = "Zorn", .pack = 7});
  const std::string title = "\n\n\r" + std::string(23, ' ') +
                            "Cub Scout Day Camp - Report by Pack\n\n\n\rPack 007\n\r\r";
  auto detail = [](std::string name) {
    name.resize(40, ' ');
    return std::string(20, ' ') + name + "\n\r\r";
  };
  const std::string checked[] = {title, detail("Al Adams"), detail("John Smith"),
                                 detail("Al Zorn"), "\f\r\r", "\r"};
  const std::string start = "\r\r";
  const std::string page_footer = "\n\n\r\r";
  const int blocks = static_cast<int>(std::size(checked));

  store::WRK.PACK = 7;
  for (int k = 1; k <= blocks + 1; ++k) {
    SCOPED_TRACE(k);
    std::filesystem::remove(printer_file);
    term.checks = 0;
    term.quiet_checks = k - 1;
    if (k <= blocks) term.key(screen::key::kCtrlEsc);
    screen::call("PACKREP");
    std::string expected = start;
    for (int b = 0; b < std::min(k, blocks); ++b) expected += checked[b];
    if (k > blocks) expected += page_footer;
    EXPECT_EQ(printed(), expected);
    EXPECT_EQ(term.checks, std::min(k, blocks));
    EXPECT_EQ(term.pending(), 0u);
  }
}

TEST_F(ReportEngine, KeysTypedWhilePrintingAreDroppedAtTheNextCheck) {
  add_four();
  term.keys({'x', screen::key::kEsc, screen::key::kEnter, screen::key::kF1});
  screen::call("PICKUP");
  EXPECT_EQ(term.pending(), 0u);
  EXPECT_EQ(term.beeps(), 0);
  EXPECT_NE(printed().find("Printed JAN 15,1991\n\n\r\f\r\r"), std::string::npos)
      << "the report ran to its end";
}

TEST_F(ReportEngine, AKeyTypedAfterTheLastCheckIsLeftForTheCaller) {
  add_four();
  // Four details and the closing block: five checks, none of which sees
  // the key; the page footer has no check of its own.
  term.quiet_checks = 5;
  term.key('q');
  screen::call("PICKUP");
  EXPECT_EQ(term.checks, 5);
  EXPECT_EQ(term.pending(), 1u);
}

TEST_F(ReportEngine, AFileThatCannotBeReadStopsWithItsReasonAndTheReportCloses) {
  add_four();
  store::CAMPER.close();
  term.key(screen::key::kEnter);  // continue at the stop message
  run(reports::UNPAID);
  ASSERT_EQ(term.waits().size(), 1u);
  const std::string stop_row = testing_support::cells(term.waits()[0], 13, 18, 46);
  EXPECT_NE(stop_row.find("CAMPER: FILE NOT OPEN"), std::string::npos) << stop_row;
  EXPECT_EQ(printed(),
            "\r\n\r                       Day Camp Campers - Unpaid camp fees\n\n\r\r"
            "\r"
            "\n\n\r                          Printed JAN 15,1991 /  1:05PM\n\n\n\r\f\r\r");
}

}  // namespace
