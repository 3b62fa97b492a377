// ACTLOOK, the activity pick list of the schedule form: the activities
// flagged as activities, sorted by name in memory; activities can be added,
// changed and deleted on the spot through ACTADD.
#include "tables/pick_list.h"
#include "tables/pick_lists.h"
#include "tables/table_procedures.h"

namespace tables {

namespace {

using screen::FrameStyle;
using screen::TextDef;

constexpr TextDef kTexts[] = {
    {.row = 2, .col = 10, .text = "Activities", .attr = 0x1E},
    {.row = 22, .col = 7, .text = " Enter ", .attr = 0x4F},
    {.row = 22, .col = 14, .text = " to select", .attr = 0x1F},
    {.row = 23, .col = 8, .text = " Insert ", .attr = 0x4F},
    {.row = 23, .col = 16, .text = " to add", .attr = 0x1F},
};

constexpr TableLayout kLayout{
    .rows = 25, .cols = 28, .row = 1, .col = 53, .attr = 0x1F, .help = "TABLES",
    .frame = FrameStyle::kSingle, .top_rule = 3, .bottom_rule = 21,
    .area_col = 3, .area_last_col = 26,
    .placeholder_row = 23, .placeholder_col = 23,
    .list_col = 4, .bar_width = 22, .texts = kTexts,
};

constexpr Column kColumns[] = {
    {.col = 5, .picture = screen::pic::text(20), .var = screen::text_var(store::GEN.NAMERTITLE)},
};

constexpr PickListDef kActLook = on_window<kLayout, PickListDef>({
    .file = &store::GENINFO,
    .flag = screen::text_var(store::GEN.FLAG),
    .sort = screen::text_var(store::GEN.NAMERTITLE),
    .columns = kColumns,
    .form = "ACTADD",
});
static_assert(screen::keeps_rules<well_formed(kActLook)>);
static_assert(kActLook.PAGESIZE == 17);

}  // namespace

const PickListDef& activity_pick_list() { return kActLook; }

void ACTLOOK() { pick(kActLook); }

}  // namespace tables
