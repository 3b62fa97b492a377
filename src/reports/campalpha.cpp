// CAMPALPHA: every camper by last name, with den shelter, pack, T-shirt size
// and schedule.
#include "reports/camper_names.h"
#include "reports/report_engine.h"
#include "reports/reports.h"

namespace reports {

namespace {

using screen::number_var;
using screen::text_var;

// Text that no record holds ready-made: derive fills it and kDetail prints it through text_var, so
// it must outlive the report run.
store::Text<25> camper_name;
OutputState state;

// Reads the CAMPER buffer, so it has to run after a record is read and before its detail is
// printed. "Smith" and "John" give "Smith, John"; with a last name of 15 characters, 8 of the 25
// remain for the first name.
void derive() { camper_name = last_then_first(); }

constexpr Item kPageHeader[] = {
    {.row = 2, .col = 25, .text = "Day Camp - Campers listed by Name"},
};

// Items use rows 1 and 2 while the detail is 3 rows high, so the third row parts one camper from
// the next.
constexpr Item kDetail[] = {
    {.row = 1, .col = 8, .source = Source::kVar, .var = text_var(camper_name), .width = 25},
    {.row = 1, .col = 35, .text = "Shelter:"},
    {.row = 1, .col = 44, .source = Source::kVar, .var = text_var(store::CPR.CAMPSITE), .width = 20},
    {.row = 1, .col = 67, .text = "Pack"},
    {.row = 1, .col = 72, .source = Source::kVar, .var = number_var(store::CPR.PACK), .width = 3,
     .format = Format::kPackNumber},
    {.row = 2, .col = 11, .text = "T-shirt size"},
    {.row = 2, .col = 24, .source = Source::kVar, .var = text_var(store::CPR.TSHIRT), .width = 2},
    {.row = 2, .col = 29, .text = "Schedule"},
    {.row = 2, .col = 38, .source = Source::kVar, .var = text_var(store::CPR.SCHEDULE), .width = 3},
};

constexpr auto kPageFooter = printed_on(4);

// With no selects function, unlike ACTREPS, no camper is filtered out; CPR_ALPHA sets the order.
constexpr ReportDef kReport{
    .name = "CAMPALPHA",
    .file = &store::CAMPER,
    .key = &store::CPR_ALPHA,
    .derive = derive,
    .page_header = {.rows = 4, .items = kPageHeader},
    .detail = {.rows = 3, .items = kDetail},
    .page_footer = {.rows = 5, .ejects = true, .items = kPageFooter},
    .state = &state,
};
static_assert(screen::keeps_rules<well_formed(kReport)>);

}  // namespace

void CAMPALPHA() { run_report(kReport); }

}  // namespace reports
