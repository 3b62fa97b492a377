// APPS, the camper applications table: the campers in last-name order, kept
// through the application form APPSUP. A new application gets the next free
// registration number before the form opens.
#include "tables/browse.h"
#include "tables/table_procedures.h"

#include <cstdint>

#include "store/records.h"
#include "store/store.h"

namespace tables {

namespace {

using screen::FrameStyle;
using screen::TextDef;
using store::CPR;

constexpr TextDef kTexts[] = {
    {.row = 2, .col = 28, .text = "Update/add Campers Applications", .attr = 0x1E},
    {.row = 3, .col = 23, .text = "Name", .attr = 0x1F},
    {.row = 3, .col = 39, .text = "Pack", .attr = 0x1F},
    {.row = 3, .col = 44, .text = "Sch", .attr = 0x1F},
    {.row = 3, .col = 54, .text = "Den Shelter", .attr = 0x1F},
    {.row = 23, .col = 37, .text = " ", .attr = 0x4E},
    {.row = 23, .col = 38, .text = "F1", .attr = 0x4F},
    {.row = 23, .col = 40, .text = " ", .attr = 0x4E},
    {.row = 23, .col = 41, .text = " for help", .attr = 0x1E},
    {.row = 24, .col = 26, .text = " ", .attr = 0x4E},
    {.row = 24, .col = 27, .text = "Esc", .attr = 0x4F},
    {.row = 24, .col = 30, .text = " ", .attr = 0x4E},
    {.row = 24, .col = 31, .text = " to back up to previous menu.", .attr = 0x1E},
};

constexpr TableLayout kLayout{
    .rows = 25, .cols = 80, .row = 1, .col = 1, .attr = 0x1E, .help = "TABLES",
    .frame = FrameStyle::kDouble, .top_rule = 4, .bottom_rule = 22,
    .area_col = 10, .area_last_col = 72,
    .placeholder_row = 24, .placeholder_col = 60,
    .list_col = 12, .bar_width = 58, .texts = kTexts,
};

// First name without its trailing blanks, one space, the last name.
std::string camper_name() {
  std::string name = CPR.FIRST.trimmed();
  name += ' ';
  name += CPR.LAST.str();
  return name;
}

constexpr Column kColumns[] = {
    {.col = 13, .picture = screen::pic::text(25), .compose = camper_name},
    {.col = 39, .picture = screen::pic::digits("999"), .var = screen::number_var(CPR.PACK)},
    {.col = 44, .picture = screen::pic::text(3), .var = screen::text_var(CPR.SCHEDULE)},
    {.col = 49, .picture = screen::pic::text(20), .var = screen::text_var(CPR.CAMPSITE)},
};

// The largest registration number the three-digit field holds.
constexpr std::int64_t kHighestNumber = 999;

// Whether the CPR_REGNUM key holds a number of `number` or above. Only the
// key is looked at, so that a camper whose record cannot be read still
// holds its number.
bool number_at_or_above(std::int64_t number) {
  store::CAMPER.clear();
  CPR.CAMPERNUM = number;
  store::CAMPER.set_order(store::CPR_REGNUM, store::kFromBuffer);
  return !store::CAMPER.end_of_file();
}

// The highest registration number in the CPR_REGNUM key, 0 when it holds
// none above zero: a binary search over the numbers, about ten looks.
std::int64_t highest_number() {
  if (!number_at_or_above(1)) return 0;
  std::int64_t lo = 1, hi = kHighestNumber + 1;  // lo is held, hi is above all
  while (hi - lo > 1) {
    const std::int64_t mid = lo + (hi - lo) / 2;
    if (number_at_or_above(mid))
      lo = mid;
    else
      hi = mid;
  }
  return lo;
}

// The lowest number from 1 to 999 that no camper holds (its record readable
// or not), 0 when all are taken.
std::int64_t lowest_free_number() {
  for (std::int64_t n = 1; n <= kHighestNumber; ++n) {
    store::CAMPER.clear();
    CPR.CAMPERNUM = n;
    store::CAMPER.get(store::CPR_REGNUM);
    if (store::error_code() == store::err::kRecordNotFound) return n;
  }
  return 0;
}

// The highest registration number in use plus one; once 999 is taken, the
// lowest free number. Leaves the cleared buffer holding it; false when every
// number is taken.
bool preset_registration_number() {
  std::int64_t number = highest_number() + 1;
  if (number > kHighestNumber) number = lowest_free_number();
  store::CAMPER.clear();
  if (number == 0) return false;
  CPR.CAMPERNUM = number;
  return true;
}

constexpr TableDef kApps = on_window<kLayout>({
    .file = &store::CAMPER,
    .key = &store::CPR_ALPHA,
    .columns = kColumns,
    .form = "APPSUP",
    .preset = preset_registration_number,
    .unadded_starts_page = true,
});
static_assert(screen::keeps_rules<well_formed(kApps)>);

}  // namespace

void APPS() { browse(kApps); }

}  // namespace tables
