// SCHEDLOOKUP, the schedule lookup of the camper form and of the schedule
// report's selection window: schedules by number.
#include "tables/browse.h"
#include "tables/table_procedures.h"

namespace tables {

namespace {

using screen::BoxDef;
using screen::FieldDef;
using screen::FieldKind;
using screen::FillDef;
using screen::FrameStyle;
using screen::RuleDef;
using screen::TextDef;
using store::SCH;

constexpr int PAGESIZE = 16;
constexpr int kListRow = 4;
constexpr int kListCol = 5;
constexpr int kBarWidth = 26;

constexpr BoxDef kBoxes[] = {
    {.row = 1, .col = 1, .rows = 25, .cols = 34, .style = FrameStyle::kDouble, .attr = 0x1F},
};

constexpr RuleDef kRules[] = {
    {.row = 3, .col = 4, .len = 28, .mid = 196, .attr = 0x1F},
    {.row = 20, .col = 4, .len = 28, .mid = 196, .attr = 0x1F},
};

constexpr FillDef kFills[] = {
    {.row = 4, .col = 4, .rows = 16, .cols = 28, .attr = 0x0F},
};

constexpr TextDef kTexts[] = {
    {.row = 2, .col = 11, .text = "Select ", .attr = 0x1E},
    {.row = 2, .col = 18, .text = "Schedule", .attr = 0x1E},
    {.row = 21, .col = 4, .text = "Highlight the Schedule Choice", .attr = 0x1E},
    {.row = 22, .col = 5, .text = "and press enter. Schedules ", .attr = 0x1E},
    {.row = 23, .col = 4, .text = "must be created in the Files", .attr = 0x1E},
    {.row = 24, .col = 10, .text = "Maintenance menu.", .attr = 0x1E},
};

constexpr FieldDef kFields[] = {
    {.kind = FieldKind::kHidden, .row = 24, .col = 27},
    {.kind = FieldKind::kList, .row = kListRow, .col = kListCol, .rows = PAGESIZE,
     .width = kBarWidth, .bar_attr = 0x70},
};

constexpr screen::ScreenDef kWindow{
    .rows = 25, .cols = 34, .row = 1, .col = 47, .attr = 0x1F, .help = "TABLE",
    .fills = kFills, .boxes = kBoxes, .rules = kRules, .texts = kTexts, .fields = kFields,
};

constexpr Column kColumns[] = {
    {.col = 6, .picture = screen::pic::text(3), .var = screen::text_var(SCH.SCHEDNUM)},
    {.col = 10, .picture = screen::pic::text(20), .var = screen::text_var(SCH.NOTE)},
};

constexpr TableDef kSchedLookup{
    .file = &store::SCHEDULE,
    .key = &store::SCH_NUMERIC,
    .PAGESIZE = PAGESIZE,
    .list_row = kListRow,
    .list_col = kListCol,
    .bar_width = kBarWidth,
    .window = &kWindow,
    .columns = kColumns,
};
static_assert(well_formed(kSchedLookup));

}  // namespace

void SCHEDLOOKUP() { browse(kSchedLookup); }

}  // namespace tables
