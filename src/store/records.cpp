// The record buffers, files and keys of the program, and their declarations.
#include <array>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <string>

#include "store/checksum.h"
#include "store/records.h"
#include "store/schema.h"
#include "store/store.h"

namespace store {

// Objects in one source file are initialised in the order of their definitions, so these buffers
// must stand above the File objects further down. buffer_of ties each of them to its file number.
PackRecord PAC;
StafferRecord STF;
CamperRecord CPR;
DistRecord DIS;
CampsitRecord CMP;
PositionRecord POS;
GeninfoRecord GEN;
ScheduleRecord SCH;

namespace schema {
namespace {

// The field's name is kept as text because the signatures below include it: renaming a record
// member changes them even when no byte moves. Text fields carry 0 digits.
#define T(R, F) FieldDef{#F, FieldType::kText, offsetof(R, F), sizeof(R::F), 0}
// The digit count comes from the member's own type, so the table cannot disagree with the record.
#define P(R, F) \
  FieldDef{#F, FieldType::kPacked, offsetof(R, F), sizeof(R::F), decltype(R::F)::digits()}

// Keys name fields by their index in these tables, and fields_fill_records requires the fields in
// offset order. Inserting or moving a field means renumbering the key components that follow it.
constexpr FieldDef kPackFields[] = {
    P(PackRecord, PACK),    T(PackRecord, DISTRICT), T(PackRecord, CONTACTNM),
    T(PackRecord, ADDRESS), T(PackRecord, CITY),     P(PackRecord, ZIP),
    P(PackRecord, PHONE),   P(PackRecord, DATE),     P(PackRecord, TIME),
};
constexpr FieldDef kStafferFields[] = {
    T(StafferRecord, FIRST),    T(StafferRecord, LAST),     T(StafferRecord, ADDRESS),
    T(StafferRecord, CITY),     P(StafferRecord, ZIP),      P(StafferRecord, PHONE),
    T(StafferRecord, POSITION), T(StafferRecord, ACTIVITY), T(StafferRecord, TITLE),
    T(StafferRecord, NOTES),    T(StafferRecord, UNIT),     T(StafferRecord, PAID),
    T(StafferRecord, CAMPSITE), T(StafferRecord, CERTIFIED),
};
constexpr FieldDef kCamperFields[] = {
    T(CamperRecord, FIRST),       T(CamperRecord, LAST),        P(CamperRecord, CAMPERNUM),
    P(CamperRecord, PACK),        P(CamperRecord, DEN),         T(CamperRecord, ADDRESS),
    T(CamperRecord, CITY),        P(CamperRecord, ZIP),         P(CamperRecord, PHONE),
    T(CamperRecord, RANK),        P(CamperRecord, AGE),         T(CamperRecord, TSHIRTSIZE),
    T(CamperRecord, MEDALLERGY),  T(CamperRecord, MEDALLERGY2), T(CamperRecord, DIET),
    T(CamperRecord, DIET2),       T(CamperRecord, RELIGION),    T(CamperRecord, RELIGIONREQ),
    T(CamperRecord, RECVDDATE),   T(CamperRecord, RECVDTIME),   T(CamperRecord, PARTNER),
    T(CamperRecord, PARTMULT),    T(CamperRecord, PARENTGUARD), T(CamperRecord, TSHIRT),
    T(CamperRecord, FORMCOLOR),   T(CamperRecord, PAID1),       P(CamperRecord, AMOUNT),
    T(CamperRecord, SCHEDULE),    T(CamperRecord, CAMPSITE),
};
constexpr FieldDef kDistFields[] = {T(DistRecord, DISTRICT)};
constexpr FieldDef kCampsitFields[] = {T(CampsitRecord, CAMPSITE), P(CampsitRecord, OCCUPANCY)};
constexpr FieldDef kPositionFields[] = {
    T(PositionRecord, POSITION), T(PositionRecord, PAID), T(PositionRecord, CERTIFIED)};
constexpr FieldDef kGeninfoFields[] = {
    T(GeninfoRecord, NAMERTITLE), T(GeninfoRecord, FLAG), T(GeninfoRecord, COUNSELOR),
    T(GeninfoRecord, LOCATION)};
// The schedule's number and note, then ACT1, LOC1 ... ACT15, LOC15 from the
// period table, named as the record layout names them.
struct PeriodNames {
  // Six characters hold the longest name, such as "ACT15", and its terminating zero.
  char act[kPeriods][6];
  char loc[kPeriods][6];
};
// "ACT" or "LOC" and the period number.
constexpr void write_period_name(char (&name)[6], const char* stem, int n) {
  int at = 0;
  for (; stem[at] != '\0'; ++at) name[at] = stem[at];
  // The tens digit is written from 10 on: 7 gives "ACT7" and 12 gives "ACT12". Numbers above 99
  // would not yield digits.
  if (n >= 10) name[at++] = static_cast<char>('0' + n / 10);
  name[at++] = static_cast<char>('0' + n % 10);
  name[at] = '\0';
}
constexpr PeriodNames make_period_names() {
  PeriodNames names{};
  for (int i = 0; i < kPeriods; ++i) {
    write_period_name(names.act[i], "ACT", i + 1);
    write_period_name(names.loc[i], "LOC", i + 1);
  }
  return names;
}
// The schedule's FieldDefs point into this object, so it needs static storage and must be defined
// before they are built.
constexpr PeriodNames kPeriodNames = make_period_names();

constexpr std::array<FieldDef, 2 + 2 * kPeriods> make_schedule_fields() {
  std::array<FieldDef, 2 + 2 * kPeriods> f{};
  f[0] = T(ScheduleRecord, SCHEDNUM);
  f[1] = T(ScheduleRecord, NOTE);
  // Period 1 fills entries 2 and 3, and period 15 fills entries 30 and 31, which gives the 32
  // fields asserted below.
  for (int i = 0; i < kPeriods; ++i) {
    const int n = i + 1;
    f[2 + 2 * i] = FieldDef{kPeriodNames.act[i], FieldType::kText,
                            static_cast<std::uint16_t>(activity_offset(n)),
                            sizeof(Period::ACT), 0};
    f[3 + 2 * i] = FieldDef{kPeriodNames.loc[i], FieldType::kText,
                            static_cast<std::uint16_t>(location_offset(n)),
                            sizeof(Period::LOC), 0};
  }
  return f;
}
constexpr auto kScheduleFields = make_schedule_fields();

#undef T
#undef P

// Field indices into the tables above.
constexpr KeyDef kPackKeys[] = {
    {"PAC:PACKNUM", true, 1, {0}},
    {"PAC:DISTSORT", false, 2, {1, 0}},
    {"PAC:RECIEVED", false, 2, {7, 8}},
};
// Components are listed from the most significant: {7, 1} orders by ACTIVITY and then by LAST. The
// flag after the name marks a key as unique.
constexpr KeyDef kStafferKeys[] = {
    {"STF:STFALPHA", false, 1, {1}},
    {"STF:NUMERICAL", false, 1, {10}},
    {"STF:ASSIGNMENT", false, 2, {7, 1}},
};
// The numbers count from 0 in kCamperFields: 24 is FORMCOLOR, 27 is SCHEDULE and 28 is CAMPSITE.
constexpr KeyDef kCamperKeys[] = {
    {"CPR:ALPHA", false, 1, {1}},       {"CPR:COLOR", false, 2, {24, 1}},
    {"CPR:NUMERIC", false, 2, {3, 1}},  {"CPR:REGNUM", true, 1, {2}},
    {"CPR:SCHED", false, 2, {27, 1}},   {"CPR:SITE", false, 1, {28}},
};
constexpr KeyDef kDistKeys[] = {{"DIS:ALPHA", true, 1, {0}}};
constexpr KeyDef kCampsitKeys[] = {{"CMP:ALPHA", false, 1, {0}}};
constexpr KeyDef kPositionKeys[] = {{"POS:ALPHA", false, 1, {0}}};
constexpr KeyDef kGeninfoKeys[] = {
    {"GEN:ALPHA", false, 1, {0}},
    {"GEN:FLAGS", false, 1, {1}},
    {"GEN:NAME", false, 1, {2}},
    {"GEN:LOC", false, 1, {3}},
};
constexpr KeyDef kScheduleKeys[] = {{"SCH:NUMERIC", false, 1, {0}}};

// std::data and std::size accept both the plain arrays and the std::array of the schedule. KEYS
// must be an array, since sizeof on a pointer would give a wrong count, and NAME must be a literal
// for ".DAT" to be joined to it.
#define FILE_DEF(NAME, PREFIX, R, FIELDS, KEYS)                                         \
  FileDef {                                                                             \
    NAME, NAME ".DAT", PREFIX, sizeof(R), std::data(FIELDS),                            \
        static_cast<std::uint8_t>(std::size(FIELDS)), KEYS,                             \
        static_cast<std::uint8_t>(sizeof(KEYS) / sizeof(KeyDef))                        \
  }

// The position here is the file number. buffer_of, the File objects, kAllFiles and kKeys repeat
// this order by hand, so a change has to be made in all of them.
constexpr FileDef kFiles[kFileCount] = {
    FILE_DEF("PACK", "PAC", PackRecord, kPackFields, kPackKeys),
    FILE_DEF("STAFFER", "STF", StafferRecord, kStafferFields, kStafferKeys),
    FILE_DEF("CAMPER", "CPR", CamperRecord, kCamperFields, kCamperKeys),
    FILE_DEF("DIST", "DIS", DistRecord, kDistFields, kDistKeys),
    FILE_DEF("CAMPSIT", "CMP", CampsitRecord, kCampsitFields, kCampsitKeys),
    FILE_DEF("POSITION", "POS", PositionRecord, kPositionFields, kPositionKeys),
    FILE_DEF("GENINFO", "GEN", GeninfoRecord, kGeninfoFields, kGeninfoKeys),
    FILE_DEF("SCHEDULE", "SCH", ScheduleRecord, kScheduleFields, kScheduleKeys),
};
#undef FILE_DEF

// Each field ends where the next begins and the last at the record's end.
constexpr bool fields_fill_records() {
  for (const FileDef& f : kFiles) {
    std::size_t at = 0;
    for (int i = 0; i < f.field_count; ++i) {
      // Padding between members, an overlap or a field left out of the table shows up as an offset
      // that differs from the running end.
      if (f.fields[i].offset != at) return false;
      at += f.fields[i].bytes;
    }
    if (at != f.length) return false;
    // Key components are checked too, but only for range: an index that names the wrong existing
    // field still passes.
    for (int k = 0; k < f.key_count; ++k)
      for (int c = 0; c < f.keys[k].component_count; ++c)
        if (f.keys[k].components[c] >= f.field_count) return false;
  }
  return true;
}
// Checked while compiling, so a record and its table that drift apart stop the build.
static_assert(fields_fill_records());
static_assert(kScheduleFields.size() == 32);
static_assert(sizeof(kCamperFields) / sizeof(FieldDef) == 29);
static_assert(sizeof(kStafferFields) / sizeof(FieldDef) == 14);

}  // namespace

// The number is not checked; it must lie between 0 and kFileCount - 1.
const FileDef& file_def(int file) { return kFiles[file]; }

unsigned char* buffer_of(int file) {
  switch (file) {
    case 0: return reinterpret_cast<unsigned char*>(&PAC);
    case 1: return reinterpret_cast<unsigned char*>(&STF);
    case 2: return reinterpret_cast<unsigned char*>(&CPR);
    case 3: return reinterpret_cast<unsigned char*>(&DIS);
    case 4: return reinterpret_cast<unsigned char*>(&CMP);
    case 5: return reinterpret_cast<unsigned char*>(&POS);
    case 6: return reinterpret_cast<unsigned char*>(&GEN);
    default: return reinterpret_cast<unsigned char*>(&SCH);
  }
}

// This is exactly the number of bytes normalise writes for the key; rebuild_keys adds 4 for the
// slot number to get the length of an entry.
std::size_t key_bytes(const FileDef& file, const KeyDef& key) {
  std::size_t n = 0;
  for (int c = 0; c < key.component_count; ++c) n += file.fields[key.components[c]].bytes;
  return n;
}

// The first half-byte is the sign, with 0xF meaning negative, and the rest are decimal digits,
// high half first. The bytes 01 23 give 123 and F1 23 give -123. A half-byte above 9 counts as the
// digit 0 and is not reported, and bytes must be at least 1.
std::int64_t packed_value(const unsigned char* p, std::size_t bytes) {
  std::int64_t v = 0;
  for (std::size_t i = 1; i < bytes * 2; ++i) {
    unsigned nib = (p[i / 2] >> ((i % 2) ? 0 : 4)) & 0xF;
    v = v * 10 + (nib > 9 ? 0 : nib);
  }
  return (p[0] >> 4) == 0xF ? -v : v;
}

void normalise(const FileDef& file, const KeyDef& key, const unsigned char* record,
               std::uint8_t* out) {
  // The output is made to be compared byte by byte: components follow one another at fixed width,
  // text has its ASCII letters raised to capitals, and numbers become big-endian with an offset.
  // Search keys and stored entries must pass through the same conversion, or equal values would
  // not meet.
  for (int c = 0; c < key.component_count; ++c) {
    const FieldDef& f = file.fields[key.components[c]];
    const unsigned char* p = record + f.offset;
    if (f.type == FieldType::kText) {
      std::size_t i = 0;
      // Eight bytes at a time: each byte from 'a' to 'z' loses 0x20, bytes
      // at or above 0x80 stay as they are.
      constexpr std::uint64_t kOnes = 0x0101010101010101ull;
      for (; i + 8 <= f.bytes; i += 8, out += 8) {
        std::uint64_t x;
        std::memcpy(&x, p + i, 8);
        const std::uint64_t low = x & (0x7F * kOnes);
        // Adding 0x1F turns 'a' (0x61) into 0x80, and adding 5 below leaves 'z' (0x7A) at 0x7F but
        // turns the next character into 0x80. As low is at most 0x7F in each byte, no sum carries
        // into its neighbour, and the result does not depend on the machine's byte order.
        const std::uint64_t from_a = low + (0x80 - 'a') * kOnes;  // top bit: low >= 'a'
        const std::uint64_t past_z = low + (0x80 - 'z' - 1) * kOnes;  // top bit: low > 'z'
        const std::uint64_t lower = from_a & ~past_z & ~x & (0x80 * kOnes);
        // The mark 0x80 shifted right by two is 0x20, the distance between small and capital
        // letters. The marked bytes are at least 0x61, so the subtraction does not borrow.
        x -= lower >> 2;
        std::memcpy(out, &x, 8);
      }
      // The bytes left over when the width is not a multiple of 8 follow the same rule one at a
      // time.
      for (; i < f.bytes; ++i) {
        unsigned char b = p[i];
        *out++ = (b >= 'a' && b <= 'z') ? static_cast<std::uint8_t>(b - ('a' - 'A')) : b;
      }
    } else {
      // Adding half the field's range puts negative numbers below positive ones as unsigned bytes:
      // in two bytes, -123 becomes 7F 85, 0 becomes 80 00 and 123 becomes 80 7B. A field of n
      // bytes has 2n - 1 digits, which fit in this range up to the 8 bytes that the shift allows.
      std::uint64_t u = static_cast<std::uint64_t>(packed_value(p, f.bytes)) +
                        (std::uint64_t{1} << (8 * f.bytes - 1));
      for (std::size_t i = 0; i < f.bytes; ++i)
        *out++ = static_cast<std::uint8_t>(u >> (8 * (f.bytes - 1 - i)));
    }
  }
}

void clear_record(const FileDef& file, unsigned char* record) {
  for (int i = 0; i < file.field_count; ++i) {
    const FieldDef& f = file.fields[i];
    // Zero bytes are a valid packed number, which packed_value reads as 0; text is blank when
    // filled with spaces.
    std::memset(record + f.offset, f.type == FieldType::kText ? ' ' : 0, f.bytes);
  }
}

std::uint32_t layout_signature(const FileDef& file) {
  // The exact text is part of the result: changing a separator or the order of the parts would
  // give an unchanged layout a different signature.
  std::string s = std::string(file.name) + ";" + std::to_string(file.length) + ";";
  for (int i = 0; i < file.field_count; ++i) {
    const FieldDef& f = file.fields[i];
    s += std::string(f.name) + "," + (f.type == FieldType::kText ? "T" : "P") + "," +
         std::to_string(f.offset) + "," + std::to_string(f.bytes) + "," +
         std::to_string(f.digits) + ";";
  }
  // The key signatures go in by key order, so reordering a file's keys changes its layout
  // signature as well.
  for (int k = 0; k < file.key_count; ++k) s += std::to_string(key_signature(file, file.keys[k]));
  return crc32c(s.data(), s.size());
}

std::uint32_t key_signature(const FileDef& file, const KeyDef& key) {
  // The text for PAC:PACKNUM starts "PAC:PACKNUM,U,PACK:0:". rebuild_keys hands the checksum to
  // the builder of each key file, so a change to a component's place, width or type gives the key
  // a new signature.
  std::string s = std::string(key.name) + (key.unique ? ",U" : ",D");
  for (int c = 0; c < key.component_count; ++c) {
    const FieldDef& f = file.fields[key.components[c]];
    s += std::string(",") + f.name + ":" + std::to_string(f.offset) + ":" +
         std::to_string(f.bytes) + (f.type == FieldType::kText ? "T" : "P");
  }
  return crc32c(s.data(), s.size());
}

std::string key_suffix(const KeyDef& key) {
  std::string name = key.name;
  // "CPR:ALPHA" gives "ALPHA". Without a colon, find returns npos, adding 1 wraps it to 0, and the
  // whole name comes back.
  return name.substr(name.find(':') + 1);
}

}  // namespace schema

// The files, in start-up order. Each clears its record buffer when made.
File PACK(0);
File STAFFER(1);
File CAMPER(2);
File DIST(3);
File CAMPSIT(4);
File POSITION(5);
File GENINFO(6);
File SCHEDULE(7);

// The number is the key's index in its file's key table above. The Key objects follow the File
// objects so that the file each refers to is constructed first.
Key PAC_PACKNUM(PACK, 0);
Key PAC_DISTSORT(PACK, 1);
Key PAC_RECIEVED(PACK, 2);
Key STF_STFALPHA(STAFFER, 0);
Key STF_NUMERICAL(STAFFER, 1);
Key STF_ASSIGNMENT(STAFFER, 2);
Key CPR_ALPHA(CAMPER, 0);
Key CPR_COLOR(CAMPER, 1);
Key CPR_NUMERIC(CAMPER, 2);
Key CPR_REGNUM(CAMPER, 3);
Key CPR_SCHED(CAMPER, 4);
Key CPR_SITE(CAMPER, 5);
Key DIS_ALPHA(DIST, 0);
Key CMP_ALPHA(CAMPSIT, 0);
Key POS_ALPHA(POSITION, 0);
Key GEN_ALPHA(GENINFO, 0);
Key GEN_FLAGS(GENINFO, 1);
Key GEN_NAME(GENINFO, 2);
Key GEN_LOC(GENINFO, 3);
Key SCH_NUMERIC(SCHEDULE, 0);

namespace {
// Addresses of global objects are constants, so this table and the next are filled before any
// constructor runs.
File* const kAllFiles[kFileCount] = {&PACK,    &STAFFER,  &CAMPER,  &DIST,
                                     &CAMPSIT, &POSITION, &GENINFO, &SCHEDULE};
// Each row follows its file's key table, and the unused places at its end are null.
Key* const kKeys[kFileCount][schema::kMaxKeys] = {
    {&PAC_PACKNUM, &PAC_DISTSORT, &PAC_RECIEVED},
    {&STF_STFALPHA, &STF_NUMERICAL, &STF_ASSIGNMENT},
    {&CPR_ALPHA, &CPR_COLOR, &CPR_NUMERIC, &CPR_REGNUM, &CPR_SCHED, &CPR_SITE},
    {&DIS_ALPHA},
    {&CMP_ALPHA},
    {&POS_ALPHA},
    {&GEN_ALPHA, &GEN_FLAGS, &GEN_NAME, &GEN_LOC},
    {&SCH_NUMERIC},
};
}  // namespace

File* const* all_files() { return kAllFiles; }

// Neither index is checked: key must be below the file's key_count, since a place beyond it holds
// a null pointer.
Key& schema::key_object(int file, int key) { return *kKeys[file][key]; }

}  // namespace store
