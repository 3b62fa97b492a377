// The command line. `hollowfield` alone runs the program on the terminal;
// `export`, `import`, `check`, `--help` (`-h`) and `--version` run without a
// terminal (input and output may be redirected) and end with an exit status.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace app {

struct CommandLine {
  enum Command { kRun, kHelp, kVersion, kExport, kCheck, kImport, kTemplate, kRepair, kUnknown };
  Command command = kRun;
  std::string folder;  // export, template: the folder given, empty for the default
  bool raw = false;    // export --raw: values exactly as stored
  std::string wrong;   // kUnknown: the argument not understood
  std::vector<std::string> paths;  // import: the CSV files and folders; template: the file
  bool dry_run = false;            // import --dry-run
};

// What the arguments after the program's name ask for.
CommandLine parse_command_line(const std::vector<std::string>& args);

// The short usage that --help prints, and an unknown argument on error.
std::string usage();

// Runs a command that needs no terminal (anything but kRun) and returns the
// exit status: --help and --version 0; an unknown argument 2, the usage on
// `err`, no file touched; export and check as below. What cannot be written
// to `out` is an error told on `err`, with status 1 (or the command's own
// when that is not 0).
int run_command(const CommandLine& line, std::ostream& out, std::ostream& err);

// Writes every data file of the store's folder as CSV, NAME.csv, into
// `folder` (empty: "export" in the store's folder): one header row of the
// field names, then the records in the order of the file's first key. Text
// that a spreadsheet would take for a formula gets a leading apostrophe
// unless `raw`. The data files are locked and read as they stand and never
// written. All or nothing: all are checked before anything is written, and
// the CSV files take the places of the previous ones only once every one
// is written and synced. 0 written; 1 with the reason on `err`, the
// previous CSV files as they were (a file locked by a running copy of the
// program, damaged, missing or empty beside the others, with changes of an
// unclosed session waiting, or a CSV file that cannot be written).
int export_files(const std::string& folder, bool raw, std::ostream& out, std::ostream& err);

// Adds the records of CSV files to the record files of the store's folder:
// each path a file named after its record file (CAMPER.csv, letter case
// not minding) or a folder of such files. Every row is checked as its form
// checks what is typed, against the files and the rest of the import,
// before anything is written; a row equal to a record on file is passed
// over. 0 when every new record is on disk (counts per file on `out`); 1
// when anything is wrong, every error on `err` as "CAMPER.csv:12: CPR.PACK:
// pack 045 is not on file", nothing written; 1 too when the folder is
// locked, needs a start first or is damaged. A dry run checks and counts,
// writing nothing.
struct ImportRequest {
  std::vector<std::string> paths;
  bool dry_run = false;
  bool progress = false;  // a line on `err` counting the rows of a long import
};
int import_files(const ImportRequest& request, std::ostream& out, std::ostream& err);

// Writes FILE.csv into `folder` (empty: the store's folder) holding the
// header row of the record file named (CAMPER or CAMPER.csv) and nothing
// else; a file of that name already there is left alone (status 1).
int write_template(const std::string& file, const std::string& folder, std::ostream& out,
                   std::ostream& err);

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
