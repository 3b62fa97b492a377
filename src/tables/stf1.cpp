// STF1, the staff table: the camp staff in last-name order, kept through the
// staff form STFADD. Nothing is preset for a new staff member.
#include "tables/stf1.h"

#include <string>

#include "store/records.h"
#include "store/store.h"
#include "tables/table_procedures.h"

namespace tables {

namespace {

using screen::FrameStyle;
using screen::TextDef;
using store::STF;

constexpr TextDef kTexts[] = {
    {.row = 2, .col = 34, .text = "Day", .attr = 0x1E},
    {.row = 2, .col = 37, .text = " Camp Staff", .attr = 0x1E},
    // "Name" over the name column at 17, "Activity" at 36, "Title" at 60: one
    // text in the screen colour.
    {.row = 3, .col = 17, .text = "Name               Activity                Title"},
    {.row = 23, .col = 21, .text = " F1 ", .attr = 0x4E},
    {.row = 23, .col = 25, .text = " for help  ", .attr = 0x1E},
    {.row = 23, .col = 36, .text = " Ins ", .attr = 0x4E},
    {.row = 23, .col = 41, .text = " to add staff member", .attr = 0x1E},
    {.row = 24, .col = 24, .text = " Esc ", .attr = 0x4E},
    {.row = 24, .col = 29, .text = " to back up to previous menu.", .attr = 0x1E},
};

constexpr TableLayout kLayout{
    .rows = 25, .cols = 80, .row = 1, .col = 1, .attr = 0x1E, .help = "TABLES",
    .frame = FrameStyle::kDouble, .top_rule = 4, .bottom_rule = 22,
    .area_col = 8, .area_last_col = 73,
    .placeholder_row = 24, .placeholder_col = 58,
    .list_col = 9, .bar_width = 64, .texts = kTexts,
};

// First name without its trailing blanks, one space, the last name; the
// column cuts it at 20.
std::string staff_name() {
  std::string name = STF.FIRST.trimmed();
  name += ' ';
  name += STF.LAST.str();
  return name;
}

constexpr Column kColumns[] = {
    {.col = 10, .picture = screen::pic::text(20), .compose = staff_name},
    {.col = 31, .picture = screen::pic::text(20), .var = screen::text_var(STF.ACTIVITY)},
    {.col = 52, .picture = screen::pic::text(20), .var = screen::text_var(STF.TITLE)},
};

constexpr TableDef kStaff = on_window<kLayout>({
    .file = &store::STAFFER,
    .key = &store::STF_STFALPHA,
    .columns = kColumns,
    .form = "STFADD",
});
static_assert(screen::keeps_rules<well_formed(kStaff)>);
static_assert(kStaff.PAGESIZE == 17 && kStaff.list_row == 5);

}  // namespace

const TableDef& staff_table() { return kStaff; }

void STF1() { browse(kStaff); }

}  // namespace tables
