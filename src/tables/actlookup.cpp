// ACTLOOKUP, the activity lookup of the staff form: activities by name.
#include "tables/browse.h"
#include "tables/list_columns.h"
#include "tables/table_procedures.h"

namespace tables {

namespace {

using screen::FrameStyle;
using screen::TextDef;

constexpr TextDef kTexts[] = {
    {.row = 2, .col = 13, .text = "Select Activity ", .attr = 0x1E},
    {.row = 22, .col = 6, .text = "Highlight your choice and press", .attr = 0x1E},
    {.row = 23, .col = 17, .text = " Enter ", .attr = 0x4E},
    {.row = 23, .col = 24, .text = ".", .attr = 0x1E},
    {.row = 24, .col = 15, .text = " F1 ", .attr = 0x4E},
    {.row = 24, .col = 19, .text = " for help ", .attr = 0x1E},
};

// The bar covers columns 10 to 31, so the 20-character name that starts at column 11 ends inside
// it, at 30.
constexpr TableLayout kLayout{
    .rows = 25, .cols = 40, .row = 1, .col = 41, .attr = 0x1E, .help = "TABLE",
    .frame = FrameStyle::kDouble, .top_rule = 3, .bottom_rule = 21,
    .area_col = 8, .area_last_col = 34,
    .placeholder_row = 24, .placeholder_col = 29,
    .list_col = 10, .bar_width = 22, .texts = kTexts,
};

// With no form, Ins and Del change no record, and an empty file ends the table at once with
// WRK.ACTION at kAdd.
constexpr TableDef kActLookup = on_window<kLayout>({
    .file = &store::GENINFO,
    .key = &store::GEN_ALPHA,
    .columns = kActivityColumns,
});
static_assert(screen::keeps_rules<well_formed(kActLookup)>);

}  // namespace

// Enter picks only when WRK.ACTION is kLookup on entry, and the page then opens at the key value
// in the buffer. A pick leaves kDone and the record there.
void ACTLOOKUP() { browse(kActLookup); }

}  // namespace tables
