// Builds as it stands; with BREAK_LAYOUT defined the name column runs one
// column past the bar, and the build must stop naming that rule.
#include "tables/browse.h"

namespace {

constexpr screen::TextDef kTexts[] = {{.row = 2, .col = 3, .text = "Districts"}};

constexpr tables::TableLayout kLayout{
    .rows = 12, .cols = 28, .row = 1, .col = 1, .attr = 0x1F, .help = "TABLE",
    .frame = screen::FrameStyle::kSingle, .top_rule = 3, .bottom_rule = 10,
    .area_col = 3, .area_last_col = 26, .placeholder_row = 11, .placeholder_col = 26,
    .list_col = 4, .bar_width = 22, .texts = kTexts,
};

constexpr tables::Column kColumns[] = {
#ifdef BREAK_LAYOUT
    {.col = 5, .picture = screen::pic::text(22), .var = screen::text_var(store::DIS.DISTRICT)},
#else
    {.col = 5, .picture = screen::pic::text(21), .var = screen::text_var(store::DIS.DISTRICT)},
#endif
};

constexpr tables::TableDef kTable = tables::on_window<kLayout>({
    .file = &store::DIST, .key = &store::DIS_ALPHA, .columns = kColumns});
static_assert(screen::keeps_rules<tables::well_formed(kTable)>);

}  // namespace
