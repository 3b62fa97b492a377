// PACKLOOK, the pack lookup of the pack report's selection window: packs by
// number with their district.
#include "tables/browse.h"
#include "tables/table_procedures.h"

namespace tables {

namespace {

using screen::FrameStyle;
using screen::TextDef;
using store::PAC;

constexpr TextDef kTexts[] = {
    {.row = 2, .col = 8, .text = "Select the pack to ", .attr = 0x1E},
    {.row = 3, .col = 7, .text = "print the report for.", .attr = 0x1E},
    {.row = 4, .col = 8, .text = "Pack", .attr = 0x1E},
    // "District" at column 15.
    {.row = 4, .col = 14, .text = " District", .attr = 0x1E},
    {.row = 24, .col = 11, .text = " F1 ", .attr = 0x4E},
    {.row = 24, .col = 15, .text = " for help ", .attr = 0x1E},
};

// Three heading lines put the top rule at 5, so the list has rows 6 to 22, one fewer than
// PACKFIND.
constexpr TableLayout kLayout{
    .rows = 25, .cols = 32, .row = 1, .col = 49, .attr = 0x1E, .help = "TABLE",
    .frame = FrameStyle::kDouble, .top_rule = 5, .bottom_rule = 23,
    .area_col = 7, .area_last_col = 25,
    .placeholder_row = 24, .placeholder_col = 25,
    .list_col = 7, .bar_width = 19, .texts = kTexts,
};

// These match the first two columns of kPackColumns, which cannot serve here: its telephone
// reaches column 74 and this window is 32 wide. A change to the pack number or district there does
// not reach this table.
constexpr Column kColumns[] = {
    {.col = 8, .picture = screen::pic::digits("999"), .var = screen::number_var(PAC.PACK)},
    {.col = 13, .picture = screen::pic::text(12), .var = screen::text_var(PAC.DISTRICT)},
};

// No form is named, unlike PACKFIND and PACKLOOKUP, which list the same file by the same key.
constexpr TableDef kPackLook = on_window<kLayout>({
    .file = &store::PACK,
    .key = &store::PAC_PACKNUM,
    .columns = kColumns,
});
static_assert(screen::keeps_rules<well_formed(kPackLook)>);

}  // namespace

void PACKLOOK() { browse(kPackLook); }

}  // namespace tables
