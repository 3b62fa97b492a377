// Pictures: the width and form of an entry field or a shown number, and the
// text a picture shows for a value.
#pragma once

#include <cstdint>
#include <string>

#include "screen/text_length.h"
#include "screen/var.h"

namespace screen {

enum class PictureKind : std::uint8_t {
  kText,    // text of `width`, left-aligned, cut at the width
  kDigits,  // digit pattern: '9' marks a digit position, other characters stand fixed
  kNumber,  // right-aligned, leading zeros blank, zero as one 0 ("number, leading zeros blank")
  kMoney,   // width 4: "$" just left of up to three right-aligned digits
  kDate,    // width 6, yymmdd (a number variable holds yymmdd as a number)
  kTime,    // width 4, hhmm (a number variable holds hhmm as a number)
};

struct Picture {
  PictureKind kind = PictureKind::kText;
  int width = 0;
  const char* pattern = nullptr;  // kDigits only, e.g. "(999)999-9999"
};

namespace pic {
constexpr Picture text(int width) { return {PictureKind::kText, width, nullptr}; }
constexpr Picture digits(const char* pattern) {
  return {PictureKind::kDigits, text_length(pattern), pattern};
}
constexpr Picture number(int width) { return {PictureKind::kNumber, width, nullptr}; }
constexpr Picture money() { return {PictureKind::kMoney, 4, nullptr}; }
constexpr Picture date() { return {PictureKind::kDate, 6, nullptr}; }
constexpr Picture time() { return {PictureKind::kTime, 4, nullptr}; }
}  // namespace pic

// The text a picture shows for a number, exactly `picture.width` wide.
std::string format_number(const Picture& picture, std::int64_t value);
// The text a picture shows for a variable's value.
std::string format(const Picture& picture, const Var& var);

}  // namespace screen
