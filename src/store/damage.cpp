// Damage met while reading, told to the user once a session: the tables and
// the reports both ask here, so that a damaged record is told once whichever
// of them meets it first.
#include <set>
#include <string>
#include <utility>

#include "store/store.h"

namespace store {

namespace {

// The files and error codes already told in this session.
std::set<std::pair<int, int>>& told() {
  static std::set<std::pair<int, int>> files_and_codes;
  return files_and_codes;
}

}  // namespace

bool damaged_read(const File& file, std::string& tell) {
  tell.clear();
  const int code = error_code();
  if (code == err::kOk || code == err::kRecordNotAvailable) return false;
  if (told().insert({file.index(), code}).second)
    tell = std::string(file.name()) + ": " + error_text();
  return true;
}

void forget_damage_told() { told().clear(); }

}  // namespace store
