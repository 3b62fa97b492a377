// UTF-8, the encoding of the terminal, the printer's text and the help
// file: one character decoded from the front of a byte string, and one code
// point appended in its encoded form. Code page 437 and the key decoder both
// build on it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace screen {

// One UTF-8 character at the start of `bytes`: returns its length and sets
// *code_point; kUtf8Incomplete when the bytes end inside a character that may
// still be valid; kUtf8Invalid when the first byte cannot start a valid
// character (stray continuation byte, overlong form, surrogate, beyond
// U+10FFFF).
constexpr std::size_t kUtf8Incomplete = static_cast<std::size_t>(-1);
constexpr std::size_t kUtf8Invalid = static_cast<std::size_t>(-2);
std::size_t decode_utf8(std::string_view bytes, char32_t* code_point);

// Appends the UTF-8 form of a code point (at most U+10FFFF) to `out`.
void append_utf8(std::string& out, char32_t code_point);

}  // namespace screen
