// The declarations of the files and keys, clearing a buffer, and the date
// and time numbers with their pictures.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "store/records.h"
#include "store/schema.h"
#include "store/store.h"

using namespace store;

namespace {

// Each file's keys are joined into one string, so a single comparison settles their number, order,
// names and uniqueness.
TEST(Declarations, FilesAndKeysAsTheSystemNamesThem) {
  struct FileCase {
    File* file;
    const char* name;
    const char* data_file;
    const char* prefix;
    std::size_t length;
    // Key names hold a colon themselves, so only a final :U marks a unique key; one that allows
    // duplicates has no suffix.
    const char* keys;  // "name:unique" separated by blanks
  } cases[] = {
      {&PACK, "PACK", "PACK.DAT", "PAC", 124, "PAC:PACKNUM:U PAC:DISTSORT PAC:RECIEVED"},
      {&STAFFER, "STAFFER", "STAFFER.DAT", "STF", 169, "STF:STFALPHA STF:NUMERICAL STF:ASSIGNMENT"},
      {&CAMPER, "CAMPER", "CAMPER.DAT", "CPR", 281,
       "CPR:ALPHA CPR:COLOR CPR:NUMERIC CPR:REGNUM:U CPR:SCHED CPR:SITE"},
      {&DIST, "DIST", "DIST.DAT", "DIS", 20, "DIS:ALPHA:U"},
      {&CAMPSIT, "CAMPSIT", "CAMPSIT.DAT", "CMP", 22, "CMP:ALPHA"},
      {&POSITION, "POSITION", "POSITION.DAT", "POS", 17, "POS:ALPHA"},
      {&GENINFO, "GENINFO", "GENINFO.DAT", "GEN", 61, "GEN:ALPHA GEN:FLAGS GEN:NAME GEN:LOC"},
      {&SCHEDULE, "SCHEDULE", "SCHEDULE.DAT", "SCH", 623, "SCH:NUMERIC"},
  };
  // The rows are matched to all_files() by position, so the table needs one row per file in that
  // same order.
  for (int i = 0; i < kFileCount; ++i) {
    const FileCase& c = cases[i];
    EXPECT_EQ(all_files()[i], c.file);
    EXPECT_EQ(c.file->index(), i);
    EXPECT_STREQ(c.file->name(), c.name);
    EXPECT_STREQ(c.file->data_file_name(), c.data_file);
    EXPECT_STREQ(c.file->prefix(), c.prefix);
    EXPECT_EQ(c.file->record_length(), c.length);
    std::string keys;
    for (int k = 0; k < c.file->key_count(); ++k) {
      Key& key = c.file->key(k);
      EXPECT_EQ(&key.file(), c.file);
      keys += std::string(k ? " " : "") + key.name() + (key.unique() ? ":U" : "");
    }
    EXPECT_EQ(keys, c.keys);
  }
  // Addresses are compared, so the named key must be the very object in the file's list: ALPHA 0,
  // COLOR 1, NUMERIC 2, REGNUM 3.
  EXPECT_EQ(&CPR_REGNUM, &CAMPER.key(3));
  // CPR lies over the file's own buffer, so a field set through it is changed in the record
  // itself.
  EXPECT_EQ(CPR.LAST.bytes, reinterpret_cast<char*>(CAMPER.buffer()) + 10);
}

TEST(Declarations, ClearBlanksTextAndZeroesNumbers) {
  // 0x55 is neither a blank nor a zero, so a field that clear() passed over would show.
  std::memset(&CPR, 0x55, sizeof CPR);
  CAMPER.clear();
  EXPECT_TRUE(CPR.LAST.blank());
  EXPECT_TRUE(CPR.CAMPSITE.blank());
  EXPECT_EQ(CPR.CAMPERNUM.get(), 0);
  EXPECT_EQ(CPR.AMOUNT.get(), 0);
  EXPECT_EQ(CPR.PHONE.bytes[6], 0);
  std::memset(&SCH, 0, sizeof SCH);
  SCHEDULE.clear();
  EXPECT_TRUE(SCH.PERIOD[store::kPeriods - 1].LOC.blank());  // LOC15, the last byte of the record
  EXPECT_TRUE(SCH.SCHEDNUM.blank());
}

// Key bytes of a text field: every byte value at every place of a field
// long enough to be folded eight bytes at a time and byte by byte.
TEST(Declarations, KeyBytesFoldOnlyAToZWhereverTheyStand) {
  const auto& def = schema::file_def(CAMPSIT.index());
  const auto& key = def.keys[0];  // CMP:ALPHA, the 20 bytes of CMP:CAMPSITE
  // Must stop the test when it fails: out below has room for just 20 bytes.
  ASSERT_EQ(schema::key_bytes(def, key), 20u);
  for (int b = 0; b < 256; ++b) {
    for (int at = 0; at < 20; ++at) {
      unsigned char record[22];
      // Neighbours differ from the tested byte and may be letters too: with b = 97 ('a'), place 7
      // gets (97 + 259) & 0xFF = 100, 'd'.
      for (int i = 0; i < 22; ++i) record[i] = static_cast<unsigned char>((b + 37 * i) & 0xFF);
      record[at] = static_cast<unsigned char>(b);
      std::uint8_t out[20];
      schema::normalise(def, key, record, out);
      // The whole key is compared, since folding several bytes at once could spoil a neighbour of
      // the tested byte.
      for (int i = 0; i < 20; ++i) {
        unsigned char in = record[i];
        // Bytes above 127 stay as they are, even 0xE1, which is 'a' with the high bit set.
        unsigned char want = in >= 'a' && in <= 'z' ? static_cast<unsigned char>(in - 32) : in;
        ASSERT_EQ(out[i], want) << "byte " << int(in) << " at " << i;
      }
    }
  }
}

TEST(DateTime, NumbersAndPictures) {
  // Dates are day counts from 28 December 1800, so 1 January 1801 is 4.
  EXPECT_EQ(date_number(1800, 12, 28), 0);
  EXPECT_EQ(date_number(1801, 1, 1), 4);
  const std::int64_t jan15 = date_number(1991, 1, 15);
  struct DateCase {
    const char* yymmdd;
    std::int64_t number;
  } dates[] = {
      {"910115", jan15},
      {"960229", date_number(1996, 2, 29)},
      // Two-digit years: 69 to 99 in the 1900s, 00 to 68 in the 2000s.
      {"000229", date_number(2000, 2, 29)},
      {"000301", date_number(2000, 3, 1)},
      {"260615", date_number(2026, 6, 15)},
      {"680229", date_number(2068, 2, 29)},
      {"690101", date_number(1969, 1, 1)},
      {"690229", 0},  // 1969 was no leap year
      {"991231", date_number(1999, 12, 31)},
      {"911301", 0},
      {"910132", 0},
      {"910100", 0},
      {"9101", 0},
      {"91a115", 0},
      {"", 0},
  };
  // Zero means refused. It cannot be mistaken for a date here, as two-digit years reach only 1969
  // to 2068.
  for (const DateCase& c : dates) EXPECT_EQ(date_from_yymmdd(c.yymmdd), c.number) << c.yymmdd;
  EXPECT_EQ(date_to_yymmdd(jan15), "910115");
  EXPECT_EQ(date_to_yymmdd(date_number(2026, 6, 15)), "260615");
  // Zero is shown as no date, not as the day it counts from, which would give 001228.
  EXPECT_EQ(date_to_yymmdd(0), "000000");
  int y, m, d;
  date_parts(jan15, y, m, d);
  EXPECT_EQ(y * 10000 + m * 100 + d, 19910115);
  date_parts(date_number(2024, 2, 29), y, m, d);
  EXPECT_EQ(y * 10000 + m * 100 + d, 20240229);

  // Times count hundredths of a second from midnight plus 1, leaving 0 for no time: 23:59 is 1439
  // * 6000 + 1 = 8634001.
  EXPECT_EQ(time_number(0, 0), 1);
  EXPECT_EQ(time_number(23, 59), 8634001);
  struct TimeCase {
    const char* hhmm;
    std::int64_t number;
  } times[] = {{"0000", 1}, {"2359", 8634001}, {"1305", time_number(13, 5)},
               {"2400", 0}, {"1260", 0},       {"12:0", 0}, {"123", 0}};
  for (const TimeCase& c : times) EXPECT_EQ(time_from_hhmm(c.hhmm), c.number) << c.hhmm;
  // Seconds are dropped, not rounded: 13:05:30.50 stays 1305.
  EXPECT_EQ(time_to_hhmm(time_number(13, 5, 30, 50)), "1305");
  EXPECT_EQ(time_to_hhmm(8634001), "2359");
  // No time has the same picture as midnight, so reading 0000 back gives 1, not 0.
  EXPECT_EQ(time_to_hhmm(0), "0000");

  EXPECT_GT(today(), date_number(2020, 1, 1));
  std::int64_t now = clock_time();
  EXPECT_GE(now, 1);
  // The upper bound is the last hundredth of the day, 8640000.
  EXPECT_LE(now, time_number(23, 59, 59, 99));
}

}  // namespace

namespace store {
namespace {

// The schedule's fields as declared from its period table: the number, the
// note, then ACT1, LOC1 ... ACT15, LOC15, alternating every 20 bytes.
TEST(Declarations, ScheduleFieldsComeFromThePeriodTable) {
  const schema::FileDef& def = schema::file_def(SCHEDULE.index());
  // Two fields and 15 pairs make 32; the loop below indexes up to 31, so a shorter table must stop
  // here.
  ASSERT_EQ(def.field_count, 32);
  EXPECT_STREQ(def.fields[0].name, "SCHEDNUM");
  EXPECT_STREQ(def.fields[1].name, "NOTE");
  for (int n = 1; n <= kPeriods; ++n) {
    const schema::FieldDef& act = def.fields[2 * n];
    const schema::FieldDef& loc = def.fields[2 * n + 1];
    EXPECT_EQ(act.name, "ACT" + std::to_string(n));
    EXPECT_EQ(loc.name, "LOC" + std::to_string(n));
    // The number and note fill the first 23 bytes. Period 15 has ACT at 583 and LOC at 603, ending
    // at 623, the record length.
    EXPECT_EQ(act.offset, 23 + 40 * (n - 1)) << n;
    EXPECT_EQ(loc.offset, 43 + 40 * (n - 1)) << n;
    EXPECT_EQ(act.bytes, 20);
    // Ties the struct's layout to the table: padding or a moved member in SCH would make the two
    // disagree.
    EXPECT_EQ(reinterpret_cast<const unsigned char*>(SCH.PERIOD[n - 1].LOC.bytes) -
                  reinterpret_cast<const unsigned char*>(&SCH),
              loc.offset);
  }
}

}  // namespace
}  // namespace store
