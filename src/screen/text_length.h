// The length of a code page 437 text, at compile time, for the layouts'
// checks and the pictures' widths.
#pragma once

namespace screen {

constexpr int text_length(const char* text) {
  int n = 0;
  while (text[n] != '\0') ++n;
  return n;
}

}  // namespace screen
