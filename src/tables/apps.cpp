// APPS, the camper applications table: the campers in last-name order, kept
// through the application form APPSUP. A new application gets the next free
// registration number before the form opens.
#include "tables/browse.h"
#include "tables/table_procedures.h"

#include <cstdint>
#include <optional>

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

// The k-th registration number from 1 upwards in CPR_REGNUM order, when
// there are that many. Reads at most two records.
std::optional<std::int64_t> number_of_rank(std::int64_t k) {
  store::CAMPER.clear();
  CPR.CAMPERNUM = 1;
  store::CAMPER.set_order(store::CPR_REGNUM, store::kFromBuffer);
  if (store::CAMPER.end_of_file()) return std::nullopt;
  store::CAMPER.next();
  if (store::error_code() != store::err::kOk) return std::nullopt;
  if (k >= 2) {
    store::CAMPER.skip(static_cast<long>(k - 2));
    if (store::CAMPER.end_of_file()) return std::nullopt;
    store::CAMPER.next();
    if (store::error_code() != store::err::kOk) return std::nullopt;
  }
  return CPR.CAMPERNUM.get();
}

// The lowest number from 1 to 999 that no application holds, 0 when all are
// taken. Numbers in use are unique, so the k-th of them from 1 upwards is at
// least k, and it is more than k exactly when some number up to k is free:
// a binary search over k finds the first gap in about ten probes.
std::int64_t lowest_free_number() {
  auto gap_by = [](std::int64_t k) {
    const std::optional<std::int64_t> n = number_of_rank(k);
    return !n.has_value() || *n > k;
  };
  if (!gap_by(kHighestNumber)) return 0;
  std::int64_t lo = 1, hi = kHighestNumber;
  while (lo < hi) {
    const std::int64_t mid = lo + (hi - lo) / 2;
    if (gap_by(mid))
      hi = mid;
    else
      lo = mid + 1;
  }
  return lo;
}

// The highest registration number in use plus one; once 999 is taken, the
// lowest free number. Leaves the cleared buffer holding it; false when every
// number is taken.
bool preset_registration_number() {
  store::CAMPER.set_order(store::CPR_REGNUM);
  store::CAMPER.previous();  // fails on an empty file, leaving the cleared 0
  std::int64_t number = CPR.CAMPERNUM.get() + 1;
  if (number < 1) number = 1;  // nothing above zero is in use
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
static_assert(well_formed(kApps));

}  // namespace

void APPS() { browse(kApps); }

}  // namespace tables
