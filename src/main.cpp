// Hollowfield's entry: with no argument, opens the user's terminal,
// registers every procedure and runs the main procedure on the record files
// of the current folder; with one, runs the command it names (export,
// check, --help, --version) without a terminal.
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/command_line.h"
#include "screen/backend.h"
#include "screen/services.h"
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

int main(int argc, char** argv) {
  const app::CommandLine line =
      app::parse_command_line(std::vector<std::string>(argv + 1, argv + argc));
  if (line.command != app::CommandLine::kRun) {
    const int status = app::run_command(line, std::cout, std::cerr);
    store::close_all();
    return status;
  }
  std::string why;
  terminal = screen::open_terminal(&why);
  if (!terminal) {
    std::fprintf(stderr, "hollowfield: %s\n", why.c_str());
    return 1;
  }
  screen::install(terminal.get());
  // Run in reverse order at the end: the files are closed first (a file
  // that fails to close is told in the stop message), then the terminal is
  // restored, then such a file is named on standard error too.
  screen::at_end_program(app::tell_close_failures);
  screen::at_end_program(restore_terminal);
  screen::at_end_program([] { app::close_files(); });
  // Before any file is created: a window too small to work in is made
  // larger first, or the program is left there.
  screen::wait_for_room();

  app::register_procedures();

  app::main_procedure();
  screen::end_program(0);
}
