// SCHEDLOOKUP, the schedule lookup of the camper form and of the schedule
// report's selection window: schedules by number.
#include "tables/browse.h"
#include "tables/list_columns.h"
#include "tables/table_procedures.h"

namespace tables {

namespace {

using screen::FrameStyle;
using screen::TextDef;

// A text that continues a row starts in the column where the one before it ends: "Select " is 7
// characters from column 11, so "Schedule" goes at 18.
constexpr TextDef kTexts[] = {
    {.row = 2, .col = 11, .text = "Select ", .attr = 0x1E},
    {.row = 2, .col = 18, .text = "Schedule", .attr = 0x1E},
    {.row = 21, .col = 4, .text = "Highlight the Schedule Choice", .attr = 0x1E},
    {.row = 22, .col = 5, .text = "and press enter. Schedules ", .attr = 0x1E},
    {.row = 23, .col = 4, .text = "must be created in the Files", .attr = 0x1E},
    {.row = 24, .col = 10, .text = "Maintenance menu.", .attr = 0x1E},
};

// The rules at rows 3 and 20 leave rows 4 to 19 for the list. The bar covers columns 5 to 30, one
// more on each side than the schedule columns fill (6 to 29).
constexpr TableLayout kLayout{
    .rows = 25, .cols = 34, .row = 1, .col = 47, .attr = 0x1F, .help = "TABLE",
    .frame = FrameStyle::kDouble, .top_rule = 3, .bottom_rule = 20,
    .area_col = 4, .area_last_col = 31,
    .placeholder_row = 24, .placeholder_col = 27,
    .list_col = 5, .bar_width = 26, .texts = kTexts,
};

// With no form named, this table has no update procedure to call, unlike SCHEDSETUP over the same
// file and key.
constexpr TableDef kSchedLookup = on_window<kLayout>({
    .file = &store::SCHEDULE,
    .key = &store::SCH_NUMERIC,
    .columns = kScheduleColumns,
});
static_assert(screen::keeps_rules<well_formed(kSchedLookup)>);

}  // namespace

void SCHEDLOOKUP() { browse(kSchedLookup); }

}  // namespace tables
