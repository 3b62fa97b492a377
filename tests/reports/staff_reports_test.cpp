// The staff list, the staff by activity and the activity report, byte for
// byte, from small files: one activity written in three letter cases (one
// heading), a blank activity, unflagged and lower-case flagged activities,
// and the empty staff file.
#include <gtest/gtest.h>

#include <string>

#include "reports/report_fixture.h"

namespace {

using reports_test::ReportTest;
using reports_test::add_activity;
using reports_test::add_staff;

// Expected printer output. Each line is one printed row or one block's
// closing bytes: CR starts every non-empty row but a block's first, LF ends
// every row, CR CR (FF CR CR when ejecting) closes a block.
constexpr const char* kStaffRep =
    "\r"
    "\n"
    "\r                        Staff list for Cub Scout Day Camp\n"
    "\n"
    "\r\r"
    "         Mary Archer                               EAGLE               \n"
    "\r                 Archery              Counselor       Pack 12  \n"
    "\n"
    "\r\r"
    "         Sam Baker                                 BEAR                \n"
    "\r                 ARCHERY              Aide            Troop 7  \n"
    "\n"
    "\r\r"
    "         Lee Cole                                  FIRST AID           \n"
    "\r                                      Health Officer           \n"
    "\n"
    "\r\r"
    "         Christophe Montgomery                     LAKE                \n"
    "\r                 Swimming             Counselor       Pack 130 \n"
    "\n"
    "\r\r"
    "         Tom Zeller                                BEAR                \n"
    "\r                 archery              Den Chief       Troop 130\n"
    "\n"
    "\r\r"
    "\r"
    "\n"
    "\n"
    "\r\f\r\r"
    ;
constexpr const char* kStfActivity =
    "\r"
    "\n"
    "\r                       Day Camp - Staff Assignments Roster\n"
    "\n"
    "\r\r"
    "\n"
    "\rActivity:                     \n"
    "\r\r"
    "    Camp Nurse           Lee Cole                   Position: Health Officer \n"
    "\r\r"
    "\r"
    "\n"
    "\rActivity: Archery             \n"
    "\r\r"
    "    Range Master         Mary Archer                Position: Counselor      \n"
    "\r\r"
    "    Assistant            Sam Baker                  Position: Aide           \n"
    "\r\r"
    "    Den Chief            Tom Zeller                 Position: Den Chief      \n"
    "\r\r"
    "\r"
    "\n"
    "\rActivity: Swimming            \n"
    "\r\r"
    "    Lifeguard            Christophe Montgomery      Position: Counselor      \n"
    "\r\r"
    "\r"
    "\r"
    "\n"
    "\n"
    "\n"
    "\n"
    "\r                               Printed JAN 15,1991\n"
    "\n"
    "\r\f\r\r"
    ;
constexpr const char* kActReps =
    "\r"
    "\n"
    "\r                           Day Camp - Activity Report\n"
    "\n"
    "\n"
    "\r\r"
    "               Archery               Location: Range               \n"
    "\r                Counselor: Mary Archer         \n"
    "\n"
    "\r\r"
    "               Swimming              Location: Lake                \n"
    "\r                Counselor:                     \n"
    "\n"
    "\r\r"
    "\r"
    "\n"
    "\r\f\r\r"
    ;

class StaffReports : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    for (store::File* f : {&store::STAFFER, &store::GENINFO}) {
      f->create();
      ASSERT_EQ(store::error_code(), 0) << f->name() << ": " << store::error_text();
    }
  }

  std::string print(const char* report) {
    std::filesystem::remove(printer_file);
    screen::call(report);
    return printed();
  }
};

TEST_F(StaffReports, EachReportPrintsByteForByte) {
  // Added out of every report's order. The key takes "Archery", "ARCHERY"
  // and "archery" as one activity, by last name within it: one heading,
  // written as the first of them (Archer's) has it.
  add_staff({"Tom", "Zeller", "archery", "Den Chief", "Den Chief", "Troop 130", "BEAR"});
  add_staff({"Christophe", "Montgomery", "Swimming", "Lifeguard", "Counselor", "Pack 130", "LAKE"});
  add_staff({"Sam", "Baker", "ARCHERY", "Assistant", "Aide", "Troop 7", "BEAR"});
  add_staff({"Lee", "Cole", "", "Camp Nurse", "Health Officer", "", "FIRST AID"});
  add_staff({"Mary", "Archer", "Archery", "Range Master", "Counselor", "Pack 12", "EAGLE"});
  add_activity("Swimming", "Y", "Lake", "");
  add_activity("nature hike", "y", "Trail", "Lee Cole");
  add_activity("Crafts", "N", "Craft Lodge", "Ann Diaz");
  add_activity("Archery", "Y", "Range", "Mary Archer");
  struct Case {
    const char* report;
    const char* expected;
  };
  const Case cases[] = {
      {"STAFFREP", kStaffRep},
      {"STFACTIVITY", kStfActivity},
      {"ACTREPS", kActReps},
  };
  for (const Case& c : cases) EXPECT_EQ(print(c.report), c.expected) << c.report;
  EXPECT_EQ(term.beeps(), 0);
}

TEST_F(StaffReports, AnEmptyStaffFileAndNoFlaggedActivityPrintTheFrameOnly) {
  add_activity("Crafts", "N", "Craft Lodge", "Ann Diaz");
  add_activity("nature hike", "y", "Trail", "Lee Cole");
  struct Case {
    const char* report;
    const char* expected;
  };
  const Case cases[] = {
      {"STAFFREP",
       "\r\n\r                        Staff list for Cub Scout Day Camp\n\n\r\r"
       "\r"
       "\n\n\r\f\r\r"},
      // One heading with a blank activity from the cleared record, its
      // footer, then the closing CR.
      {"STFACTIVITY",
       "\r\n\r                       Day Camp - Staff Assignments Roster\n\n\r\r"
       "\n\rActivity:                     \n\r\r"
       "\r"
       "\r"
       "\n\n\n\n\r                               Printed JAN 15,1991\n\n\r\f\r\r"},
      {"ACTREPS",
       "\r\n\r                           Day Camp - Activity Report\n\n\n\r\r"
       "\r"
       "\n\r\f\r\r"},
  };
  for (const Case& c : cases) EXPECT_EQ(print(c.report), c.expected) << c.report;
}

}  // namespace
