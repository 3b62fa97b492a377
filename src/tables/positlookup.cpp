// POSITLOOKUP, the position lookup of the staff form: staff positions by
// name, with whether each is paid and needs certification.
#include "tables/browse.h"
#include "tables/list_columns.h"
#include "tables/table_procedures.h"

namespace tables {

namespace {

using screen::FrameStyle;
using screen::TextDef;

constexpr TextDef kTexts[] = {
    {.row = 2, .col = 5, .text = "Select", .attr = 0x1E},
    {.row = 2, .col = 11, .text = " Position Title", .attr = 0x1E},
    // "Title" over the name, "P" over paid at column 22, "C" over certified at 24.
    {.row = 3, .col = 10, .text = "Title       P C"},
    {.row = 22, .col = 3, .text = "Highlight your choice &", .attr = 0x1E},
    {.row = 23, .col = 9, .text = "press ", .attr = 0x1E},
    {.row = 23, .col = 15, .text = " Enter ", .attr = 0x4F},
    {.row = 23, .col = 22, .text = ".", .attr = 0x1E},
};

constexpr TableLayout kLayout{
    .rows = 25, .cols = 29, .row = 1, .col = 52, .attr = 0x1F, .help = "TABLE",
    .frame = FrameStyle::kSingle, .top_rule = 4, .bottom_rule = 21,
    .area_col = 4, .area_last_col = 25,
    .placeholder_row = 23, .placeholder_col = 23,
    .list_col = 5, .bar_width = 21, .texts = kTexts,
};

constexpr TableDef kPositLookup = on_window<kLayout>({
    .file = &store::POSITION,
    .key = &store::POS_ALPHA,
    .columns = kPositionColumns,
});
static_assert(screen::keeps_rules<well_formed(kPositLookup)>);

}  // namespace

void POSITLOOKUP() { browse(kPositLookup); }

}  // namespace tables
