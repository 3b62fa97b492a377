/*
 * Turns the text of one CSV value into numbers, refusing a doubtful value rather than rounding or
 * cutting it. Numbers, amounts, ZIP codes and telephone numbers are stripped to bare digits and
 * end in plain_number; dates and times are walked left to right by digit_run with a shared
 * position. Nothing is kept between calls. An output may be partly written when a reader answers
 * false, so use it only after true.
 */
#include "app/import_values.h"

namespace app::values {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A run of 1 to `most` digits at `at`, read into `out`; `at` moves past it.
bool digit_run(std::string_view v, std::size_t& at, int least, int most, int& out) {
  int n = 0;
  out = 0;
  while (at < v.size() && is_digit(v[at])) {
    // A run that is too long fails outright instead of stopping at the limit: with a limit of 2,
    // "123" is refused, not read as 12 with a 3 left over.
    if (++n > most) return false;
    out = out * 10 + (v[at++] - '0');
  }
  return n >= least;
}

bool real_date(int year, int month, int day) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year < 1 || month < 1 || month > 12 || day < 1) return false;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // The month was checked above, so the index stays inside the table. February 29 passes in 2000
  // but not in 1900.
  return day <= (month == 2 && leap ? 29 : kDays[month - 1]);
}

}  // namespace

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string_view trim(std::string_view v) {
  while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
  while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
  return v;
}

bool plain_number(std::string_view v, int digits, std::int64_t& out) {
  // The length limit also guards the sum below: up to 18 digits always fit in 64 bits.
  if (v.empty() || static_cast<int>(v.size()) > digits) return false;
  out = 0;
  for (char c : v) {
    if (!is_digit(c)) return false;
    out = out * 10 + (c - '0');
  }
  return true;
}

bool amount(std::string_view v, int digits, std::int64_t& out) {
  if (!v.empty() && v.front() == '$') v = trim(v.substr(1));
  const std::size_t point = v.find('.');
  if (point != std::string_view::npos) {
    const std::string_view cents = v.substr(point + 1);
    // Cents other than zero are refused, so "25.50" fails instead of losing its half dollar.
    if (cents.empty() || cents.size() > 2 || cents.find_first_not_of('0') != std::string_view::npos)
      return false;
    v = v.substr(0, point);
  }
  return plain_number(v, digits, out);
}

bool zip(std::string_view v, std::int64_t& out) {
  std::string digits;
  if (v.size() == 10 && v[5] == '-') digits = std::string(v.substr(0, 5)) + std::string(v.substr(6));
  else if (v.size() == 9 || v.size() == 5) digits = std::string(v);
  else return false;
  if (!plain_number(digits, 9, out)) return false;
  // Moves five digits into the upper places of the nine: 12345 becomes 123450000.
  if (digits.size() == 5) out *= 10000;
  return true;
}

bool phone(std::string_view v, std::int64_t& out) {
  std::string digits;
  for (std::size_t i = 0; i < v.size(); ++i) {
    const char c = v[i];
    if (is_digit(c)) digits += c;
    else if (c == '+' && digits.empty()) continue;
    else if (c != ' ' && c != '(' && c != ')' && c != '-' && c != '.' && c != '/') return false;
  }
  if (digits.size() == 11 && digits[0] == '1') digits.erase(0, 1);
  return digits.size() == 10 && plain_number(digits, 10, out);
}

bool date(std::string_view v, int& year, int& month, int& day) {
  std::size_t at = 0;
  if (v.find('-') != std::string_view::npos) {
    // yyyy-mm-dd
    if (!digit_run(v, at, 4, 4, year) || at >= v.size() || v[at++] != '-') return false;
    if (!digit_run(v, at, 1, 2, month) || at >= v.size() || v[at++] != '-') return false;
    if (!digit_run(v, at, 1, 2, day)) return false;
  } else {
    // m/d/yyyy
    if (!digit_run(v, at, 1, 2, month) || at >= v.size() || v[at++] != '/') return false;
    if (!digit_run(v, at, 1, 2, day) || at >= v.size() || v[at++] != '/') return false;
    if (!digit_run(v, at, 4, 4, year)) return false;
  }
  // Text left over after the last digit run makes the value fail.
  return at == v.size() && real_date(year, month, day);
}

bool time(std::string_view v, int& hours, int& minutes) {
  std::size_t at = 0;
  if (!digit_run(v, at, 1, 2, hours) || at >= v.size() || v[at++] != ':') return false;
  if (!digit_run(v, at, 2, 2, minutes)) return false;
  if (at < v.size() && v[at] == ':') {
    ++at;
    int seconds = 0;
    if (!digit_run(v, at, 2, 2, seconds) || seconds != 0) return false;
  }
  std::string_view rest = trim(v.substr(at));
  if (minutes > 59) return false;
  if (rest.empty()) return hours <= 23;
  std::string half;
  for (char c : rest)
    if (c != '.') half += upper(c);
  if ((half != "AM" && half != "PM") || hours < 1 || hours > 12) return false;
  // Hour 12 counts as 0 before PM adds its twelve: 12:05 AM gives 0:05, 12:05 PM gives 12:05.
  if (hours == 12) hours = 0;
  if (half == "PM") hours += 12;
  return true;
}

}  // namespace app::values
