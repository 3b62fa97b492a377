// PICKUP: a blank transportation roster, every camper by last name with
// lines to write who picked the child up or dropped it off, and when.
#include "reports/camper_names.h"
#include "reports/report_engine.h"
#include "reports/reports.h"

namespace reports {

namespace {

using screen::text_var;

store::Text<25> camper_name;
OutputState state;

void derive() { camper_name = last_then_first(); }

constexpr Item kPageHeader[] = {
    {.row = 2, .col = 21, .text = "Day Camp - Campers Transportation Roster"},
    {.row = 3, .col = 1,
     .text = "Date: ___________  M/T/W/T/F                    Circle one  Pick Up / Drop Off"},
    {.row = 5, .col = 19, .text = "by                     time               name"},
};

constexpr Item kDetail[] = {
    {.row = 1, .col = 7, .text = "_______________________________  _________"},
    {.row = 1, .col = 51, .source = Source::kVar, .var = text_var(camper_name), .width = 25},
};

constexpr auto kPageFooter = printed_on(4);

constexpr ReportDef kReport{
    .name = "PICKUP",
    .file = &store::CAMPER,
    .key = &store::CPR_ALPHA,
    .derive = derive,
    .page_header = {.rows = 6, .items = kPageHeader},
    .detail = {.rows = 2, .items = kDetail},
    .page_footer = {.rows = 5, .ejects = true, .items = kPageFooter},
    .state = &state,
};
static_assert(screen::keeps_rules<well_formed(kReport)>);

}  // namespace

void PICKUP() { run_report(kReport); }

}  // namespace reports
