// The import of CSV files: the CSV reader, the forms values may come in,
// bad files and what the import says of them, all or nothing, running the
// same import twice or after a kill, the locks, the template, the dry run,
// the progress line and the round trip with export.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/csv_read.h"
#include "app/import.h"
#include "app/import_values.h"
#include "store/check.h"
#include "store/checksum.h"
#include "store/format.h"
#include "store/records.h"
#include "store/store.h"
#include "support/files.h"
#include "support/records.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

// Makes the parent folder first, so a test can write into "in" without setting it up. Binary mode
// keeps "\r\n" and bytes above 0x7F as given. The stream is a temporary, closed at the end of the
// statement, so the file is complete when this returns.
void write(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

// Every file of a folder and its bytes.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
  // Looks at the top level alone and skips what is not a regular file. The "in" folder with the
  // CSV files is therefore left out, and a test may rewrite its input between two snapshots.
  // Comparing two of these maps finds files added or gone as well as bytes changed.
  std::map<std::string, std::string> out;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.is_regular_file()) out[e.path().filename().string()] = testing_support::read_file(e.path());
  return out;
}

// A failed ASSERT returns from this helper, not from the test that called it. The failure is still
// recorded against that test.
void create_all() {
  for (int i = 0; i < store::kFileCount; ++i) {
    store::all_files()[i]->create();
    ASSERT_EQ(store::error_code(), 0) << store::error_text();
  }
}

// The records of a file in first-key order, as bytes.
std::vector<std::string> records_of(const store::File& file) {
  // Locks the folder, has the reader work out the order of the file, then walks the records in
  // that order. The checks are EXPECT and not ASSERT because ASSERT needs a function that returns
  // void; after a failure the caller gets what was gathered so far.
  store::FolderReader reader;
  const store::File* refused = nullptr;
  EXPECT_EQ(reader.lock_all(refused), 0);
  std::vector<std::string> out;
  std::string why;
  EXPECT_EQ(reader.order(file, why), 0) << why;
  EXPECT_EQ(reader.each_record(file,
                               [&](const std::uint8_t* r) {
                                 // Copied by length and not as a C string, so zero bytes inside a
                                 // record are kept, and the copy does not depend on the reader's
                                 // memory after the call.
                                 out.emplace_back(r, r + file.record_length());
                                 return 0;
                               },
                               why),
            0)
      << why;
  return out;
}

// What one import inside the test process gave back: its status and the two texts it wrote.
// ProgramRun below holds the same for the built program.
struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// Calls the import directly, with string streams in place of the terminal, so messages can be
// compared whole. It runs in the test's own process; tests that need a second process use
// run_program or fork.
Outcome import(std::vector<std::string> paths, bool dry_run = false) {
  std::ostringstream out, err;
  const int status = app::import_files({.paths = paths, .dry_run = dry_run}, out, err);
  return {status, out.str(), err.str()};
}

// ---------------------------------------------------------------------------

TEST(CsvReader, RecordsFieldsAndTheLinesTheyBeginOn) {
  const struct {
    // Some literals are split in two, as "\xBF" "a,b", because a hex escape runs on over every hex
    // digit after it and would swallow the "a".
    const char* text;
    std::vector<std::vector<std::string>> records;
    std::vector<int> lines;
    const char* error;
  } cases[] = {
      {"a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}, {1, 2}, ""},
      {"\xEF\xBB\xBF" "a,b\nc,d", {{"a", "b"}, {"c", "d"}}, {1, 2}, ""},
      {"\"x, \"\"y\"\"\",\"one\r\ntwo\"\r\nz,\r\n", {{"x, \"y\"", "one\r\ntwo"}, {"z", ""}}, {1, 3}, ""},
      {"a\rb\n\nc", {{"a"}, {"b"}, {""}, {"c"}}, {1, 2, 3, 4}, ""},
      {"a,\"b\nc", {}, {}, "a quoted field begun here is not closed"},
      {"a\n\"b\"c,d\n", {{"a"}}, {1}, "text follows the closing quote of a field"},
      {"\xEF\xBB" "a", {}, {}, "begins with a broken byte-order mark"},
  };
  for (const auto& c : cases) {
    std::istringstream in(c.text);
    app::csv::Reader reader(in);
    std::vector<std::vector<std::string>> got;
    std::vector<int> lines;
    std::vector<std::string> fields;
    // next() returns false at the end of the text and at a fault alike, so error() has to be asked
    // after the loop to tell the two apart.
    while (reader.next(fields)) {
      got.push_back(fields);
      lines.push_back(reader.line());
    }
    EXPECT_EQ(got, c.records) << c.text;
    EXPECT_EQ(lines, c.lines) << c.text;
    EXPECT_EQ(reader.error(), c.error) << c.text;
  }
}

// The write pass finds a CSV file unchanged by reading it to its end
// unparsed: that must give the checksum the parsing read gave, whatever
// part of the file was parsed first and however many buffers it fills.
TEST(CsvReader, ReadingOnUnparsedGivesTheChecksumOfEveryByte) {
  // The 20-byte header and 20000 rows of 14 to 18 bytes make about 349,000 bytes, so the reader is
  // tested well beyond a short text. The quoted commas make parsing differ from plain reading.
  std::string text = "CPR.LAST,CPR.FIRST\r\n";
  for (int i = 0; i < 20000; ++i) text += "Name" + std::to_string(i) + ",\"A, B\"\r\n";
  const std::uint32_t whole = store::crc32c(text.data(), text.size(), 0);
  // 0 parses nothing, 1 parses the header, and 5000 stops partway through the rows. In the last
  // two the reader may already hold bytes it has not parsed, which the checksum must count once,
  // neither skipped nor doubled.
  for (int parsed : {0, 1, 5000}) {
    std::istringstream in(text);
    app::csv::Reader reader(in);
    std::vector<std::string> fields;
    for (int i = 0; i < parsed; ++i) ASSERT_TRUE(reader.next(fields));
    reader.skip_to_end();
    EXPECT_EQ(reader.checksum(), whole) << parsed;
  }
  std::istringstream in(text);
  app::csv::Reader reader(in);
  std::vector<std::string> fields;
  // The other way to the end: every record parsed and no skip_to_end(). It must give the same
  // checksum, or an unchanged file would look changed between the two passes.
  while (reader.next(fields)) {
  }
  EXPECT_EQ(reader.checksum(), whole);
}

TEST(ImportValues, TheFormsExportAndSpreadsheetsWrite) {
  using namespace app::values;
  std::int64_t n = 0;
  // ZIP codes are held as one nine-digit number. "01234-5678" becomes 12345678, its leading zero
  // implied, and "12345" is taken as 12345-0000, giving 123450000. For telephones a leading 1 is
  // dropped only from eleven digits: "15551234567" gives 5551234567, while the ten digits of
  // "2555123456" stay as they are.
  const struct {
    const char* v;
    bool ok;
    std::int64_t n;
  } zips[] = {{"01234-5678", true, 12345678}, {"012345678", true, 12345678},
              {"12345", true, 123450000},     {"1234", false, 0},
              {"1234-56789", false, 0},       {"12345-678a", false, 0}},
    phones[] = {{"(555)123-4567", true, 5551234567}, {"555.123.4567", true, 5551234567},
                {"+1 555 123 4567", true, 5551234567}, {"5551234567", true, 5551234567},
                {"555-1234", false, 0},               {"555 123 4567 x2", false, 0},
                {"2555123456", true, 2555123456},     {"15551234567", true, 5551234567}},
    amounts[] = {{"$25", true, 25}, {"25.00", true, 25}, {"$ 25.0", true, 25}, {"999", true, 999},
                 {"12.50", false, 0}, {"1000", false, 0}, {"-5", false, 0}, {"$", false, 0}};
  for (const auto& c : zips) {
    EXPECT_EQ(zip(c.v, n), c.ok) << c.v;
    // The number is compared only for an accepted value, so these tests ask nothing of what a
    // refused one leaves in n.
    if (c.ok) {
      EXPECT_EQ(n, c.n) << c.v;
    }
  }
  for (const auto& c : phones) {
    EXPECT_EQ(phone(c.v, n), c.ok) << c.v;
    if (c.ok) {
      EXPECT_EQ(n, c.n) << c.v;
    }
  }
  for (const auto& c : amounts) {
    // The 3 is the number of digits the amount may have: "999" passes and "1000" does not. Cents
    // are accepted only when they are zero, so "25.00" is 25 and "12.50" is refused, not rounded.
    EXPECT_EQ(amount(c.v, 3, n), c.ok) << c.v;
    if (c.ok) {
      EXPECT_EQ(n, c.n) << c.v;
    }
  }
  // With slashes the month comes first, so "12/31/1999" is good and "13/1/2000" is not. Days are
  // checked against the calendar: February 29 passes in 2024 and fails in 2023. A two-digit year
  // is refused.
  const struct {
    const char* v;
    bool ok;
    // Year, month and day for the dates; hour and minute for the times, where c is not looked at.
    // On the twelve-hour clock "12:05 AM" is 0:05, "12:30 PM" stays 12:30 and "1:00 pm" is 13:00.
    // Seconds pass only as ":00".
    int a, b, c;
  } dates[] = {{"2024-03-09", true, 2024, 3, 9}, {"3/9/2024", true, 2024, 3, 9},
               {"2024-2-29", true, 2024, 2, 29}, {"2023-02-29", false, 0, 0, 0},
               {"12/31/1999", true, 1999, 12, 31}, {"13/1/2000", false, 0, 0, 0},
               {"3/9/24", false, 0, 0, 0},                {"2024-03-09x", false, 0, 0, 0}},
    times[] = {{"09:05", true, 9, 5, 0},     {"9:05", true, 9, 5, 0},     {"23:59", true, 23, 59, 0},
               {"12:05 AM", true, 0, 5, 0},  {"12:30 PM", true, 12, 30, 0}, {"1:00 pm", true, 13, 0, 0},
               {"9:05:00", true, 9, 5, 0},   {"24:00", false, 0, 0, 0},          {"13:00 PM", false, 0, 0, 0},
               {"9:5", false, 0, 0, 0},            {"9:05:30", false, 0, 0, 0},        {"0905", false, 0, 0, 0}};
  for (const auto& c : dates) {
    int y = 0, m = 0, d = 0;
    EXPECT_EQ(date(c.v, y, m, d), c.ok) << c.v;
    if (c.ok) {
      EXPECT_EQ(std::vector<int>({y, m, d}), std::vector<int>({c.a, c.b, c.c})) << c.v;
    }
  }
  for (const auto& c : times) {
    int h = 0, m = 0;
    EXPECT_EQ(time(c.v, h, m), c.ok) << c.v;
    if (c.ok) {
      EXPECT_EQ(std::vector<int>({h, m}), std::vector<int>({c.a, c.b})) << c.v;
    }
  }
}

TEST(ImportProgress, ALineAfterASecondRewrittenAndWipedAtTheEnd) {
  using namespace std::chrono;
  // The clock is this variable, which the lambda reads by reference, so the test moves time itself
  // and neither sleeps nor depends on the speed of the machine.
  steady_clock::time_point now{};
  std::ostringstream out;
  {
    app::Progress progress(out, true, [&] { return now; });
    progress.update("checked", 10);
    EXPECT_EQ(out.str(), "");  // the first second shows nothing
    // Past the first second, so the next update is written at once.
    now += milliseconds(1500);
    progress.update("checked", 2000);
    now += milliseconds(50);
    progress.update("checked", 2100);  // too soon to write again
    // This makes 150 ms since the last line written, against 50 ms at the update that was held
    // back. The 2100 of that update is lost, not queued.
    now += milliseconds(100);
    progress.update("imported", 5, 20);
    progress.finish();
  }
  // Each line starts with "\r" to overwrite the one before it. The second has 21 characters
  // against 17, so nothing of the first shows behind it. finish() writes blanks over the line and
  // returns the cursor to the start, leaving the terminal line clear for what follows.
  EXPECT_EQ(out.str(), "\rchecked 2000 rows\rimported 5 of 20 rows\r                     \r");
  std::ostringstream quiet;
  // This clock jumps five seconds each time it is read, so lateness cannot be what keeps the line
  // away: the false must do it.
  app::Progress off(quiet, false, [&] { return now += seconds(5); });
  off.update("checked", 1);
  off.finish();
  EXPECT_EQ(quiet.str(), "");
}

// ---------------------------------------------------------------------------
// A folder with a few records of every kind on file.

class ImportTest : public testing::Test {
 protected:
  // Builds the records the CSV rows of these tests look up or collide with. Changing a name or
  // value here changes the expected messages and counts further down.
  void SetUp() override {
    using namespace testing_support;
    create_all();
    add_district("Lakes");
    // Longer than the twelve characters a pack keeps of its district, so that a pack row saying
    // "LONG DISTRIC" can be tested as a match.
    add_district("Long District Name");
    add_pack(12, "Lakes", "Kit");
    add_shelter("Oak");
    add_position("Cook", "Y", "N");
    add_activity("Archery", "Y", "Range");
    add_schedule("A1", "", {{.n = 1, .activity = "Archery", .location = "Range"}});
    // The same camper as the CSV row "Zed,Old,12,N,N,N,2024-05-01,9:30": the date is stored as
    // 240501 and the time as 0930. Tests count on that row being found already on file, under
    // number 5.
    add_record(store::CAMPER, [] {
      store::CPR.FIRST = "Zed";
      store::CPR.LAST = "Old";
      store::CPR.CAMPERNUM = 5;
      store::CPR.PACK = 12;
      store::CPR.MEDALLERGY = "N";
      store::CPR.DIET = "N";
      store::CPR.RELIGION = "N";
      store::CPR.RECVDDATE = "240501";
      store::CPR.RECVDTIME = "0930";
    });
    // Leaves no lock held and no change waiting in a log. Either would make the import refuse the
    // folder before it came to the rows under test.
    store::close_all();
  }
  // Input lives one folder below the record files, where snapshot() does not look.
  fs::path in(const std::string& name) const { return dir_.path() / "in" / name; }
  // As a member it is built before SetUp() runs, so the folder is there when the first record file
  // is created.
  TempDir dir_;
};

// The columns of a camper row without a number. Tests put more columns before or after these, so
// the order must stay in step with kCamperRow.
const std::string kCamperHead =
    "CPR.FIRST,CPR.LAST,CPR.PACK,CPR.MEDALLERGY,CPR.DIET,CPR.RELIGION,CPR.RECVDDATE,CPR.RECVDTIME";
// Matches kCamperHead column for column. Pack 12 is on file from SetUp(), so the row has no error
// of its own.
const std::string kCamperRow = "Ann,Lee,12,N,N,N,2024-05-01,9:30";

// Each case holds one kind of fault and the exact messages for it. Several faults in a file are
// all told, in line order, rather than the import stopping at the first.
TEST_F(ImportTest, BadFilesAreToldLineAndFieldAndNothingIsWritten) {
  const std::string staff_head = "STF.FIRST,STF.LAST,STF.PAID";
  const struct {
    const char* what;
    // File name and text. A case with one file passes its path; a case with more passes the
    // folder.
    std::vector<std::pair<std::string, std::string>> files;
    // Messages come file by file with looked-up files ahead of those that refer to them, whatever
    // order the case lists them in: CAMPER is listed first in the look-up case and told last. Rows
    // that give no message are part of the test too. There "15,South Hills" is good because the
    // same import brings "South Hills Area", whose first twelve characters are "South Hills" and a
    // blank.
    std::string err;
  } cases[] = {
      {"an unknown column lists the fields",
       {{"DIST.csv", "DIS.DISTRICT,DIS.NAME\nNorth,x\n"}},
       "DIST.csv:1: \"DIS.NAME\" is not a field of DIST; its fields are DIS.DISTRICT\n"},
      {"a column named twice, a column without a name",
       {{"CAMPSIT.csv", "CMP.CAMPSITE,cmp.campsite,\n"}},
       "CAMPSIT.csv:1: CMP.CAMPSITE names two columns\nCAMPSIT.csv:1: column 3 has no name\n"},
      {"too long, never cut",
       {{"CAMPSIT.csv", "CMP.CAMPSITE\nA shelter name too long\n"}},
       "CAMPSIT.csv:2: CMP.CAMPSITE: \"A shelter name too long\" is 23 characters long; the "
       "field holds 20\n"},
      {"a character code page 437 has not, and bytes that are not UTF-8",
       {{"CAMPSIT.csv", "CMP.CAMPSITE\n\"Caf\xC3\xA9 \xE2\x82\xAC\"\nCaf\xE9\n"}},
       "CAMPSIT.csv:2: CMP.CAMPSITE: the character \"\xE2\x82\xAC\" (U+20AC) cannot be stored "
       "(the record files hold code page 437)\n"
       "CAMPSIT.csv:3: CMP.CAMPSITE: is not UTF-8 text (byte 0xE9); save the file as CSV in "
       "UTF-8\n"},
      {"required fields, given blank or with no column",
       {{"STAFFER.csv", "STF.FIRST,STF.LAST\nAl,\n"}},
       "STAFFER.csv:2: STF.LAST: must be filled in\n"
       "STAFFER.csv:2: STF.PAID: must be filled in, and the file has no such column\n"},
      {"only the choice texts the form offers",
       {{"STAFFER.csv", staff_head + ",STF.CERTIFIED\nAl,Bo,yes,Y\nAl,Bo,N,x\n"}},
       "STAFFER.csv:2: STF.PAID: \"yes\" is not one of N, Y\n"
       "STAFFER.csv:3: STF.CERTIFIED: \"x\" is not one of N, Y, ?\n"},
      {"dates, times, numbers, money, ZIP codes and telephones",
       {{"CAMPER.csv", kCamperHead + ",CPR.DEN,CPR.AMOUNT,CPR.ZIP,CPR.PHONE\n"
                                     "Ann,Lee,12,N,N,N,2023-02-29,24:00,100,$12.50,1234,555-1234\n"
                                     "Ann,Lee,12,N,N,N,1968-12-31,9:30,-1,25,12345,5551234567\n"}},
       "CAMPER.csv:2: CPR.RECVDDATE: \"2023-02-29\" is not a date from 1969 to 2068 as yyyy-mm-dd "
       "or m/d/yyyy\n"
       "CAMPER.csv:2: CPR.RECVDTIME: \"24:00\" is not a time as hh:mm or h:mm AM/PM\n"
       "CAMPER.csv:2: CPR.DEN: \"100\" is not a number from 0 to 99\n"
       "CAMPER.csv:2: CPR.AMOUNT: \"$12.50\" is not whole dollars from 0 to 999, as 25, $25 or "
       "25.00\n"
       "CAMPER.csv:2: CPR.ZIP: \"1234\" is not a ZIP code as 12345-6789, 123456789 or 12345\n"
       "CAMPER.csv:2: CPR.PHONE: \"555-1234\" is not a telephone number of ten digits, as "
       "(555)123-4567\n"
       "CAMPER.csv:3: CPR.RECVDDATE: \"1968-12-31\" is not a date from 1969 to 2068 as "
       "yyyy-mm-dd or m/d/yyyy\n"
       "CAMPER.csv:3: CPR.DEN: \"-1\" is not a number from 0 to 99\n"},
      {"look-ups against the files and the same import",
       {{"CAMPER.csv", kCamperHead + ",CPR.SCHEDULE,CPR.CAMPSITE\n"
                                     "Ann,Lee,45,N,N,N,2024-05-01,9:30,a1,oak\n"
                                     "Ann,Lee,12,N,N,N,2024-05-01,9:30,B2,Elm\n"},
        {"STAFFER.csv", staff_head + ",STF.POSITION,STF.ACTIVITY\nAl,Bo,N,cook,Canoe\n"},
        {"PACK.csv", "PAC.PACK,PAC.DISTRICT\n13,Hills\n14,LONG DISTRIC\n15,South Hills\n"},
        {"DIST.csv", "DIS.DISTRICT\nSouth Hills Area\n"},
        {"SCHEDULE.csv", "SCH.SCHEDNUM,SCH.ACT1,SCH.LOC1\nB1,archery,Lake\n"}},
       "PACK.csv:2: PAC.DISTRICT: district \"Hills\" is not on file\n"
       "SCHEDULE.csv:2: SCH.LOC1: location \"Lake\" is not on file\n"
       "STAFFER.csv:2: STF.ACTIVITY: activity \"Canoe\" is not on file\n"
       "CAMPER.csv:2: CPR.PACK: pack 045 is not on file\n"
       "CAMPER.csv:3: CPR.SCHEDULE: schedule \"B2\" is not on file\n"
       "CAMPER.csv:3: CPR.CAMPSITE: den shelter \"Elm\" is not on file\n"},
      {"unique keys against the file and the rest of the import",
       {{"PACK.csv", "PAC.PACK,PAC.DISTRICT,PAC.CONTACTNM\n12,Lakes,Kit\n12,Lakes,Other\n20,,A\n20,,B\n"},
        {"DIST.csv", "DIS.DISTRICT\nlakes\n"},
        {"CAMPER.csv", "CPR.CAMPERNUM," + kCamperHead + "\n5," + kCamperRow + "\n1000," +
                           kCamperRow + "\n7," + kCamperRow + "\n7," + kCamperRow + "\n"}},
       "DIST.csv:2: DIS.DISTRICT: district \"lakes\" is on file with other values\n"
       "PACK.csv:3: PAC.PACK: pack 012 is on file with other values\n"
       "PACK.csv:5: PAC.PACK: pack 020 is on line 4 too\n"
       "CAMPER.csv:2: CPR.CAMPERNUM: registration number 5 is on file with other values\n"
       "CAMPER.csv:3: CPR.CAMPERNUM: \"1000\" is not a number from 1 to 999, or blank for the "
       "next free one\n"
       "CAMPER.csv:5: CPR.CAMPERNUM: registration number 7 is on line 4 too\n"},
      {"rows of another length, a quote not closed",
       {{"POSITION.csv", "POS.POSITION,POS.CERTIFIED\nCook,N,extra\nNurse,\"Y\n"}},
       "POSITION.csv:2: has 3 fields where the header names 2\n"
       "POSITION.csv:3: a quoted field begun here is not closed\n"},
      {"files named after no record file",
       {{"roster.csv", "CPR.FIRST\n"}},
       "roster.csv: not named after a record file: the CSV file of CAMPER is CAMPER.csv, of PACK "
       "PACK.csv, and so on\n"},
  };
  // Taken once for all the cases, since none may write. Should one do so, the cases after it fail
  // as well, so look at the first failure.
  const auto before = snapshot(dir_.path());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the CSV files of the case before, which would otherwise be read again when the whole
    // folder is imported.
    fs::remove_all(dir_.path() / "in");
    std::vector<std::string> paths;
    for (const auto& [name, text] : c.files) {
      write(in(name), text);
      paths.push_back(in(name).string());
    }
    if (c.files.size() > 1) paths = {(dir_.path() / "in").string()};
    const Outcome run = import(paths);
    EXPECT_EQ(run.status, 1);
    // in("") ends in a slash, so taking it out of the text leaves the bare file name the cases
    // expect.
    std::string err = run.err;
    // Paths given on the command line are told as given.
    for (std::size_t at; (at = err.find(in("").string())) != std::string::npos;)
      err.erase(at, in("").string().size());
    // The closing summary starts at the last "hollowfield:". It is cut off here, and the cases
    // need not carry its error count; without one the tail is empty and the whole text is
    // compared.
    const std::string tail = err.substr(err.rfind("hollowfield:") == std::string::npos
                                            ? err.size()
                                            : err.rfind("hollowfield:"));
    EXPECT_EQ(err.substr(0, err.size() - tail.size()), c.err);
    // Counts belong to an import that went through, so a refused one must print none.
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(snapshot(dir_.path()), before);
  }
}

// The fault is in CAMPER, which comes after DIST and PACK. An import that wrote each file as soon
// as it was checked would have added North and pack 30 by then.
TEST_F(ImportTest, AnErrorOnTheLastLineOfTheLastFileLeavesEveryFileAsItWas) {
  write(in("DIST.csv"), "DIS.DISTRICT\nNorth\n");
  write(in("PACK.csv"), "PAC.PACK,PAC.DISTRICT\n30,North\n");
  write(in("camper.csv"), kCamperHead + "\n" + kCamperRow + "\nBo,Ray,30,N,N,N,2024-05-01,7:00\n" +
                              "Cy,Ray,30,N,N,Q,2024-05-01,7:00\n");
  const auto before = snapshot(dir_.path());
  const Outcome run = import({(dir_.path() / "in").string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "camper.csv:4: CPR.RELIGION: \"Q\" is not one of N, Y\n"
                     "hollowfield: 1 error; nothing was imported\n");
  EXPECT_EQ(snapshot(dir_.path()), before);

  // Mended, it all goes in, the district and the pack looked up by the rows after them.
  write(in("camper.csv"), kCamperHead + "\n" + kCamperRow + "\nBo,Ray,30,N,N,N,2024-05-01,7:00\n");
  const Outcome mended = import({(dir_.path() / "in").string()});
  EXPECT_EQ(mended.status, 0) << mended.err;
  EXPECT_EQ(mended.out, "DIST.csv: 1 added, 0 already on file\nPACK.csv: 1 added, 0 already on file\n"
                        "camper.csv: 2 added, 0 already on file\n");
  // Zed from SetUp(), then Ann and Bo.
  EXPECT_EQ(records_of(store::CAMPER).size(), 3u);
}

TEST_F(ImportTest, RunTwiceAddsNothingTheSecondTime) {
  // Two equal shelters are two records; campers without a number get the
  // next free ones in row order, and one equal to the camper on file but for
  // its number is that camper.
  write(in("CAMPSIT.csv"), "CMP.CAMPSITE,CMP.OCCUPANCY\nElm,4\nElm,4\nOak,0\n");
  // Number 5 is taken, so the first row gets 6, the second keeps its 9, Zed is found on file as 5,
  // and the last row gets 7. The rows for Ann Lee are otherwise equal and still make three
  // campers.
  write(in("CAMPER.csv"), "CPR.CAMPERNUM," + kCamperHead + "\n," + kCamperRow + "\n9," +
                              kCamperRow + "\n,Zed,Old,12,N,N,N,2024-05-01,09:30\n," +
                              kCamperRow + "\n");
  const Outcome first = import({(dir_.path() / "in").string()});
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.out, "CAMPSIT.csv: 2 added, 1 already on file\nCAMPER.csv: 3 added, 1 already on file\n");
  std::vector<int> numbers;
  for (const std::string& r : records_of(store::CAMPER)) {
    // Copied into a real record because the bytes of a string need not be aligned for a
    // CamperRecord.
    store::CamperRecord c;
    std::memcpy(&c, r.data(), sizeof c);
    numbers.push_back(static_cast<int>(c.CAMPERNUM.get()));
  }
  // Equal last names stand in the order they were added and not by number, so 9 comes before 7.
  EXPECT_EQ(numbers, (std::vector<int>{6, 9, 7, 5}));  // Lee, Lee, Lee, Old by last name

  // The three Lee rows must be paired with three different records. The two without a number match
  // on everything else, and none may be given a new number this time.
  const Outcome second = import({(dir_.path() / "in").string()});
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(second.out, "CAMPSIT.csv: 0 added, 3 already on file\nCAMPER.csv: 0 added, 4 already on file\n");
  EXPECT_EQ(records_of(store::CAMPSIT).size(), 3u);
  EXPECT_EQ(records_of(store::CAMPER).size(), 4u);

  // A row that differs from the camper of its number is no longer "the same".
  write(in("CAMPER.csv"), "CPR.CAMPERNUM," + kCamperHead + "\n9,Ann,Lee,12,N,N,Y,2024-05-01,9:30\n");
  // Names the one file and not the folder, so CAMPSIT.csv is not part of this run. The row differs
  // from camper 9 in CPR.RELIGION alone.
  const Outcome changed = import({in("CAMPER.csv").string()});
  EXPECT_EQ(changed.status, 1);
  EXPECT_NE(changed.err.find("CAMPER.csv:2: CPR.CAMPERNUM: registration number 9 is on file with "
                             "other values"), std::string::npos) << changed.err;
}

TEST_F(ImportTest, DryRunCountsAndWritesNothing) {
  // The empty line and the line of eight empty fields are passed over: neither counted nor told as
  // missing required fields. That leaves Ann to add and Zed on file.
  write(in("CAMPER.csv"), kCamperHead + "\n" + kCamperRow + "\n\n,,,,,,,\n" +
                              "Zed,Old,12,N,N,N,2024-05-01,9:30\n");
  const auto before = snapshot(dir_.path());
  const Outcome run = import({in("CAMPER.csv").string()}, true);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "CAMPER.csv: 1 to add, 1 already on file\n(a dry run: nothing was written)\n");
  EXPECT_EQ(snapshot(dir_.path()), before);
}

TEST_F(ImportTest, RefusesAFolderThatNeedsAStartOrIsDamaged) {
  write(in("CAMPSIT.csv"), "CMP.CAMPSITE\nElm\n");
  // The key file belongs to CAMPER, while the import would add to CAMPSIT alone. The whole folder
  // has to be in order, not just the file that gets the rows.
  fs::remove(dir_.file("CAMPER.SITE.KEY"));
  const Outcome missing_key = import({in("CAMPSIT.csv").string()});
  EXPECT_EQ(missing_key.status, 1);
  EXPECT_EQ(missing_key.err,
            "hollowfield: CAMPER.SITE.KEY: is missing; the next start rebuilds it from the records\n"
            "hollowfield: nothing imported: start hollowfield once in this folder and quit it, or "
            "mend what hollowfield check finds, then import again\n");
  // Oak from SetUp() is still the one shelter; Elm was not added.
  EXPECT_EQ(records_of(store::CAMPSIT).size(), 1u);
}

// A session that ended without closing CAMPSIT, its new shelter waiting in
// the log: a start's work, which the import does itself only to finish an
// import cut short (its marker in the folder), and never in a dry run.
class ImportUnclosedTest : public ImportTest {
 protected:
  void SetUp() override {
    // Has to come first: it makes the files and closes them, so that the one change left waiting
    // is the child's.
    ImportTest::SetUp();
    // A child process is used because it can end with CAMPSIT still open. _exit skips destructors
    // and exit handlers, so neither the child's copy of the fixture nor the test framework does
    // any closing work.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      store::CAMPSIT.open();
      testing_support::add_shelter("Pine");
      // Passes the store's error to the parent as the exit status; 0 says that Pine was taken.
      _exit(store::error_code());
    }
    int status = 0;
    // The child must be gone before a test touches the folder, or its hold on CAMPSIT could still
    // be in the way.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // One row of each kind: Elm is new, Pine waits in the log, and Oak is in the file.
    write(in("CAMPSIT.csv"), "CMP.CAMPSITE\nElm\nPine\nOak\n");
  }
  Outcome import_shelters(bool dry_run = false) { return import({in("CAMPSIT.csv").string()}, dry_run); }
  // The import's marker file. The tests write it empty, so its being there is what counts.
  fs::path marker() const { return dir_.file("IMPORT.RUN"); }
};

TEST_F(ImportUnclosedTest, WithoutTheMarkerTheFolderNeedsAStart) {
  const auto before = snapshot(dir_.path());
  const Outcome run = import_shelters();
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("hollowfield: CAMPSIT.LOG: holds 1 change of a session that ended without "
                         "closing the file"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("nothing imported: start hollowfield once"), std::string::npos) << run.err;
  // The refusal must leave the log too as it was, with Pine still in it for the next start.
  EXPECT_EQ(snapshot(dir_.path()), before);
}

TEST_F(ImportUnclosedTest, WithTheMarkerTheImportFinishesWhatWasCutShort) {
  write(marker(), "");
  std::vector<store::Problem> problems;
  store::CheckTotals totals;
  const store::File* refused = nullptr;
  // A result of 0 says that the check could be carried out; what it found is in problems. The
  // marker is told last, hence back() below.
  ASSERT_EQ(store::check_folder(problems, totals, refused), 0);
  ASSERT_FALSE(problems.empty());
  EXPECT_EQ(store::describe(problems.back()),
            "IMPORT.RUN: is there: an import was cut short; run the same import again");

  const auto before = snapshot(dir_.path());
  // Finishing the earlier import means writing, so a dry run has to refuse here, leaving marker
  // and log alone.
  const Outcome dry = import_shelters(true);
  EXPECT_EQ(dry.status, 1);
  EXPECT_NE(dry.err.find("an import was cut short here"), std::string::npos) << dry.err;
  EXPECT_EQ(dry.out, "");
  EXPECT_EQ(snapshot(dir_.path()), before);

  const Outcome run = import_shelters();
  ASSERT_EQ(run.status, 0) << run.err;
  // rfind from position 0 matches only at the start of the text, so this asks that the finishing
  // be the first thing told.
  EXPECT_EQ(run.err.rfind("hollowfield: finishing the import cut short: CAMPSIT opened and closed", 0), 0u)
      << run.err;
  // Pine counts as already on file, which shows that the log was written in before the rows were
  // compared. Done the other way round, Pine would be added twice.
  EXPECT_EQ(run.out, "CAMPSIT.csv: 1 added, 2 already on file\n");
  EXPECT_EQ(records_of(store::CAMPSIT).size(), 3u);
  EXPECT_FALSE(fs::exists(marker()));
  problems.clear();
  ASSERT_EQ(store::check_folder(problems, totals, refused), 0);
  // The message after << is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(problems.empty()) << store::describe(problems.front());
}

// The marker lets the import finish a waiting log and nothing more. Damage that is not the work of
// an import cut short is refused just as without the marker.
TEST_F(ImportUnclosedTest, WithTheMarkerDamageStillRefuses) {
  write(marker(), "");
  const struct {
    const char* name;
    std::function<void()> damage;
    const char* told;
  } cases[] = {
      {"a record slot",
       [&] {
         std::string bytes = testing_support::read_file(dir_.file("CAMPER.DAT"));
         // Flips a single bit inside the record and leaves the file's length alone, so the
         // contents of the record must be checked to find it.
         bytes[store::format::kDataStart + 20] ^= 0x40;  // in the record of slot 1
         testing_support::write_file(dir_.file("CAMPER.DAT"), bytes);
       },
       "CAMPER.DAT: record 1: is damaged"},
      {"a key file", [&] { fs::remove(dir_.file("CAMPER.SITE.KEY")); },
       "CAMPER.SITE.KEY: is missing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Two snapshots: this one, from before the damage, puts the folder right for the next case,
    // while the one taken after it is what the refused import must leave.
    const auto kept = snapshot(dir_.path());
    c.damage();
    const auto before = snapshot(dir_.path());
    const Outcome run = import_shelters();
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(c.told), std::string::npos) << run.err;
    // The damage must be found before anything is finished. Had the import begun with the log, it
    // would have written into a damaged folder.
    EXPECT_EQ(run.err.find("finishing"), std::string::npos) << run.err;
    EXPECT_EQ(snapshot(dir_.path()), before);
    // Brings back changed and removed files, the marker and the waiting log among them. It removes
    // no added files, but the comparison above has shown that there are none.
    for (const auto& [name, bytes] : kept) testing_support::write_file(dir_.file(name), bytes);
  }
}

TEST(ImportTemplate, HeaderRowOnlyAndNeverOverAFile) {
  TempDir dir;
  std::ostringstream out, err;
  // The target folder must exist: the first call fails and does not make it, and the same call
  // passes once the folder is there.
  ASSERT_EQ(app::write_template("camper", (dir.path() / "forms").string(), out, err), 1);
  fs::create_directories(dir.path() / "forms");
  ASSERT_EQ(app::write_template("camper", (dir.path() / "forms").string(), out, err), 0) << err.str();
  // The record file may be named in lower case; the CSV file gets its proper name. Only the first
  // 40 characters are compared, which end inside the fourth column name.
  EXPECT_EQ(testing_support::read_file(dir.path() / "forms" / "CAMPER.csv").substr(0, 40),
            "CPR.FIRST,CPR.LAST,CPR.CAMPERNUM,CPR.PAC");
  // The name is taken with its ending as well, and an empty folder means the current one.
  EXPECT_EQ(app::write_template("DIST.csv", "", out, err), 0);
  EXPECT_EQ(testing_support::read_file(dir.file("DIST.csv")), "DIS.DISTRICT\r\n");
  // Stands for a template someone has filled in. The next call must fail and keep the Lakes row.
  write(dir.file("DIST.csv"), "DIS.DISTRICT\r\nLakes\r\n");
  err.str("");
  EXPECT_EQ(app::write_template("DIST", "", out, err), 1);
  EXPECT_EQ(testing_support::read_file(dir.file("DIST.csv")), "DIS.DISTRICT\r\nLakes\r\n");
  EXPECT_EQ(app::write_template("ROSTER", "", out, err), 1);
  EXPECT_NE(err.str().find("no record file is called ROSTER"), std::string::npos) << err.str();
}

// ---------------------------------------------------------------------------
// The built program.

struct ProgramRun {
  // The exit status, or -1 when the program did not end by itself.
  int status;
  std::string out;
  std::string err;
};

// Runs the built program in dir through the shell. args goes into the command as it stands, so a
// caller must quote paths in it; dir itself may hold blanks but no single quote.
ProgramRun run_program(const fs::path& dir, const std::string& args) {
  const fs::path program = fs::path(HOLLOW_BINARY_DIR) / "hollowfield";
  // The two output files stand beside the folder, not in it, so they cannot show up in a snapshot
  // or among the program's own files.
  const fs::path out = dir.parent_path() / (dir.filename().string() + ".out");
  const fs::path err = dir.parent_path() / (dir.filename().string() + ".err");
  // With /dev/null as its input, the program cannot wait for a key and hang the test.
  const std::string command = "cd '" + dir.string() + "' && '" + program.string() + "' " + args +
                              " </dev/null >'" + out.string() + "' 2>'" + err.string() + "'";
  // system() gives a wait status, not an exit code, so it has to be taken apart below.
  const int raw = std::system(command.c_str());
  ProgramRun run{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, testing_support::read_file(out), testing_support::read_file(err)};
  fs::remove(out);
  fs::remove(err);
  return run;
}

TEST_F(ImportTest, TheLocksOfARunningCopyRefuseTheImport) {
  write(in("CAMPSIT.csv"), "CMP.CAMPSITE\nElm\n");
  // The test process plays the running copy: it keeps CAMPSIT open while the program, a process of
  // its own, tries to import.
  store::CAMPSIT.open();
  ASSERT_EQ(store::error_code(), 0);
  const ProgramRun locked = run_program(dir_.path(), "import in");
  EXPECT_EQ(locked.status, 1);
  EXPECT_EQ(locked.err, "hollowfield: CAMPSIT: FILE IS ALREADY LOCKED\n");
  store::close_all();
  // No path at all is a mistake in the command line, told by status 2, as against 1 for an import
  // that was refused.
  const ProgramRun line = run_program(dir_.path(), "import");
  EXPECT_EQ(line.status, 2);
  // The same command as the refused one. It passes now, so the lock alone stood in its way and the
  // refusal left nothing behind.
  const ProgramRun done = run_program(dir_.path(), "import in");
  EXPECT_EQ(done.status, 0) << done.err;
  EXPECT_EQ(done.out, "CAMPSIT.csv: 1 added, 0 already on file\n");
}

// Every field at its longest, accented and line-drawing characters, quotes,
// commas, a line break and a formula-like text in the notes, blank dates and
// times: exported, imported into an empty folder and exported again.
TEST(ImportRoundTrip, AnExportImportedIntoAnEmptyFolderExportsTheSame) {
  TempDir first;
  create_all();
  using namespace store;
  // Fills a text field to its full length with one character, so the tests follow the field if its
  // size changes.
  auto fill = [](auto& text, char c) { text.set(std::string(text.size(), c)); };
  testing_support::add_record(DIST, [&] { DIS.DISTRICT = "Northwestern Lakes X"; });
  // The bytes are code page 437, as the records hold them: 0x82 is an accented e, and the others
  // are double lines. Export must turn them into UTF-8 and import must turn them back.
  testing_support::add_record(DIST, [&] { DIS.DISTRICT = "R\x82gion \xC9\xCD\xBB"; });
  testing_support::add_record(PACK, [&] {
    PAC.PACK = 999;
    PAC.DISTRICT = "Northwestern";  // the district's first twelve characters
    PAC.CONTACTNM = "O'Hara, \"Kit\" \x82\x8A\x94 and a long n";
    PAC.ADDRESS = "12345 Very Long Street Name Avenue!";
    fill(PAC.CITY, 'C');
    // Eight digits, so the ZIP code begins with a zero that must survive the trip through text.
    PAC.ZIP = 12345678;
    PAC.PHONE = 9995551234;
    // The last date the import accepts; the campers below have the first, 1 January 1969.
    PAC.DATE = date_number(2068, 12, 31);
    PAC.TIME = 2359;
  });
  testing_support::add_record(PACK, [&] { PAC.PACK = 1; });  // blank date and time
  testing_support::add_record(CAMPSIT, [&] {
    CMP.CAMPSITE = "\xDA\xC4\xBF Shelter\xB3 Oak \xC0\xC4\xD9";
    CMP.OCCUPANCY = 999;
  });
  testing_support::add_record(POSITION, [&] {
    fill(POS.POSITION, 'P');
    POS.PAID = "Y";
    POS.CERTIFIED = "?";
  });
  testing_support::add_record(GENINFO, [&] {
    // This title and the location below are repeated exactly in SCHEDULE and STAFFER. The import
    // looks them up, so a change in one place alone makes it refuse the rows.
    GEN.NAMERTITLE = "Archery, \"field\" \x84";
    GEN.FLAG = "Y";
    fill(GEN.COUNSELOR, 'c');
    GEN.LOCATION = "Range \xB0\xB1\xB2 by a lake";
  });
  testing_support::add_record(SCHEDULE, [&] {
    SCH.SCHEDNUM = "A1Z";
    SCH.NOTE = "=SUM(A1), \"all\"\ntwo";
    for (Period& p : SCH.PERIOD) {
      p.ACT = "Archery, \"field\" \x84";
      p.LOC = "Range \xB0\xB1\xB2 by a lake";
    }
  });
  testing_support::add_record(STAFFER, [&] {
    fill(STF.FIRST, 'F');
    fill(STF.LAST, 'L');
    fill(STF.ADDRESS, 'a');
    fill(STF.CITY, 'y');
    STF.ZIP = 999999999;
    STF.PHONE = 1234567890;
    // Taken from the POSITION record still held in POS, so this must come after that record was
    // filled.
    STF.POSITION = POS.POSITION.view();
    STF.ACTIVITY = "Archery, \"field\" \x84";
    STF.TITLE = "-Head, \"of\" all\x9C";
    STF.NOTES = "one\r\ntwo,3";
    fill(STF.UNIT, 'u');
    STF.PAID = "N";
    STF.CAMPSITE = "\xDA\xC4\xBF Shelter\xB3 Oak \xC0\xC4\xD9";
    STF.CERTIFIED = "Y";
  });
  // The lowest and the highest registration number.
  for (int n : {1, 999}) {
    testing_support::add_record(CAMPER, [&] {
      fill(CPR.FIRST, 'f');
      // The literal is split before "ez" because "e" is a hex digit and would be read as part of
      // the escape.
      CPR.LAST = n == 1 ? "M\x81ller-L\xA5\xA4" "ez, J" : "\"Quoted\" Name";
      CPR.CAMPERNUM = n;
      CPR.PACK = 999;
      CPR.DEN = 99;
      fill(CPR.ADDRESS, 'd');
      fill(CPR.CITY, 'i');
      CPR.ZIP = 1;
      CPR.PHONE = 9999999999;
      fill(CPR.RANK, 'r');
      CPR.AGE = 99;
      CPR.TSHIRTSIZE = "OO";
      CPR.MEDALLERGY = "Y";
      CPR.MEDALLERGY2 = "Bees, \"wasps\"\nand more\x9B";
      CPR.DIET = "Y";
      fill(CPR.DIET2, 'e');
      CPR.RELIGION = "N";
      fill(CPR.RELIGIONREQ, 'q');
      CPR.RECVDDATE = "690101";
      CPR.RECVDTIME = "2359";
      // The leading blank is the point here: neither export nor import may trim it.
      CPR.PARTNER = " kept, as it stands";
      CPR.PARTMULT = "x";
      CPR.PARENTGUARD = "y";
      CPR.TSHIRT = "AL";
      CPR.FORMCOLOR = "RED";
      CPR.PAID1 = "?";
      CPR.AMOUNT = 999;
      CPR.SCHEDULE = "A1Z";
      CPR.CAMPSITE = "\xDA\xC4\xBF Shelter\xB3 Oak \xC0\xC4\xD9";
    });
  }
  // The program opens the files from another process, which needs the locks released and the
  // records written out.
  store::close_all();
  const ProgramRun exported = run_program(first.path(), "export");
  ASSERT_EQ(exported.status, 0) << exported.err;

  // Holds no record files yet, so this also tests that the import makes them.
  TempDir second;
  const ProgramRun imported = run_program(second.path(), "import '" + (first.path() / "export").string() + "'");
  ASSERT_EQ(imported.status, 0) << imported.err;
  EXPECT_NE(imported.out.find("CAMPER.csv: 2 added, 0 already on file"), std::string::npos) << imported.out;
  const ProgramRun checked = run_program(second.path(), "check");
  EXPECT_EQ(checked.status, 0) << checked.out;
  // The records are 2 districts, 2 packs, 2 campers and one each of the five other kinds, 11 in
  // all.
  EXPECT_EQ(checked.out, "Checked 8 data files, 11 records, 30 key entries: no problems\n");
  const ProgramRun again = run_program(second.path(), "export");
  ASSERT_EQ(again.status, 0) << again.err;
  const auto a = snapshot(first.path() / "export");
  // Makes sure there is something to compare: two exports that both left out a file would
  // otherwise pass as equal.
  EXPECT_EQ(a.size(), 8u);
  EXPECT_EQ(snapshot(second.path() / "export"), a);
}

// A child importing is killed while it adds; the same import, run again
// straight after, leaves every row on file once.
TEST(ImportKill, RunAgainAfterAKillEveryRowOnce) {
  TempDir dir;
  // Enough rows that adding them takes a while, giving the kill a chance to land in the middle.
  const int kStaff = 4000;
  std::string staff = "STF.FIRST,STF.LAST,STF.PAID,STF.NOTES\n";
  // First names repeat after 97 rows, but the last name and note carry the row number, so no two
  // staffers are equal. The count of different records below relies on that.
  for (int i = 0; i < kStaff; ++i)
    staff += "F" + std::to_string(i % 97) + ",L" + std::to_string(i) + ",Y,n" + std::to_string(i) + "\n";
  std::string campers = "CPR.FIRST,CPR.LAST,CPR.PACK,CPR.MEDALLERGY,CPR.DIET,CPR.RELIGION,"
                        "CPR.RECVDDATE,CPR.RECVDTIME\n";
  // No numbers are given, so the import has to hand them out, again after the kill. 600 stays
  // within the 999 there are.
  for (int i = 0; i < 600; ++i)
    campers += "C" + std::to_string(i) + ",Kid,7,N,N,N,2024-06-01,8:00\n";
  write(dir.path() / "in" / "STAFFER.csv", staff);
  write(dir.path() / "in" / "CAMPER.csv", campers);
  write(dir.path() / "in" / "PACK.csv", "PAC.PACK\n7\n");
  const std::string in = (dir.path() / "in").string();

  // cut counts the kills after which some staffers were found on file already; finished counts the
  // reruns that had waiting changes to write in.
  int cut = 0, finished = 0;
  // When a kill lands is a matter of chance, so up to six tries are made, ending early once two
  // have cut the adding short.
  for (int cycle = 0; cycle < 6 && cut < 2; ++cycle) {
    SCOPED_TRACE("cycle " + std::to_string(cycle));
    // Starts each cycle with no record files, logs or marker. The "in" folder is not a regular
    // file and stays.
    for (const auto& e : fs::directory_iterator(dir.path()))
      if (e.is_regular_file()) fs::remove(e.path());
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      std::ostringstream out, err;
      // _exit again, so that a child which finishes its import does not go on to run the rest of
      // the tests.
      _exit(app::import_files({.paths = {in}}, out, err));
    }
    // The missing files are made just before the adds begin, SCHEDULE last
    // and its log last of its files.
    while (!fs::exists(dir.file("SCHEDULE.LOG")) && waitpid(pid, nullptr, WNOHANG) == 0) usleep(200);
    // The wait grows with each cycle, from 1 ms to 21 ms in the sixth, so the kills fall at
    // different points of the adding.
    usleep(static_cast<useconds_t>(1000 + cycle * 4000));
    kill(pid, SIGKILL);
    // Must start as 0. If the loop above has already collected the child, this waitpid fails and
    // leaves status alone; 0 then reads as a normal end, and the cycle is passed over.
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFSIGNALED(status)) continue;  // it was done before the kill

    // The same import again, with no start between: it finishes the one cut
    // short (writing in what waits in the logs) and passes over the rows
    // already on file.
    EXPECT_TRUE(fs::exists(dir.file("IMPORT.RUN")));
    const Outcome rerun = import({in});
    ASSERT_EQ(rerun.status, 0) << rerun.err;
    if (rerun.err.find("hollowfield: finishing the import cut short: ") != std::string::npos) ++finished;
    // All 4000 added by the rerun means that the kill came before any staffer was on file, and
    // such a cycle does not count as cut.
    if (rerun.out.find("STAFFER.csv: " + std::to_string(kStaff) + " added") == std::string::npos)
      ++cut;
    EXPECT_FALSE(fs::exists(dir.file("IMPORT.RUN")));
    const auto staffers = records_of(store::STAFFER);
    EXPECT_EQ(staffers.size(), static_cast<std::size_t>(kStaff));
    // A set drops equal records. With the total right and the set as large, no row is missing and
    // none is there twice.
    EXPECT_EQ(std::set<std::string>(staffers.begin(), staffers.end()).size(),
              static_cast<std::size_t>(kStaff));
    EXPECT_EQ(records_of(store::CAMPER).size(), 600u);
    std::vector<store::Problem> problems;
    store::CheckTotals totals;
    const store::File* refused_file = nullptr;
    ASSERT_EQ(store::check_folder(problems, totals, refused_file), 0);
    EXPECT_TRUE(problems.empty()) << store::describe(problems.front());
  }
  // Without these two checks the test would pass even if each kill came too early or too late and
  // nothing had been put to the test.
  EXPECT_GT(cut, 0) << "no kill came while the import was adding";
  EXPECT_GT(finished, 0) << "no run again found changes of the killed import waiting";
}

}  // namespace
