// The eight record layouts, their global record buffers, files and keys.
//
// Each file has exactly one record buffer, global to the whole program: every
// read places the record there, add and put write it, clear blanks it. Field
// offsets are fixed by the record layouts and checked below at compile time.
// Fields are named as the system names them, prefix dot name: CPR.LAST.
#pragma once

#include <cstddef>

#include "store/fields.h"

namespace store {

// PACK ("PACK.DAT"), prefix PAC, 124 bytes.
struct PackRecord {
  Packed<2, 3> PACK;
  Text<12> DISTRICT;
  Text<35> CONTACTNM;
  Text<35> ADDRESS;
  Text<20> CITY;
  Packed<6, 11> ZIP;
  Packed<7, 13> PHONE;
  Packed<4, 7> DATE;  // date number of the receipt
  // Time of the receipt as hours x 100 + minutes (2359 for 23:59): a time
  // number would not fit five digits; the pack form converts.
  Packed<3, 5> TIME;
};
static_assert(sizeof(PackRecord) == 124);
static_assert(offsetof(PackRecord, PACK) == 0);
static_assert(offsetof(PackRecord, DISTRICT) == 2);
static_assert(offsetof(PackRecord, CONTACTNM) == 14);
static_assert(offsetof(PackRecord, ADDRESS) == 49);
static_assert(offsetof(PackRecord, CITY) == 84);
static_assert(offsetof(PackRecord, ZIP) == 104);
static_assert(offsetof(PackRecord, PHONE) == 110);
static_assert(offsetof(PackRecord, DATE) == 117);
static_assert(offsetof(PackRecord, TIME) == 121);

// STAFFER ("STAFFER.DAT"), prefix STF, 169 bytes.
struct StafferRecord {
  Text<10> FIRST;
  Text<10> LAST;
  Text<30> ADDRESS;
  Text<10> CITY;
  Packed<6, 11> ZIP;
  Packed<7, 13> PHONE;
  Text<15> POSITION;
  Text<20> ACTIVITY;
  Text<20> TITLE;
  Text<10> NOTES;
  Text<9> UNIT;
  Text<1> PAID;
  Text<20> CAMPSITE;
  Text<1> CERTIFIED;
};
static_assert(sizeof(StafferRecord) == 169);
static_assert(offsetof(StafferRecord, FIRST) == 0);
static_assert(offsetof(StafferRecord, LAST) == 10);
static_assert(offsetof(StafferRecord, ADDRESS) == 20);
static_assert(offsetof(StafferRecord, CITY) == 50);
static_assert(offsetof(StafferRecord, ZIP) == 60);
static_assert(offsetof(StafferRecord, PHONE) == 66);
static_assert(offsetof(StafferRecord, POSITION) == 73);
static_assert(offsetof(StafferRecord, ACTIVITY) == 88);
static_assert(offsetof(StafferRecord, TITLE) == 108);
static_assert(offsetof(StafferRecord, NOTES) == 128);
static_assert(offsetof(StafferRecord, UNIT) == 138);
static_assert(offsetof(StafferRecord, PAID) == 147);
static_assert(offsetof(StafferRecord, CAMPSITE) == 148);
static_assert(offsetof(StafferRecord, CERTIFIED) == 168);

// CAMPER ("CAMPER.DAT"), prefix CPR, 281 bytes.
struct CamperRecord {
  Text<10> FIRST;
  Text<15> LAST;
  Packed<2, 3> CAMPERNUM;
  Packed<2, 3> PACK;
  Packed<2, 3> DEN;
  Text<35> ADDRESS;
  Text<20> CITY;
  Packed<6, 11> ZIP;
  Packed<7, 13> PHONE;
  Text<11> RANK;
  Packed<2, 3> AGE;
  Text<2> TSHIRTSIZE;
  Text<1> MEDALLERGY;
  Text<30> MEDALLERGY2;
  Text<1> DIET;
  Text<30> DIET2;
  Text<1> RELIGION;
  Text<30> RELIGIONREQ;
  Text<6> RECVDDATE;
  Text<4> RECVDTIME;
  Text<30> PARTNER;
  Text<1> PARTMULT;
  Text<1> PARENTGUARD;
  Text<2> TSHIRT;
  Text<3> FORMCOLOR;
  Text<1> PAID1;
  Packed<3, 5> AMOUNT;
  Text<3> SCHEDULE;
  Text<20> CAMPSITE;
};
static_assert(sizeof(CamperRecord) == 281);
static_assert(offsetof(CamperRecord, FIRST) == 0);
static_assert(offsetof(CamperRecord, LAST) == 10);
static_assert(offsetof(CamperRecord, CAMPERNUM) == 25);
static_assert(offsetof(CamperRecord, PACK) == 27);
static_assert(offsetof(CamperRecord, DEN) == 29);
static_assert(offsetof(CamperRecord, ADDRESS) == 31);
static_assert(offsetof(CamperRecord, CITY) == 66);
static_assert(offsetof(CamperRecord, ZIP) == 86);
static_assert(offsetof(CamperRecord, PHONE) == 92);
static_assert(offsetof(CamperRecord, RANK) == 99);
static_assert(offsetof(CamperRecord, AGE) == 110);
static_assert(offsetof(CamperRecord, TSHIRTSIZE) == 112);
static_assert(offsetof(CamperRecord, MEDALLERGY) == 114);
static_assert(offsetof(CamperRecord, MEDALLERGY2) == 115);
static_assert(offsetof(CamperRecord, DIET) == 145);
static_assert(offsetof(CamperRecord, DIET2) == 146);
static_assert(offsetof(CamperRecord, RELIGION) == 176);
static_assert(offsetof(CamperRecord, RELIGIONREQ) == 177);
static_assert(offsetof(CamperRecord, RECVDDATE) == 207);
static_assert(offsetof(CamperRecord, RECVDTIME) == 213);
static_assert(offsetof(CamperRecord, PARTNER) == 217);
static_assert(offsetof(CamperRecord, PARTMULT) == 247);
static_assert(offsetof(CamperRecord, PARENTGUARD) == 248);
static_assert(offsetof(CamperRecord, TSHIRT) == 249);
static_assert(offsetof(CamperRecord, FORMCOLOR) == 251);
static_assert(offsetof(CamperRecord, PAID1) == 254);
static_assert(offsetof(CamperRecord, AMOUNT) == 255);
static_assert(offsetof(CamperRecord, SCHEDULE) == 258);
static_assert(offsetof(CamperRecord, CAMPSITE) == 261);

// DIST ("DIST.DAT"), prefix DIS, 20 bytes.
struct DistRecord {
  Text<20> DISTRICT;
};
static_assert(sizeof(DistRecord) == 20);
static_assert(offsetof(DistRecord, DISTRICT) == 0);

// CAMPSIT ("CAMPSIT.DAT"), prefix CMP, 22 bytes.
struct CampsitRecord {
  Text<20> CAMPSITE;
  Packed<2, 3> OCCUPANCY;
};
static_assert(sizeof(CampsitRecord) == 22);
static_assert(offsetof(CampsitRecord, CAMPSITE) == 0);
static_assert(offsetof(CampsitRecord, OCCUPANCY) == 20);

// POSITION ("POSITION.DAT"), prefix POS, 17 bytes.
struct PositionRecord {
  Text<15> POSITION;
  Text<1> PAID;
  Text<1> CERTIFIED;
};
static_assert(sizeof(PositionRecord) == 17);
static_assert(offsetof(PositionRecord, POSITION) == 0);
static_assert(offsetof(PositionRecord, PAID) == 15);
static_assert(offsetof(PositionRecord, CERTIFIED) == 16);

// GENINFO ("GENINFO.DAT"), prefix GEN, 61 bytes.
struct GeninfoRecord {
  Text<20> NAMERTITLE;
  Text<1> FLAG;
  Text<20> COUNSELOR;
  Text<20> LOCATION;
};
static_assert(sizeof(GeninfoRecord) == 61);
static_assert(offsetof(GeninfoRecord, NAMERTITLE) == 0);
static_assert(offsetof(GeninfoRecord, FLAG) == 20);
static_assert(offsetof(GeninfoRecord, COUNSELOR) == 21);
static_assert(offsetof(GeninfoRecord, LOCATION) == 41);

// SCHEDULE ("SCHEDULE.DAT"), prefix SCH, 623 bytes: the number, a note and
// fifteen periods, each an activity (a GEN.NAMERTITLE) and a location (a
// GEN.LOCATION). Period n's fields are SCH.PERIOD[n - 1].ACT and .LOC, the
// schedule's ACTn and LOCn; they alternate in the record, ACT1 at 23, LOC1
// at 43, ACT2 at 63 and so on up to LOC15 at 603. Everything that works on
// the periods (the declaration, the schedule form's thirty fields, the
// schedule report's rows) loops over this table.
constexpr int kPeriods = 15;

struct Period {
  Text<20> ACT;  // activity of the period
  Text<20> LOC;  // location of the period
};

struct ScheduleRecord {
  Text<3> SCHEDNUM;
  Text<20> NOTE;
  Period PERIOD[kPeriods];
};
static_assert(sizeof(ScheduleRecord) == 623);
static_assert(offsetof(ScheduleRecord, SCHEDNUM) == 0);
static_assert(offsetof(ScheduleRecord, NOTE) == 3);
static_assert(offsetof(ScheduleRecord, PERIOD) == 23);
static_assert(offsetof(Period, ACT) == 0 && offsetof(Period, LOC) == 20);

// Byte offsets of period n's activity and location (n = 1 to 15).
constexpr std::size_t activity_offset(int n) {
  return offsetof(ScheduleRecord, PERIOD) + sizeof(Period) * static_cast<std::size_t>(n - 1) +
         offsetof(Period, ACT);
}
constexpr std::size_t location_offset(int n) {
  return offsetof(ScheduleRecord, PERIOD) + sizeof(Period) * static_cast<std::size_t>(n - 1) +
         offsetof(Period, LOC);
}
constexpr bool periods_alternate() {
  for (int n = 1; n <= kPeriods; ++n)
    if (activity_offset(n) != 23 + 40 * static_cast<std::size_t>(n - 1) ||
        location_offset(n) != 43 + 40 * static_cast<std::size_t>(n - 1))
      return false;
  return location_offset(kPeriods) + sizeof(Period::LOC) == sizeof(ScheduleRecord);
}
static_assert(periods_alternate());

// The period numbers as texts, as the schedule form and the schedule report
// show them: kPeriodNumbers[n] is period n's. String literals, so that the
// screens' and reports' compile-time checks may test them against null in
// every build (an address inside a global array cannot be folded there).
struct PeriodNumbers {
  const char* text[kPeriods];
  constexpr const char* operator[](int n) const { return text[n - 1]; }  // n = 1 to 15
};
inline constexpr PeriodNumbers kPeriodNumbers = {
    {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15"}};
constexpr bool period_numbers_count() {
  for (int n = 1; n <= kPeriods; ++n) {
    const char* t = kPeriodNumbers[n];
    const int read = t[1] == '\0' ? t[0] - '0' : (t[0] - '0') * 10 + (t[1] - '0');
    if (read != n || (t[1] != '\0' && t[2] != '\0')) return false;
  }
  return true;
}
static_assert(period_numbers_count());

// The record buffers, one per file.
extern PackRecord PAC;
extern StafferRecord STF;
extern CamperRecord CPR;
extern DistRecord DIS;
extern CampsitRecord CMP;
extern PositionRecord POS;
extern GeninfoRecord GEN;
extern ScheduleRecord SCH;

class File;
class Key;

// The files, in the order start-up opens them.
extern File PACK;
extern File STAFFER;
extern File CAMPER;
extern File DIST;
extern File CAMPSIT;
extern File POSITION;
extern File GENINFO;
extern File SCHEDULE;

// All eight files in start-up order.
File* const* all_files();
constexpr int kFileCount = 8;

// The twenty keys. Text components compare a to z as A to Z; packed decimal
// components compare by numeric value.
extern Key PAC_PACKNUM;     // PAC.PACK, unique
extern Key PAC_DISTSORT;    // PAC.DISTRICT, PAC.PACK
extern Key PAC_RECIEVED;    // PAC.DATE, PAC.TIME
extern Key STF_STFALPHA;    // STF.LAST
extern Key STF_NUMERICAL;   // STF.UNIT
extern Key STF_ASSIGNMENT;  // STF.ACTIVITY, STF.LAST
extern Key CPR_ALPHA;       // CPR.LAST
extern Key CPR_COLOR;       // CPR.FORMCOLOR, CPR.LAST
extern Key CPR_NUMERIC;     // CPR.PACK, CPR.LAST
extern Key CPR_REGNUM;      // CPR.CAMPERNUM, unique
extern Key CPR_SCHED;       // CPR.SCHEDULE, CPR.LAST
extern Key CPR_SITE;        // CPR.CAMPSITE
extern Key DIS_ALPHA;       // DIS.DISTRICT, unique
extern Key CMP_ALPHA;       // CMP.CAMPSITE
extern Key POS_ALPHA;       // POS.POSITION
extern Key GEN_ALPHA;       // GEN.NAMERTITLE
extern Key GEN_FLAGS;       // GEN.FLAG
extern Key GEN_NAME;        // GEN.COUNSELOR
extern Key GEN_LOC;         // GEN.LOCATION
extern Key SCH_NUMERIC;     // SCH.SCHEDNUM

}  // namespace store
