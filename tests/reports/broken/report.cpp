// Builds as it stands; with BREAK_LAYOUT defined two items of a detail row
// overlap, and the build must stop naming that rule.
#include "reports/report_engine.h"
#include "store/records.h"

namespace {

using reports::Item;
using reports::Source;

reports::OutputState state;

constexpr Item kDetail[] = {
    {.row = 1, .col = 10, .source = Source::kVar, .var = screen::text_var(store::STF.CAMPSITE),
     .width = 20},
#ifdef BREAK_LAYOUT
    {.row = 1, .col = 29, .source = Source::kVar, .var = screen::text_var(store::STF.UNIT),
     .width = 9},
#else
    {.row = 1, .col = 30, .source = Source::kVar, .var = screen::text_var(store::STF.UNIT),
     .width = 9},
#endif
};

constexpr reports::ReportDef kReport{
    .file = &store::STAFFER,
    .key = &store::STF_STFALPHA,
    .detail = {.rows = 1, .items = kDetail},
    .state = &state,
};
static_assert(screen::keeps_rules<reports::well_formed(kReport)>);

}  // namespace
