// Code page 437, the character set of the screens and the record files, and
// its translation to and from Unicode for the terminal and the printer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace screen {

// Code page 437 byte to its Unicode code point, and back (-1: no such byte).
char32_t cp437_to_unicode(std::uint8_t byte);
int unicode_to_cp437(char32_t code_point);
// A code page 437 text as UTF-8, and a UTF-8 text as code page 437
// (characters without a code page 437 form become '?').
std::string cp437_to_utf8(std::string_view text);
std::string utf8_to_cp437(std::string_view text);

}  // namespace screen
