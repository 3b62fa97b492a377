// CAMPERSITE: attendance sheet of the chosen den shelter (WRK.SHELTER), its
// campers by last name with five boxes for Monday to Friday, and the
// shelter's capacity from the den shelter file.
#include "reports/camper_names.h"
#include "reports/report_engine.h"
#include "reports/reports.h"
#include "store/shared.h"

namespace reports {

namespace {

using screen::number_var;
using screen::text_var;

store::Text<50> camper_line;
store::Packed<2, 3> capacity;
OutputState state;

void derive() {
  camper_line = first_then_last() + " in Pack " + std::to_string(store::CPR.PACK.get());
}

// Exact comparison: a shelter name that differs in letter case is another
// shelter here, although the key finds it.
bool selects() { return store::CPR.CAMPSITE == store::WRK.SHELTER; }

// The capacity comes from the chosen shelter's record; a shelter not on
// file has capacity 0.
void look_up_shelter() {
  store::CMP.CAMPSITE = store::WRK.SHELTER;
  store::CAMPSIT.get(store::CMP_ALPHA);
  if (store::error_code() != store::err::kOk) store::CAMPSIT.clear();
  capacity = store::CMP.OCCUPANCY.get();
}

constexpr Item kPageHeader[] = {
    {.row = 2, .col = 6, .text = "Cub Scout Day Camp - Report for Den Shelter"},
    {.row = 2, .col = 50, .source = Source::kVar, .var = text_var(store::WRK.SHELTER), .width = 20},
    {.row = 2, .col = 71, .text = "("},
    {.row = 2, .col = 72, .source = Source::kVar, .var = number_var(capacity), .width = 3,
     .format = Format::kCount},
    {.row = 2, .col = 75, .text = ")"},
    {.row = 4, .col = 59, .text = "M / T / W / T / F"},
};

constexpr Item kDetail[] = {
    {.row = 1, .col = 7, .source = Source::kVar, .var = text_var(camper_line), .width = 50},
    {.row = 1, .col = 59, .text = "_ / _ / _ / _ / _"},
};

constexpr auto kPageFooter = printed_on(3);

constexpr ReportDef kReport{
    .name = "CAMPERSITE",
    .file = &store::CAMPER,
    .key = &store::CPR_ALPHA,
    .derive = derive,
    .selects = selects,
    .after_first = look_up_shelter,
    .page_header = {.rows = 4, .items = kPageHeader},
    .detail = {.rows = 1, .items = kDetail},
    .page_footer = {.rows = 3, .ejects = true, .items = kPageFooter},
    .state = &state,
};
static_assert(screen::keeps_rules<well_formed(kReport)>);

}  // namespace

void CAMPERSITE() { run_report(kReport); }

}  // namespace reports
