// A person's name as the reports print it, built from a record buffer for
// the report's derived text (which cuts it to its width): the campers' names
// from the CAMPER buffer and the staff names from the STAFFER buffer.
#pragma once

#include <cstddef>
#include <string>

#include "store/records.h"

namespace reports {

// The first name without its trailing blanks, one blank, then every byte of
// the last name.
template <std::size_t F, std::size_t L>
std::string first_then_last(const store::Text<F>& first, const store::Text<L>& last) {
  return first.trimmed() + " " + last.str();
}

// "John Smith": CPR.FIRST without its trailing blanks, one blank, then all
// 15 characters of CPR.LAST.
inline std::string first_then_last() { return first_then_last(store::CPR.FIRST, store::CPR.LAST); }

// "Mary Archer": STF.FIRST without its trailing blanks, one blank, then
// STF.LAST.
inline std::string staff_first_then_last() {
  return first_then_last(store::STF.FIRST, store::STF.LAST);
}

// "Smith, John": CPR.LAST without its trailing blanks, ", ", then CPR.FIRST.
inline std::string last_then_first() {
  return store::CPR.LAST.trimmed() + ", " + store::CPR.FIRST.str();
}

}  // namespace reports
