// Hollowfield's entry: opens the user's terminal, registers every procedure
// and runs the main procedure on the record files of the current folder.
#include <cstdio>
#include <memory>
#include <string>

#include "app/app.h"
#include "screen/backend.h"
#include "screen/screen.h"
#include "screen/terminal.h"
#include "store/store.h"

namespace {

std::unique_ptr<screen::Backend> terminal;

// Gives the user's terminal back as it was before the program started.
void restore_terminal() {
  screen::install(nullptr);
  terminal.reset();
}

}  // namespace

int main() {
  std::string why;
  terminal = screen::open_terminal(&why);
  if (!terminal) {
    std::fprintf(stderr, "hollowfield: %s\n", why.c_str());
    return 1;
  }
  screen::install(terminal.get());
  // Run in reverse order at the end: the files are closed first, then the
  // terminal is restored.
  screen::at_end_program(restore_terminal);
  screen::at_end_program(store::close_all);
  // Before any file is created: a window too small to work in is made
  // larger first, or the program is left there.
  screen::wait_for_room();

  app::register_procedures();

  app::main_procedure();
  screen::end_program(0);
}
