// The values of a CSV file as `hollowfield import` reads them: the forms
// that `export` writes, and those a spreadsheet turns them into when it
// saves the file again. Each reader takes the value with its padding blanks
// gone and answers false for anything else; the caller names the form
// expected.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace app::values {

// Digits only, at most `digits` of them.
bool plain_number(std::string_view v, int digits, std::int64_t& out);
// Whole dollars of at most `digits` digits, with or without a "$" before
// them and cents of ".00" (or ".0") after them: "$25", "25", "25.00".
bool amount(std::string_view v, int digits, std::int64_t& out);
// A ZIP code as the forms show it (12345-6789), without the hyphen
// (123456789), or of five digits (12345, the last four left zero): the nine
// digits as one number.
bool zip(std::string_view v, std::int64_t& out);
// Ten digits with any of the punctuation telephone numbers are written with
// (blanks, parentheses, hyphens, dots, slashes, a leading "+"), and a leading
// country code 1 allowed: "(555)123-4567", "555.123.4567", "+1 555 123 4567".
bool phone(std::string_view v, std::int64_t& out);
// A real date as yyyy-mm-dd or m/d/yyyy (a month or day of one digit or
// two).
bool date(std::string_view v, int& year, int& month, int& day);
// A time as hh:mm or h:mm (24 hours), or h:mm AM/PM (12 hours, "12:05 AM"
// just after midnight); seconds of ":00" may follow the minutes.
bool time(std::string_view v, int& hours, int& minutes);

// An ASCII letter in capitals; any other byte as it is.
char upper(char c);

// The value with blanks at both ends gone.
std::string_view trim(std::string_view v);

}  // namespace app::values
