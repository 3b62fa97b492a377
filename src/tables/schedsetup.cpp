// SCHEDSETUP, the schedule table of the maintenance menu: schedules by
// number (ordered as text, so "10" comes before "2"), added, changed and
// deleted through SCHEDADD.
#include "tables/browse.h"
#include "tables/list_columns.h"
#include "tables/table_procedures.h"

namespace tables {

namespace {

using screen::FrameStyle;
using screen::TextDef;

// Key names have their own attribute, so a line is cut into texts that must meet: on row 22, 6 +
// 10 = 16 and 16 + 7 = 23. Rewording one means moving those after it.
constexpr TextDef kTexts[] = {
    {.row = 2, .col = 11, .text = "Schedule ", .attr = 0x1E},
    {.row = 2, .col = 20, .text = "Set Up", .attr = 0x1E},
    {.row = 21, .col = 3, .text = "Highlight the schedule to edit", .attr = 0x1E},
    {.row = 22, .col = 6, .text = "and press ", .attr = 0x1E},
    {.row = 22, .col = 16, .text = " Enter ", .attr = 0x4F},
    {.row = 22, .col = 23, .text = ". Press", .attr = 0x1E},
    {.row = 23, .col = 5, .text = " Insert ", .attr = 0x4F},
    {.row = 23, .col = 13, .text = " to add a schedule.", .attr = 0x1E},
    {.row = 24, .col = 11, .text = " F1 ", .attr = 0x4F},
    {.row = 24, .col = 15, .text = " for help.", .attr = 0x1E},
};

constexpr TableLayout kLayout{
    .rows = 25, .cols = 34, .row = 1, .col = 47, .attr = 0x1F, .help = "TABLES",
    .frame = FrameStyle::kDouble, .top_rule = 3, .bottom_rule = 20,
    .area_col = 4, .area_last_col = 31,
    .placeholder_row = 24, .placeholder_col = 25,
    .list_col = 5, .bar_width = 26, .texts = kTexts,
};

// The form is given as a string, so a misspelt name still compiles.
constexpr TableDef kSchedSetup = on_window<kLayout>({
    .file = &store::SCHEDULE,
    .key = &store::SCH_NUMERIC,
    .columns = kScheduleColumns,
    .form = "SCHEDADD",
});
static_assert(screen::keeps_rules<well_formed(kSchedSetup)>);
// The rows between the rules: 20 - 3 - 1 = 16. Moving one rule alone stops the build here.
static_assert(kSchedSetup.PAGESIZE == 16);

}  // namespace

void SCHEDSETUP() { browse(kSchedSetup); }

}  // namespace tables
