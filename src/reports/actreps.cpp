// ACTREPS: the entries of the activities file flagged "Y" as activities, by
// name, with location and counselor.
#include "reports/report_engine.h"
#include "reports/reports.h"

namespace reports {

namespace {

using screen::text_var;

OutputState state;

// Only a capital "Y" flags an activity.
bool selects() { return store::GEN.FLAG == "Y"; }

constexpr Item kPageHeader[] = {
    {.row = 2, .col = 28, .text = "Day Camp - Activity Report"},
};

constexpr Item kDetail[] = {
    {.row = 1, .col = 16, .source = Source::kVar, .var = text_var(store::GEN.NAMERTITLE),
     .width = 20},
    {.row = 1, .col = 38, .text = "Location:"},
    {.row = 1, .col = 48, .source = Source::kVar, .var = text_var(store::GEN.LOCATION),
     .width = 20},
    {.row = 2, .col = 17, .text = "Counselor:"},
    {.row = 2, .col = 28, .source = Source::kVar, .var = text_var(store::GEN.COUNSELOR),
     .width = 20},
};

constexpr ReportDef kReport{
    .name = "ACTREPS",
    .file = &store::GENINFO,
    .key = &store::GEN_ALPHA,
    .selects = selects,
    .page_header = {.rows = 4, .items = kPageHeader},
    .detail = {.rows = 3, .items = kDetail},
    .page_footer = {.rows = 1, .ejects = true},
    .state = &state,
};
static_assert(screen::keeps_rules<well_formed(kReport)>);

}  // namespace

void ACTREPS() { run_report(kReport); }

}  // namespace reports
