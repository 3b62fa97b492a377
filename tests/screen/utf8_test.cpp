// UTF-8: every length of encoded character at both ends of its range, and
// the bytes it encodes to decoded back to the same code point.
#include "screen/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace screen {
namespace {

TEST(Utf8, EncodesEachLengthAtItsBoundsAndDecodesBack) {
  struct Case {
    char32_t code_point;
    std::string bytes;
  };
  const Case cases[] = {
      {0x00, std::string(1, '\0')},
      {0x7F, "\x7f"},
      {0x80, "\xc2\x80"},
      {0x7FF, "\xdf\xbf"},
      {0x800, "\xe0\xa0\x80"},
      {0x2554, "\xe2\x95\x94"},  // a double frame corner
      {0xD7FF, "\xed\x9f\xbf"},  // just below the surrogates
      {0xFFFF, "\xef\xbf\xbf"},
      {0x10000, "\xf0\x90\x80\x80"},
      {0x10FFFF, "\xf4\x8f\xbf\xbf"},
  };
  for (const Case& c : cases) {
    std::string out = "x";
    append_utf8(out, c.code_point);
    EXPECT_EQ(out, "x" + c.bytes) << "U+" << std::hex << static_cast<unsigned>(c.code_point);
    char32_t back = 0;
    EXPECT_EQ(decode_utf8(c.bytes + "rest", &back), c.bytes.size());
    EXPECT_EQ(back, c.code_point);
  }
}

}  // namespace
}  // namespace screen
