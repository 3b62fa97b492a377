// The command line. `hollowfield` alone runs the program on the terminal;
// `export`, `check`, `--help` and `--version` run without a terminal (input
// and output may be redirected) and end with an exit status.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace app {

struct CommandLine {
  enum Command { kRun, kHelp, kVersion, kExport, kCheck, kRepair, kUnknown };
  Command command = kRun;
  std::string folder;  // export: the folder given, empty for the default
  std::string wrong;   // kUnknown: the argument not understood
};

// What the arguments after the program's name ask for.
CommandLine parse_command_line(const std::vector<std::string>& args);

// The short usage that --help prints, and an unknown argument on error.
std::string usage();

// Runs a command that needs no terminal (anything but kRun) and returns the
// exit status: --help and --version 0; an unknown argument 2, the usage on
// `err`, no file touched; export and check as below.
int run_command(const CommandLine& line, std::ostream& out, std::ostream& err);

// Writes every data file of the store's folder as CSV, NAME.csv, into
// `folder` (empty: "export" in the store's folder): one header row of the
// field names, then the records in the order of the file's first key. The
// data files are locked and read as they stand and never written; all are
// read before anything is written, so that a refusal leaves no half export.
// 0 written; 1 with the reason on `err` (a file locked by a running copy of
// the program, damaged, or with changes of an unclosed session waiting, or
// a CSV file that cannot be written).
int export_files(const std::string& folder, std::ostream& out, std::ostream& err);

// Checks every data and key file of the store's folder without changing
// them (read-only, so a folder on read-only media can be checked): one line
// per problem on `out`, then a line of totals. 0 when all is well,
// kProblemsFound when something is wrong, kCouldNotCheck when a file could
// not be opened or read or a running program holds the locks (reason on
// `err`); a wrong command line is 2, as for every command.
constexpr int kProblemsFound = 1;
constexpr int kCouldNotCheck = 3;
int check_files(std::ostream& out, std::ostream& err);

// Repairs what the check finds damaged in the store's folder, after copying
// every file it changes into repair-<yyyymmdd-hhmmss>/ there: rebuilds keys,
// writes in the sound part of a log, moves damaged records out (their bytes
// set aside, what can be read of their fields printed), writes a fresh
// header from the good copy; then checks again. Says what it did on `out`.
// 0 when the check then finds nothing (or found nothing to begin with),
// kProblemsFound when something could not be repaired, kCouldNotCheck when
// a running program holds the locks or a file cannot be read (nothing
// changed).
int repair_files(std::ostream& out, std::ostream& err);

}  // namespace app
