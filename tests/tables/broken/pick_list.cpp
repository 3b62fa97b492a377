// Builds as it stands; with BREAK_LAYOUT defined the list is sorted by a
// field wider than a list entry keeps, and the build must stop naming that
// rule.
#include "tables/pick_list.h"

namespace {

constexpr screen::TextDef kTexts[] = {{.row = 2, .col = 3, .text = "Activities"}};

constexpr tables::TableLayout kLayout{
    .rows = 12, .cols = 40, .row = 1, .col = 1, .attr = 0x1F, .help = "TABLE",
    .frame = screen::FrameStyle::kSingle, .top_rule = 3, .bottom_rule = 10,
    .area_col = 3, .area_last_col = 38, .placeholder_row = 11, .placeholder_col = 38,
    .list_col = 4, .bar_width = 34, .texts = kTexts,
};

constexpr tables::Column kColumns[] = {
    {.col = 5, .picture = screen::pic::text(20), .var = screen::text_var(store::GEN.LOCATION)},
};

constexpr tables::PickListDef kList = tables::on_window<kLayout, tables::PickListDef>({
    .file = &store::GENINFO,
    .flag = screen::text_var(store::GEN.FLAG),
#ifdef BREAK_LAYOUT
    .sort = screen::text_var(store::STF.ADDRESS),
#else
    .sort = screen::text_var(store::GEN.LOCATION),
#endif
    .columns = kColumns,
});
static_assert(screen::keeps_rules<tables::well_formed(kList)>);

}  // namespace
