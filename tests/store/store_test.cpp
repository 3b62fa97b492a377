// The record store's operations as the tables, forms and reports use them:
// key order, letter case, unique keys, the reading position and the codes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "store/records.h"
#include "store/store.h"
#include "support/records.h"
#include "support/temp_dir.h"

using namespace store;

namespace {

// A fresh folder with CAMPSIT (one duplicate-allowed key) and CAMPER created.
class StoreTest : public ::testing::Test {
 protected:
  // The files are global objects, so a test starts from whatever SetUp leaves in them; ASSERT
  // stops at the first create that fails and names the file. GENINFO is left out of the list, and
  // OpenCodes depends on that.
  void SetUp() override {
    for (File* f : {&CAMPSIT, &CAMPER, &PACK, &DIST}) {
      f->create();
      ASSERT_EQ(error_code(), 0) << f->name() << ": " << error_text();
    }
  }
  // Built before SetUp runs, so the folder is there when create() lays the files in it.
  testing_support::TempDir dir_;
};

using testing_support::add_camper;
using testing_support::add_shelter;

// Reads the whole of CAMPSIT forward in the order of CMP:ALPHA.
std::vector<std::string> sites_forward() {
  std::vector<std::string> out;
  // set_order puts the reading position before the first record of the key, so the first next()
  // reads the lowest name.
  CAMPSIT.set_order(CMP_ALPHA);
  while (!CAMPSIT.end_of_file()) {
    CAMPSIT.next();
    // An error ends the loop with a short list, which then fails the caller's comparison instead
    // of looping on.
    if (error_code()) break;
    out.push_back(CMP.CAMPSITE.trimmed());
  }
  return out;
}

// Plain byte order would give Alpha, Birch, CEDAR, alpine, beaver, so the expected list can only
// come from keys compared without regard to case.
TEST_F(StoreTest, TextKeysIgnoreLetterCaseInOrderAndLookUp) {
  for (const char* n : {"beaver", "Alpha", "CEDAR", "alpine", "Birch"}) add_shelter(n);
  EXPECT_EQ(sites_forward(), (std::vector<std::string>{"Alpha", "alpine", "beaver", "Birch", "CEDAR"}));

  CAMPSIT.clear();
  // get takes the key value from the buffer and then fills the buffer with the stored record:
  // "cedar" goes in, "CEDAR" comes back.
  CMP.CAMPSITE = "cedar";
  CAMPSIT.get(CMP_ALPHA);
  EXPECT_EQ(error_code(), 0);
  EXPECT_EQ(CMP.CAMPSITE.trimmed(), "CEDAR");

  // Not found: 35, and the buffer keeps the value looked for.
  CAMPSIT.clear();
  CMP.CAMPSITE = "Oak";
  // OCCUPANCY is no part of the look-up; the 7 shows that a failed get leaves the other fields
  // alone too.
  CMP.OCCUPANCY = 7;
  CAMPSIT.get(CMP_ALPHA);
  EXPECT_EQ(error_code(), err::kRecordNotFound);
  EXPECT_EQ(error_text(), "RECORD NOT FOUND");
  EXPECT_EQ(CMP.CAMPSITE.trimmed(), "Oak");
  EXPECT_EQ(CMP.OCCUPANCY.get(), 7);
}

TEST_F(StoreTest, OnlyAsciiLettersFoldAndBytesAboveAsciiSortAfter) {
  // "zulu" sorts as "ZULU", below "[" (0x5B); 0x81 (u-umlaut in code page
  // 437) is not folded and sorts after every ASCII byte.
  for (const char* n : {"\x81" "ber", "zulu", "Zeta", "[x", "{y"}) add_shelter(n);
  // The literal is split after \x81 because b and e are hex digits and would be read as part of
  // the escape.
  EXPECT_EQ(sites_forward(),
            (std::vector<std::string>{"Zeta", "zulu", "[x", "{y", "\x81" "ber"}));
}

// An order that ignored the sign would put -3 between 0 and 7 and -999 beside 999.
TEST_F(StoreTest, PackedKeysOrderByValueIncludingNegatives) {
  for (int p : {12, -3, 0, 999, -999, 7}) {
    PACK.clear();
    PAC.PACK = p;
    PACK.add();
    ASSERT_EQ(error_code(), 0);
  }
  std::vector<long> order;
  PACK.set_order(PAC_PACKNUM);
  while (!PACK.end_of_file()) {
    PACK.next();
    order.push_back(static_cast<long>(PAC.PACK.get()));
  }
  EXPECT_EQ(order, (std::vector<long>{-999, -3, 0, 7, 12, 999}));
}

// A refused add or put must leave the data and every key as they were, so each part checks counts
// or reads the record again after the error.
TEST_F(StoreTest, UniqueKeysRefuseASecondValueAndWriteNothing) {
  PACK.clear();
  PAC.PACK = 5;
  PACK.add();
  ASSERT_EQ(error_code(), 0);
  PACK.clear();
  PAC.PACK = 5;
  PAC.CITY = "Elsewhere";
  PACK.add();
  EXPECT_EQ(error_code(), err::kDuplicateKey);
  EXPECT_EQ(error_text(), "CREATES DUPLICATE KEY");
  EXPECT_EQ(PACK.records(), 1u);
  // A second key is counted as well: an entry added there before the clash was found would show as
  // 2.
  EXPECT_EQ(PAC_DISTSORT.records(), 1u);

  // District names clash in any letter case.
  DIST.clear();
  DIS.DISTRICT = "North Star";
  DIST.add();
  DIST.clear();
  DIS.DISTRICT = "NORTH STAR";
  DIST.add();
  EXPECT_EQ(error_code(), err::kDuplicateKey);
  EXPECT_EQ(DIST.records(), 1u);

  // Keys that allow duplicates take them.
  add_shelter("Oak");
  add_shelter("OAK");
  EXPECT_EQ(CAMPSIT.records(), 2u);

  // put: changing a camper's number onto another's fails; nothing changes.
  add_camper({.last = "Smith", .number = 1, .pack = 1});
  add_camper({.last = "Jones", .number = 2, .pack = 1});
  CAMPER.clear();
  // Loading Jones by number makes it the current record, the one put() rewrites.
  CPR.CAMPERNUM = 2;
  CAMPER.get(CPR_REGNUM);
  ASSERT_EQ(error_code(), 0);
  CPR.CAMPERNUM = 1;
  CPR.LAST = "Changed";
  CAMPER.put();
  EXPECT_EQ(error_code(), err::kDuplicateKey);
  CAMPER.clear();
  // Finding number 2 again with the name Jones shows that neither the record nor its entry in
  // CPR_REGNUM was touched.
  CPR.CAMPERNUM = 2;
  CAMPER.get(CPR_REGNUM);
  EXPECT_EQ(CPR.LAST.trimmed(), "Jones");
  // Rewriting a record with its own unique value is no clash.
  CPR.LAST = "Jonas";
  // The key already holds 2, but for this same record, so the check for duplicates must leave the
  // record's own entry out.
  CAMPER.put();
  EXPECT_EQ(error_code(), 0);
}

TEST_F(StoreTest, DuplicatesFollowEachOtherInOrderOfEntry) {
  add_camper({.last = "Smith", .number = 1, .pack = 1});
  add_camper({.last = "Adams", .number = 2, .pack = 1});
  add_camper({.last = "smith", .number = 3, .pack = 1});
  add_camper({.last = "SMITH", .number = 4, .pack = 1});
  std::vector<long> order;
  CAMPER.set_order(CPR_ALPHA);
  while (!CAMPER.end_of_file()) {
    CAMPER.next();
    order.push_back(static_cast<long>(CPR.CAMPERNUM.get()));
  }
  // Smith, smith and SMITH are equal as keys, so numbers 1, 3 and 4 keep the order they were added
  // in, behind Adams with number 2.
  EXPECT_EQ(order, (std::vector<long>{2, 1, 3, 4}));
  // A look-up of a duplicated value finds the first of them.
  CAMPER.clear();
  CPR.LAST = "SMITH";
  CAMPER.get(CPR_ALPHA);
  // The first entry wins even over the one spelled exactly like the value looked for, which is
  // number 4.
  EXPECT_EQ(CPR.CAMPERNUM.get(), 1);
}

TEST_F(StoreTest, PutMovesTheRecordInEveryKeyAndRemoveTakesItOut) {
  add_camper({.last = "Baker", .number = 1, .pack = 10});
  add_camper({.last = "Carter", .number = 2, .pack = 20});
  CAMPER.clear();
  CPR.CAMPERNUM = 1;
  CAMPER.get(CPR_REGNUM);
  CPR.LAST = "Zimmer";
  CPR.PACK = 30;
  CAMPER.put();
  ASSERT_EQ(error_code(), 0);
  CAMPER.set_order(CPR_NUMERIC);
  // Straight after set_order, previous() reads the last record of the key. The changed record,
  // moved from pack 10 to 30, must now stand behind Carter in pack 20.
  CAMPER.previous();
  EXPECT_EQ(CPR.LAST.trimmed(), "Zimmer");
  CAMPER.set_order(CPR_ALPHA);
  // Baker stood before Carter; as Zimmer the record comes after, so the first name is now Carter.
  // A stale Baker entry would be read first here.
  CAMPER.next();
  EXPECT_EQ(CPR.LAST.trimmed(), "Carter");

  // Removes Carter, the record just read, and leaves no current record: position() is 0 and a
  // second remove() has nothing to act on.
  CAMPER.remove();
  EXPECT_EQ(error_code(), 0);
  EXPECT_EQ(CAMPER.records(), 1u);
  for (int k = 0; k < CAMPER.key_count(); ++k) EXPECT_EQ(CAMPER.key(k).records(), 1u);
  EXPECT_EQ(CAMPER.position(), 0u);
  CAMPER.remove();
  EXPECT_EQ(error_code(), err::kRecordNotAvailable);
}

TEST_F(StoreTest, PositionsStayValidWhileTheRecordExists) {
  add_shelter("A");
  // After an add the file stands on the new record, so position() can be kept and given to get()
  // later.
  Position a = CAMPSIT.position();
  add_shelter("B");
  Position b = CAMPSIT.position();
  EXPECT_NE(a, b);
  CAMPSIT.get(a);
  EXPECT_EQ(CMP.CAMPSITE.trimmed(), "A");
  CAMPSIT.remove();
  // The position of a removed record gives an error and is not passed on to the next record; b
  // still leads to B.
  CAMPSIT.get(a);
  EXPECT_EQ(error_code(), err::kRecordNotFound);
  CAMPSIT.get(b);
  EXPECT_EQ(CMP.CAMPSITE.trimmed(), "B");
  // A position beyond the records in use gets the same code as a removed one.
  CAMPSIT.get(Position{999});
  EXPECT_EQ(error_code(), err::kRecordNotFound);
}

TEST_F(StoreTest, RecordOrderReadsInSlotOrder) {
  for (const char* n : {"C", "A", "B"}) add_shelter(n);
  // Without a key the records come in slot order, which in a new file is the order of entry: C, A,
  // B.
  CAMPSIT.set_order();
  std::string seen;
  while (!CAMPSIT.end_of_file()) {
    CAMPSIT.next();
    seen += CMP.CAMPSITE.trimmed();
  }
  EXPECT_EQ(seen, "CAB");
  // The file still stands on B, the last record read, so one step back gives A and not B again.
  CAMPSIT.previous();
  EXPECT_EQ(CMP.CAMPSITE.trimmed(), "A");
}

TEST_F(StoreTest, DataSurvivesCloseAndOpen) {
  add_shelter("Pine", 12);
  CAMPSIT.close();
  ASSERT_EQ(error_code(), 0);
  CAMPSIT.open();
  ASSERT_EQ(error_code(), 0) << error_text();
  // Clearing the buffer makes sure the 12 comes from the file and is not left over from the add.
  // The look-up by "PINE" needs the key file to have survived as well.
  CAMPSIT.clear();
  CMP.CAMPSITE = "PINE";
  CAMPSIT.get(CMP_ALPHA);
  EXPECT_EQ(error_code(), 0);
  EXPECT_EQ(CMP.OCCUPANCY.get(), 12);
}

TEST_F(StoreTest, OpenCodes) {
  // SetUp has left CAMPSIT open, so this is a second open.
  CAMPSIT.open();
  EXPECT_EQ(error_code(), err::kFileAlreadyOpen);
  EXPECT_EQ(error_text(), "FILE ALREADY OPEN");

  GENINFO.open();
  EXPECT_EQ(error_code(), err::kFileNotFound);
  EXPECT_EQ(error_text(), "FILE NOT FOUND");
  EXPECT_FALSE(GENINFO.is_open());
  GENINFO.next();
  EXPECT_EQ(error_code(), err::kFileNotOpen);

  // A missing key file: 46, the file stays closed, build() mends it.
  add_shelter("Elm");
  // The file is closed first so that the next open has to look for the key file again.
  CAMPSIT.close();
  std::filesystem::remove(dir_.file("CAMPSIT.ALPHA.KEY"));
  CAMPSIT.open();
  EXPECT_EQ(error_code(), err::kKeyFileMustBeRebuilt);
  EXPECT_EQ(error_text(), "KEY FILE MUST BE REBUILT");
  EXPECT_FALSE(CAMPSIT.is_open());
  // build() makes the keys from the data file and leaves the file open; the list read after it
  // goes through the new key.
  CAMPSIT.build();
  EXPECT_EQ(error_code(), 0) << error_text();
  EXPECT_TRUE(CAMPSIT.is_open());
  EXPECT_EQ(sites_forward(), (std::vector<std::string>{"Elm"}));

  // create never replaces a data file.
  CAMPSIT.close();
  CAMPSIT.create();
  // Just a failure is asked for, not a certain code; the record count after reopening shows that
  // the data stayed.
  EXPECT_NE(error_code(), 0);
  CAMPSIT.open();
  EXPECT_EQ(error_code(), 0);
  EXPECT_EQ(CAMPSIT.records(), 1u);
}

// The texts need no files, so this is a plain TEST without the fixture. 68 has the unknown text as
// its own, and 1000 stands for codes outside the table.
TEST(StoreErrors, TextsOfTheCodes) {
  struct Case {
    int code;
    const char* text;
  } cases[] = {
      {0, ""},
      {2, "FILE NOT FOUND"},
      {3, "PATH NOT FOUND"},
      {4, "TOO MANY OPEN FILES"},
      {5, "ACCESS DENIED"},
      {8, "INSUFFICIENT MEMORY"},
      {27, "DATA FILE DOES NOT MATCH PROGRAM"},
      {32, "FILE IS ALREADY LOCKED"},
      {33, "RECORD NOT AVAILABLE"},
      {35, "RECORD NOT FOUND"},
      {36, "INVALID DATA FILE"},
      {37, "FILE NOT OPEN"},
      {38, "INVALID KEY FILE"},
      {40, "CREATES DUPLICATE KEY"},
      {43, "RECORD IS ALREADY HELD"},
      {46, "KEY FILE MUST BE REBUILT"},
      {47, "INVALID RECORD DECLARATION"},
      {51, "FILE ALREADY OPEN"},
      {54, "NO CREATE ATTRIBUTE"},
      {63, "EXCLUSIVE ACCESS REQUIRED"},
      {64, "SHARING VIOLATION"},
      {68, "UNKNOWN ERROR"},
      {1000, "UNKNOWN ERROR"},
  };
  for (const Case& c : cases) EXPECT_EQ(error_text_for(c.code), c.text) << c.code;
}

}  // namespace
