// Code page 437 to Unicode and back.
#include "screen/cp437.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <set>
#include <string>

namespace screen {
namespace {

TEST(Cp437, EveryByteHasItsOwnCodePointAndComesBack) {
  std::set<char32_t> seen;
  for (int b = 0; b < 256; ++b) {
    const char32_t u = cp437_to_unicode(static_cast<std::uint8_t>(b));
    EXPECT_TRUE(seen.insert(u).second) << "byte " << b << " shares U+" << std::hex << static_cast<std::uint32_t>(u);
    EXPECT_EQ(unicode_to_cp437(u), b) << "byte " << b;
  }
}

TEST(Cp437, KnownGlyphs) {
  struct Glyph {
    std::uint8_t byte;
    char32_t code_point;
  };
  const Glyph glyphs[] = {
      {0x00, 0x0000}, {0x01, 0x263A}, {0x02, 0x263B}, {0x03, 0x2665}, {0x07, 0x2022}, {0x0A, 0x25D9},
      {0x0D, 0x266A}, {0x10, 0x25BA}, {0x18, 0x2191}, {0x1B, 0x2190}, {0x1F, 0x25BC}, {0x20, 0x0020},
      {0x41, 0x0041}, {0x7E, 0x007E}, {0x7F, 0x2302}, {0x80, 0x00C7}, {0x82, 0x00E9}, {0x9E, 0x20A7},
      {0xB0, 0x2591}, {0xB3, 0x2502}, {0xBA, 0x2551}, {0xBB, 0x2557}, {0xBC, 0x255D}, {0xBF, 0x2510},
      {0xC0, 0x2514}, {0xC4, 0x2500}, {0xC8, 0x255A}, {0xC9, 0x2554}, {0xCD, 0x2550}, {0xD9, 0x2518},
      {0xDA, 0x250C}, {0xDB, 0x2588}, {0xE1, 0x00DF}, {0xE6, 0x00B5}, {0xEA, 0x03A9}, {0xF9, 0x2219},
      {0xFA, 0x00B7}, {0xFE, 0x25A0}, {0xFF, 0x00A0},
  };
  for (const Glyph& g : glyphs) EXPECT_EQ(static_cast<std::uint32_t>(cp437_to_unicode(g.byte)), static_cast<std::uint32_t>(g.code_point)) << "byte " << int(g.byte);
}

TEST(Cp437, CodePointsOutsideTheTable) {
  EXPECT_EQ(unicode_to_cp437(0x20AC), -1);   // euro sign
  EXPECT_EQ(unicode_to_cp437(0x1F600), -1);  // emoji
  EXPECT_EQ(unicode_to_cp437(0x0100), -1);
  // Letters the glyphs were drawn to serve, and the control characters that
  // name bytes 1 to 31.
  EXPECT_EQ(unicode_to_cp437(0x03B2), 0xE1);
  EXPECT_EQ(unicode_to_cp437(0x03BC), 0xE6);
  EXPECT_EQ(unicode_to_cp437(0x2126), 0xEA);
  EXPECT_EQ(unicode_to_cp437(U'\n'), 0x0A);
  EXPECT_EQ(unicode_to_cp437(0x7F), 0x7F);
}

TEST(Cp437, TextConversion) {
  EXPECT_EQ(cp437_to_utf8("\xC9\xCD\xBB"), "\u2554\u2550\u2557");
  EXPECT_EQ(cp437_to_utf8("Caf\x82 \x01"), "Caf\u00e9 \u263a");
  EXPECT_EQ(cp437_to_utf8(std::string("a\0b", 3)), "a b");  // NUL shows as a blank
  EXPECT_EQ(utf8_to_cp437("\u2554\u2550\u2557 \u00e9"), "\xC9\xCD\xBB \x82");
  EXPECT_EQ(utf8_to_cp437("5\u20ac"), "5?");
  EXPECT_EQ(utf8_to_cp437("a\xff" "b"), "a?b");
  EXPECT_EQ(utf8_to_cp437("\xe2\x95"), "??");  // cut short
  EXPECT_EQ(utf8_to_cp437("\u263a\n"), "\x01\n");

  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(utf8_to_cp437(cp437_to_utf8(all)), all);
}

// Each glyph must take exactly one column on a UTF-8 terminal, or a row with
// it would shift; the terminal back end uses C.UTF-8.
TEST(Cp437, EveryGlyphIsOneColumnWide) {
  const std::string old = std::setlocale(LC_CTYPE, nullptr);
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  for (int b = 1; b < 256; ++b)
    EXPECT_EQ(wcwidth(static_cast<wchar_t>(cp437_to_unicode(static_cast<std::uint8_t>(b)))), 1) << "byte " << b;
  std::setlocale(LC_CTYPE, old.c_str());
}

}  // namespace
}  // namespace screen
