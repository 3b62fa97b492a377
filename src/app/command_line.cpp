// The command line: which command, the usage, and the file check.
#include "app/command_line.h"

#include <vector>

#include "menus/menus.h"
#include "store/check.h"
#include "store/store.h"

namespace app {

CommandLine parse_command_line(const std::vector<std::string>& args) {
  CommandLine line;
  if (args.empty()) return line;
  const std::string& first = args[0];
  auto unknown = [&](const std::string& wrong) {
    line.command = CommandLine::kUnknown;
    line.wrong = wrong;
    return line;
  };
  if (first == "--help" || first == "-h") line.command = CommandLine::kHelp;
  else if (first == "--version") line.command = CommandLine::kVersion;
  else if (first == "check") line.command = CommandLine::kCheck;
  else if (first == "export") line.command = CommandLine::kExport;
  else if (first == "repair") line.command = CommandLine::kRepair;
  else return unknown(first);
  std::size_t allowed = 1;
  if (line.command == CommandLine::kExport && args.size() > 1 && !args[1].empty() &&
      args[1][0] != '-') {
    line.folder = args[1];
    allowed = 2;
  }
  if (args.size() > allowed) return unknown(args[allowed]);
  return line;
}

std::string usage() {
  return "Usage: hollowfield                 run the camp program on this terminal, on the\n"
         "                                   record files of the current folder\n"
         "       hollowfield export [FOLDER] write each record file as CSV (CAMPER.csv ...)\n"
         "                                   into FOLDER, by default export/ in the current\n"
         "                                   folder\n"
         "       hollowfield check           check the record and key files of the current\n"
         "                                   folder without changing them; exit status 0\n"
         "                                   when all is well, 1 when something is damaged,\n"
         "                                   3 when a file could not be checked\n"
         "       hollowfield repair          repair what check finds damaged, after copying\n"
         "                                   every file it changes into repair-<date-time>/\n"
         "                                   in the folder; not while the program runs\n"
         "       hollowfield --help          show this text\n"
         "       hollowfield --version       show the version\n"
         "\n"
         "HOLLOW_PRINTER  where reports go: a file to append to, or '|command' to send\n"
         "                each report to; unset, the spooler (lp) or PRINTER.TXT\n"
         "\n"
         "Keys for terminals that do not pass them on: F2 for Ctrl+Enter, F3 for\n"
         "Ctrl+Esc, F4 for Ctrl+PgUp, F5 for Ctrl+PgDn. F1 shows help on every screen.\n";
}

namespace {

// "1 record", "2 records".
std::string count(std::uint64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

int check_files(std::ostream& out, std::ostream& err) {
  std::vector<store::Problem> problems;
  store::CheckTotals totals;
  const store::File* refused = nullptr;
  if (int rc = store::check_folder(problems, totals, refused)) {
    err << "hollowfield: " << refused->name() << ": " << store::error_text_for(rc) << "\n";
    return kCouldNotCheck;
  }
  for (const store::Problem& p : problems) out << store::describe(p) << "\n";
  out << "Checked " << count(totals.files, "data file", "data files") << ", "
      << count(totals.records, "record", "records") << ", "
      << count(totals.entries, "key entry", "key entries") << ": "
      << (totals.problems ? count(totals.problems, "problem", "problems") : "no problems") << "\n";
  out.flush();
  // A file that could not be read leaves the check incomplete: that is told
  // apart from damage found, so that a script knows whether to look again.
  return totals.unreadable ? kCouldNotCheck : totals.problems ? kProblemsFound : 0;
}

int run_command(const CommandLine& line, std::ostream& out, std::ostream& err) {
  switch (line.command) {
    case CommandLine::kHelp:
      out << usage();
      return 0;
    case CommandLine::kVersion:
      out << "hollowfield " << menus::kVersion << "\n";
      return 0;
    case CommandLine::kExport:
      return export_files(line.folder, out, err);
    case CommandLine::kCheck:
      return check_files(out, err);
    case CommandLine::kRepair:
      return repair_files(out, err);
    case CommandLine::kRun:
    case CommandLine::kUnknown:
      break;
  }
  err << "hollowfield: unknown argument '" << line.wrong << "'\n" << usage();
  return 2;
}

}  // namespace app
