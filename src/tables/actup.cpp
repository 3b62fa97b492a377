// ACTUP, the activity table of the maintenance menu: activities by name,
// added, changed and deleted through ACTADD.
#include "tables/list_columns.h"
#include "tables/browse.h"
#include "tables/table_procedures.h"

namespace tables {

namespace {

using screen::FrameStyle;
using screen::TextDef;

constexpr TextDef kTexts[] = {
    {.row = 2, .col = 11, .text = "Add/Update", .attr = 0x1E},
    {.row = 2, .col = 21, .text = " Activity ", .attr = 0x1E},
    {.row = 22, .col = 3, .text = " F1 ", .attr = 0x4E},
    {.row = 22, .col = 7, .text = " for help  ", .attr = 0x1E},
    {.row = 22, .col = 18, .text = " Ins ", .attr = 0x4E},
    {.row = 22, .col = 23, .text = " to add activity", .attr = 0x1E},
    {.row = 23, .col = 9, .text = " Del ", .attr = 0x4E},
    {.row = 23, .col = 14, .text = " to delete activity", .attr = 0x1E},
    {.row = 24, .col = 5, .text = " Esc ", .attr = 0x4E},
    {.row = 24, .col = 10, .text = " to back up to previous menu", .attr = 0x1E},
};

constexpr TableLayout kLayout{
    .rows = 25, .cols = 40, .row = 1, .col = 41, .attr = 0x1E, .help = "TABLES",
    .frame = FrameStyle::kDouble, .top_rule = 3, .bottom_rule = 21,
    .area_col = 8, .area_last_col = 34,
    .placeholder_row = 24, .placeholder_col = 38,
    .list_col = 10, .bar_width = 22, .texts = kTexts,
};

// ACTADD learns its task from WRK.ACTION: kAdd on Ins, kChange on Enter, kDelete on Del. Unless it
// answers kDone, the page is anchored again on the highlighted record. An empty file opens the
// form at once, and the table ends if there are still no entries afterwards.
constexpr TableDef kActUp = on_window<kLayout>({
    .file = &store::GENINFO,
    .key = &store::GEN_ALPHA,
    .columns = kActivityColumns,
    .form = "ACTADD",
});
static_assert(screen::keeps_rules<well_formed(kActUp)>);
// The rules on rows 3 and 21 leave 21 - 3 - 1 = 17 list rows; moving one alone stops the build
// here.
static_assert(kActUp.PAGESIZE == 17);

}  // namespace

// Outside lookup mode the list opens on its first page, and Enter opens the form instead of
// picking.
void ACTUP() { browse(kActUp); }

}  // namespace tables
