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
  bool rebuilt = false;
  open_as_the_start_does(file, [&] {
    screen::set_colour(0, 7);
    show_status(std::string("REBUILDING KEY FILES FOR ") + file.name());
    rebuilt = true;
  });
  // A file that did not open, or whose rebuild or create failed, is
  // unusable: stop here rather than carry on with a file that is not open.
  if (!store::error_text().empty()) stop_on(file);
  if (rebuilt) {
    screen::set_colour(7, 0);
    screen::clear_area(kStatusRow, 1, 1, screen::kCols);
  }
}

}  // namespace

int open_as_the_start_does(store::File& file, const std::function<void()>& rebuilding) {
  file.open();
  switch (store::error_code()) {
    // A key file holds nothing its records do not: a damaged or foreign one
    // is rebuilt as a missing or out-of-date one is.
    case store::err::kInvalidKeyFile:
    case store::err::kKeyFileMustBeRebuilt:
      if (rebuilding) rebuilding();
      file.build();
      break;
    case store::err::kFileNotFound:
      file.create();
      break;
    default:
      break;
  }
  return store::error_code();
}

void G_OPENFILES() {
  store::File* const* files = store::all_files();
  for (int i = 0; i < store::kFileCount; ++i) open_one(*files[i]);
  screen::clear_area();
  screen::refresh();
}

}  // namespace app
