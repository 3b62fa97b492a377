// STAFFREP: every staff member by last name, with den shelter, activity,
// position and unit.
#include "reports/camper_names.h"
#include "reports/report_engine.h"
#include "reports/reports.h"

namespace reports {

namespace {

using screen::text_var;

// Needs static storage: kDetail takes its address at compile time, and derive() refills it for
// each record.
store::Text<25> staff_name;
OutputState state;

void derive() { staff_name = staff_first_then_last(); }

constexpr Item kPageHeader[] = {
    {.row = 2, .col = 25, .text = "Staff list for Cub Scout Day Camp"},
};

// Row 3 of the block has no items and so separates staff members; on row 2 the fields fill columns
// 18 to 37, 39 to 53 and 55 to 63, one blank apart.
constexpr Item kDetail[] = {
    {.row = 1, .col = 10, .source = Source::kVar, .var = text_var(staff_name), .width = 25},
    {.row = 1, .col = 52, .source = Source::kVar, .var = text_var(store::STF.CAMPSITE),
     .width = 20},
    {.row = 2, .col = 18, .source = Source::kVar, .var = text_var(store::STF.ACTIVITY),
     .width = 20},
    {.row = 2, .col = 39, .source = Source::kVar, .var = text_var(store::STF.POSITION),
     .width = 15},
    {.row = 2, .col = 55, .source = Source::kVar, .var = text_var(store::STF.UNIT), .width = 9},
};

// With no selects, each record read is printed. The footer has no items, so its two empty rows
// give LF LF CR FF CR CR.
constexpr ReportDef kReport{
    .name = "STAFFREP",
    .file = &store::STAFFER,
    .key = &store::STF_STFALPHA,
    .derive = derive,
    .page_header = {.rows = 3, .items = kPageHeader},
    .detail = {.rows = 3, .items = kDetail},
    .page_footer = {.rows = 2, .ejects = true},
    .state = &state,
};
static_assert(screen::keeps_rules<well_formed(kReport)>);

}  // namespace

void STAFFREP() { run_report(kReport); }

}  // namespace reports
