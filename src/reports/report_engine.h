// The report engine: every printed report is a ReportDef (its file, key,
// record test, derived texts, grouping and blocks) run by run_report().
//
// A block is a fixed text image of rows with items on them. Its byte image
// is built by one rule: every non-empty row but the first starts with CR,
// every row ends with LF, the block ends with CR, an ejecting block adds FF
// CR, and one more CR closes it. A block of no rows is a single CR, or
// FF CR CR when it ejects. Item texts are code page 437 bytes; the printer
// channel (printer.h) turns them into what the printer receives.
//
// The engine owns the order of work of a run: the start-up CR, positioning,
// stamps, the reading step, the page header, grouping (group start, break
// test, group end), the keyboard check after every block that follows the
// page header (Ctrl+Esc leaves at once), the closing CR and the page footer.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "screen/layout_check.h"
#include "screen/var.h"
#include "store/store.h"

namespace reports {

// How an item's value is printed.
enum class Format : std::uint8_t {
  kText,        // left-aligned, blank-padded, cut at the width
  kPackNumber,  // three digits with leading zeros: 7 prints as 007
  kCount,       // three columns, right-aligned, leading zeros blank, 0 as "  0"
  kMoney,       // four columns: "$" just left of up to three digits; above 999 "****"
  kDate,        // eleven columns: "JAN 15,1991"
  kTime,        // seven columns: " 1:05PM"
};

// What an item prints.
enum class Source : std::uint8_t {
  kLiteral,    // `text` as it stands
  kVar,        // a record field, shared variable or derived text (`var`)
  kDateStamp,  // the run's date stamp, in the date format
  kTimeStamp,  // the run's time stamp, in the time format
};

// One item of a block, at a row and column counted from 1 at the block's
// first row and the left margin.
struct Item {
  int row = 1;
  int col = 1;
  Source source = Source::kLiteral;
  const char* text = nullptr;  // kLiteral: code page 437 bytes
  screen::Var var{};           // kVar
  int width = 0;               // kVar and stamps: columns the value fills
  Format format = Format::kText;
};

struct Block {
  int rows = 0;
  bool ejects = false;  // ends with a form feed
  std::span<const Item> items{};
};

// How the break test compares the group field with its saved copy.
enum class GroupCompare : std::uint8_t {
  kExact,       // byte for byte, upper and lower case distinct
  kKeyFolding,  // letters a to z taken as A to Z, as the keys order text
};

// The output state of a report: open from the page header to the page
// footer. It belongs to the report and lives as long as the program.
struct OutputState {
  bool open = false;
};

struct ReportDef {
  // The report's name, as its printer job is known (a PDF file's name).
  const char* name = nullptr;
  store::File* file = nullptr;
  store::Key* key = nullptr;  // the order the file is read in
  // Fills the report's derived texts from the record just read (before the
  // record test). Null: the report has none.
  void (*derive)() = nullptr;
  // The record test; null takes every record.
  bool (*selects)() = nullptr;
  // Optional shortcut: positions the file at the first record that can pass
  // the test (instead of the start of the key), and `beyond` tells when a
  // record read lies past the last one that can. The output is the same as
  // reading the whole key.
  void (*position)() = nullptr;
  bool (*beyond)() = nullptr;
  // Run after the first record has been read and before the page header.
  void (*after_first)() = nullptr;
  // Grouped reports: the group field; kNone for a report without groups.
  screen::Var group{};
  // kKeyFolding keeps one value written in several letter cases, which the
  // key orders as one, in one group (a text group field only).
  GroupCompare group_compare = GroupCompare::kExact;
  Block page_header{};
  Block group_header{};
  Block detail{};
  Block group_footer{};
  Block page_footer{};
  OutputState* state = nullptr;
};

// The stamps of a run: today's date number and the time number now.
struct Stamps {
  std::int64_t date = 0;
  std::int64_t time = 0;
};

// Runs one report to its end (or until Ctrl+Esc at a keyboard check). A run
// left with Ctrl+Esc ends its printer job as it stands, prints no page footer
// and leaves the output state closed, so that the next run starts with its
// page header.
void run_report(const ReportDef& report);

// Whether the group field's bytes `current` still belong to the group whose
// saved copy is `saved`; values of different lengths never do.
bool same_group(std::string_view saved, std::string_view current, GroupCompare compare);

// The byte image of a block (code page 437) with its items filled in.
std::string block_image(const Block& block, const Stamps& stamps);

// Field formats.
std::string format_pack_number(std::int64_t value);
std::string format_count(std::int64_t value);
std::string format_money(std::int64_t value);
std::string format_date(std::int64_t date_number);
std::string format_time(std::int64_t time_number);
// The value of a variable in a format and width (text: cut or blank-padded;
// bytes below 32 and 127 print as blanks so that stored data cannot reach
// the printer as control codes).
std::string format_var(const screen::Var& var, Format format, int width);

// The clock the stamps are read from: store::today() and store::clock_time()
// unless a test sets its own. Null restores the system clock.
using ClockFunction = std::int64_t (*)();
void set_clock(ClockFunction today, ClockFunction time_of_day);

// The "Printed" line of a page footer: the text at column 32 and the date
// stamp at column 40 of row `row`.
constexpr std::array<Item, 2> printed_on(int row) {
  return {{{.row = row, .col = 32, .text = "Printed"},
           {.row = row, .col = 40, .source = Source::kDateStamp, .width = 11,
            .format = Format::kDate}}};
}

// ---------------------------------------------------------------------------
// Compile-time checks of a report's tables.

constexpr int item_width(const Item& item) {
  return item.source == Source::kLiteral ? screen::text_length(item.text) : item.width;
}

constexpr bool format_fits(const Item& item) {
  switch (item.source) {
    case Source::kLiteral:
      return item.text != nullptr && item.var.type == screen::VarType::kNone;
    case Source::kDateStamp:
      return item.width == 11 && item.format == Format::kDate;
    case Source::kTimeStamp:
      return item.width == 7 && item.format == Format::kTime;
    case Source::kVar:
      break;
  }
  if (item.var.type == screen::VarType::kNone || item.text != nullptr) return false;
  switch (item.format) {
    case Format::kText:
      return item.width > 0 && item.var.type == screen::VarType::kText;
    case Format::kPackNumber:
    case Format::kCount:
      return item.width == 3 && item.var.type == screen::VarType::kNumber;
    case Format::kMoney:
      return item.width == 4 && item.var.type == screen::VarType::kNumber;
    case Format::kDate:
    case Format::kTime:
      return false;
  }
  return false;
}

// The first rule the block breaks, if any: every item on one of the
// block's rows, inside the 80 columns, in a format that suits its value, and
// no two items of a row overlapping.
constexpr screen::LayoutVerdict well_formed(const Block& block) {
  using screen::broken;
  if (block.rows < 0) return broken("the block has fewer than no rows");
  for (std::size_t i = 0; i < block.items.size(); ++i) {
    const Item& a = block.items[i];
    const int n = static_cast<int>(i + 1);
    const int wa = item_width(a);
    if (!format_fits(a)) return broken("item", n, "has a format that does not suit its value");
    if (a.row < 1 || a.row > block.rows) return broken("item", n, "stands outside the rows of the block");
    if (a.col < 1 || wa < 1 || a.col + wa - 1 > 80)
      return broken("item", n, "runs outside the 80 columns of the page");
    for (std::size_t j = i + 1; j < block.items.size(); ++j) {
      const Item& b = block.items[j];
      if (b.row != a.row) continue;
      const int wb = item_width(b);
      if (a.col < b.col + wb && b.col < a.col + wa)
        return broken("item", static_cast<int>(j + 1), "overlaps item ").add(n);
    }
  }
  return {};
}

constexpr screen::LayoutVerdict well_formed(const ReportDef& r) {
  using screen::broken;
  const bool grouped = r.group.type != screen::VarType::kNone;
  // (Files, keys and hooks are not compared with null here: a sanitizer
  // build cannot fold such address comparisons.)
  if (r.state == nullptr) return broken("the report has no state");
  if (r.group_compare == GroupCompare::kKeyFolding && r.group.type != screen::VarType::kText)
    return broken("a group compared by the folding of its key is not a text");
  if (!grouped && (r.group_header.rows != 0 || !r.group_header.items.empty() ||
                   r.group_footer.rows != 0 || !r.group_footer.items.empty()))
    return broken("a report without groups has a group header or footer");
  const struct {
    const char* name;
    const Block& block;
  } blocks[] = {{"page header", r.page_header}, {"group header", r.group_header},
                {"detail", r.detail}, {"group footer", r.group_footer},
                {"page footer", r.page_footer}};
  for (const auto& b : blocks)
    if (const screen::LayoutVerdict v = well_formed(b.block); !v)
      return broken(b.name).add(": ").add(v.rule());
  return {};
}

}  // namespace reports
