// What the table tests share: a fixture with fresh record files and the
// in-memory terminal (which keeps the screen of every wait for a key), stand-in forms
// registered under the real forms' names, and readers for list rows and the
// highlight bar.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "screen/backend.h"
#include "screen/cp437.h"
#include "screen/memory_terminal.h"
#include "screen/procedures.h"
#include "store/records.h"
#include "store/shared.h"
#include "store/store.h"
#include "support/records.h"
#include "support/screen_expect.h"
#include "support/stand_in.h"
#include "support/temp_dir.h"
#include "tables/browse.h"
#include "tables/tables.h"

namespace tables_test {

using testing_support::cells;

// Where a table's list lies on the display.
struct ListPlace {
  int top, left;  // display row of list row 1, display column of the bar's first cell
  int rows, width;
};

// The bar columns of list row r, blanks cut off the right.
inline std::string list_row(const screen::Display& d, const ListPlace& p, int r) {
  std::string s = cells(d, p.top + r - 1, p.left, p.width);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// All list rows, one string each.
inline std::vector<std::string> list_rows(const screen::Display& d, const ListPlace& p) {
  std::vector<std::string> rows;
  for (int r = 1; r <= p.rows; ++r) rows.push_back(list_row(d, p, r));
  return rows;
}

// The list row the bar is on (its first cell in attribute 70), 0 for none.
inline int bar_row(const screen::Display& d, const ListPlace& p) {
  int found = 0;
  for (int r = 1; r <= p.rows; ++r) {
    bool all = true;
    for (int c = p.left; c < p.left + p.width; ++c)
      if (d.cells[p.top + r - 2][c - 1].attr != 0x70) all = false;
    if (all) {
      if (found != 0) return -1;  // two bars
      found = r;
    }
  }
  return found;
}

// Compares a rectangle of the display with expected rows: characters as
// UTF-8 text, attributes as letters (b 1F, y 1E, k 0F, r 4E, w 4F, h 70).
// A failure names the display row and column.
inline void expect_screen(const screen::Display& d, int top, int left,
                          const std::vector<std::string>& text,
                          const std::vector<std::string>& attrs) {
  static const testing_support::Legend kLegend = {{'b', 0x1F}, {'y', 0x1E}, {'k', 0x0F},
                                                  {'r', 0x4E}, {'w', 0x4F}, {'h', 0x70}};
  EXPECT_TRUE(testing_support::region_is(d, top, left, text, attrs, kLegend));
}

class TableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tables::register_procedures();
    store::set_durable(false);
    store::WRK.ACTION = 0;
    store::forget_damage_told();  // each test a session of its own
    create_files();
  }

  // Creates the record files the tables list, empty.
  void create_files() {
    for (store::File* f : kFiles) {
      f->create();
      ASSERT_EQ(store::error_code(), 0) << f->name() << ": " << store::error_text();
      f->clear();
    }
  }
  // Blanks every record buffer (no start value for a lookup).
  static void clear_buffers() {
    for (store::File* f : kFiles) f->clear();
  }
  static constexpr store::File* kFiles[] = {&store::PACK,     &store::CAMPER,  &store::DIST,
                                            &store::CAMPSIT,  &store::POSITION, &store::GENINFO,
                                            &store::SCHEDULE};
  // Starts again with empty files, for the next case of a table.
  void recreate_files() {
    store::close_all();
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      std::filesystem::remove_all(entry.path());
    create_files();
    term.clear_waits();
    term.reset_beeps();
  }
  // Registers a stand-in form under `name`: the test's lambda runs when
  // the table calls the form's name.
  void form(const char* name, std::function<void()> body) {
    form_ = {.body = std::move(body)};
    testing_support::register_stand_in(name, form_);
  }

  // Runs a procedure with the queued keys; true when it returned before the
  // keys ran out (false: it was still waiting for a key).
  bool run(const char* name) { return testing_support::run_procedure(name); }

  // The screen the last key was pressed on, or the one the table waited on
  // when the keys ran out.
  const screen::Display& last_wait() const { return term.waits().back(); }

  testing_support::StandIn form_;
  testing_support::TempDir dir;
  // A fresh screen state, the terminal installed, end_program() throwing
  // testing_support::ProgramEnded; procedures cleared at both ends.
  testing_support::ScreenSession session;
  screen::MemoryTerminal& term = session.term;
};

// Records on file ------------------------------------------------------------

using testing_support::add_activity;
using testing_support::add_camper;
using testing_support::add_district;
using testing_support::add_pack;
using testing_support::add_position;
using testing_support::add_schedule;
using testing_support::add_shelter;
using testing_support::add_staff;

// Campers "L01" ... with last names that sort in number order, first name
// "F", registration numbers 1 up.
inline void add_numbered_campers(int count) {
  char last[16];
  for (int i = 1; i <= count; ++i) {
    std::snprintf(last, sizeof last, "L%02d", i);
    add_camper({.first = "F", .last = last, .number = i});
  }
}

// The list row text of a numbered camper: "F L07" in the name column.
inline std::string numbered_row(int i) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%02d", i);
  return " F L" + std::string(digits) + std::string(21, ' ') + "000";
}

constexpr ListPlace kAppsList{.top = 5, .left = 12, .rows = 17, .width = 58};

}  // namespace tables_test
