// UNPAID: the campers whose camp fee is not marked paid ("Y"), with pack,
// paid mark and amount, and the date and time of the last line printed.
#include "reports/camper_names.h"
#include "reports/report_engine.h"
#include "reports/reports.h"

namespace reports {

namespace {

using screen::number_var;
using screen::text_var;

store::Text<25> camper_name;
OutputState state;

void derive() { camper_name = first_then_last(); }

// Only a capital "Y" is paid: blank, "N", "?" and a lower-case "y" are not.
bool selects() { return !(store::CPR.PAID1 == "Y"); }

constexpr Item kPageHeader[] = {
    {.row = 2, .col = 24, .text = "Day Camp Campers - Unpaid camp fees"},
};

constexpr Item kDetail[] = {
    {.row = 1, .col = 14, .source = Source::kVar, .var = text_var(camper_name), .width = 25},
    {.row = 1, .col = 41, .text = "Pack"},
    {.row = 1, .col = 46, .source = Source::kVar, .var = number_var(store::CPR.PACK), .width = 3,
     .format = Format::kPackNumber},
    {.row = 1, .col = 51, .text = "Paid"},
    {.row = 1, .col = 56, .source = Source::kVar, .var = text_var(store::CPR.PAID1), .width = 1},
    {.row = 1, .col = 59, .text = "Amount"},
    {.row = 1, .col = 66, .source = Source::kVar, .var = number_var(store::CPR.AMOUNT), .width = 4,
     .format = Format::kMoney},
};

constexpr Item kPageFooter[] = {
    {.row = 3, .col = 27, .text = "Printed"},
    {.row = 3, .col = 35, .source = Source::kDateStamp, .width = 11, .format = Format::kDate},
    {.row = 3, .col = 47, .text = "/"},
    {.row = 3, .col = 49, .source = Source::kTimeStamp, .width = 7, .format = Format::kTime},
};

constexpr ReportDef kReport{
    .name = "UNPAID",
    .file = &store::CAMPER,
    .key = &store::CPR_ALPHA,
    .derive = derive,
    .selects = selects,
    .page_header = {.rows = 3, .items = kPageHeader},
    .detail = {.rows = 1, .items = kDetail},
    .page_footer = {.rows = 5, .ejects = true, .items = kPageFooter},
    .state = &state,
};
static_assert(screen::keeps_rules<well_formed(kReport)>);

}  // namespace

void UNPAID() { run_report(kReport); }

}  // namespace reports
