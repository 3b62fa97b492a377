/*
 * Fills the store with records for tests. The typed helpers differ in which fields they copy: each
 * hands add_record a file and a lambda, and add_record runs that lambda between clearing the
 * buffer and adding the record. The lambdas write to the store's global buffers (CPR, STF and so
 * on), so a helper overwrites whatever its buffer held before.
 */
#include "support/records.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "store/records.h"

namespace testing_support {

void add_record(store::File& file, const std::function<void()>& fill) {
  // The clear has to come before fill, or it would wipe the fields just set.
  file.clear();
  fill();
  file.add();
  // ASSERT_EQ returns from this function only: after a refusal the failure is recorded, but the
  // calling helper and the test go on.
  ASSERT_EQ(store::error_code(), 0) << file.name() << ": " << store::error_text();
}

void add_camper(const CamperFields& c) {
  add_record(store::CAMPER, [&] {
    store::CPR.FIRST = c.first;
    store::CPR.LAST = c.last;
    store::CPR.CAMPERNUM = c.number;
    store::CPR.PACK = c.pack;
    store::CPR.SCHEDULE = c.schedule;
    store::CPR.CAMPSITE = c.campsite;
    store::CPR.PAID1 = c.paid;
    store::CPR.AMOUNT = c.amount;
    store::CPR.TSHIRT = c.tshirt;
    store::CPR.MEDALLERGY = c.allergy;
    store::CPR.MEDALLERGY2 = c.allergy_note;
    store::CPR.DIET = c.diet;
    store::CPR.DIET2 = c.diet_note;
    store::CPR.RELIGION = c.religion;
    store::CPR.RELIGIONREQ = c.religion_note;
  });
}

void add_staff(const StaffFields& s) {
  add_record(store::STAFFER, [&] {
    store::STF.FIRST = s.first;
    store::STF.LAST = s.last;
    store::STF.ACTIVITY = s.activity;
    store::STF.TITLE = s.title;
    store::STF.POSITION = s.position;
    store::STF.UNIT = s.unit;
    store::STF.CAMPSITE = s.campsite;
  });
}

void add_pack(int number, std::string_view district, std::string_view contact) {
  add_record(store::PACK, [&] {
    store::PAC.PACK = number;
    store::PAC.DISTRICT = district;
    store::PAC.CONTACTNM = contact;
  });
}

void add_schedule(std::string_view number, std::string_view note,
                  std::initializer_list<PeriodFields> periods) {
  add_record(store::SCHEDULE, [&] {
    store::SCH.SCHEDNUM = number;
    store::SCH.NOTE = note;
    for (const PeriodFields& p : periods) {
      // Periods count from 1 and the array from 0, so period 3 goes to PERIOD[2]; the range is
      // checked before the index is used. A period given twice keeps the later entry.
      ASSERT_TRUE(p.n >= 1 && p.n <= store::kPeriods) << "period " << p.n;
      store::SCH.PERIOD[p.n - 1].ACT = p.activity;
      store::SCH.PERIOD[p.n - 1].LOC = p.location;
    }
  });
}

void add_shelter(std::string_view name, int occupancy) {
  add_record(store::CAMPSIT, [&] {
    store::CMP.CAMPSITE = name;
    store::CMP.OCCUPANCY = occupancy;
  });
}

void add_position(std::string_view name, std::string_view paid, std::string_view certified) {
  add_record(store::POSITION, [&] {
    store::POS.POSITION = name;
    store::POS.PAID = paid;
    store::POS.CERTIFIED = certified;
  });
}

void add_activity(std::string_view name, std::string_view flag, std::string_view location,
                  std::string_view counselor) {
  add_record(store::GENINFO, [&] {
    store::GEN.NAMERTITLE = name;
    store::GEN.FLAG = flag;
    store::GEN.LOCATION = location;
    store::GEN.COUNSELOR = counselor;
  });
}

void add_district(std::string_view name) {
  add_record(store::DIST, [&] { store::DIS.DISTRICT = name; });
}

// Two digits are the minimum, not a limit: 7 gives "K07" and 123 gives "K123". Text order matches
// number order only up to K99, since "K100" sorts before "K11".
std::string key_text(int i) {
  char text[16];
  std::snprintf(text, sizeof text, "K%02d", i);
  return text;
}

}  // namespace testing_support
