// UTF-8 decoding and encoding.
#include "screen/utf8.h"

namespace screen {

// Converts between UTF-8 bytes and code points, one character a call. The decoder takes the length
// from the first byte, then checks and adds six bits from each further byte; *code_point is set
// only on success. The encoder picks the shortest form by range and does not check for surrogates.
std::size_t decode_utf8(std::string_view bytes, char32_t* code_point) {
  if (bytes.empty()) return kUtf8Incomplete;
  const auto b0 = static_cast<unsigned char>(bytes[0]);
  if (b0 < 0x80) {
    *code_point = b0;
    return 1;
  }
  std::size_t len;
  char32_t c;
  // 0xC0 and 0xC1 are left out because they could only start overlong forms.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2, c = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3, c = b0 & 0x0F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4, c = b0 & 0x07;
  } else {
    return kUtf8Invalid;
  }
  for (std::size_t i = 1; i < len; ++i) {
    if (i >= bytes.size()) return kUtf8Incomplete;
    const auto b = static_cast<unsigned char>(bytes[i]);
    if ((b & 0xC0) != 0x80) return kUtf8Invalid;
    // The second byte alone tells overlong forms, surrogates and code
    // points beyond U+10FFFF, so a bad character is known as soon as it
    // starts.
    if (i == 1) {
      if ((b0 == 0xE0 && b < 0xA0) || (b0 == 0xED && b > 0x9F) || (b0 == 0xF0 && b < 0x90) ||
          (b0 == 0xF4 && b > 0x8F))
        return kUtf8Invalid;
    }
    // For E2 82 AC, c goes from 0x2 to 0x82 to 0x20AC.
    c = (c << 6) | (b & 0x3F);
  }
  *code_point = c;
  return len;
}

void append_utf8(std::string& out, char32_t c) {
  // U+00E9 takes the two-byte branch and becomes C3 A9.
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace screen
