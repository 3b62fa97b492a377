// LOCLOOK, the location pick list of the schedule form: the activities
// flagged as activities, sorted by location in memory, each location shown
// with its activity. It only picks; activities are kept from the
// maintenance menu.
#include "tables/pick_list.h"
#include "tables/pick_lists.h"
#include "tables/table_procedures.h"

namespace tables {

namespace {

using screen::FrameStyle;
using screen::TextDef;

constexpr TextDef kTexts[] = {
    {.row = 2, .col = 12, .text = "Look up location for Activity", .attr = 0x1E},
    {.row = 23, .col = 3, .text = "Activities must be entered from the maintenance", .attr = 0x1E},
    {.row = 24, .col = 3, .text = "menu. Highlight your choice and press ", .attr = 0x1E},
    {.row = 24, .col = 41, .text = " Enter ", .attr = 0x4F},
    {.row = 24, .col = 48, .text = ".", .attr = 0x1E},
    {.row = 25, .col = 15, .text = "Press ", .attr = 0x1E},
    {.row = 25, .col = 21, .text = " Escape ", .attr = 0x4F},
    {.row = 25, .col = 29, .text = " to exit.", .attr = 0x1E},
};

// The closing text sits on the bottom frame line, which is left open from
// column 14 to 38.
constexpr TableLayout kLayout{
    .rows = 25, .cols = 51, .row = 1, .col = 30, .attr = 0x1F, .help = "TABLE",
    .frame = FrameStyle::kDouble, .top_rule = 3, .bottom_rule = 22,
    .area_col = 4, .area_last_col = 48,
    .placeholder_row = 25, .placeholder_col = 38,
    .list_col = 5, .bar_width = 43, .texts = kTexts,
    .bottom_gap_col = 14, .bottom_gap_len = 25,
};

constexpr Column kColumns[] = {
    {.col = 6, .picture = screen::pic::text(20), .var = screen::text_var(store::GEN.LOCATION)},
    {.col = 27, .picture = screen::pic::text(20), .var = screen::text_var(store::GEN.NAMERTITLE)},
};

constexpr PickListDef kLocLook = on_window<kLayout, PickListDef>({
    .file = &store::GENINFO,
    .flag = screen::text_var(store::GEN.FLAG),
    .sort = screen::text_var(store::GEN.LOCATION),
    .columns = kColumns,
});
static_assert(screen::keeps_rules<well_formed(kLocLook)>);
static_assert(kLocLook.PAGESIZE == 18);

}  // namespace

const PickListDef& location_pick_list() { return kLocLook; }

void LOCLOOK() { pick(kLocLook); }

}  // namespace tables
