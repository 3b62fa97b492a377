// The schedule report byte for byte: a schedule with some periods blank, two
// schedules with one number, a number differing only in letter case that is
// not printed, and a number with no schedule at all.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "reports/report_fixture.h"

namespace {

using reports_test::ReportTest;
using reports_test::add_schedule;

// One printed row: texts placed at their columns, blanks between, the row
// running to the end of its last text.
std::string row(std::initializer_list<std::pair<int, std::string>> texts) {
  std::string r;
  for (const auto& [col, text] : texts) {
    r.resize(static_cast<std::size_t>(col - 1), ' ');
    r += text;
  }
  return r;
}

std::string pad(std::string s, std::size_t width) {
  s.resize(width, ' ');
  return s;
}

using Period = testing_support::PeriodFields;

class ScheduleReport : public ReportTest {
 protected:
  // The detail block of a schedule: its 19 rows, the given periods filled
  // and every other period row printed blank.
  static std::string detail(const char* number, const char* note,
                            std::initializer_list<Period> periods) {
    std::string out = row({{24, "Schedule"}, {33, pad(number, 3)}, {38, pad(note, 20)}}) + "\n";
    out += "\n";
    out += "\r" + row({{26, "Activity"}, {49, "Location"}}) + "\n";
    for (int n = 1; n <= 15; ++n) {
      std::string act, loc;
      for (const Period& p : periods)
        if (p.n == n) act = p.activity, loc = p.location;
      const std::string number_text = std::to_string(n);
      out += "\r" + row({{20 - static_cast<int>(number_text.size()), number_text},
                         {21, pad(act, 20)},
                         {43, pad(loc, 20)}}) +
             "\n";
    }
    out += "\n\r\r";
    return out;
  }

  // The start-up CR, the page header and the group header.
  static std::string head() {
    return "\r" "\n\r" + row({{26, "Schedule for Cub Scout Day Camp"}}) + "\n\n\n\r\r" "\r";
  }
  // The group footer, the closing CR and the page footer.
  static std::string tail() {
    return "\n\r\r" "\r" "\n\n\n\n\n\r" + row({{29, "Date Printed"}, {42, "JAN 15,1991"}}) +
           "\n\r\f\r\r";
  }
};

TEST_F(ScheduleReport, PrintsEveryScheduleWithTheNumberAndEveryPeriodRow) {
  add_schedule("A1", "Tigers",
               {{1, "Archery", "Range"}, {9, "Crafts", "Lodge"}, {10, "Canoeing", "Lake"},
                {15, "Campfire Songs And S", "Council Ring Hillsid"}});
  add_schedule("a1", "Wolves", {{1, "Fishing", "Pond"}});
  add_schedule("A1", "Bears", {});
  add_schedule("002", "Other", {{2, "Hiking", "Trail"}});
  store::WRK.SCHEDULE = "A1";
  run(reports::SCHEDPRT);

  // The two "A1" schedules in key order, each a block; "a1" is another
  // schedule, although the key sorts it beside them.
  const std::string tigers =
      detail("A1", "Tigers",
             {{1, "Archery", "Range"}, {9, "Crafts", "Lodge"}, {10, "Canoeing", "Lake"},
              {15, "Campfire Songs And S", "Council Ring Hillsid"}});
  EXPECT_EQ(printed(), head() + tigers + detail("A1", "Bears", {}) + tail());
  // The first period row and a two-digit one, as the printer receives them.
  EXPECT_NE(printed().find("\r                  1 Archery               Range               \n"),
            std::string::npos);
  EXPECT_NE(printed().find("\r                 10 Canoeing              Lake                \n"),
            std::string::npos);
  EXPECT_NE(printed().find("\r                         Activity               Location\n"),
            std::string::npos);
}

TEST_F(ScheduleReport, NoScheduleWithTheNumberPrintsTheFrameOfTheReportOnly) {
  add_schedule("001", "Tigers", {{1, "Archery", "Range"}});
  for (const char* number : {"009", ""}) {
    SCOPED_TRACE(number);
    std::filesystem::remove(printer_file);
    store::WRK.SCHEDULE = number;
    run(reports::SCHEDPRT);
    EXPECT_EQ(printed(), head() + tail());
  }
}

}  // namespace
