// The three medical reports, byte for byte, from a small camper file: a
// marked camper with a blank note, an unmarked camper with a note, a
// lower-case "y" mark, a 10 + 15 character name cut at 25, no camper marked,
// and more campers than one sheet of paper holds.
#include <gtest/gtest.h>

#include <string>

#include "reports/report_fixture.h"

namespace {

using reports_test::ReportTest;

// Expected printer output. Each line is one printed row or one block's
// closing bytes: CR starts every non-empty row but a block's first, LF ends
// every row, CR CR (FF CR CR when ejecting) closes a block.
constexpr const char* kAllergy =
    "\r"
    "\n"
    "\r                    Day Camp Medical Reports - Medical Alerts\n"
    "\n"
    "\n"
    "\r\r"
    "     Ann Baker                   Den Shelter EAGLE                 Pack 012\n"
    "\r       Alert:                               \n"
    "\n"
    "\r\r"
    "     Christophe Montgomery-Wat   Den Shelter BEAR                  Pack 007\n"
    "\r       Alert: Bee stings - EpiPen in bag    \n"
    "\n"
    "\r\r"
    "\r"
    "                               Printed JAN 15,1991\n"
    "\n"
    "\n"
    "\r\f\r\r"
    ;
constexpr const char* kDiet =
    "\r"
    "\n"
    "\r                Day Camp Medical Reports - Dietary Considerations\n"
    "\n"
    "\n"
    "\r\r"
    "       Christophe Montgomery-Wat   Shelter BEAR                  Pack 007\n"
    "\r         Dietary note: Vegetarian                    \n"
    "\n"
    "\r\r"
    "       John Smith                  Shelter                       Pack 130\n"
    "\r         Dietary note: Peanut free                   \n"
    "\n"
    "\r\r"
    "\r"
    "                               Printed JAN 15,1991\n"
    "\n"
    "\n"
    "\r\f\r\r"
    ;
constexpr const char* kReligreq =
    "\r"
    "\n"
    "\r               Day Camp Medical Reports - Religious Considerations\n"
    "\n"
    "\n"
    "\r\r"
    "       Christophe Montgomery-Wat   Shelter BEAR                  Pack 007\n"
    "\r        Requirement: No activities on Saturday     \n"
    "\n"
    "\r\r"
    "       John Smith                  Shelter                       Pack 130\n"
    "\r        Requirement: Kosher                        \n"
    "\n"
    "\r\r"
    "\r"
    "                               Printed JAN 15,1991\n"
    "\n"
    "\n"
    "\r\f\r\r"
    ;

// A camper's three marks with their notes.
struct Care {
  const char* mark = "";
  const char* note = "";
};

struct MedicalCamper {
  const char* first;
  const char* last;
  int pack;
  const char* campsite;
  Care allergy, diet, religion;
};

class MedicalReports : public ReportTest {
 protected:
  void add(const MedicalCamper& c) {
    add_camper({.first = c.first,
                .last = c.last,
                .pack = c.pack,
                .campsite = c.campsite,
                .allergy = c.allergy.mark,
                .allergy_note = c.allergy.note,
                .diet = c.diet.mark,
                .diet_note = c.diet.note,
                .religion = c.religion.mark,
                .religion_note = c.religion.note});
  }

  std::string print(const char* report) {
    std::filesystem::remove(printer_file);
    screen::call(report);
    return printed();
  }
};

TEST_F(MedicalReports, EachReportListsTheCampersMarkedWithACapitalY) {
  // Added out of name order.
  add({"John", "Smith", 130, "", {"", "Hay fever"}, {"Y", "Peanut free"}, {"Y", "Kosher"}});
  add({"Christophe", "Montgomery-Wats", 7, "BEAR", {"Y", "Bee stings - EpiPen in bag"},
       {"Y", "Vegetarian"}, {"Y", "No activities on Saturday"}});
  add({"Ann", "Baker", 12, "EAGLE", {"Y", ""}, {"N", "No pork"}, {"y", "Kosher meals"}});
  struct Case {
    const char* report;
    const char* expected;
  };
  const Case cases[] = {
      {"ALLERGY", kAllergy},
      {"DIET", kDiet},
      {"RELIGREQ", kReligreq},
  };
  for (const Case& c : cases) EXPECT_EQ(print(c.report), c.expected) << c.report;
  EXPECT_EQ(term.beeps(), 0);
}

TEST_F(MedicalReports, NoCamperMarkedPrintsTheTitleAndFooterOnly) {
  add({"Ann", "Baker", 12, "EAGLE", {"y", "Asthma"}, {"N", "No pork"}, {" ", "Kosher"}});
  const std::string footer =
      "\r"
      "                               Printed JAN 15,1991\n\n\n\r\f\r\r";
  struct Case {
    const char* report;
    const char* title_line;
  };
  const Case cases[] = {
      {"ALLERGY", "\r                    Day Camp Medical Reports - Medical Alerts\n"},
      {"DIET", "\r                Day Camp Medical Reports - Dietary Considerations\n"},
      {"RELIGREQ", "\r               Day Camp Medical Reports - Religious Considerations\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(print(c.report), "\r\n" + std::string(c.title_line) + "\n\n\r\r" + footer)
        << c.report;
}

TEST_F(MedicalReports, ManyCampersPrintUnderOneHeaderWithNoFormFeedBetween) {
  // Thirty campers of three lines each run past one sheet: the report still
  // has no page length, so the header and footer come once each.
  const std::string header(kAllergy, std::string_view(kAllergy).find("     Ann Baker"));
  const std::string closing_and_footer(std::string_view(kAllergy).substr(
      std::string_view(kAllergy).find("\r                               Printed")));
  std::string expected = header;
  for (int i = 1; i <= 30; ++i) {
    const std::string last = "Page" + std::string(i < 10 ? "0" : "") + std::to_string(i);
    add({"Kim", last.c_str(), 12, "EAGLE", {"Y", "Asthma"}, {}, {}});
    expected += "     Kim " + last +
                "                  Den Shelter EAGLE                 Pack 012\n"
                "\r       Alert: Asthma                        \n"
                "\n"
                "\r\r";
  }
  expected += closing_and_footer;
  EXPECT_EQ(print("ALLERGY"), expected);
}

}  // namespace
