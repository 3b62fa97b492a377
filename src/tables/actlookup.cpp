// ACTLOOKUP, the activity lookup of the staff form: activities by name.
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
using store::GEN;

constexpr int PAGESIZE = 17;
constexpr int kListRow = 4;
constexpr int kListCol = 10;
constexpr int kBarWidth = 22;

constexpr BoxDef kBoxes[] = {
    {.row = 1, .col = 1, .rows = 25, .cols = 40, .style = FrameStyle::kDouble, .attr = 0x1F},
};

constexpr RuleDef kRules[] = {
    {.row = 3, .col = 8, .len = 27, .mid = 196, .attr = 0x1F},
    {.row = 21, .col = 8, .len = 27, .mid = 196, .attr = 0x1F},
};

constexpr FillDef kFills[] = {
    {.row = 4, .col = 8, .rows = 17, .cols = 27, .attr = 0x0F},
};

constexpr TextDef kTexts[] = {
    {.row = 2, .col = 13, .text = "Select Activity ", .attr = 0x1E},
    {.row = 22, .col = 6, .text = "Highlight your choice and press", .attr = 0x1E},
    {.row = 23, .col = 17, .text = " Enter ", .attr = 0x4E},
    {.row = 23, .col = 24, .text = ".", .attr = 0x1E},
    {.row = 24, .col = 15, .text = " F1 ", .attr = 0x4E},
    {.row = 24, .col = 19, .text = " for help ", .attr = 0x1E},
};

constexpr FieldDef kFields[] = {
    {.kind = FieldKind::kHidden, .row = 24, .col = 29},
    {.kind = FieldKind::kList, .row = kListRow, .col = kListCol, .rows = PAGESIZE,
     .width = kBarWidth, .bar_attr = 0x70},
};

constexpr screen::ScreenDef kWindow{
    .rows = 25, .cols = 40, .row = 1, .col = 41, .attr = 0x1E, .help = "TABLE",
    .fills = kFills, .boxes = kBoxes, .rules = kRules, .texts = kTexts, .fields = kFields,
};

constexpr Column kColumns[] = {
    {.col = 11, .picture = screen::pic::text(20), .var = screen::text_var(GEN.NAMERTITLE)},
};

constexpr TableDef kActLookup{
    .file = &store::GENINFO,
    .key = &store::GEN_ALPHA,
    .PAGESIZE = PAGESIZE,
    .list_row = kListRow,
    .list_col = kListCol,
    .bar_width = kBarWidth,
    .window = &kWindow,
    .columns = kColumns,
};
static_assert(well_formed(kActLookup));

}  // namespace

void ACTLOOKUP() { browse(kActLookup); }

}  // namespace tables
