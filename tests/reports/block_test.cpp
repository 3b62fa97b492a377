// The printed forms of values, the byte image of a block, and what the
// printer receives for code page 437 text.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "reports/printer.h"
#include "reports/report_engine.h"
#include "store/fields.h"
#include "store/store.h"

namespace {

using reports::Block;
using reports::Format;
using reports::Item;
using reports::Source;

// The formatters share one signature, a plain integer in and the printed text out, so dates and
// times sit in the same table as numbers.
struct FormatCase {
  std::string (*format)(std::int64_t);
  std::int64_t value;
  const char* printed;
};

// Widths are fixed: three for pack numbers and counts, four for money, eleven for dates, seven for
// times. A value that cannot be shown turns into asterisks, so 1000 and -1 as money both give
// "****" while 999 still prints as "$999".
TEST(FieldFormats, EachFormatFromItsCases) {
  const std::int64_t jan15 = store::date_number(1991, 1, 15);
  // The time cases sit at the turns of the twelve-hour day: hour 0 prints as 12 AM, hour 12 as 12
  // PM. The last minute before one o'clock stays "12:59AM", so seconds are dropped, not rounded.
  const FormatCase cases[] = {
      {reports::format_pack_number, 7, "007"},
      {reports::format_pack_number, 5, "005"},
      {reports::format_pack_number, 0, "000"},
      {reports::format_pack_number, 123, "123"},
      {reports::format_pack_number, 999, "999"},
      {reports::format_pack_number, -7, "***"},
      {reports::format_count, 0, "  0"},
      {reports::format_count, 7, "  7"},
      {reports::format_count, 40, " 40"},
      {reports::format_count, 999, "999"},
      {reports::format_money, 0, "  $0"},
      {reports::format_money, 5, "  $5"},
      {reports::format_money, 35, " $35"},
      {reports::format_money, 150, "$150"},
      {reports::format_money, 999, "$999"},
      {reports::format_money, 1000, "****"},
      {reports::format_money, 99999, "****"},
      {reports::format_money, -1, "****"},
      {reports::format_date, jan15, "JAN 15,1991"},
      {reports::format_date, store::date_number(1991, 1, 5), "JAN  5,1991"},
      {reports::format_date, store::date_number(2026, 12, 31), "DEC 31,2026"},
      {reports::format_date, store::date_number(2000, 2, 29), "FEB 29,2000"},
      {reports::format_date, store::date_number(1801, 1, 1), "JAN  1,1801"},
      {reports::format_time, store::time_number(13, 5), " 1:05PM"},
      {reports::format_time, store::time_number(0, 0), "12:00AM"},
      {reports::format_time, store::time_number(0, 59, 59, 99), "12:59AM"},
      {reports::format_time, store::time_number(11, 59), "11:59AM"},
      {reports::format_time, store::time_number(12, 0), "12:00PM"},
      {reports::format_time, store::time_number(23, 59), "11:59PM"},
      {reports::format_time, store::time_number(9, 7, 30), " 9:07AM"},
  };
  for (const FormatCase& c : cases)
    EXPECT_EQ(c.format(c.value), c.printed) << "value " << c.value;
}

store::Text<10> text10;
store::Packed<2, 3> pack;

TEST(FieldFormats, TextIsCutPaddedAndCannotCarryControlCodes) {
  // The Var is made before the field is assigned and then serves three different contents, so it
  // must refer to the field rather than hold a copy.
  const screen::Var var = screen::text_var(text10);
  text10 = "ABCDEFGHIJ";
  EXPECT_EQ(reports::format_var(var, Format::kText, 4), "ABCD");
  text10 = "AB";
  EXPECT_EQ(reports::format_var(var, Format::kText, 12), "AB          ");
  // The literal is split because a \x escape swallows following hex digits, and C and D are such
  // digits. Bytes 0D, 0C, 1B and 7F must come out as blanks, while 81 passes through.
  text10 = std::string("A\rB\x0c" "C\x1b" "D\x7f\x81", 9);
  EXPECT_EQ(reports::format_var(var, Format::kText, 9), std::string("A B C D \x81", 9));
  pack = 42;
  EXPECT_EQ(reports::format_var(screen::number_var(pack), Format::kPackNumber, 3), "042");
}

Item lit(int row, int col, const char* text) { return {.row = row, .col = col, .text = text}; }

struct BlockCase {
  const char* what;
  int rows;
  bool ejects;
  std::vector<Item> items;
  std::string image;
};

// After the rows comes a CR if there are any rows, then a closing CR or, when ejecting, FF CR CR.
// That is why a block without rows gives a bare CR and an ejecting one with rows ends in CR FF CR
// CR.
TEST(BlockImage, FollowsTheRowRule) {
  // Items need not be in column order: X at 6 is listed before Y at 2, yet the row prints one
  // blank, Y, three blanks, X.
  const BlockCase cases[] = {
      {"no rows", 0, false, {}, "\r"},
      {"no rows, ejecting", 0, true, {}, "\f\r\r"},
      {"one empty row", 1, false, {}, "\n\r\r"},
      {"two empty rows", 2, false, {}, "\n\n\r\r"},
      {"one empty row, ejecting", 1, true, {}, "\n\r\f\r\r"},
      {"a first row gets no CR before it", 1, false, {lit(1, 3, "AB")}, "  AB\n\r\r"},
      {"later rows do", 3, false, {lit(1, 1, "A"), lit(3, 2, "C")}, "A\n\n\r C\n\r\r"},
      {"a row runs to its last item, blanks between", 1, false,
       {lit(1, 6, "X"), lit(1, 2, "Y")}, " Y   X\n\r\r"},
      {"an empty first row, ejecting", 3, true, {lit(2, 1, "Z")}, "\n\rZ\n\n\r\f\r\r"},
  };
  for (const BlockCase& c : cases) {
    const Block block{.rows = c.rows, .ejects = c.ejects, .items = c.items};
    EXPECT_EQ(reports::block_image(block, {}), c.image) << c.what;
  }
}

// "Smith" fills columns 2 to 9, so the pack number follows at 10 without a gap of its own. The
// date ends at column 11 and the time starts at 13 with its own leading blank, which makes two
// blanks between them.
TEST(BlockImage, FieldsFillTheirWidthAndStampsTheirFormat) {
  text10 = "Smith";
  pack = 7;
  const Item items[] = {
      {.row = 1, .col = 2, .source = Source::kVar, .var = screen::text_var(text10), .width = 8},
      {.row = 1, .col = 10, .source = Source::kVar, .var = screen::number_var(pack), .width = 3,
       .format = Format::kPackNumber},
      {.row = 2, .col = 1, .source = Source::kDateStamp, .width = 11, .format = Format::kDate},
      {.row = 2, .col = 13, .source = Source::kTimeStamp, .width = 7, .format = Format::kTime},
  };
  const Block block{.rows = 2, .items = items};
  const reports::Stamps stamps{store::date_number(1991, 1, 15), store::time_number(13, 5)};
  EXPECT_EQ(reports::block_image(block, stamps), " Smith   007\n\rJAN 15,1991  1:05PM\n\r\r");
}

// One code page byte may grow to two or three: 81 becomes C3 BC, and the box-drawing bytes become
// three each. CR, LF and FF must survive because they carry the row and page layout.
TEST(PrinterBytes, UpperHalfAsUtf8ControlBytesUnchanged) {
  EXPECT_EQ(reports::printer_bytes("M\x81ller\r\n\f"), "M\xC3\xBCller\r\n\f");
  EXPECT_EQ(reports::printer_bytes("\xC9\xCD\xBB"), "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97");
}

}  // namespace
