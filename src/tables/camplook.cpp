// CAMPLOOK, the den shelter lookup of the camper and staff forms and of the
// den shelter report's selection window: den shelters by name.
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
using store::CMP;

constexpr int PAGESIZE = 17;
constexpr int kListRow = 4;
constexpr int kListCol = 4;
constexpr int kBarWidth = 26;

constexpr BoxDef kBoxes[] = {
    {.row = 1, .col = 1, .rows = 25, .cols = 32, .style = FrameStyle::kSingle, .attr = 0x1F},
};

constexpr RuleDef kRules[] = {
    {.row = 3, .col = 3, .len = 27, .mid = 196, .attr = 0x1F},
    {.row = 21, .col = 3, .len = 27, .mid = 196, .attr = 0x1F},
};

constexpr FillDef kFills[] = {
    {.row = 4, .col = 3, .rows = 17, .cols = 27, .attr = 0x0F},
};

constexpr TextDef kTexts[] = {
    {.row = 2, .col = 7, .text = "Look up ", .attr = 0x1E},
    {.row = 2, .col = 15, .text = "Den Shelters", .attr = 0x1E},
    {.row = 22, .col = 5, .text = "Highlight the ", .attr = 0x1F},
    {.row = 22, .col = 19, .text = "den shelter", .attr = 0x1F},
    {.row = 23, .col = 8, .text = "and press ", .attr = 0x1F},
    {.row = 23, .col = 18, .text = " Enter ", .attr = 0x4F},
    {.row = 23, .col = 25, .text = ". ", .attr = 0x1F},
};

constexpr FieldDef kFields[] = {
    {.kind = FieldKind::kHidden, .row = 23, .col = 27},
    {.kind = FieldKind::kList, .row = kListRow, .col = kListCol, .rows = PAGESIZE,
     .width = kBarWidth, .bar_attr = 0x70},
};

constexpr screen::ScreenDef kWindow{
    .rows = 25, .cols = 32, .row = 1, .col = 49, .attr = 0x1F, .help = "TABLE",
    .fills = kFills, .boxes = kBoxes, .rules = kRules, .texts = kTexts, .fields = kFields,
};

constexpr Column kColumns[] = {
    {.col = 5, .picture = screen::pic::text(20), .var = screen::text_var(CMP.CAMPSITE)},
    {.col = 26, .picture = screen::pic::number(3), .var = screen::number_var(CMP.OCCUPANCY)},
};

constexpr TableDef kCampLook{
    .file = &store::CAMPSIT,
    .key = &store::CMP_ALPHA,
    .PAGESIZE = PAGESIZE,
    .list_row = kListRow,
    .list_col = kListCol,
    .bar_width = kBarWidth,
    .window = &kWindow,
    .columns = kColumns,
};
static_assert(well_formed(kCampLook));

}  // namespace

void CAMPLOOK() { browse(kCampLook); }

}  // namespace tables
