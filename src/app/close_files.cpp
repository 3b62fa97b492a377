// The end of the program: closing the record files and telling the user
// when one of them could not be closed.
#include <cstdio>
#include <string>
#include <vector>

#include "app/app.h"
#include "screen/backend.h"
#include "screen/services.h"
#include "store/records.h"
#include "store/store.h"

namespace app {

namespace {

// The files that failed to close, as "STAFFER: DISK FULL".
std::vector<std::string>& failures() {
  static std::vector<std::string> told;
  return told;
}

std::vector<std::string>& failed_names() {
  static std::vector<std::string> names;
  return names;
}

}  // namespace

bool close_files() {
  failures().clear();
  failed_names().clear();
  // Every file is closed before any message waits for a key: the user
  // may end the program at the first one.
  store::File* const* files = store::all_files();
  for (int i = 0; i < store::kFileCount; ++i) {
    store::File& file = *files[i];
    if (!file.is_open()) continue;
    file.close();
    if (store::error_code() == store::err::kOk) continue;
    failures().push_back(std::string(file.name()) + ": " + store::error_text());
    failed_names().emplace_back(file.name());
  }
  if (failures().empty()) return true;
  screen::raise_end_status(1);
  if (screen::installed() != nullptr) {
    const std::vector<std::string> texts = failures();
    for (const std::string& text : texts) screen::stop_message(text);
  }
  return false;
}

void tell_close_failures() {
  for (std::size_t i = 0; i < failures().size(); ++i)
    std::fprintf(stderr,
                 "hollowfield: %s: the file was not closed; its changes wait in %s.LOG and the "
                 "next start, with the disk in order, writes them into the file\n",
                 failures()[i].c_str(), failed_names()[i].c_str());
}

}  // namespace app
