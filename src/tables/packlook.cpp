// PACKLOOK, the pack lookup of the pack report's selection window: packs by
// number with their district.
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
using store::PAC;

constexpr int PAGESIZE = 17;
constexpr int kListRow = 6;
constexpr int kListCol = 7;
constexpr int kBarWidth = 19;

constexpr BoxDef kBoxes[] = {
    {.row = 1, .col = 1, .rows = 25, .cols = 32, .style = FrameStyle::kDouble, .attr = 0x1F},
};

constexpr RuleDef kRules[] = {
    {.row = 5, .col = 7, .len = 19, .mid = 196, .attr = 0x1F},
    {.row = 23, .col = 7, .len = 19, .mid = 196, .attr = 0x1F},
};

constexpr FillDef kFills[] = {
    {.row = 6, .col = 7, .rows = 17, .cols = 19, .attr = 0x0F},
};

constexpr TextDef kTexts[] = {
    {.row = 2, .col = 8, .text = "Select the pack to ", .attr = 0x1E},
    {.row = 3, .col = 7, .text = "print the report for.", .attr = 0x1E},
    {.row = 4, .col = 8, .text = "Pack", .attr = 0x1E},
    // "District" at column 15.
    {.row = 4, .col = 14, .text = " District", .attr = 0x1E},
    {.row = 24, .col = 11, .text = " F1 ", .attr = 0x4E},
    {.row = 24, .col = 15, .text = " for help ", .attr = 0x1E},
};

constexpr FieldDef kFields[] = {
    {.kind = FieldKind::kHidden, .row = 24, .col = 25},
    {.kind = FieldKind::kList, .row = kListRow, .col = kListCol, .rows = PAGESIZE,
     .width = kBarWidth, .bar_attr = 0x70},
};

constexpr screen::ScreenDef kWindow{
    .rows = 25, .cols = 32, .row = 1, .col = 49, .attr = 0x1E, .help = "TABLE",
    .fills = kFills, .boxes = kBoxes, .rules = kRules, .texts = kTexts, .fields = kFields,
};

constexpr Column kColumns[] = {
    {.col = 8, .picture = screen::pic::digits("999"), .var = screen::number_var(PAC.PACK)},
    {.col = 13, .picture = screen::pic::text(12), .var = screen::text_var(PAC.DISTRICT)},
};

constexpr TableDef kPackLook{
    .file = &store::PACK,
    .key = &store::PAC_PACKNUM,
    .PAGESIZE = PAGESIZE,
    .list_row = kListRow,
    .list_col = kListCol,
    .bar_width = kBarWidth,
    .window = &kWindow,
    .columns = kColumns,
};
static_assert(well_formed(kPackLook));

}  // namespace

void PACKLOOK() { browse(kPackLook); }

}  // namespace tables
