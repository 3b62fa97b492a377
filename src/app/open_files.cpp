// G_OPENFILES: opening the eight record files at start-up.
#include <string>

#include "app/app.h"
#include "screen/screen_def.h"
#include "screen/services.h"
#include "store/records.h"
#include "store/store.h"

namespace app {

namespace {

constexpr int kStatusRow = 25;

// Writes a text centred across the status row in the current colour and
// shows it at once: a rebuild can take a while.
void show_status(const std::string& text) {
  screen::show_text(kStatusRow, 1, screen::centre(text, screen::kCols));
  screen::refresh();
}

// The file cannot be used: the stop message names the file and the store's
// reason. Continuing only shows it again; the program ends when the user
// quits at it.
[[noreturn]] void stop_on(const store::File& file) {
  for (;;) screen::stop_message(std::string(file.name()) + ": " + store::error_text());
}

void open_one(store::File& file) {
  show_status(std::string("OPENING FILE: ") + file.name());
  file.open();
  if (store::error_text().empty()) return;

  switch (store::error_code()) {
    // A key file holds nothing its records do not: a damaged or foreign one
    // is rebuilt as a missing or out-of-date one is.
    case store::err::kInvalidKeyFile:
    case store::err::kKeyFileMustBeRebuilt:
      screen::set_colour(0, 7);
      show_status(std::string("REBUILDING KEY FILES FOR ") + file.name());
      file.build();
      // A rebuild that failed leaves the file unusable: stop here rather
      // than carry on with a file that is not open.
      if (!store::error_text().empty()) stop_on(file);
      screen::set_colour(7, 0);
      screen::clear_area(kStatusRow, 1, 1, screen::kCols);
      return;
    case store::err::kFileNotFound:
      file.create();
      if (!store::error_text().empty()) stop_on(file);
      return;
    default:
      stop_on(file);
  }
}

}  // namespace

void G_OPENFILES() {
  store::File* const* files = store::all_files();
  for (int i = 0; i < store::kFileCount; ++i) open_one(*files[i]);
  screen::clear_area();
  screen::refresh();
}

}  // namespace app
