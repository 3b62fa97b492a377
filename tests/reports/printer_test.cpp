// The printer channel: a file, a command, the spooler and its fallback
// file, and the fault box with Retry, Ignore and Abort against printers
// that fail.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "reports/printer.h"
#include "reports/report_fixture.h"
#include "screen/keys.h"
#include "screen/services.h"

namespace {

namespace fs = std::filesystem;
using reports_test::ProgramEnded;
using reports_test::ReportTest;

// PICKUP of one camper, as printed: the start-up CR and page header, the
// camper's block, the closing CR and the page footer.
const std::string kPickupHead =
    "\r\n\r                    Day Camp - Campers Transportation Roster\n"
    "\rDate: ___________  M/T/W/T/F                    Circle one  Pick Up / Drop Off\n\n"
    "\r                  by                     time               name\n\n\r\r";
const std::string kPickupCamper =
    "      _______________________________  _________  M\xC3\xBCller, J\xC3\xBCrgen           \n\n\r\r";
const std::string kPickupEnd =
    "\r\n\n\n\r                               Printed JAN 15,1991\n\n\r\f\r\r";
const std::string kOneCamperPickup = kPickupHead + kPickupCamper + kPickupEnd;

class Printer : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    // Code page 437 0x81 is u with diaeresis: the printer gets UTF-8.
    add_camper({.first = "J\x81rgen", .last = "M\x81ller", .pack = 3});
  }

  // A script on its own PATH folder that appends its input to `out`.
  void make_command(const std::string& name, const fs::path& out, int exit_status = 0) {
    const fs::path bin = dir.file("bin");
    fs::create_directories(bin);
    const fs::path script = bin / name;
    std::ofstream(script) << "#!/bin/sh\n/bin/cat >> '" << out.string() << "'\nexit "
                          << exit_status << "\n";
    fs::permissions(script, fs::perms::owner_all);
  }

  void use_path(const fs::path& folder) {
    const char* old = std::getenv("PATH");
    if (!path_changed) saved_path = old ? std::optional<std::string>(old) : std::nullopt;
    path_changed = true;
    ::setenv("PATH", folder.c_str(), 1);
  }

  void TearDown() override {
    if (path_changed) {
      if (saved_path)
        ::setenv("PATH", saved_path->c_str(), 1);
      else
        ::unsetenv("PATH");
    }
    ReportTest::TearDown();
  }

  // The text of the fault box's reason line at the n-th key wait.
  std::string reason_at(std::size_t shot) const {
    return testing_support::cells(term.waits().at(shot), 10, 24, 20);
  }

  bool path_changed = false;
  std::optional<std::string> saved_path;
};

TEST_F(Printer, AFileIsAppendedToRunAfterRun) {
  screen::call("PICKUP");
  EXPECT_EQ(printed(), kOneCamperPickup);
  screen::call("PICKUP");
  EXPECT_EQ(printed(), kOneCamperPickup + kOneCamperPickup);
  EXPECT_EQ(term.beeps(), 0);
}

TEST_F(Printer, ACommandGetsEachRunAsOneJob) {
  const fs::path jobs = dir.file("jobs.out");
  use_printer("|cat >> '" + jobs.string() + "'; echo job >> '" + jobs.string() + "'");
  screen::call("PICKUP");
  screen::call("PICKUP");
  EXPECT_EQ(reports_test::read_file(jobs), kOneCamperPickup + "job\n" + kOneCamperPickup + "job\n");
}

TEST_F(Printer, CtrlEscSendsTheJobAsItStands) {
  const fs::path jobs = dir.file("jobs.out");
  use_printer("|cat > '" + jobs.string() + "'");
  term.key(screen::key::kCtrlEsc);
  screen::call("PICKUP");
  EXPECT_EQ(reports_test::read_file(jobs), kPickupHead + kPickupCamper);
}

TEST_F(Printer, UnsetGoesToTheSpoolerOnPath) {
  ::unsetenv("HOLLOW_PRINTER");
  const fs::path spooled = dir.file("spooled.out");
  make_command("lp", spooled);
  use_path(dir.file("bin"));
  screen::call("PICKUP");
  EXPECT_EQ(reports_test::read_file(spooled), kOneCamperPickup);
}

TEST_F(Printer, UnsetWithoutSpoolerAppendsToPrinterTxtInTheCurrentFolder) {
  ::unsetenv("HOLLOW_PRINTER");
  fs::create_directories(dir.file("empty"));
  use_path(dir.file("empty"));
  const fs::path old_cwd = fs::current_path();
  fs::current_path(dir.path());
  screen::call("PICKUP");
  fs::current_path(old_cwd);
  EXPECT_EQ(reports_test::read_file(dir.file("PRINTER.TXT")), kOneCamperPickup);
}

TEST_F(Printer, IgnoreDropsWhatFailsAndTheReportGoesOn) {
  use_printer(dir.file("missing/printer.out").string());
  term.keys({'x', 'i'});
  screen::call("PICKUP");
  ASSERT_EQ(term.waits().size(), 2u) << "one box, asked once for the whole run";
  EXPECT_EQ(term.beeps(), 1) << "a key other than R, I or A beeps";
  EXPECT_EQ(testing_support::cells(term.waits()[0], 9, 24, 17), "Error on Printer ");
  EXPECT_EQ(reason_at(0), "Printer off-line    ");
  EXPECT_EQ(testing_support::cells(term.waits()[0], 12, 24, 7), "Action:");
  EXPECT_EQ(testing_support::cells(term.waits()[0], 13, 26, 33), "(R)etry  - After Correcting Error");
  EXPECT_EQ(testing_support::cells(term.waits()[0], 14, 26, 33), "(I)gnore - Error is not Important");
  EXPECT_EQ(testing_support::cells(term.waits()[0], 15, 26, 28), "(A)bort  - End This Program!");
  EXPECT_EQ(term.waits()[0].cells[8][23].attr, 0x4F);
  EXPECT_FALSE(fs::exists(dir.file("missing")));
  EXPECT_EQ(term.pending(), 0u);
  EXPECT_EQ(testing_support::cells(term.shown(), 10, 24, 16), std::string(16, ' '))
      << "the box is gone";
}

TEST_F(Printer, RetrySendsTheBytesAgainOnceTheFaultIsMended) {
  const fs::path folder = dir.file("later");
  use_printer((folder / "printer.out").string());
  term.at_read = [&] {
    if (term.waits().size() == 1) fs::create_directories(folder);  // at the second wait
  };
  term.keys({'r', 'R'});
  screen::call("PICKUP");
  EXPECT_EQ(term.waits().size(), 2u);
  EXPECT_EQ(reports_test::read_file(folder / "printer.out"), kOneCamperPickup)
      << "nothing lost, nothing twice";
}

TEST_F(Printer, AFullDiskIsOutOfPaper) {
  use_printer("/dev/full");
  term.keys({'r', 'I'});
  screen::call("PICKUP");
  ASSERT_EQ(term.waits().size(), 2u);
  EXPECT_EQ(reason_at(0), "Printer out of paper");
  EXPECT_EQ(reason_at(1), "Printer out of paper");
}

// A FIFO stands for a printer that can be missing or go away while it
// prints: neither may hang or end the program.
class FifoPrinter : public Printer {
 protected:
  void SetUp() override {
    Printer::SetUp();
    fifo = dir.file("printer.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    use_printer(fifo.string());
    term.quiet_checks = 1000;  // the keys are for the box, not the keyboard check
  }
  void TearDown() override {
    close_reader();
    Printer::TearDown();
  }
  void open_reader() { reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); }
  void close_reader() {
    if (reader >= 0) ::close(reader);
    reader = -1;
  }
  std::string drain() {
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(reader, buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
    return out;
  }

  fs::path fifo;
  int reader = -1;
};

TEST_F(FifoPrinter, NobodyReadingIsOffLineAndRetryPrintsOnceItReads) {
  term.at_read = [&] { open_reader(); };  // the printer comes on while the box waits
  term.key('r');
  run(reports::PICKUP);
  ASSERT_EQ(term.waits().size(), 1u);
  EXPECT_EQ(reason_at(0), "Printer off-line    ");
  ASSERT_GE(reader, 0);
  EXPECT_EQ(drain(), kOneCamperPickup);
}

TEST_F(FifoPrinter, AReaderThatGoesAwayIsAFaultNotTheEndOfTheProgram) {
  open_reader();
  ASSERT_GE(reader, 0);
  // The reader goes away at the first keyboard check, after the camper's
  // block: the closing block finds no one reading.
  term.at_check = [&] {
    if (term.checks == 1) {
      EXPECT_EQ(drain(), kPickupHead + kPickupCamper);
      close_reader();
    }
  };
  term.key('i');
  run(reports::PICKUP);
  ASSERT_EQ(term.waits().size(), 1u);
  EXPECT_EQ(reason_at(0), "Printer off-line    ");
  EXPECT_EQ(term.checks, 2) << "the report went on to its end";
  EXPECT_EQ(term.pending(), 0u);
}

TEST_F(Printer, ACommandThatFailsAsksAtTheEndOfTheJob) {
  const fs::path jobs = dir.file("jobs.out");
  make_command("fails", jobs, 3);
  use_printer("|" + dir.file("bin/fails").string());
  term.quiet_checks = 1000;  // the keys are for the box, not the keyboard check
  term.keys({'r', 'i'});
  screen::call("PICKUP");
  ASSERT_EQ(term.waits().size(), 2u);
  EXPECT_EQ(reason_at(0), "Printer off-line    ");
  EXPECT_EQ(reports_test::read_file(jobs), kOneCamperPickup + kOneCamperPickup)
      << "Retry sent the whole job again";
}

TEST_F(Printer, CommandsThatCannotPrintAreFaults) {
  for (const char* setting : {"|false", "|/no/such/program", "|  "}) {
    term.clear_waits();
    use_printer(setting);
    term.quiet_checks = 1000;
    term.key('i');
    screen::call("PICKUP");
    EXPECT_EQ(term.waits().size(), 1u) << setting;
  }
}

TEST_F(Printer, AbortEndsTheProgram) {
  use_printer("|false");
  term.quiet_checks = 1000;
  term.key('a');
  try {
    screen::call("PICKUP");
    ADD_FAILURE() << "the program went on";
  } catch (const ProgramEnded& e) {
    EXPECT_EQ(e.status, 1);
  }
  // The next run is a fresh job with nothing of the aborted one.
  term.quiet_checks = 0;
  use_printer(printer_file.string());
  screen::call("PICKUP");
  EXPECT_EQ(printed(), kOneCamperPickup);
}

}  // namespace

namespace {

// Printers that stop taking bytes: with a short not-ready time, a FIFO whose
// reader has stopped reading and a command that neither reads nor ends.
class StalledPrinter : public FifoPrinter {
 protected:
  void SetUp() override {
    FifoPrinter::SetUp();
    term.quiet_checks = 0;
    reports::set_not_ready_time(std::chrono::milliseconds(100));
  }
  void TearDown() override {
    reports::set_not_ready_time(std::chrono::seconds(10));
    FifoPrinter::TearDown();
  }
  // More than a pipe holds.
  const std::string job_bytes = std::string(300000, 'x');
};

TEST_F(StalledPrinter, AReaderThatStopsReadingIsOffLineAndAKeyDoesNotWaitForIt) {
  open_reader();  // and never reads
  ASSERT_GE(reader, 0);
  reports::begin_print_job();
  // A key typed while the printer is slow: the write gives way at once, so
  // that the keyboard check can read it.
  term.key(screen::key::kCtrlEsc);
  reports::print_bytes(job_bytes);
  EXPECT_TRUE(term.waits().empty()) << "no box yet";
  ASSERT_TRUE(screen::key_waiting());
  EXPECT_EQ(screen::read_key(), screen::key::kCtrlEsc);
  // The end of the job waits no longer than the not-ready time, then asks.
  term.keys({'r', 'i'});
  reports::end_print_job();
  ASSERT_EQ(term.waits().size(), 3u);  // the key read above, then the box twice
  EXPECT_EQ(reason_at(1), "Printer off-line    ");
  EXPECT_EQ(reason_at(2), "Printer off-line    ");
  EXPECT_EQ(term.pending(), 0u);
}

TEST_F(StalledPrinter, ACommandThatNeverEndsIsOffLineAndIgnoreGoesOn) {
  term.quiet_checks = 1000;  // the keys are for the box, not the keyboard check
  for (const char* setting : {"|sleep 100", "|cat > /dev/null; sleep 100"}) {
    term.clear_waits();
    use_printer(setting);
    term.keys({'r', 'i'});
    screen::call("PICKUP");
    ASSERT_EQ(term.waits().size(), 2u) << setting;
    EXPECT_EQ(reason_at(0), "Printer off-line    ") << setting;
    EXPECT_EQ(reason_at(1), "Printer off-line    ") << setting;
  }
  // After Ignore the printer works as before.
  const fs::path jobs = dir.file("jobs.out");
  use_printer("|cat > '" + jobs.string() + "'");
  screen::call("PICKUP");
  EXPECT_EQ(reports_test::read_file(jobs), kOneCamperPickup);
}

// The pid a print command wrote into `file` when it started (its shell's,
// which leads the command's process group), 0 when none.
pid_t pid_in(const fs::path& file) {
  pid_t pid = 0;
  std::ifstream(file) >> pid;
  return pid;
}

// Whether a process of that pid is there (a zombie not yet reaped counts).
bool process_there(pid_t pid) { return ::kill(pid, 0) == 0; }

// A command that neither reads nor ends: keys typed while the job waits
// for it are read at once. Ctrl+Esc (F3 arrives as it) gives the job up,
// with no box, and the command is stopped; the other keys are kept, in
// order, for whatever reads keys next.
TEST_F(StalledPrinter, CtrlEscWhileACommandDoesNotEndGivesUpAtOnceAndStopsIt) {
  reports::set_not_ready_time(std::chrono::seconds(30));  // the box would come too late
  const fs::path pid_file = dir.file("command.pid");
  for (const bool takes_bytes : {true, false}) {
    SCOPED_TRACE(takes_bytes ? "the job fits the pipe" : "the command takes no byte");
    fs::remove(pid_file);
    use_printer("|echo $$ > '" + pid_file.string() + "'; exec sleep 100");
    term.clear_waits();
    term.quiet_checks = 0;
    // The keys are typed once the command runs.
    bool typed = false;
    term.at_check = [&] {
      if (!typed && pid_in(pid_file) > 0) {
        typed = true;
        term.keys({'x', screen::key::kCtrlEsc, 'y'});
      }
    };
    reports::begin_print_job();
    reports::print_bytes(takes_bytes ? std::string("one small job\r\n") : job_bytes);
    reports::end_print_job();
    term.at_check = nullptr;
    EXPECT_TRUE(typed);
    for (const screen::Display& d : term.waits())
      EXPECT_EQ(testing_support::cells(d, 10, 24, 20).find("Printer"), std::string::npos);
    ASSERT_TRUE(screen::key_waiting());
    EXPECT_EQ(screen::read_key(), 'x');
    EXPECT_EQ(screen::read_key(), 'y');
    EXPECT_FALSE(screen::key_waiting());

    // SIGTERM ends sleep; the next job reaps it.
    const pid_t pid = pid_in(pid_file);
    ASSERT_GT(pid, 0);
    for (int i = 0; i < 250 && process_there(pid); ++i) {
      ::usleep(20000);
      reports::begin_print_job();
    }
    EXPECT_FALSE(process_there(pid));
    reports::begin_print_job();
  }
}

// The program ends (Abort in the box) while a command that ignores SIGTERM
// does not end: on the way out its group gets SIGTERM, then SIGKILL, and
// nothing of it is left running.
TEST_F(StalledPrinter, TheEndOfTheProgramStopsACommandStillRunning) {
  // Forked where it stands, so that the child prints from this folder.
  GTEST_FLAG_SET(death_test_style, "fast");
  const fs::path pid_file = dir.file("command.pid");
  use_printer("|echo $$ > '" + pid_file.string() + "'; trap '' TERM; exec sleep 100");
  EXPECT_EXIT(
      {
        screen::set_end_handler(nullptr);  // the program's own end, clean-ups and all
        term.quiet_checks = 1000;
        term.key('a');
        reports::begin_print_job();
        reports::print_bytes("one small job\r\n");
        reports::end_print_job();
      },
      ::testing::ExitedWithCode(1), "");
  const pid_t pid = pid_in(pid_file);
  ASSERT_GT(pid, 0);
  for (int i = 0; i < 250 && process_there(pid); ++i) ::usleep(20000);  // the reaper of orphans
  EXPECT_FALSE(process_there(pid));
  if (process_there(pid)) ::kill(-pid, SIGKILL);
}

}  // namespace
