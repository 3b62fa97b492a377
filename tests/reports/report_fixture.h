// What the report tests share: a terminal that can hold keys back from the
// keyboard check and act at each key wait, a fixture with fresh record files,
// a fixed clock, the printer pointed at a file, and helpers to add records.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "reports/report_engine.h"
#include "reports/reports.h"
#include "screen/backend.h"
#include "screen/memory_terminal.h"
#include "screen/procedures.h"
#include "screen/services.h"
#include "store/records.h"
#include "store/shared.h"
#include "store/store.h"
#include "support/files.h"
#include "support/records.h"
#include "support/screen_expect.h"
#include "support/temp_dir.h"

namespace reports_test {

using testing_support::ProgramEnded;

// The in-memory terminal with three additions: key_waiting() can answer
// "no" for its first `quiet_checks` calls (so that a queued key reaches a
// later keyboard check), `at_check` runs at every keyboard check, and
// `at_read` runs at every wait for a key, before that wait's display is kept
// in waits().
class ProbeTerminal : public screen::MemoryTerminal {
 public:
  int read_key() override {
    if (at_read) at_read();
    return MemoryTerminal::read_key();
  }
  bool key_waiting() override {
    ++checks;
    if (at_check) at_check();
    if (quiet_checks > 0) {
      --quiet_checks;
      return false;
    }
    return MemoryTerminal::key_waiting();
  }
  std::function<void()> at_read;
  std::function<void()> at_check;  // runs at every keyboard check
  int quiet_checks = 0;
  int checks = 0;
};

// 15 January 1991, 1:05 PM: the clock of every test unless it sets another.
inline std::int64_t fixed_today() { return store::date_number(1991, 1, 15); }
inline std::int64_t fixed_time() { return store::time_number(13, 5); }

using testing_support::add_activity;
using testing_support::add_pack;
using testing_support::add_schedule;
using testing_support::add_shelter;
using testing_support::add_staff;
using testing_support::read_file;

class ReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    screen::reset();
    screen::install(&term);
    screen::set_end_handler(&testing_support::end_by_throwing);
    screen::clear_procedures();
    reports::register_procedures();
    store::set_durable(false);
    store::WRK.ACTION = 0;
    store::WRK.PACK = 0;
    store::WRK.SHELTER.clear();
    store::WRK.SCHEDULE.clear();
    for (store::File* f : store_files()) {
      f->create();
      ASSERT_EQ(store::error_code(), 0) << f->name() << ": " << store::error_text();
    }
    reports::set_clock(fixed_today, fixed_time);
    printer_file = dir.file("printer.out");
    use_printer(printer_file.string());
  }

  void TearDown() override {
    reports::set_clock(nullptr, nullptr);
    if (saved_printer)
      ::setenv("HOLLOW_PRINTER", saved_printer->c_str(), 1);
    else
      ::unsetenv("HOLLOW_PRINTER");
    screen::install(nullptr);
    screen::clear_procedures();
  }

  static std::vector<store::File*> store_files() {
    return {&store::PACK, &store::CAMPER, &store::CAMPSIT, &store::SCHEDULE};
  }

  void use_printer(const std::string& setting) { ::setenv("HOLLOW_PRINTER", setting.c_str(), 1); }

  std::string printed() const { return read_file(printer_file); }

  // A camper; registration number 0 takes the next one.
  void add_camper(testing_support::CamperFields c) {
    if (c.number == 0) c.number = ++next_number;
    testing_support::add_camper(c);
  }

  // Runs a procedure that must not wait for more keys than were queued.
  void run(screen::Procedure procedure) {
    try {
      procedure();
    } catch (const screen::ScriptExhausted&) {
      ADD_FAILURE() << "still waiting for a key when the script ran out";
    }
  }

  testing_support::TempDir dir;
  ProbeTerminal term;
  std::filesystem::path printer_file;
  int next_number = 0;

 private:
  std::optional<std::string> saved_printer = [] {
    const char* v = std::getenv("HOLLOW_PRINTER");
    return v ? std::optional<std::string>(v) : std::nullopt;
  }();
};

}  // namespace reports_test
