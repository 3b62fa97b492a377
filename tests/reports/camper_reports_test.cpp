// The five camper reports, byte for byte, from a small camper file chosen to
// hit their edges: a name longer than the name column, a lower-case "y" paid
// mark, an amount of 1000, a shelter name differing only in letter case, an
// empty file and a pack with no campers.
#include <gtest/gtest.h>

#include <string>

#include "reports/report_fixture.h"

namespace {

using reports_test::ReportTest;
using reports_test::add_shelter;

// Expected printer output. Each line is one printed row or one block's
// closing bytes: CR starts every non-empty row but a block's first, LF ends
// every row, CR CR (FF CR CR when ejecting) closes a block.
constexpr const char* kCampAlpha =
    "\r"
    "\n"
    "\r                        Day Camp - Campers listed by Name\n"
    "\n"
    "\n"
    "\r\r"
    "       Baker, Ann                 Shelter: EAGLE                  Pack 012\n"
    "\r          T-shirt size      Schedule    \n"
    "\n"
    "\r\r"
    "       Montgomery-Wats, Christop  Shelter: eagle                  Pack 007\n"
    "\r          T-shirt size AL   Schedule 002\n"
    "\n"
    "\r\r"
    "       Smith, John                Shelter: EAGLE                  Pack 007\n"
    "\r          T-shirt size YM   Schedule 001\n"
    "\n"
    "\r\r"
    "       Young, Bob                 Shelter: BEAR                   Pack 130\n"
    "\r          T-shirt size YS   Schedule 010\n"
    "\n"
    "\r\r"
    "\r"
    "\n"
    "\n"
    "\n"
    "\r                               Printed JAN 15,1991\n"
    "\n"
    "\r\f\r\r"
    ;
// John Smith is missing because his mark is "Y"; a lower-case "y", an "N" and a blank mark all
// count as unpaid. The name column is 25 wide, so "Christophe Montgomery-Wats", 26 characters,
// loses its last letter, and the amount of 1000 prints as asterisks.
constexpr const char* kUnpaid =
    "\r"
    "\n"
    "\r                       Day Camp Campers - Unpaid camp fees\n"
    "\n"
    "\r\r"
    "             Ann Baker                  Pack 012  Paid N  Amount   $0\n"
    "\r\r"
    "             Christophe Montgomery-Wat  Pack 007  Paid y  Amount ****\n"
    "\r\r"
    "             Bob Young                  Pack 130  Paid    Amount $150\n"
    "\r\r"
    "\r"
    "\n"
    "\n"
    "\r                          Printed JAN 15,1991 /  1:05PM\n"
    "\n"
    "\n"
    "\r\f\r\r"
    ;
// All four campers appear, whatever their shelter or paid mark, in order of last name. Each detail
// block has two rows, the second empty, hence the extra LF before its closing CR CR.
constexpr const char* kPickup =
    "\r"
    "\n"
    "\r                    Day Camp - Campers Transportation Roster\n"
    "\rDate: ___________  M/T/W/T/F                    Circle one  Pick Up / Drop Off\n"
    "\n"
    "\r                  by                     time               name\n"
    "\n"
    "\r\r"
    "      _______________________________  _________  Baker, Ann               \n"
    "\n"
    "\r\r"
    "      _______________________________  _________  Montgomery-Wats, Christop\n"
    "\n"
    "\r\r"
    "      _______________________________  _________  Smith, John              \n"
    "\n"
    "\r\r"
    "      _______________________________  _________  Young, Bob               \n"
    "\n"
    "\r\r"
    "\r"
    "\n"
    "\n"
    "\n"
    "\r                               Printed JAN 15,1991\n"
    "\n"
    "\r\f\r\r"
    ;
// The camper stored under "eagle" is left out, so the shelter match respects letter case. The 12
// in brackets is the capacity from the shelter record, not a count of the campers listed.
constexpr const char* kCamperSiteEagle =
    "\r"
    "\n"
    "\r     Cub Scout Day Camp - Report for Den Shelter EAGLE                ( 12)\n"
    "\n"
    "\r                                                          M / T / W / T / F\n"
    "\r\r"
    "      Ann Baker           in Pack 12                      _ / _ / _ / _ / _\n"
    "\r\r"
    "      John Smith           in Pack 7                      _ / _ / _ / _ / _\n"
    "\r\r"
    "\r"
    "\n"
    "\n"
    "\r                               Printed JAN 15,1991\n"
    "\r\f\r\r"
    ;
// Both pack 7 campers are listed by last name whatever their shelter. The name column is 40 wide
// here, so the long name prints whole. The page is ejected before the final block of two empty
// rows, not after it.
constexpr const char* kPackRep7 =
    "\r"
    "\r"
    "\n"
    "\n"
    "\r                       Cub Scout Day Camp - Report by Pack\n"
    "\n"
    "\n"
    "\rPack 007\n"
    "\r\r"
    "                    Christophe Montgomery-Wats              \n"
    "\r\r"
    "                    John Smith                              \n"
    "\r\r"
    "\f\r\r"
    "\r"
    "\n"
    "\n"
    "\r\r"
    ;

class CamperReports : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    // EAGLE is the one shelter with a record. BEAR has campers but no record, which the
    // capacity-zero test depends on.
    add_shelter("EAGLE", 12);
    // Added out of every report's order.
    add_camper({.first = "John", .last = "Smith", .pack = 7, .campsite = "EAGLE", .paid = "Y",
                .amount = 35, .tshirt = "YM", .schedule = "001"});
    // The blank paid mark puts this camper on the unpaid list, and 150 fills the money column
    // exactly.
    add_camper({.first = "Bob", .last = "Young", .pack = 130, .campsite = "BEAR", .paid = "",
                .amount = 150, .tshirt = "YS", .schedule = "010"});
    // This record carries most of the edges: the long name, the shelter differing in case, the
    // lower-case mark and the amount too large for its column.
    add_camper({.first = "Christophe", .last = "Montgomery-Wats", .pack = 7, .campsite = "eagle",
                .paid = "y", .amount = 1000, .tshirt = "AL", .schedule = "002"});
    // T-shirt size and schedule are left unset and must print as blanks in CAMPALPHA. Added last,
    // this camper still comes first by name.
    add_camper({.first = "Ann", .last = "Baker", .pack = 12, .campsite = "EAGLE", .paid = "N",
                .amount = 0});
  }
};

TEST_F(CamperReports, EachReportPrintsByteForByte) {
  struct Case {
    const char* report;
    const char* expected;
  };
  const Case cases[] = {
      {"CAMPALPHA", kCampAlpha}, {"UNPAID", kUnpaid},           {"PICKUP", kPickup},
      {"CAMPERSITE", kCamperSiteEagle}, {"PACKREP", kPackRep7},
  };
  // These shared variables are the reports' input: PACKREP takes its pack from PACK, and
  // CAMPERSITE its shelter from SHELTER.
  store::WRK.PACK = 7;
  store::WRK.SHELTER = "EAGLE";
  for (const Case& c : cases) {
    // Removing the file keeps the previous report's output out of this comparison; on the first
    // pass a file that does not exist is no error.
    std::filesystem::remove(printer_file);
    screen::call(c.report);
    EXPECT_EQ(printed(), c.expected) << c.report;
  }
  EXPECT_EQ(term.beeps(), 0);
  EXPECT_EQ(store::WRK.PACK.get(), 7) << "reports change no shared variable";
  EXPECT_EQ(store::WRK.SHELTER.trimmed(), "EAGLE");
}

// Campers are picked by the shelter name stored with them, so Bob Young is listed although BEAR
// has no record to supply a capacity.
TEST_F(CamperReports, AShelterNotOnFileHasCapacityZeroAndStillListsItsCampers) {
  store::WRK.SHELTER = "BEAR";
  screen::call("CAMPERSITE");
  const std::string out = printed();
  EXPECT_NE(out.find("Report for Den Shelter BEAR                 (  0)\n"), std::string::npos);
  EXPECT_NE(out.find("\r\r      Bob Young           in Pack 130"), std::string::npos);
  EXPECT_EQ(out.find("Baker"), std::string::npos);
}

// With no camper record to read from, the heading must take 99 from the shared variable. The
// heading's closing CR CR is then followed directly by the ejecting FF CR CR.
TEST_F(CamperReports, APackWithoutCampersStillNamesThePackAskedFor) {
  store::WRK.PACK = 99;
  screen::call("PACKREP");
  EXPECT_EQ(printed(),
            "\r\r\n\n\r                       Cub Scout Day Camp - Report by Pack\n\n\n"
            "\rPack 099\n\r\r\f\r\r\r\n\n\r\r");
}

TEST_F(CamperReports, APackReportMissesNoCamperWhoseNameSortsBelowBlanks) {
  // A stored last name may begin with a byte below the blank; in pack
  // order it comes first among pack 7's campers, and it prints as a blank.
  add_camper({.first = "Eve", .last = "\x01Odd", .pack = 7});
  store::WRK.PACK = 7;
  screen::call("PACKREP");
  // The two blanks are the separator between the names and the 01 byte printed as a blank. Padding
  // to 40 then matches the width of the name column.
  std::string eve = "Eve  Odd";
  eve.resize(40, ' ');
  std::string expected = kPackRep7;
  // The new row goes in front of the first detail row, as a complete block with its own LF and CR
  // CR. If that row were not found, insert would throw, so the test could not pass by accident.
  expected.insert(expected.find("                    Christophe"),
                  std::string(20, ' ') + eve + "\n\r\r");
  EXPECT_EQ(printed(), expected);
}

// The readings run from 13:00 before the first record to 13:03 after the third unpaid camper, and
// the footer shows that last one.
TEST_F(CamperReports, UnpaidFooterShowsTheTimeOfTheLastDetailLine) {
  // Each reading of the clock is a minute later: one before the first
  // record, one after each of the three unpaid campers.
  static int minute;
  // The counter is static so that a lambda without captures, which can become a plain function
  // pointer, may use it. It is reset here because a static keeps its value if the test runs again.
  minute = 0;
  reports::set_clock(reports_test::fixed_today,
                     +[]() -> std::int64_t { return store::time_number(13, minute++); });
  screen::call("UNPAID");
  EXPECT_NE(printed().find("Printed JAN 15,1991 /  1:03PM\n"), std::string::npos);
  // Four readings in all show that the footer reuses the last reading instead of taking a fifth.
  EXPECT_EQ(minute, 4);
}

// The base fixture adds no campers, so its set-up is used unchanged.
class EmptyCamperFile : public ReportTest {};

TEST_F(EmptyCamperFile, EveryReportPrintsItsFrameOnly) {
  store::WRK.PACK = 5;
  store::WRK.SHELTER = "EAGLE";
  // The shelter record exists although no camper does, so CAMPERSITE must still show the capacity,
  // 40.
  add_shelter("EAGLE", 40);
  struct Case {
    const char* report;
    // Held as std::string because the PICKUP text is joined at run time and needs an owner.
    std::string expected;
  };
  // In the first four reports the heading's closing bytes run straight into the footer. UNPAID
  // still prints a time, 1:05PM, so its stamp does not depend on a detail line having been
  // printed.
  const Case cases[] = {
      {"CAMPALPHA",
       "\r\n\r                        Day Camp - Campers listed by Name\n\n\n\r\r"
       "\r"
       "\n\n\n\r                               Printed JAN 15,1991\n\n\r\f\r\r"},
      {"UNPAID",
       "\r\n\r                       Day Camp Campers - Unpaid camp fees\n\n\r\r"
       "\r"
       "\n\n\r                          Printed JAN 15,1991 /  1:05PM\n\n\n\r\f\r\r"},
      {"PICKUP",
       std::string("\r\n\r                    Day Camp - Campers Transportation Roster\n") +
           "\rDate: ___________  M/T/W/T/F                    Circle one  Pick Up / Drop Off\n\n"
           "\r                  by                     time               name\n\n\r\r"
           "\r"
           "\n\n\n\r                               Printed JAN 15,1991\n\n\r\f\r\r"},
      {"CAMPERSITE",
       "\r\n\r     Cub Scout Day Camp - Report for Den Shelter EAGLE                ( 40)\n\n"
       "\r                                                          M / T / W / T / F\n\r\r"
       "\r"
       "\n\n\r                               Printed JAN 15,1991\n\r\f\r\r"},
      {"PACKREP",
       "\r\r\n\n\r                       Cub Scout Day Camp - Report by Pack\n\n\n"
       "\rPack 005\n\r\r\f\r\r\r\n\n\r\r"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(printer_file);
    screen::call(c.report);
    EXPECT_EQ(printed(), c.expected) << c.report;
  }
}

}  // namespace
