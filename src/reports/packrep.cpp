// PACKREP: the campers of the chosen pack (WRK.PACK), by last name, under a
// title block for the pack; the group footer ejects the page.
#include <cstring>

#include "reports/camper_names.h"
#include "reports/report_engine.h"
#include "reports/reports.h"
#include "store/shared.h"

namespace reports {

namespace {

using screen::number_var;
using screen::text_var;

store::Text<40> camper_name;
OutputState state;

void derive() { camper_name = first_then_last(); }

bool selects() { return store::CPR.PACK.get() == store::WRK.PACK.get(); }

// The campers of one pack follow each other in CPR_NUMERIC order: reading
// starts at the chosen pack's first camper and ends after its last. The
// start is the pack with the lowest last name there can be (all zero bytes,
// below the blanks of a cleared name), so that no camper of the pack sorts
// before it; the buffer is blank again once the order is set.
void position() {
  store::CPR.PACK = store::WRK.PACK.get();
  std::memset(store::CPR.LAST.bytes, 0, store::CPR.LAST.size());
  store::CAMPER.set_order(store::CPR_NUMERIC, store::kFromBuffer);
  // The fields themselves, not the store's clear: the outcome of set_order
  // stays for the engine to test.
  store::CPR.PACK = 0;
  store::CPR.LAST.clear();
}
bool beyond() { return store::CPR.PACK.get() > store::WRK.PACK.get(); }

// The title block shows the chosen pack. Every camper printed under it has
// that number in CPR.PACK; when the pack has no campers the buffer holds no
// camper of it, and the title still names the pack asked for.
constexpr Item kGroupHeader[] = {
    {.row = 3, .col = 24, .text = "Cub Scout Day Camp - Report by Pack"},
    {.row = 6, .col = 1, .text = "Pack"},
    {.row = 6, .col = 6, .source = Source::kVar, .var = number_var(store::WRK.PACK), .width = 3,
     .format = Format::kPackNumber},
};

constexpr Item kDetail[] = {
    {.row = 1, .col = 21, .source = Source::kVar, .var = text_var(camper_name), .width = 40},
};

constexpr ReportDef kReport{
    .name = "PACKREP",
    .file = &store::CAMPER,
    .key = &store::CPR_NUMERIC,
    .derive = derive,
    .selects = selects,
    .position = position,
    .beyond = beyond,
    .group = number_var(store::CPR.PACK),
    .page_header = {.rows = 0},
    .group_header = {.rows = 6, .items = kGroupHeader},
    .detail = {.rows = 1, .items = kDetail},
    .group_footer = {.rows = 0, .ejects = true},
    .page_footer = {.rows = 2},
    .state = &state,
};
static_assert(screen::keeps_rules<well_formed(kReport)>);

}  // namespace

void PACKREP() { run_report(kReport); }

}  // namespace reports
