// The store's date and time numbers and their conversions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace store {

// Date and time numbers. A date number counts days since 28 December 1800
// (1 January 1801 is 4); a time number is hundredths of a second since
// midnight plus one (00:00 is 1).
std::int64_t date_number(int year, int month, int day);
void date_parts(std::int64_t date_number, int& year, int& month, int& day);
// yymmdd to a date number and back; two-digit years 69 to 99 mean 1969 to
// 1999 and 00 to 68 mean 2000 to 2068. An invalid date gives 0, and 0 gives
// "000000".
std::int64_t date_from_yymmdd(std::string_view yymmdd);
std::string date_to_yymmdd(std::int64_t date_number);
std::int64_t time_number(int hours, int minutes, int seconds = 0, int hundredths = 0);
// hhmm to a time number and back.
std::int64_t time_from_hhmm(std::string_view hhmm);
std::string time_to_hhmm(std::int64_t time_number);
// Today's date number and the time number now, from the system clock.
std::int64_t today();
std::int64_t clock_time();

}  // namespace store
