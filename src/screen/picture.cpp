// Pictures: how a number or a text variable shows in a field of fixed width,
// and how the text of an entry field is stored back into its variable.
#include "screen/picture_edit.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "screen/var.h"

namespace screen {

namespace {

// Cuts as well as fills: resize() drops the characters beyond `width`, and a negative width counts
// as 0.
std::string pad(std::string s, int width) {
  s.resize(static_cast<std::size_t>(std::max(width, 0)), ' ');
  return s;
}

std::uint64_t magnitude(std::int64_t v) {
  // The negation is done in unsigned arithmetic because the magnitude of INT64_MIN does not fit in
  // a signed 64-bit number.
  return v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
}

// Reads the digits of a text as a number; blanks count as zeros, a hyphen
// before the first digit makes it negative, anything else is passed over.
std::int64_t digits_value(std::string_view text) {
  std::int64_t v = 0;
  bool negative = false, seen = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      seen = true;
      // The bound keeps v * 10 + 9 within range. Digits that arrive once v has reached it are
      // dropped: of twenty nines, the first eighteen are kept.
      if (v < (INT64_MAX - 9) / 10) v = v * 10 + (c - '0');
    } else if (c == '-' && !seen) {
      negative = true;
    }
  }
  return negative ? -v : v;
}

void store_text(const Var& var, std::string_view text) {
  auto* p = static_cast<char*>(var.p);
  // A longer text is cut at the variable's size and a shorter one filled with blanks; no
  // terminating null is written.
  std::size_t n = std::min<std::size_t>(text.size(), var.size);
  std::memcpy(p, text.data(), n);
  std::memset(p + n, ' ', var.size - n);
}

std::string var_text(const Var& var) {
  return std::string(static_cast<const char*>(var.p), var.size);
}

}  // namespace

// Dates and times get a pattern of nines as wide as the picture, so that formatting and storing
// can treat all positional pictures alike: a '9' takes a digit, any other character stands as it
// is.
std::string digit_pattern(const Picture& picture) {
  switch (picture.kind) {
    case PictureKind::kDigits:
      return picture.pattern != nullptr ? std::string(picture.pattern) : std::string();
    case PictureKind::kDate:
      return std::string(static_cast<std::size_t>(picture.width), '9');
    case PictureKind::kTime:
      return std::string(static_cast<std::size_t>(picture.width), '9');
    default:
      return {};
  }
}

bool positional(const Picture& picture) {
  return picture.kind == PictureKind::kDigits || picture.kind == PictureKind::kDate ||
         picture.kind == PictureKind::kTime;
}

bool adding_machine(const Picture& picture) {
  return picture.kind == PictureKind::kNumber || picture.kind == PictureKind::kMoney;
}

bool all_digits(const Picture& picture) {
  if (picture.kind != PictureKind::kDigits || picture.pattern == nullptr || *picture.pattern == 0)
    return false;
  for (const char* p = picture.pattern; *p != 0; ++p)
    if (*p != '9') return false;
  return true;
}

int machine_digits(const Picture& picture) {
  constexpr int kMostDigits = 18;  // what a 64-bit number always holds
  // Money gives one cell to the dollar sign, so a width of 8 leaves 7 digits.
  int n = picture.kind == PictureKind::kMoney ? picture.width - 1 : picture.width;
  if (picture.kind == PictureKind::kDigits) n = static_cast<int>(digit_pattern(picture).size());
  return std::clamp(n, 0, kMostDigits);
}

std::string format_number(const Picture& picture, std::int64_t value) {
  const int width = std::max(picture.width, 0);
  switch (picture.kind) {
    case PictureKind::kText:
      return pad(std::to_string(value), width);
    case PictureKind::kDigits:
    case PictureKind::kDate:
    case PictureKind::kTime: {
      std::string out = digit_pattern(picture);
      std::uint64_t u = magnitude(value);
      // Filled from the right, the lowest digit going into the last '9'. With the pattern "99/99",
      // 1234 shows as "12/34" and 7 as "00/07"; of 12345 the leading 1 is lost and "23/45" shows.
      // The sign is not shown.
      for (std::size_t i = out.size(); i-- > 0;) {
        if (out[i] != '9') continue;
        out[i] = static_cast<char>('0' + u % 10);
        u /= 10;
      }
      return pad(out, width);
    }
    case PictureKind::kNumber: {
      std::string digits = std::to_string(value);
      // A number too wide for the field shows as asterisks instead of losing digits: 1234 in width
      // 3 gives "***". A minus sign takes up a cell as well.
      if (static_cast<int>(digits.size()) > width) return std::string(static_cast<std::size_t>(width), '*');
      return std::string(static_cast<std::size_t>(width) - digits.size(), ' ') + digits;
    }
    case PictureKind::kMoney: {
      std::string digits = std::to_string(value);
      // This test also guarantees that the dollar sign and digits fit in `width`; without it the
      // unsigned subtraction below could wrap round.
      if (value < 0 || static_cast<int>(digits.size()) > machine_digits(picture))
        return std::string(static_cast<std::size_t>(width), '*');
      std::string text = "$" + digits;
      return std::string(static_cast<std::size_t>(width) - text.size(), ' ') + text;
    }
  }
  return pad({}, width);
}

std::string format(const Picture& picture, const Var& var) {
  const int width = std::max(picture.width, 0);
  if (var.p == nullptr) return pad({}, width);
  switch (var.type) {
    case VarType::kNone:
      return pad({}, width);
    case VarType::kNumber:
      return format_number(picture, var.get_number(var.p));
    case VarType::kText:
      break;
  }
  std::string text = var_text(var);
  if (picture.kind == PictureKind::kText) return pad(text, width);
  if (positional(picture)) {
    // The text's characters stand in the digit positions, in order.
    std::string out = digit_pattern(picture);
    // Counts the characters taken from the text, apart from the position in the pattern: "1234"
    // under "99/99" shows as "12/34", and "12" leaves the last two positions blank.
    std::size_t next = 0;
    for (char& c : out) {
      if (c != '9') continue;
      c = next < text.size() ? text[next] : ' ';
      ++next;
    }
    return pad(out, width);
  }
  return format_number(picture, digits_value(text));
}

std::int64_t edit_value(const Picture& picture, std::string_view edit) {
  if (positional(picture)) {
    std::string pattern = digit_pattern(picture);
    std::string digits;
    // Blanks in digit positions become zeros here because digits_value() passes over blanks, which
    // would shift the digits: "1 5" under "999" must give 105, not 15.
    for (std::size_t i = 0; i < pattern.size() && i < edit.size(); ++i)
      if (pattern[i] == '9') digits += edit[i] == ' ' ? '0' : edit[i];
    return digits_value(digits);
  }
  return digits_value(edit);
}

namespace {

int two_digits(std::string_view s, std::size_t at) { return (s[at] - '0') * 10 + (s[at + 1] - '0'); }

bool real_date(std::string_view yymmdd) {
  const int yy = two_digits(yymmdd, 0), month = two_digits(yymmdd, 2), day = two_digits(yymmdd, 4);
  // Years 69 to 99 fall in the 1900s and 00 to 68 in the 2000s. The century only affects February
  // 29: year 00 is 2000, a leap year, so 000229 is accepted.
  const int year = yy >= 69 ? 1900 + yy : 2000 + yy;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return false;
  const int last = month == 2 && leap ? 29 : kDays[month - 1];
  return day >= 1 && day <= last;
}

bool real_time(std::string_view hhmm) { return two_digits(hhmm, 0) <= 23 && two_digits(hhmm, 2) <= 59; }

}  // namespace

bool holds_no_value(const Picture& picture, const Var& var, std::string_view edit) {
  const std::string_view digits = edit.substr(0, std::min<std::size_t>(edit.size(), std::max(picture.width, 0)));
  if (digits.find_first_not_of(' ') == std::string_view::npos) return true;  // blank
  // Zeros across the full width count as no value only for a number variable, since that is how
  // format() shows a stored 0 in a date or time; in a text variable they are typed characters.
  return var.type == VarType::kNumber && digits.size() == static_cast<std::size_t>(picture.width) &&
         digits.find_first_not_of('0') == std::string_view::npos;  // the number 0
}

bool storable(const Picture& picture, const Var& var, std::string_view edit) {
  if (picture.kind != PictureKind::kDate && picture.kind != PictureKind::kTime) return true;
  // Must come before the calendar test, which would refuse an empty date: 000000 has month 0.
  if (holds_no_value(picture, var, edit)) return true;
  const std::size_t width = picture.kind == PictureKind::kDate ? 6 : 4;
  const std::string_view digits = edit.substr(0, std::min(edit.size(), width));
  // two_digits() does no checking of its own, so real_date() and real_time() depend on this test
  // for their full count of digits.
  if (digits.size() != width || digits.find_first_not_of("0123456789") != std::string_view::npos)
    return false;  // partly typed
  return picture.kind == PictureKind::kDate ? real_date(digits) : real_time(digits);
}

void store(const Picture& picture, const Var& var, std::string_view edit) {
  if (var.p == nullptr) return;
  switch (var.type) {
    case VarType::kNone:
      return;
    case VarType::kNumber:
      var.set_number(var.p, edit_value(picture, edit));
      return;
    case VarType::kText:
      break;
  }
  if (positional(picture)) {
    std::string pattern = digit_pattern(picture);
    std::string digits;
    // Characters over the pattern's fixed positions are dropped, the reverse of format(): "12/34"
    // under "99/99" is stored as "1234". Unlike in edit_value(), blanks stay blanks, so a gap
    // shows again in the same place.
    for (std::size_t i = 0; i < pattern.size() && i < edit.size(); ++i)
      if (pattern[i] == '9') digits += edit[i];
    store_text(var, digits);
    return;
  }
  store_text(var, edit);
}

// Empties the variable in its own type, 0 for a number and blanks for text; a variable with no
// storage or no type is left alone.
void blank_var(const Var& var) {
  if (var.p == nullptr) return;
  switch (var.type) {
    case VarType::kNone:
      return;
    case VarType::kNumber:
      var.set_number(var.p, 0);
      return;
    case VarType::kText:
      std::memset(var.p, ' ', var.size);
      return;
  }
}

}  // namespace screen
