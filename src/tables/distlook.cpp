// DISTLOOK, the district lookup of the pack form PACKADD1: districts by name.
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
using store::DIS;

constexpr int PAGESIZE = 16;
constexpr int kListRow = 4;
constexpr int kListCol = 4;
constexpr int kBarWidth = 22;

constexpr BoxDef kBoxes[] = {
    {.row = 1, .col = 1, .rows = 25, .cols = 28, .style = FrameStyle::kSingle, .attr = 0x1F},
};

constexpr RuleDef kRules[] = {
    {.row = 3, .col = 3, .len = 24, .mid = 196, .attr = 0x1F},
    {.row = 20, .col = 3, .len = 24, .mid = 196, .attr = 0x1F},
};

constexpr FillDef kFills[] = {
    {.row = 4, .col = 3, .rows = 16, .cols = 24, .attr = 0x0F},
};

constexpr TextDef kTexts[] = {
    {.row = 2, .col = 5, .text = "Look up District Name ", .attr = 0x1E},
    {.row = 21, .col = 4, .text = "Highlight the districts", .attr = 0x1E},
    {.row = 22, .col = 4, .text = "name and press", .attr = 0x1E},
    {.row = 22, .col = 19, .text = " Enter ", .attr = 0x4F},
};

constexpr FieldDef kFields[] = {
    {.kind = FieldKind::kHidden, .row = 22, .col = 26},
    {.kind = FieldKind::kList, .row = kListRow, .col = kListCol, .rows = PAGESIZE,
     .width = kBarWidth, .bar_attr = 0x70},
};

constexpr screen::ScreenDef kWindow{
    .rows = 25, .cols = 28, .row = 1, .col = 53, .attr = 0x1F, .help = "TABLE",
    .fills = kFills, .boxes = kBoxes, .rules = kRules, .texts = kTexts, .fields = kFields,
};

constexpr Column kColumns[] = {
    {.col = 5, .picture = screen::pic::text(20), .var = screen::text_var(DIS.DISTRICT)},
};

constexpr TableDef kDistLook{
    .file = &store::DIST,
    .key = &store::DIS_ALPHA,
    .PAGESIZE = PAGESIZE,
    .list_row = kListRow,
    .list_col = kListCol,
    .bar_width = kBarWidth,
    .window = &kWindow,
    .columns = kColumns,
};
static_assert(well_formed(kDistLook));

}  // namespace

void DISTLOOK() { browse(kDistLook); }

}  // namespace tables
