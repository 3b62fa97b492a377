// The command line: what the arguments ask for, the CSV writer, the export's
// files, and the built program run without a terminal (help, version, an
// unknown argument, a lock held by a running copy, the check's status).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/csv.h"
#include "menus/menus.h"
#include "reports/pdf_printer.h"
#include "store/records.h"
#include "store/store.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using app::CommandLine;
using testing_support::read_file;

// Tests the command line at three levels: the parser and the CSV writer as plain function calls,
// export_files() in process with string streams, and the built program started through a shell by
// run_program(). Record files are made by create_all() in a TempDir that must exist first, then
// closed with store::close_all(), since a file left open keeps a lock that refuses another
// process. For the built program the exit status is part of the result: 0 for success, 1 for a
// failure or damage found, 2 for an unknown argument, 3 for a check that could not be completed.
std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> out;
  for (auto& e : fs::recursive_directory_iterator(dir)) out.push_back(e.path().filename().string());
  // Directory iteration has no defined order, so the names are sorted before tests compare them
  // with a fixed list.
  std::sort(out.begin(), out.end());
  return out;
}

// create() takes no path: the tests look for the files in the TempDir constructed before this
// call. The function returns void because ASSERT_EQ needs that to leave early.
void create_all() {
  for (int i = 0; i < store::kFileCount; ++i) {
    store::all_files()[i]->create();
    ASSERT_EQ(store::error_code(), 0) << store::error_text();
  }
}

TEST(CommandLine, ArgumentsAndWhatTheyAsk) {
  struct Case {
    std::vector<std::string> args;
    CommandLine::Command command;
    std::string folder;
    std::string wrong;
    // Rows that give four values get false here, so just the --raw rows spell out a fifth.
    bool raw = false;
  };
  // On kUnknown, `wrong` holds the first argument that did not fit, and a folder already taken
  // stays: "export a b" gives folder "a" and wrong "b". A second --raw is wrong even though the
  // first was accepted. An empty argument gives kUnknown with an empty `wrong`, so callers have to
  // test the command, not whether `wrong` is empty.
  const Case cases[] = {
      {{}, CommandLine::kRun, "", ""},
      {{"--help"}, CommandLine::kHelp, "", ""},
      {{"-h"}, CommandLine::kHelp, "", ""},
      {{"--version"}, CommandLine::kVersion, "", ""},
      {{"check"}, CommandLine::kCheck, "", ""},
      {{"export"}, CommandLine::kExport, "", ""},
      {{"export", "roster"}, CommandLine::kExport, "roster", ""},
      {{"export", "a", "b"}, CommandLine::kUnknown, "a", "b"},
      {{"export", "--frob"}, CommandLine::kUnknown, "", "--frob"},
      {{"export", "--raw"}, CommandLine::kExport, "", "", true},
      {{"export", "--raw", "roster"}, CommandLine::kExport, "roster", "", true},
      {{"export", "roster", "--raw"}, CommandLine::kExport, "roster", "", true},
      {{"export", "--raw", "--raw"}, CommandLine::kUnknown, "", "--raw"},
      {{"check", "--raw"}, CommandLine::kUnknown, "", "--raw"},
      {{"check", "now"}, CommandLine::kUnknown, "", "now"},
      {{"--help", "x"}, CommandLine::kUnknown, "", "x"},
      {{"Export"}, CommandLine::kUnknown, "", "Export"},
      {{""}, CommandLine::kUnknown, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const CommandLine line = app::parse_command_line(c.args);
    EXPECT_EQ(line.command, c.command);
    EXPECT_EQ(line.folder, c.folder);
    EXPECT_EQ(line.wrong, c.wrong);
    // For a refused line the value of raw is left open: after "export --raw --raw" either value
    // would pass.
    if (c.command != CommandLine::kUnknown) {
      EXPECT_EQ(line.raw, c.raw);
    }
  }
}

// A comma, a quote, CR or LF puts a field in quotes, and quotes inside it are doubled, so a lone
// quote becomes four. Blanks at the ends and bytes above 127 do not cause quoting. A row ends in
// CRLF, and an empty last field still gets its comma before it.
TEST(Csv, FieldsQuotedAsRfc4180Says) {
  const std::pair<const char*, const char*> cases[] = {
      {"plain", "plain"},
      {"", ""},
      {"Smith, Jr.", "\"Smith, Jr.\""},
      {"the \"Bears\"", "\"the \"\"Bears\"\"\""},
      {"\"", "\"\"\"\""},
      {"two\r\nlines", "\"two\r\nlines\""},
      {"line\nfeed", "\"line\nfeed\""},
      {"007", "007"},  // leading zeros stay: the field is written as it stands
      {" padded ", " padded "},
      {"caf\xc3\xa9", "caf\xc3\xa9"},
  };
  for (auto [in, out] : cases) EXPECT_EQ(app::csv::field(in), out) << in;
  EXPECT_EQ(app::csv::row({"a", "b,c", ""}), "a,\"b,c\",\r\n");
}

class ExportTest : public ::testing::Test {
 protected:
  void SetUp() override { create_all(); }
  // Runs even when a test stops at a failed ASSERT, and before dir_ is destroyed, so no record
  // file is still open when its folder goes.
  void TearDown() override { store::close_all(); }
  testing_support::TempDir dir_;
};

TEST_F(ExportTest, EachFileInFirstKeyOrderWithItsValuesShaped) {
  using store::PAC;
  using store::CPR;
  // clear() empties the record buffer, so fields not set below are exported as blank or zero
  // instead of keeping values from an earlier record.
  store::PACK.clear();
  PAC.PACK = 7;
  PAC.DISTRICT = "Lakes";
  PAC.CONTACTNM = "O'Hara, \"Kit\"";
  // Only eight digits are stored; the export pads to nine, which is where the leading zero of
  // 01234-5678 comes from.
  PAC.ZIP = 12345678;          // 01234-5678 on the form
  PAC.PHONE = 5551234567;      // (555)123-4567
  PAC.DATE = store::date_number(2024, 3, 9);
  PAC.TIME = 905;              // 09:05
  store::PACK.add();
  store::PACK.clear();
  PAC.PACK = 3;  // before 7 in PAC:PACKNUM; nothing entered but the number
  store::PACK.add();
  // Dates are YYMMDD text and the century is worked out on export: 69 becomes 1969 and 01 becomes
  // 2001. "991340" has month 13, so it comes out unchanged, as does the two-digit time "12".
  // All-blank text becomes an empty field. Byte 0x82 is e acute in code page 437 and is written as
  // UTF-8 C3 A9.
  const struct {
    int number;
    const char* last;
    const char* date;
    const char* time;
  } campers[] = {
      {1, "smith", "690301", "0905"},
      {2, "Adams", "010203", "2359"},
      {3, "Smith", "      ", "    "},
      {4, "Beno\x82t", "991340", "12"},  // not a date, a time partly typed: as stored
  };
  for (const auto& c : campers) {
    store::CAMPER.clear();
    CPR.CAMPERNUM = c.number;
    CPR.LAST = c.last;
    CPR.PACK = 7;
    CPR.RECVDDATE = c.date;
    CPR.RECVDTIME = c.time;
    CPR.AMOUNT = 25;
    store::CAMPER.add();
    ASSERT_EQ(store::error_code(), 0);
  }
  store::close_all();

  std::ostringstream out, err;
  ASSERT_EQ(app::export_files((dir_.path() / "roster").string(), false, out, err), 0) << err.str();
  EXPECT_EQ(err.str(), "");
  EXPECT_EQ(names_in(dir_.path() / "roster"),
            (std::vector<std::string>{"CAMPER.csv", "CAMPSIT.csv", "DIST.csv", "GENINFO.csv",
                                      "PACK.csv", "POSITION.csv", "SCHEDULE.csv", "STAFFER.csv"}));
  EXPECT_EQ(read_file(dir_.path() / "roster" / "PACK.csv"),
            "PAC.PACK,PAC.DISTRICT,PAC.CONTACTNM,PAC.ADDRESS,PAC.CITY,PAC.ZIP,PAC.PHONE,PAC.DATE,"
            "PAC.TIME\r\n"
            "3,,,,,,,,\r\n"
            "7,Lakes,\"O'Hara, \"\"Kit\"\"\",,,01234-5678,(555)123-4567,2024-03-09,09:05\r\n");
  // CPR:ALPHA ignores letter case; equal names keep the order they were added.
  const std::string camper = read_file(dir_.path() / "roster" / "CAMPER.csv");
  // The rest of a CAMPER row after the last name, with 7 for the pack and 25 for the amount.
  // Untouched number columns show 0 here, unlike the blank ZIP and PHONE of pack 3 above.
  const std::string cols =
      ",{n},7,0,,,,,,0,,,,,,,,{d},{t},,,,,,,25,,\r\n";
  // Each placeholder is three characters long, hence the 3 in the replace calls. The leading comma
  // stands for the empty CPR.FIRST column.
  auto row = [&](const char* number, const char* last, const char* date, const char* time) {
    std::string r = std::string(",") + last + cols;
    r.replace(r.find("{n}"), 3, number);
    r.replace(r.find("{d}"), 3, date);
    r.replace(r.find("{t}"), 3, time);
    return r;
  };
  // Skips the heading row, then compares all the records. Camper 1 "smith" precedes camper 3
  // "Smith" because they tie when case is ignored and 1 was added first.
  EXPECT_EQ(camper.substr(camper.find("\r\n") + 2),
            row("2", "Adams", "2001-02-03", "23:59") + row("4", "Beno\xc3\xa9t", "991340", "12") +
                row("1", "smith", "1969-03-01", "09:05") + row("3", "Smith", "", ""));
  // The comma after CPR.FIRST is at index 9, so a search from 10 finds the second comma and the
  // cut keeps two column names.
  EXPECT_EQ(camper.substr(0, camper.find(',', 10)), "CPR.FIRST,CPR.LAST");
  EXPECT_EQ(read_file(dir_.path() / "roster" / "SCHEDULE.csv").substr(0, 40),
            "SCH.SCHEDNUM,SCH.NOTE,SCH.ACT1,SCH.LOC1,");
  // A file without records still gets its heading row.
  EXPECT_EQ(read_file(dir_.path() / "roster" / "DIST.csv"), "DIS.DISTRICT\r\n");
  EXPECT_NE(out.str().find("CAMPER.csv: 4 records"), std::string::npos) << out.str();
}

TEST_F(ExportTest, RefusesWithoutWritingAnything) {
  store::close_all();
  // Nothing to export in a folder of no record files.
  for (int i = 0; i < store::kFileCount; ++i)
    fs::remove(dir_.file(store::all_files()[i]->data_file_name()));
  std::ostringstream out, err;
  // An empty folder name stands for "export" in the working folder, which is why that path is
  // checked below.
  EXPECT_EQ(app::export_files("", false, out, err), 1);
  EXPECT_NE(err.str().find("no record files here"), std::string::npos) << err.str();
  EXPECT_FALSE(fs::exists(dir_.file("export")));
  // A damaged record: the reason names it, and no CSV is written.
  create_all();
  store::CAMPER.clear();
  store::CPR.CAMPERNUM = 1;
  store::CAMPER.add();
  store::close_all();
  {
    std::string s = read_file(dir_.file("CAMPER.DAT"));
    // Flips one bit at byte 4116, inside record 1, and keeps the file's length, so the checksum is
    // what gives the damage away.
    s[4096 + 20] ^= 0x40;
    std::ofstream(dir_.file("CAMPER.DAT"), std::ios::binary | std::ios::trunc) << s;
  }
  // The stream still holds the first refusal, and the next comparison is of the whole text.
  err.str("");
  EXPECT_EQ(app::export_files("", false, out, err), 1);
  EXPECT_EQ(err.str(), "hollowfield: CAMPER.DAT: record 1: is damaged (checksum does not match); "
                       "run hollowfield check; nothing exported\n");
  EXPECT_FALSE(fs::exists(dir_.file("export")));
}

// The built program, run in a folder with no terminal: input from
// /dev/null, output into files.
struct ProgramRun {
  // The exit status, or -1 when the program did not exit normally, for instance when a signal
  // ended it.
  int status;
  std::string out;
  std::string err;
};

// `as_user`: the program runs as an unprivileged user, so that the files'
// permissions hold for it even when the tests run as root.
ProgramRun run_program(const fs::path& dir, const std::string& args, bool as_user = false) {
  const fs::path program = fs::path(HOLLOW_BINARY_DIR) / "hollowfield";
  // Root passes permission checks, so the switch of user is needed only then; any other user is
  // already bound by them.
  const std::string user = as_user && ::geteuid() == 0
                               ? "setpriv --reuid=65534 --regid=65534 --clear-groups "
                               : "";
  // The output goes beside the folder, not into it, so a test can check that the folder stayed
  // empty, or make it read-only.
  const fs::path out = dir.parent_path() / (dir.filename().string() + ".out");
  const fs::path err = dir.parent_path() / (dir.filename().string() + ".err");
  // The shell opens the redirections before setpriv starts, so the unprivileged user needs no
  // right to create them. `args` goes in unquoted so that it can hold several arguments; a caller
  // passing a path quotes it itself.
  const std::string command = "cd '" + dir.string() + "' && TERM=dumb " + user + "'" +
                              program.string() + "' " + args + " </dev/null >'" +
                              out.string() + "' 2>'" + err.string() + "'";
  const int raw = std::system(command.c_str());
  ProgramRun run{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_file(out), read_file(err)};
  // Already read into `run`. They lie outside the TempDir, so they are removed here.
  fs::remove(out);
  fs::remove(err);
  return run;
}

TEST(Program, HelpVersionAndUnknownArgumentsTouchNoFile) {
  testing_support::TempDir dir;
  const ProgramRun help = run_program(dir.path(), "--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out, app::usage());
  // "F3 for\nCtrl+Esc" has a line break because the usage text wraps at that point.
  for (const char* word : {"hollowfield", "export [--raw] [FOLDER]", "check", "--help, -h",
                           "HOLLOW_PRINTER", "pdf:FOLDER", "F2 for Ctrl+Enter",
                           "F3 for\nCtrl+Esc", "F4 for Ctrl+PgUp", "F5 for Ctrl+PgDn"})
    EXPECT_NE(help.out.find(word), std::string::npos) << word;
  EXPECT_EQ(help.err, "");
  // Compares two truths: the sentence has to appear when the build lacks PDF support and be absent
  // when it has it.
  EXPECT_EQ(help.out.find("this build has no PDF printer") != std::string::npos,
            !reports::pdf_supported());

  const ProgramRun version = run_program(dir.path(), "--version");
  EXPECT_EQ(version.status, 0);
  // The number alone; the main menu goes on showing "Version 2.0".
  EXPECT_EQ(version.out, "hollowfield 2.0\n");
  EXPECT_EQ(std::string(menus::kVersion), "Version 2.0");

  const ProgramRun wrong = run_program(dir.path(), "--colour");
  EXPECT_EQ(wrong.status, 2);
  EXPECT_EQ(wrong.out, "");
  EXPECT_EQ(wrong.err, "hollowfield: unknown argument '--colour'\n" + app::usage());

  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{});
}

// Output that cannot be written is an error, not a silent success.
TEST(Program, AFailedWriteToStandardOutputIsAnError) {
  testing_support::TempDir dir;
  // check and export need real record files, or they could fail for another reason before their
  // output does.
  create_all();
  store::close_all();
  const fs::path program = fs::path(HOLLOW_BINARY_DIR) / "hollowfield";
  const fs::path err = dir.path().parent_path() / (dir.path().filename().string() + ".err");
  for (const char* args : {"--help", "--version", "check", "export"}) {
    SCOPED_TRACE(args);
    // Built by hand because run_program() sends standard output to an ordinary file. Writes to
    // /dev/full fail with ENOSPC, the error quoted below.
    const std::string command = "cd '" + dir.path().string() + "' && '" + program.string() +
                                "' " + args + " </dev/null >/dev/full 2>'" + err.string() + "'";
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 1);
    EXPECT_EQ(testing_support::read_file(err), "hollowfield: cannot write to standard output (No space left on "
                          "device)\n");
  }
  fs::remove(err);
}

// Every file created, the den shelter "Oak" its only record, all closed.
void make_folder_with_one_shelter() {
  create_all();
  store::CAMPSIT.clear();
  store::CMP.CAMPSITE = "Oak";
  store::CAMPSIT.add();
  store::close_all();
}

TEST(Program, ExportAndCheckTakeTheLocksAndTellTheStatus) {
  testing_support::TempDir dir;
  make_folder_with_one_shelter();

  const ProgramRun clean = run_program(dir.path(), "check");
  EXPECT_EQ(clean.status, 0) << clean.out << clean.err;
  EXPECT_EQ(clean.out, "Checked 8 data files, 1 record, 1 key entry: no problems\n");

  // A copy of the program running in the folder holds its files' locks.
  store::CAMPER.open();
  ASSERT_EQ(store::error_code(), 0);
  for (const char* command : {"check", "export"}) {
    const ProgramRun locked = run_program(dir.path(), command);
    // A lock keeps the check from finishing, which is status 3, not the 1 that reports damage; for
    // export it is a plain failure.
    EXPECT_EQ(locked.status, std::string(command) == "check" ? 3 : 1) << command;
    EXPECT_EQ(locked.err, "hollowfield: CAMPER: FILE IS ALREADY LOCKED\n") << command;
  }
  EXPECT_FALSE(fs::exists(dir.file("export")));
  store::close_all();

  const ProgramRun exported = run_program(dir.path(), "export");
  EXPECT_EQ(exported.status, 0) << exported.err;
  EXPECT_EQ(read_file(dir.file("export") / "CAMPSIT.csv"), "CMP.CAMPSITE,CMP.OCCUPANCY\r\nOak,0\r\n");

  // CAMPER has no records, so its lost key held no entries: the count stays at 1 key entry while
  // the problems go from 0 to 1.
  fs::remove(dir.file("CAMPER.SITE.KEY"));
  const ProgramRun damaged = run_program(dir.path(), "check");
  EXPECT_EQ(damaged.status, 1);
  EXPECT_EQ(damaged.out,
            "CAMPER.SITE.KEY: is missing; the next start rebuilds it from the records\n"
            "Checked 8 data files, 1 record, 1 key entry: 1 problem\n");
}

// A backup on read-only media: check and export open every file read-only,
// and take the locks all the same. A file that cannot be read at all makes
// the check incomplete, which its status tells apart from damage found.
TEST(Program, AReadOnlyFolderIsCheckedAndExported) {
  testing_support::TempDir dir;
  make_folder_with_one_shelter();
  // The CSV files need a folder of their own outside `dir`, which is about to lose its write
  // permission. It is opened to all because the program may run as another user.
  const fs::path out = dir.path().parent_path() / (dir.path().filename().string() + "-csv");
  fs::create_directory(out);
  fs::permissions(out, fs::perms::all);
  for (auto& e : fs::directory_iterator(dir.path()))
    fs::permissions(e.path(),
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // The execute bits stay, since without them the files in the folder could not be reached at all.
  fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec |
                                  fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);

  // Passing true matters when the tests run as root, for whom the permissions just set would not
  // count.
  const ProgramRun check = run_program(dir.path(), "check", true);
  EXPECT_EQ(check.status, 0) << check.out << check.err;
  EXPECT_EQ(check.out, "Checked 8 data files, 1 record, 1 key entry: no problems\n");
  const ProgramRun exported = run_program(dir.path(), "export '" + out.string() + "'", true);
  EXPECT_EQ(exported.status, 0) << exported.err;
  EXPECT_EQ(testing_support::read_file(out / "CAMPSIT.csv"), "CMP.CAMPSITE,CMP.OCCUPANCY\r\nOak,0\r\n");

  fs::permissions(dir.file("CAMPSIT.ALPHA.KEY"), fs::perms::none);
  const ProgramRun unreadable = run_program(dir.path(), "check", true);
  EXPECT_EQ(unreadable.status, 3) << unreadable.out;
  EXPECT_NE(unreadable.out.find("CAMPSIT.ALPHA.KEY: cannot be read (ACCESS DENIED)\n"),
            std::string::npos)
      << unreadable.out;
  // Write permission has to come back before the TempDir is destroyed, or its files could not be
  // deleted by an ordinary user.
  fs::permissions(dir.path(), fs::perms::owner_all);
  fs::remove_all(out);
}

// Something that is not a file in place of a data file or a log: refused
// by the open, the check and the export, never read (a FIFO would leave
// them waiting for a writer).
TEST(Program, AFifoOrADeviceInPlaceOfAFileIsRefused) {
  testing_support::TempDir dir;
  create_all();
  store::close_all();
  const fs::path data = dir.file("CAMPER.DAT");
  const std::string kept = testing_support::read_file(data);
  struct Case {
    const char* what;
    const char* file;
    bool fifo;  // else a link to /dev/zero
  };
  for (const Case& c : {Case{"FIFO for the data file", "CAMPER.DAT", true},
                        Case{"link to /dev/zero for the data file", "CAMPER.DAT", false},
                        Case{"FIFO for the log", "CAMPER.LOG", true}}) {
    SCOPED_TRACE(c.what);
    const fs::path p = dir.file(c.file);
    const std::string bytes = testing_support::read_file(p);
    // mkfifo() and create_symlink() both fail when the name is already taken.
    fs::remove(p);
    if (c.fifo) ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0);
    else fs::create_symlink("/dev/zero", p);
    // A FIFO in place of the log also gives kInvalidDataFile, the same error as for the data file.
    store::CAMPER.open();
    EXPECT_EQ(store::error_code(), store::err::kInvalidDataFile);
    const ProgramRun check = run_program(dir.path(), "check");
    EXPECT_EQ(check.status, 1);
    EXPECT_NE(check.out.find(std::string(c.file) + ": is not a file (a folder, FIFO or device)"),
              std::string::npos)
        << check.out;
    const ProgramRun exported = run_program(dir.path(), "export");
    EXPECT_EQ(exported.status, 1);
    EXPECT_NE(exported.err.find(std::string(c.file) + ": is not a file"), std::string::npos)
        << exported.err;
    EXPECT_FALSE(fs::exists(dir.file("export")));
    fs::remove(p);
    std::ofstream(p, std::ios::binary) << bytes;
  }
  // A key's place: the start rebuilds the key, replacing what is there.
  fs::remove(dir.file("CAMPER.ALPHA.KEY"));
  ASSERT_EQ(::mkfifo(dir.file("CAMPER.ALPHA.KEY").c_str(), 0644), 0);
  store::CAMPER.open();
  // A bad key has its own error code, apart from the data file's, and build() can mend it because
  // the records are intact.
  EXPECT_EQ(store::error_code(), store::err::kInvalidKeyFile);
  store::CAMPER.build();
  EXPECT_EQ(store::error_code(), 0) << store::error_text();
  EXPECT_TRUE(fs::is_regular_file(dir.file("CAMPER.ALPHA.KEY")));
  store::close_all();
  // After the refusals and the rebuild the data file is byte for byte what it was at the start.
  EXPECT_EQ(testing_support::read_file(data), kept);
}

}  // namespace
