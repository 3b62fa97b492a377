// The command line: which command, the usage, and the file check.
#include "app/command_line.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

#include "menus/menus.h"
#include "reports/pdf_printer.h"
#include "store/check.h"
#include "store/store.h"

namespace app {

// Turns the program's arguments into a CommandLine and carries out the commands that need no
// terminal. The parser only fills in fields and prints nothing; whatever it can't place makes the
// command kUnknown, with the offending argument in `wrong`. run_command() passes the result to
// run(), which picks the function for that command, and then checks that the output really reached
// `out`. Exit status 2 is kept for a wrong command line, so scripts can tell it from a command
// that ran and failed. No arguments at all leave the default, kRun.
CommandLine parse_command_line(const std::vector<std::string>& args) {
  CommandLine line;
  if (args.empty()) return line;
  const std::string& first = args[0];
  // Overwrites the command recognised so far, so a valid first word followed by a bad argument
  // still ends as kUnknown. Other fields already set stay as they are.
  auto unknown = [&](const std::string& wrong) {
    line.command = CommandLine::kUnknown;
    line.wrong = wrong;
    return line;
  };
  // Only the first argument can name the command: `--raw export` is refused at `--raw`. The
  // comparison minds letter case.
  if (first == "--help" || first == "-h") line.command = CommandLine::kHelp;
  else if (first == "--version") line.command = CommandLine::kVersion;
  else if (first == "check") line.command = CommandLine::kCheck;
  else if (first == "export") line.command = CommandLine::kExport;
  else if (first == "import") line.command = CommandLine::kImport;
  else if (first == "repair") line.command = CommandLine::kRepair;
  else return unknown(first);
  if (line.command == CommandLine::kImport) {
    if (args.size() > 1 && args[1] == "--template") {
      // The file name is required and one folder may follow. `import --template` alone reports
      // `--template` itself, as there is no later argument to blame; `import --template CAMPER out
      // more` has five arguments and reports args[4], `more`.
      if (args.size() < 3 || args.size() > 4) return unknown(args.size() < 3 ? args[1] : args[4]);
      line.command = CommandLine::kTemplate;
      line.paths = {args[2]};
      if (args.size() == 4) line.folder = args[3];
      return line;
    }
    // `--dry-run` may stand anywhere among the paths and may be repeated. An import without any
    // path passes here and is refused in run(), which has a clearer message for it.
    for (std::size_t i = 1; i < args.size(); ++i) {
      if (args[i] == "--dry-run") line.dry_run = true;
      else if (!args[i].empty() && args[i][0] == '-') return unknown(args[i]);
      else line.paths.push_back(args[i]);
    }
    return line;
  }
  std::size_t next = 1;
  if (line.command == CommandLine::kExport) {
    // export [--raw] [FOLDER], the option before or after the folder.
    bool have_folder = false;
    // Stops at the first argument that doesn't fit, leaving `next` on it for the test below. With
    // `export --raw out --raw`, the second `--raw` stops the loop at index 3 and is the one
    // reported.
    for (; next < args.size(); ++next) {
      const std::string& a = args[next];
      if (a == "--raw" && !line.raw) {
        // An empty folder argument is refused, because an empty `folder` already means the default
        // one.
        line.raw = true;
      } else if (!have_folder && !a.empty() && a[0] != '-') {
        line.folder = a;
        have_folder = true;
      } else {
        break;
      }
    }
  }
  // For the commands without options `next` is still 1, so anything after them is an error: `check
  // foo` reports `foo`.
  if (args.size() > next) return unknown(args[next]);
  return line;
}

// The text depends on the build: the line about the missing PDF printer appears only when
// pdf_supported() is false.
std::string usage() {
  return "Usage: hollowfield                 run the camp program on this terminal, on the\n"
         "                                   record files of the current folder\n"
         "       hollowfield export [--raw] [FOLDER]\n"
         "                                   write each record file as CSV (CAMPER.csv ...)\n"
         "                                   into FOLDER, by default export/ in the current\n"
         "                                   folder; text that a spreadsheet would run as a\n"
         "                                   formula (=, +, -, @) gets a leading ', except\n"
         "                                   with --raw, which writes values as stored\n"
         "       hollowfield import [--dry-run] PATH...\n"
         "                                   add the rows of CSV files (CAMPER.csv ..., or\n"
         "                                   every such file in a folder PATH) to the\n"
         "                                   record files of the current folder, all or\n"
         "                                   nothing; --dry-run checks and counts only\n"
         "       hollowfield import --template FILE [FOLDER]\n"
         "                                   write FILE.csv holding only its header row\n"
         "       hollowfield check           check the record and key files of the current\n"
         "                                   folder without changing them; exit status 0\n"
         "                                   when all is well, 1 when something is damaged,\n"
         "                                   3 when a file could not be checked\n"
         "       hollowfield repair          repair what check finds damaged, after copying\n"
         "                                   every file it changes into repair-<date-time>/\n"
         "                                   in the folder; not while the program runs\n"
         "       hollowfield --help, -h      show this text\n"
         "       hollowfield --version       show the version\n"
         "\n"
         "HOLLOW_PRINTER  where reports go: a file to append to, or '|command' to send\n"
         "                each report to; unset, the spooler (lp) or PRINTER.TXT;\n"
         "                pdf:FOLDER writes each report as a PDF file into FOLDER\n"
         "HOLLOW_PAPER    the PDF files' paper: a4 for A4, US Letter otherwise\n" +
         std::string(reports::pdf_supported() ? ""
                                              : "                (this build has no PDF "
                                                "printer: cairo was not found)\n") +
         "\n"
         "Keys for terminals that do not pass them on: F2 for Ctrl+Enter, F3 for\n"
         "Ctrl+Esc, F4 for Ctrl+PgUp, F5 for Ctrl+PgDn. F1 shows help on every screen.\n";
}

// "2.0": the version the main menu shows, without its word.
static std::string_view version_number() {
  constexpr std::string_view shown = menus::kVersion;
  constexpr std::string_view word = "Version ";
  // Rewording the menu's version stops the build here; otherwise the cut below would drop the
  // wrong characters.
  static_assert(shown.substr(0, word.size()) == word, "the main menu's version starts 'Version '");
  return shown.substr(word.size());
}

namespace {

// "1 record", "2 records".
std::string count(std::uint64_t n, const char* one, const char* many) {
  // Only 1 takes the singular, so zero gives "0 records".
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

int check_files(std::ostream& out, std::ostream& err) {
  std::vector<store::Problem> problems;
  store::CheckTotals totals;
  const store::File* refused = nullptr;
  // A non-zero result means the check was refused as a whole: no report is printed, and `refused`
  // must then point to the file concerned, since its name is read here.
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

namespace {

// kRun must be dealt with by the caller; here it would end as an unknown argument with an empty
// name.
int run(const CommandLine& line, std::ostream& out, std::ostream& err) {
  switch (line.command) {
    case CommandLine::kHelp:
      out << usage();
      return 0;
    case CommandLine::kVersion:
      out << "hollowfield " << version_number() << "\n";
      return 0;
    case CommandLine::kExport:
      return export_files(line.folder, line.raw, out, err);
    case CommandLine::kCheck:
      return check_files(out, err);
    case CommandLine::kImport:
      if (line.paths.empty()) {
        err << "hollowfield: import needs a CSV file or a folder of them\n" << usage();
        return 2;
      }
      // The row counter is wanted only when standard error is a terminal, so that a redirected
      // error log holds no progress lines.
      return import_files({.paths = line.paths, .dry_run = line.dry_run,
                           .progress = ::isatty(STDERR_FILENO) == 1},
                          out, err);
    case CommandLine::kTemplate:
      // paths[0] exists because the parser sets kTemplate only together with exactly one path.
      return write_template(line.paths[0], line.folder, out, err);
    case CommandLine::kRepair:
      return repair_files(out, err);
    case CommandLine::kRun:
    case CommandLine::kUnknown:
      break;
  }
  err << "hollowfield: unknown argument '" << line.wrong << "'\n" << usage();
  return 2;
}

}  // namespace

int run_command(const CommandLine& line, std::ostream& out, std::ostream& err) {
  // Cleared so that an error left from before the command can't be given as the reason for a
  // failed write.
  errno = 0;
  const int status = run(line, out, err);
  // Buffered text may fail only when it is written out, so the flush has to come before the
  // stream's state is tested.
  out.flush();
  if (out) return status;
  // The reason, when errno still holds one that a write gives: the failed
  // write may lie some calls back.
  const int why = errno;
  // Only errors that a write can give are named. Others may come from unrelated calls, such as
  // isatty() on a redirected standard error, and would mislead; the message then goes without a
  // reason.
  const bool told = why == ENOSPC || why == EPIPE || why == EBADF || why == EIO ||
                    why == EFBIG || why == EDQUOT;
  err << "hollowfield: cannot write to standard output";
  if (told) err << " (" << std::strerror(why) << ")";
  err << "\n";
  err.flush();
  // A command's own failure outranks the lost output: 3 from a check stays 3, while 0 becomes 1.
  return status ? status : 1;
}

}  // namespace app
