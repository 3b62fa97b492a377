// POSITLOOKUP, the position lookup of the staff form: staff positions by
// name, with whether each is paid and needs certification.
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
using store::POS;

constexpr int PAGESIZE = 16;
constexpr int kListRow = 5;
constexpr int kListCol = 5;
constexpr int kBarWidth = 21;

constexpr BoxDef kBoxes[] = {
    {.row = 1, .col = 1, .rows = 25, .cols = 29, .style = FrameStyle::kSingle, .attr = 0x1F},
};

constexpr RuleDef kRules[] = {
    {.row = 4, .col = 4, .len = 22, .mid = 196, .attr = 0x1F},
    {.row = 21, .col = 4, .len = 22, .mid = 196, .attr = 0x1F},
};

constexpr FillDef kFills[] = {
    {.row = 5, .col = 4, .rows = 16, .cols = 22, .attr = 0x0F},
};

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

constexpr FieldDef kFields[] = {
    {.kind = FieldKind::kHidden, .row = 23, .col = 23},
    {.kind = FieldKind::kList, .row = kListRow, .col = kListCol, .rows = PAGESIZE,
     .width = kBarWidth, .bar_attr = 0x70},
};

constexpr screen::ScreenDef kWindow{
    .rows = 25, .cols = 29, .row = 1, .col = 52, .attr = 0x1F, .help = "TABLE",
    .fills = kFills, .boxes = kBoxes, .rules = kRules, .texts = kTexts, .fields = kFields,
};

constexpr Column kColumns[] = {
    {.col = 6, .picture = screen::pic::text(15), .var = screen::text_var(POS.POSITION)},
    {.col = 22, .picture = screen::pic::text(1), .var = screen::text_var(POS.PAID)},
    {.col = 24, .picture = screen::pic::text(1), .var = screen::text_var(POS.CERTIFIED)},
};

constexpr TableDef kPositLookup{
    .file = &store::POSITION,
    .key = &store::POS_ALPHA,
    .PAGESIZE = PAGESIZE,
    .list_row = kListRow,
    .list_col = kListCol,
    .bar_width = kBarWidth,
    .window = &kWindow,
    .columns = kColumns,
};
static_assert(well_formed(kPositLookup));

}  // namespace

void POSITLOOKUP() { browse(kPositLookup); }

}  // namespace tables
