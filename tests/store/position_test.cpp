// The reading position, case by case: set_order, next, previous, skip,
// end_of_file, beginning_of_file, and how get/add/put/remove leave it.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "store/records.h"
#include "store/store.h"
#include "support/temp_dir.h"

using namespace store;

namespace {

// Runs a script over CAMPSIT holding the sites "01".."nn" (CMP:ALPHA order):
//   S start of the key      Bv set order from the buffer value v
//   Kn skip n               N next, P previous: the site read, or the code
//   E end_of_file, F beginning_of_file: "eof"/"bof" when true, else "-"
//   Gv get by key (no output)   D remove the current record
//   Av add site v          Uv change the current record's site to v
//   R record order from the start
std::string run(int n, const std::string& script) {
  testing_support::TempDir dir;
  CAMPSIT.create();
  if (error_code()) return "create failed";
  for (int i = 1; i <= n; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "%02d", i);
    CAMPSIT.clear();
    CMP.CAMPSITE = name;
    CAMPSIT.add();
  }
  std::istringstream in(script);
  std::string token, out;
  auto emit = [&](const std::string& s) { out += (out.empty() ? "" : " ") + s; };
  auto read_result = [&]() {
    emit(error_code() ? std::to_string(error_code()) : CMP.CAMPSITE.trimmed());
  };
  while (in >> token) {
    char op = token[0];
    std::string arg = token.substr(1);
    switch (op) {
      case 'S': CAMPSIT.set_order(CMP_ALPHA); break;
      case 'R': CAMPSIT.set_order(); break;
      case 'B':
        CAMPSIT.clear();
        CMP.CAMPSITE = arg;
        CAMPSIT.set_order(CMP_ALPHA, kFromBuffer);
        break;
      case 'K': CAMPSIT.skip(std::stol(arg)); break;
      case 'N': CAMPSIT.next(); read_result(); break;
      case 'P': CAMPSIT.previous(); read_result(); break;
      case 'E': emit(CAMPSIT.end_of_file() ? "eof" : "-"); break;
      case 'F': emit(CAMPSIT.beginning_of_file() ? "bof" : "-"); break;
      case 'G':
        CAMPSIT.clear();
        CMP.CAMPSITE = arg;
        CAMPSIT.get(CMP_ALPHA);
        if (error_code()) emit("get " + std::to_string(error_code()));
        break;
      case 'D':
        CAMPSIT.remove();
        if (error_code()) emit("remove " + std::to_string(error_code()));
        break;
      case 'A':
        CAMPSIT.clear();
        CMP.CAMPSITE = arg;
        CAMPSIT.add();
        break;
      case 'U':
        CMP.CAMPSITE = arg;
        CAMPSIT.put();
        if (error_code()) emit("put " + std::to_string(error_code()));
        break;
    }
  }
  CAMPSIT.close();
  return out;
}

struct Case {
  int records;
  const char* script;
  const char* expected;
};

const Case kCases[] = {
    // At the start: next reads the first, previous the last.
    {10, "S N", "01"},
    {10, "S P", "10"},
    {10, "S E F", "- -"},
    {0, "S E F N P", "eof bof 33 33"},
    // skip(+k) from the start passes the first k entries.
    {10, "S K3 N", "04"},
    {10, "S K3 P", "02"},
    {10, "S K1 F", "bof"},
    // skip(-k) from the start: next reads the k-th entry from the end.
    {10, "S K-3 N", "08"},
    {10, "S K-3 P", "06"},
    {10, "S K-1 N", "10"},
    {10, "S K-9 F N", "bof 02"},
    {10, "S K-10 F N", "bof 01"},
    {10, "S K-25 F E N", "bof - 01"},
    // A skip stops at the ends: on the last entry, or before the first.
    {10, "S K20 E N", "eof 33"},
    {10, "S K20 P", "09"},
    {10, "S N K-5 F N", "01 bof 01"},
    {10, "S K5 K-2 N", "04"},
    {10, "S K5 K0 N", "06"},
    {0, "S K5 E F", "eof bof"},
    {0, "S K-5 E F", "eof bof"},
    // On an entry: next and previous step from it.
    {10, "S N N N P P", "01 02 03 02 01"},
    {10, "S N P", "01 33"},
    {10, "S P N", "10 33"},
    {10, "S P E", "10 eof"},
    {1, "S N E F", "01 eof bof"},
    // Before a value: next reads the first entry not below it, previous the
    // last below; skip(-1) lands on that last entry below.
    {10, "B05 N", "05"},
    {10, "B05 P", "04"},
    {10, "B05 K-1 N", "05"},
    {10, "B05 K2 N", "07"},
    {10, "B055 N", "06"},
    {10, "B055 P", "05"},
    {10, "B99 E F P", "eof - 10"},
    {10, "B00 F E N", "bof - 01"},
    {10, "B05 F E", "- -"},
    // Page moves as the browse table makes them (page of 4).
    {10, "S K-4 N N N N E", "07 08 09 10 eof"},
    {3, "S K-4 F N N N E", "bof 01 02 03 eof"},
    {10, "S K3 E K-3 N", "- 01"},
    {10, "B09 N K-1 K3 E", "09 eof"},
    // Removing the record the position rests on leaves a hole there.
    {10, "S N N N D N", "01 02 03 04"},
    {10, "S N N N D P", "01 02 03 02"},
    {10, "S N N N D K-1 N", "01 02 03 04"},
    {10, "S N N N D K1 N", "01 02 03 05"},
    {10, "S P D E P", "10 eof 09"},
    {10, "S N D F N", "01 bof 02"},
    {1, "S N D E F N", "01 eof bof 33"},
    // get, add and put do not move the position.
    {10, "S N G07 N", "01 02"},
    {10, "S K2 G07 D N", "03"},
    {10, "S N N A025 N", "01 02 025"},
    {10, "S N N A015 P", "01 02 015"},
    {10, "S N N U99 N", "01 02 03"},
    {10, "S N N U99 S P", "01 02 99"},
    {10, "G05 N", "01"},
    // Record order.
    {5, "R N N K1 N P", "01 02 04 03"},
    {5, "R K-2 N", "04"},
    {5, "R P", "05"},
    {5, "R N N D N", "01 02 03"},
    {5, "R K9 E N", "eof 33"},
    {0, "R E F N", "eof bof 33"},
};

TEST(ReadingPosition, TableOfCases) {
  for (const Case& c : kCases)
    EXPECT_EQ(run(c.records, c.script), c.expected)
        << c.records << " records, script \"" << c.script << "\"";
}

// Duplicates: the position is on one entry of a run of equal values, and
// steps through them one by one.
TEST(ReadingPosition, StepsThroughDuplicatesOneByOne) {
  testing_support::TempDir dir;
  CAMPSIT.create();
  for (int i = 1; i <= 5; ++i) {
    CAMPSIT.clear();
    CMP.CAMPSITE = i == 3 ? "B" : "A";
    CMP.OCCUPANCY = i;
    CAMPSIT.add();
  }
  CAMPSIT.set_order(CMP_ALPHA);
  std::string walk;
  CAMPSIT.skip(2);
  CAMPSIT.next();
  walk += std::to_string(CMP.OCCUPANCY.get());
  CAMPSIT.previous();
  walk += std::to_string(CMP.OCCUPANCY.get());
  CAMPSIT.remove();  // the second "A"
  CAMPSIT.next();
  walk += std::to_string(CMP.OCCUPANCY.get());
  CAMPSIT.skip(-1);
  CAMPSIT.next();
  walk += std::to_string(CMP.OCCUPANCY.get());
  EXPECT_EQ(walk, "4244");  // A1 A2 A4 A5 B3 in order
  CAMPSIT.clear();
  CMP.CAMPSITE = "a";
  CAMPSIT.set_order(CMP_ALPHA, kFromBuffer);
  CAMPSIT.next();
  EXPECT_EQ(CMP.OCCUPANCY.get(), 1);
}

}  // namespace

// Set order at a record: among equal values, next() reads that very record
// and skip(-1) lands on the entry before it; the value is the buffer's.
TEST(ReadingPosition, SetOrderAtOneRecordAmongEqualValues) {
  testing_support::TempDir dir;
  CAMPSIT.create();
  Position slots[6] = {};
  for (int i = 1; i <= 5; ++i) {
    CAMPSIT.clear();
    CMP.CAMPSITE = i == 5 ? "B" : "a";  // four equal values, then another
    CMP.OCCUPANCY = i;
    CAMPSIT.add();
    slots[i] = CAMPSIT.position();
  }
  struct Case {
    int record;
    long skip;
    int read;  // occupancy read by next(), 0 for none
  } cases[] = {{1, 0, 1}, {3, 0, 3}, {4, 0, 4}, {3, -1, 3}, {4, -2, 3}, {1, -1, 1}, {5, 0, 5},
               {5, -1, 5}};
  for (const Case& c : cases) {
    CAMPSIT.get(slots[c.record]);
    CAMPSIT.set_order(CMP_ALPHA, slots[c.record]);
    ASSERT_EQ(error_code(), 0);
    if (c.skip != 0) {
      CAMPSIT.skip(c.skip);
      CAMPSIT.next();  // from the entry the skip landed on, the one after it
    } else {
      CAMPSIT.next();
    }
    EXPECT_EQ(CMP.OCCUPANCY.get(), c.read) << "record " << c.record << " skip " << c.skip;
  }
  // A skip back from the first of the equal values stands before the first entry.
  CAMPSIT.get(slots[1]);
  CAMPSIT.set_order(CMP_ALPHA, slots[1]);
  CAMPSIT.skip(-1);
  EXPECT_TRUE(CAMPSIT.beginning_of_file());
}
