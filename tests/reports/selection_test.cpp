// The report selection windows with the real lookup tables: the windows as
// drawn, a report per pick until Esc, the last choice kept for the next call,
// Ctrl+Esc, an empty lookup file, and a schedule picked and printed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reports/report_fixture.h"
#include "screen/keys.h"
#include "tables/tables.h"

namespace {

using testing_support::cells;
using reports_test::ReportTest;
using reports_test::add_pack;
using reports_test::add_schedule;
using reports_test::add_shelter;
using namespace screen::key;

class Selection : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    tables::register_procedures();
    add_pack(100, "NORTH");
    add_pack(130, "SOUTH");
    add_camper({.first = "Ann", .last = "Baker", .pack = 100, .campsite = "BEAR"});
    add_camper({.first = "Bob", .last = "Young", .pack = 130, .campsite = "EAGLE"});
    add_shelter("BEAR", 5);
    add_shelter("EAGLE", 12);
  }

  // The PACKREP output for one pack with one camper.
  static std::string pack_report(const char* number, const char* camper) {
    std::string name(camper);
    name.resize(40, ' ');
    return std::string("\r\r\n\n\r                       Cub Scout Day Camp - Report by Pack\n\n\n"
                       "\rPack ") +
           number + "\n\r\r" + std::string(20, ' ') + name + "\n\r\r\f\r\r\r\n\n\r\r";
  }
};

struct WindowCase {
  screen::Procedure window;
  int cols;
  std::vector<std::pair<int, std::string>> rows;  // row, text from column 2
};

TEST_F(Selection, EachWindowAsDrawn) {
  store::WRK.PACK = 7;
  store::WRK.SHELTER = "OWL";
  store::WRK.SCHEDULE = "042";
  add_schedule("001", "Morning");
  const WindowCase cases[] = {
      {reports::PACKREPSEL, 50,
       {{3, "            Select the pack to print"},
        {5, "                       007"},
        {7, "           Highlight the pack to print"},
        {8, "                and press enter."},
        {11, "             Press  Escape  to exit."}}},
      {reports::CAMPERSITESE, 50,
       {{3, "        Select which Den Shelter to print"},
        {5, "              OWL"},
        {7, "            Highlight and press enter"},
        {11, "             Press  Escape  to exit."}}},
      {reports::SCHEDPRTSEL, 49,
       {{3, "          Select the Schedule to print"},
        {5, "                      042"},
        {7, "    Highlight the schedule and press enter."},
        {11, "            Press  Escape  to exit."}}},
  };
  for (const WindowCase& c : cases) {
    term.clear_waits();
    term.key(kEsc);
    run(c.window);
    ASSERT_EQ(term.waits().size(), 1u);
    const screen::Display& d = term.waits()[0];
    // The lookup list opened at once over the window's right edge; the
    // window's first 47 columns show beside it.
    EXPECT_EQ(cells(d, 1, 1, 3), "╔══");
    EXPECT_EQ(cells(d, 12, 1, 3), "╚══");
    for (const auto& [row, text] : c.rows) {
      std::string shown = cells(d, row, 2, static_cast<int>(text.size()));
      EXPECT_EQ(shown, text) << "row " << row;
      EXPECT_EQ(cells(d, row, 1, 1), "║") << "row " << row;
    }
    for (int col = 1; col <= 46; ++col) {
      const int attr = d.cells[10][col - 1].attr;
      const bool escape = col >= (c.cols == 50 ? 21 : 20) && col < (c.cols == 50 ? 29 : 28);
      EXPECT_EQ(attr, escape ? 0x0F : 0x4F) << "row 11, column " << col;
      EXPECT_EQ(d.cells[2][col - 1].attr, 0x4F) << "row 3, column " << col;
    }
  }
  EXPECT_EQ(printed(), "") << "leaving the list at once prints nothing";
  EXPECT_EQ(store::WRK.PACK.get(), 7);
  EXPECT_EQ(store::WRK.SHELTER.trimmed(), "OWL");
  EXPECT_EQ(store::WRK.SCHEDULE.trimmed(), "042");
}

TEST_F(Selection, TwoPicksPrintTwoReportsThenEscLeaves) {
  // Each pause keeps the next keys from the report's keyboard check: they
  // are typed when the list waits again.
  term.key(kEnter).pause().keys({kDown, kEnter}).pause().key(kEsc);
  run(reports::PACKREPSEL);
  EXPECT_EQ(term.pending(), 0u);
  EXPECT_EQ(printed(), pack_report("100", "Ann Baker") + pack_report("130", "Bob Young"));
  EXPECT_EQ(store::WRK.PACK.get(), 130);
  EXPECT_EQ(store::WRK.ACTION, store::action::kChange) << "left at 2 after a print";
  ASSERT_EQ(term.waits().size(), 4u);
  EXPECT_EQ(cells(term.waits()[0], 5, 25, 3), "000");
  EXPECT_EQ(cells(term.waits()[1], 5, 25, 3), "100") << "the pick shows in the window";
  EXPECT_EQ(cells(term.waits()[3], 5, 25, 3), "130");
  // The window is gone and the screen under it restored.
  EXPECT_EQ(cells(screen::display(), 5, 25, 3), "   ");
}

TEST_F(Selection, ReopeningStartsFromTheLastChoice) {
  store::WRK.SHELTER = "EAGLE";
  term.key(kEnter).pause().key(kEsc);
  run(reports::CAMPERSITESE);
  EXPECT_EQ(term.pending(), 0u);
  const std::string out = printed();
  EXPECT_NE(out.find("Report for Den Shelter EAGLE                ( 12)"), std::string::npos);
  EXPECT_NE(out.find("Bob Young           in Pack 130"), std::string::npos);
  EXPECT_EQ(out.find("Baker"), std::string::npos);
  EXPECT_EQ(cells(term.waits()[0], 5, 16, 20), "EAGLE               ");
}

TEST_F(Selection, CtrlEscInTheListOrDuringTheReportClosesTheWindow) {
  term.keys({kCtrlEsc});
  run(reports::PACKREPSEL);
  EXPECT_EQ(term.pending(), 0u);
  EXPECT_EQ(printed(), "");

  // Enter picks pack 100; the report's first keyboard check reads Ctrl+Esc.
  term.keys({kEnter, kCtrlEsc});
  run(reports::PACKREPSEL);  // the list opening again would wait for a key
  EXPECT_EQ(term.pending(), 0u);
  EXPECT_EQ(printed(), "\r\r\n\n\r                       Cub Scout Day Camp - Report by Pack\n\n\n"
                       "\rPack 100\n\r\r");
}

TEST_F(Selection, AnEmptyLookupFileClosesTheWindowWithABeep) {
  run(reports::SCHEDPRTSEL);
  EXPECT_EQ(term.beeps(), 1);
  EXPECT_TRUE(term.waits().empty());
  EXPECT_EQ(printed(), "");
}

TEST_F(Selection, ASchedulePickPrintsThatScheduleAndTheListOpensAgain) {
  add_schedule("001", "Morning");
  add_schedule("002", "Afternoon");
  term.keys({kDown, kEnter}).pause().key(kEsc);
  run(reports::SCHEDPRTSEL);
  EXPECT_EQ(term.pending(), 0u);
  EXPECT_EQ(term.beeps(), 0);
  const std::string out = printed();
  EXPECT_NE(out.find("Schedule 002  Afternoon"), std::string::npos) << out;
  EXPECT_EQ(out.find("Morning"), std::string::npos) << out;
  EXPECT_EQ(store::WRK.SCHEDULE.trimmed(), "002");
  ASSERT_EQ(term.waits().size(), 3u);
  EXPECT_EQ(cells(term.waits()[2], 5, 24, 3), "002") << "the list opened again";
}

}  // namespace
