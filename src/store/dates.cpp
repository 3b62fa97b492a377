// Date numbers (days since 28 December 1800) and time numbers (hundredths of
// a second since midnight, plus one), with their yymmdd and hhmm pictures.
#include <cstdio>
#include <ctime>

#include "store/dates.h"

namespace store {

namespace {

// Days from 1 January 1970 of a proleptic Gregorian date.
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, so January and February belong to the year before and a leap day
  // falls at the year's end.
  y -= m <= 2;
  // Division truncates towards zero, so negative years are shifted first to round down.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Days before the month, counted from March: April is month 1, and (153 + 2) / 5 gives March's
  // 31.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 719468 is the days from 1 March of year 0 to 1 January 1970.
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civil_from_days(std::int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes out the leap days before dividing, so that the last day of a leap year does not spill
  // into the next.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(y + (month <= 2));
}

// Comes to -61730, so 1 January 1970 is date number 61730.
const std::int64_t kEpoch = days_from_civil(1800, 12, 28);

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int days_in_month(int y, int m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leap(y) ? 29 : kDays[m - 1];
}

bool digits(std::string_view s, std::size_t n) {
  if (s.size() != n) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

int number(std::string_view s) {
  int v = 0;
  for (char c : s) v = v * 10 + (c - '0');
  return v;
}

}  // namespace

// Does not check its parts; date_from_yymmdd() does so before calling.
std::int64_t date_number(int year, int month, int day) {
  return days_from_civil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kEpoch;
}

void date_parts(std::int64_t date, int& year, int& month, int& day) {
  civil_from_days(date + kEpoch, year, month, day);
}

std::int64_t date_from_yymmdd(std::string_view s) {
  if (!digits(s, 6)) return 0;
  // Two-digit years: 69 to 99 are 1969 to 1999, 00 to 68 are 2000 to 2068.
  const int yy = number(s.substr(0, 2));
  int y = yy >= 69 ? 1900 + yy : 2000 + yy, m = number(s.substr(2, 2)), d = number(s.substr(4, 2));
  // The month is tested first because days_in_month() indexes its table with it. 000229 passes, as
  // 2000 is a leap year; 690229 gives 0.
  if (m < 1 || m > 12 || d < 1 || d > days_in_month(y, m)) return 0;
  return date_number(y, m, d);
}

std::string date_to_yymmdd(std::int64_t date) {
  if (date <= 0) return "000000";
  int y, m, d;
  date_parts(date, y, m, d);
  char out[16];
  // The century is lost: date 4, in 1801, gives 010101, which reads back as 2001. Only 1969 to
  // 2068 survive the round trip.
  std::snprintf(out, sizeof out, "%02d%02d%02d", ((y % 100) + 100) % 100, m, d);
  return out;
}

// The added one keeps midnight apart from 0, which time_from_hhmm() returns for a bad time. Noon
// is 4320001.
std::int64_t time_number(int hours, int minutes, int seconds, int hundredths) {
  return ((std::int64_t{hours} * 60 + minutes) * 60 + seconds) * 100 + hundredths + 1;
}

std::int64_t time_from_hhmm(std::string_view s) {
  if (!digits(s, 4)) return 0;
  int h = number(s.substr(0, 2)), m = number(s.substr(2, 2));
  if (h > 23 || m > 59) return 0;
  return time_number(h, m);
}

std::string time_to_hhmm(std::int64_t time) {
  if (time <= 0 || time > time_number(23, 59, 59, 99)) return "0000";
  // Seconds are dropped, not rounded. Taking off the one first matters at a minute's end:
  // 12:00:59.99 is 4326000, which would otherwise show as 1201.
  std::int64_t minutes = (time - 1) / 6000;
  char out[16];
  std::snprintf(out, sizeof out, "%02d%02d", static_cast<int>(minutes / 60),
                static_cast<int>(minutes % 60));
  return out;
}

std::int64_t today() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return date_number(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

std::int64_t clock_time() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm local{};
  localtime_r(&ts.tv_sec, &local);
  // Ten million nanoseconds make a hundredth, giving 0 to 99.
  return time_number(local.tm_hour, local.tm_min, local.tm_sec,
                     static_cast<int>(ts.tv_nsec / 10000000));
}

}  // namespace store
