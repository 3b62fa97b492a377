// Internal to the screen services: the pieces of the pictures that the entry
// fields edit with (format_number and format are in picture.h).
//
// Number pictures come in two families:
//  - positional (digit patterns, dates, times): every '9' of the pattern is
//    a digit position and every other character stands fixed;
//  - adding-machine (numbers with leading zeros blank, money): the digits
//    are right-aligned, so they are typed in from the right.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "screen/picture.h"
#include "screen/var.h"

namespace screen {

// The pattern of a positional picture ("999999" for a date); empty otherwise.
std::string digit_pattern(const Picture& picture);
bool positional(const Picture& picture);
bool adding_machine(const Picture& picture);
// A digit pattern of digit positions only, without fixed characters ("999").
bool all_digits(const Picture& picture);
// How many digits an adding-machine picture holds (for a digit pattern,
// its digit positions).
int machine_digits(const Picture& picture);
// The number an edit text of a number picture stands for (blank digits are 0).
std::int64_t edit_value(const Picture& picture, std::string_view edit);
// Whether the edit text of a date or time field may be stored: a real date
// (yymmdd; 69 to 99 are 1969 to 1999, 00 to 68 are 2000 to 2068) or time
// (hhmm, 00:00 to 23:59), or no value at all (all blanks for a text
// variable, the number 0 for a number variable). Partly typed values are
// not. Every other picture's text may always be stored.
bool storable(const Picture& picture, const Var& var, std::string_view edit);
// Whether the edit text of a date or time stands for no value: all blanks,
// or all zeros for a number variable.
bool holds_no_value(const Picture& picture, const Var& var, std::string_view edit);
// Stores the edit text of a field into its variable.
void store(const Picture& picture, const Var& var, std::string_view edit);
// Blank text or the number 0.
void blank_var(const Var& var);

}  // namespace screen
