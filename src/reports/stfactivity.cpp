// STFACTIVITY: the staff grouped by activity, by last name within each
// activity, with title and position, under an "Activity:" heading per group.
//
// The key orders activities with a to z taken as A to Z, so "Archery" and
// "archery" staff follow each other by last name; the break test compares
// the same way, so they share one heading, which shows the activity as the
// group's first staff member has it written.
#include "reports/camper_names.h"
#include "reports/report_engine.h"
#include "reports/reports.h"

namespace reports {

namespace {

using screen::text_var;

store::Text<25> staff_name;
OutputState state;

void derive() { staff_name = staff_first_then_last(); }

constexpr Item kPageHeader[] = {
    {.row = 2, .col = 24, .text = "Day Camp - Staff Assignments Roster"},
};

constexpr Item kGroupHeader[] = {
    {.row = 2, .col = 1, .text = "Activity:"},
    {.row = 2, .col = 11, .source = Source::kVar, .var = text_var(store::STF.ACTIVITY),
     .width = 20},
};

constexpr Item kDetail[] = {
    {.row = 1, .col = 5, .source = Source::kVar, .var = text_var(store::STF.TITLE), .width = 20},
    {.row = 1, .col = 26, .source = Source::kVar, .var = text_var(staff_name), .width = 25},
    {.row = 1, .col = 53, .text = "Position:"},
    {.row = 1, .col = 63, .source = Source::kVar, .var = text_var(store::STF.POSITION),
     .width = 15},
};

constexpr auto kPageFooter = printed_on(5);

constexpr ReportDef kReport{
    .name = "STFACTIVITY",
    .file = &store::STAFFER,
    .key = &store::STF_ASSIGNMENT,
    .derive = derive,
    .group = text_var(store::STF.ACTIVITY),
    .group_compare = GroupCompare::kKeyFolding,
    .page_header = {.rows = 3, .items = kPageHeader},
    .group_header = {.rows = 2, .items = kGroupHeader},
    .detail = {.rows = 1, .items = kDetail},
    .group_footer = {.rows = 0},
    .page_footer = {.rows = 6, .ejects = true, .items = kPageFooter},
    .state = &state,
};
static_assert(screen::keeps_rules<well_formed(kReport)>);

}  // namespace

void STFACTIVITY() { run_report(kReport); }

}  // namespace reports
