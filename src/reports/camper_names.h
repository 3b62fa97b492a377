// A camper's name as the camper reports print it, built from the CAMPER
// record buffer for the report's derived text (which cuts it to its width).
#pragma once

#include <string>

#include "store/records.h"

namespace reports {

// "John Smith": CPR.FIRST without its trailing blanks, one blank, then all
// 15 characters of CPR.LAST.
inline std::string first_then_last() {
  return store::CPR.FIRST.trimmed() + " " + store::CPR.LAST.str();
}

// "Smith, John": CPR.LAST without its trailing blanks, ", ", then CPR.FIRST.
inline std::string last_then_first() {
  return store::CPR.LAST.trimmed() + ", " + store::CPR.FIRST.str();
}

}  // namespace reports
