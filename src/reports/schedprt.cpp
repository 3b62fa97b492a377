// SCHEDPRT: the schedule chosen in WRK.SCHEDULE, its number and note, then
// its fifteen numbered periods with their activities and locations, every
// period printed even when blank. Several schedules with that number print
// one block each, in key order; a number that differs only in letter case
// is another schedule.
#include <array>

#include "reports/report_engine.h"
#include "reports/reports.h"
#include "store/shared.h"

namespace reports {

namespace {

using screen::text_var;
using store::kPeriods;
using store::SCH;

OutputState state;

bool selects() { return SCH.SCHEDNUM == store::WRK.SCHEDULE.view(); }

constexpr Item kPageHeader[] = {
    {.row = 2, .col = 26, .text = "Schedule for Cub Scout Day Camp"},
};

// Row 1 the number and note, row 3 the headings, rows 4 to 18 the periods
// (the number's last digit in column 19), row 19 empty.
constexpr int kFirstPeriodRow = 4;
constexpr std::array<Item, 4 + 3 * kPeriods> make_detail() {
  std::array<Item, 4 + 3 * kPeriods> d{{
      {.row = 1, .col = 24, .text = "Schedule"},
      {.row = 1, .col = 33, .source = Source::kVar, .var = text_var(SCH.SCHEDNUM), .width = 3},
      {.row = 1, .col = 38, .source = Source::kVar, .var = text_var(SCH.NOTE), .width = 20},
      {.row = 3, .col = 26, .text = "Activity               Location"},
  }};
  for (int n = 1; n <= kPeriods; ++n) {
    const std::size_t at = 4 + 3 * static_cast<std::size_t>(n - 1);
    const int row = kFirstPeriodRow + n - 1;
    d[at] = {.row = row, .col = n < 10 ? 19 : 18, .text = store::kPeriodNumbers[n]};
    d[at + 1] = {.row = row, .col = 21, .source = Source::kVar,
                 .var = text_var(SCH.PERIOD[n - 1].ACT), .width = 20};
    d[at + 2] = {.row = row, .col = 43, .source = Source::kVar,
                 .var = text_var(SCH.PERIOD[n - 1].LOC), .width = 20};
  }
  return d;
}
constexpr auto kDetail = make_detail();

constexpr Item kPageFooter[] = {
    {.row = 6, .col = 29, .text = "Date Printed"},
    {.row = 6, .col = 42, .source = Source::kDateStamp, .width = 11, .format = Format::kDate},
};

constexpr ReportDef kReport{
    .name = "SCHEDPRT",
    .file = &store::SCHEDULE,
    .key = &store::SCH_NUMERIC,
    .selects = selects,
    .group = text_var(SCH.SCHEDNUM),
    .page_header = {.rows = 4, .items = kPageHeader},
    .group_header = {.rows = 0},
    .detail = {.rows = 19, .items = kDetail},
    .group_footer = {.rows = 1},
    .page_footer = {.rows = 6, .ejects = true, .items = kPageFooter},
    .state = &state,
};
static_assert(screen::keeps_rules<well_formed(kReport)>);
// "Activity" in columns 26 to 33, "Location" in 49 to 56.
static_assert(screen::text_length(kDetail[3].text) == 56 - 26 + 1);

}  // namespace

void SCHEDPRT() { run_report(kReport); }

}  // namespace reports
