// The command line: what the arguments ask for, the CSV writer, the export's
// files, and the built program run without a terminal (help, version, an
// unknown argument, a lock held by a running copy, the check's status).
#include <gtest/gtest.h>

#include <sys/wait.h>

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

std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> out;
  for (auto& e : fs::recursive_directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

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
    bool raw = false;
  };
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
    if (c.command != CommandLine::kUnknown) {
      EXPECT_EQ(line.raw, c.raw);
    }
  }
}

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
  void TearDown() override { store::close_all(); }
  testing_support::TempDir dir_;
};

TEST_F(ExportTest, EachFileInFirstKeyOrderWithItsValuesShaped) {
  using store::PAC;
  using store::CPR;
  store::PACK.clear();
  PAC.PACK = 7;
  PAC.DISTRICT = "Lakes";
  PAC.CONTACTNM = "O'Hara, \"Kit\"";
  PAC.ZIP = 12345678;          // 01234-5678 on the form
  PAC.PHONE = 5551234567;      // (555)123-4567
  PAC.DATE = store::date_number(2024, 3, 9);
  PAC.TIME = 905;              // 09:05
  store::PACK.add();
  store::PACK.clear();
  PAC.PACK = 3;  // before 7 in PAC:PACKNUM; nothing entered but the number
  store::PACK.add();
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
  const std::string cols =
      ",{n},7,0,,,,,,0,,,,,,,,{d},{t},,,,,,,25,,\r\n";
  auto row = [&](const char* number, const char* last, const char* date, const char* time) {
    std::string r = std::string(",") + last + cols;
    r.replace(r.find("{n}"), 3, number);
    r.replace(r.find("{d}"), 3, date);
    r.replace(r.find("{t}"), 3, time);
    return r;
  };
  EXPECT_EQ(camper.substr(camper.find("\r\n") + 2),
            row("2", "Adams", "2001-02-03", "23:59") + row("4", "Beno\xc3\xa9t", "991340", "12") +
                row("1", "smith", "1969-03-01", "09:05") + row("3", "Smith", "", ""));
  EXPECT_EQ(camper.substr(0, camper.find(',', 10)), "CPR.FIRST,CPR.LAST");
  EXPECT_EQ(read_file(dir_.path() / "roster" / "SCHEDULE.csv").substr(0, 40),
            "SCH.SCHEDNUM,SCH.NOTE,SCH.ACT1,SCH.LOC1,");
  EXPECT_EQ(read_file(dir_.path() / "roster" / "DIST.csv"), "DIS.DISTRICT\r\n");
  EXPECT_NE(out.str().find("CAMPER.csv: 4 records"), std::string::npos) << out.str();
}

TEST_F(ExportTest, RefusesWithoutWritingAnything) {
  store::close_all();
  // Nothing to export in a folder of no record files.
  for (int i = 0; i < store::kFileCount; ++i)
    fs::remove(dir_.file(store::all_files()[i]->data_file_name()));
  std::ostringstream out, err;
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
    s[4096 + 20] ^= 0x40;
    std::ofstream(dir_.file("CAMPER.DAT"), std::ios::binary | std::ios::trunc) << s;
  }
  err.str("");
  EXPECT_EQ(app::export_files("", false, out, err), 1);
  EXPECT_EQ(err.str(), "hollowfield: CAMPER.DAT: record 1: is damaged (checksum does not match); "
                       "run hollowfield check\n");
  EXPECT_FALSE(fs::exists(dir_.file("export")));
}

// The built program, run in a folder with no terminal: input from
// /dev/null, output into files.
struct ProgramRun {
  int status;
  std::string out;
  std::string err;
};

ProgramRun run_program(const fs::path& dir, const std::string& args) {
  const fs::path program = fs::path(HOLLOW_BINARY_DIR) / "hollowfield";
  const fs::path out = dir.parent_path() / (dir.filename().string() + ".out");
  const fs::path err = dir.parent_path() / (dir.filename().string() + ".err");
  const std::string command = "cd '" + dir.string() + "' && TERM=dumb '" + program.string() +
                              "' " + args + " </dev/null >'" + out.string() + "' 2>'" +
                              err.string() + "'";
  const int raw = std::system(command.c_str());
  ProgramRun run{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_file(out), read_file(err)};
  fs::remove(out);
  fs::remove(err);
  return run;
}

TEST(Program, HelpVersionAndUnknownArgumentsTouchNoFile) {
  testing_support::TempDir dir;
  const ProgramRun help = run_program(dir.path(), "--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out, app::usage());
  for (const char* word : {"hollowfield", "export [--raw] [FOLDER]", "check", "--help, -h",
                           "HOLLOW_PRINTER", "pdf:FOLDER", "F2 for Ctrl+Enter",
                           "F3 for\nCtrl+Esc", "F4 for Ctrl+PgUp", "F5 for Ctrl+PgDn"})
    EXPECT_NE(help.out.find(word), std::string::npos) << word;
  EXPECT_EQ(help.err, "");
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
  create_all();
  store::close_all();
  const fs::path program = fs::path(HOLLOW_BINARY_DIR) / "hollowfield";
  const fs::path err = dir.path().parent_path() / (dir.path().filename().string() + ".err");
  for (const char* args : {"--help", "--version", "check", "export"}) {
    SCOPED_TRACE(args);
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

TEST(Program, ExportAndCheckTakeTheLocksAndTellTheStatus) {
  testing_support::TempDir dir;
  create_all();
  store::CAMPSIT.clear();
  store::CMP.CAMPSITE = "Oak";
  store::CAMPSIT.add();
  store::close_all();

  const ProgramRun clean = run_program(dir.path(), "check");
  EXPECT_EQ(clean.status, 0) << clean.out << clean.err;
  EXPECT_EQ(clean.out, "Checked 8 data files, 1 record, 1 key entry: no problems\n");

  // A copy of the program running in the folder holds its files' locks.
  store::CAMPER.open();
  ASSERT_EQ(store::error_code(), 0);
  for (const char* command : {"check", "export"}) {
    const ProgramRun locked = run_program(dir.path(), command);
    EXPECT_EQ(locked.status, 1) << command;
    EXPECT_EQ(locked.err, "hollowfield: CAMPER: FILE IS ALREADY LOCKED\n") << command;
  }
  EXPECT_FALSE(fs::exists(dir.file("export")));
  store::close_all();

  const ProgramRun exported = run_program(dir.path(), "export");
  EXPECT_EQ(exported.status, 0) << exported.err;
  EXPECT_EQ(read_file(dir.file("export") / "CAMPSIT.csv"), "CMP.CAMPSITE,CMP.OCCUPANCY\r\nOak,0\r\n");

  fs::remove(dir.file("CAMPER.SITE.KEY"));
  const ProgramRun damaged = run_program(dir.path(), "check");
  EXPECT_EQ(damaged.status, 1);
  EXPECT_EQ(damaged.out,
            "CAMPER.SITE.KEY: is missing; the next start rebuilds it from the records\n"
            "Checked 8 data files, 1 record, 1 key entry: 1 problem\n");
}

}  // namespace
