// The record store against SQLite, side by side in one run.
//
// Both stores get the same generated records (one seeded generator, each
// record a pure function of its number), the same key sequences and the same
// durability:
//   - without sync: the store with set_durable(false) against SQLite with
//     synchronous=OFF, rollback journal, and all adds in one transaction;
//   - durable: the store with set_durable(true) against SQLite in WAL mode
//     with synchronous=FULL and autocommit, one transaction per operation.
// SQLite keeps each record as a blob beside the columns its indexes need
// (text columns COLLATE NOCASE, so its indexes fold a to z like the store's
// keys), with one index per store key and a 2 MiB page cache.
//
// Every measurement runs in a child process of its own, so that the peak
// resident memory of one side (getrusage of the child, and the private part
// of it, sampled by the child) is not mixed with the other's, and a crash of
// either side is reported instead of ending the run.
// The two sides alternate (ours first on even rounds, SQLite first on odd
// ones); each line gives the median of the rounds. Both sides must read the
// same records in the same order: a difference in the count or checksum of
// the records read is reported as MISMATCH and fails the run.
//
// Syncs are counted where they reach the C library: this program defines
// fsync, fdatasync, syncfs, sync, sync_file_range and msync(MS_SYNC), counts
// each call and hands it on to the C library's own. The store is linked into
// this program and SQLite's shared library binds to these definitions too,
// so both sides are counted the same way.
//
// Output: one line a workload, "workload ours_ms sqlite_ms ratio" (ratio is
// ours / SQLite), each followed by a "#" line of detail (range, syncs,
// memory), then "#" lines that check the goals, and last "worst ratio: R".
//
// Usage: store_bench [--quick] [--rounds N] [--dir FOLDER] [--keep] [--only NAME-PART]
//   --only measures just the workloads whose name holds NAME-PART (the adds
//   that make their files still run, once); for profiling one workload.

#include <dlfcn.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "store/records.h"
#include "store/store.h"

// ---------------------------------------------------------------------------
// Sync counting
// ---------------------------------------------------------------------------

namespace {

std::atomic<std::uint64_t> g_syncs{0};

template <typename Fn>
Fn next_symbol(const char* name) {
  void* p = dlsym(RTLD_NEXT, name);
  if (p == nullptr) {
    std::fprintf(stderr, "store_bench: no C library %s\n", name);
    std::abort();
  }
  return reinterpret_cast<Fn>(p);
}

}  // namespace

extern "C" {

int fsync(int fd) {
  static auto real = next_symbol<int (*)(int)>("fsync");
  ++g_syncs;
  return real(fd);
}

int fdatasync(int fd) {
  static auto real = next_symbol<int (*)(int)>("fdatasync");
  ++g_syncs;
  return real(fd);
}

int syncfs(int fd) noexcept {
  static auto real = next_symbol<int (*)(int)>("syncfs");
  ++g_syncs;
  return real(fd);
}

void sync() noexcept {
  static auto real = next_symbol<void (*)()>("sync");
  ++g_syncs;
  real();
}

int sync_file_range(int fd, off64_t offset, off64_t nbytes, unsigned int flags) {
  static auto real = next_symbol<int (*)(int, off64_t, off64_t, unsigned int)>("sync_file_range");
  ++g_syncs;
  return real(fd, offset, nbytes, flags);
}

int msync(void* addr, size_t length, int flags) {
  static auto real = next_symbol<int (*)(void*, size_t, int)>("msync");
  if (flags & MS_SYNC) ++g_syncs;
  return real(addr, length, flags);
}

}  // extern "C"

namespace {

// ---------------------------------------------------------------------------
// Settings of one run
// ---------------------------------------------------------------------------

struct Settings {
  bool quick = false;
  bool keep = false;
  int rounds = 0;             // 0: the mode's own
  std::string base = "/tmp";  // the run's temporary folder goes in here
  std::string only;           // measure only the workloads whose name holds this
  std::uint64_t seed = 0x484F4C4C4F57ull;
  std::size_t lookups = 100000;    // get by key, each key
  std::size_t pages = 2000;        // page moves
  std::size_t opens = 100;         // open and close pairs
  std::size_t durable_ops = 1000;  // adds, then as many puts and deletes
};

Settings g_settings;
std::string g_run_dir;  // the run's temporary folder

constexpr std::size_t kPageRows = 17;   // rows of a browse page
constexpr std::size_t kChunk = 1024;    // records generated between timings
constexpr std::size_t kMaxRecord = 623; // longest record of any file

// ---------------------------------------------------------------------------
// Record generator
// ---------------------------------------------------------------------------

// splitmix64: small, fast and good enough to spread names and numbers.
struct Rng {
  std::uint64_t state;
  std::uint64_t next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>(next() % n); }
};

// The generator of record i of stream `stream`: the same on both sides and
// in every round, whatever was generated before.
Rng rng_for(std::uint64_t stream, std::uint64_t i) {
  Rng r{g_settings.seed ^ (stream * 0xD1B54A32D192ED03ull) ^ (i * 0x9E3779B97F4A7C15ull)};
  r.next();
  return r;
}

constexpr const char* kSyllables[] = {
    "ba",  "ce",  "di",  "fo",  "gu",  "ha",  "je",  "ki",  "lo",  "mu",  "na",  "pe",
    "qui", "ro",  "su",  "ta",  "ve",  "wi",  "xa",  "yo",  "ze",  "bar", "cor", "del",
    "fin", "gar", "hol", "jun", "kel", "lam", "mor", "nel", "par", "ros", "sil", "tor",
    "val", "wen", "bel", "dan", "est", "ing", "ley", "son", "ton", "ber", "man", "ner"};
constexpr std::uint32_t kSyllableCount = sizeof kSyllables / sizeof kSyllables[0];

template <std::size_t N>
const char* pick(Rng& g, const char* const (&list)[N]) {
  return list[g.below(N)];
}

// A name of two to four syllables, mostly capitalised, some all upper or all
// lower case, so that both stores must fold letter case to order them.
template <std::size_t N>
void set_name(store::Text<N>& field, Rng& g) {
  std::string s;
  unsigned parts = 2 + g.below(3);
  for (unsigned k = 0; k < parts; ++k) s += kSyllables[g.below(kSyllableCount)];
  unsigned style = g.below(16);
  for (std::size_t k = 0; k < s.size(); ++k) {
    char& c = s[k];
    if (style == 0) continue;  // all lower
    if (style < 3 || k == 0) c = static_cast<char>(c - 'a' + 'A');
  }
  field.set(s);
}

// Changes the letter case of a text as a user typing a value might.
template <std::size_t N>
void retype(store::Text<N>& field, Rng& g) {
  unsigned how = g.below(3);
  for (char& c : field.bytes) {
    if (how == 0 && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (how == 1 && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
}

std::string digits(Rng& g, int count) {
  std::string s;
  for (int k = 0; k < count; ++k) s += static_cast<char>('0' + g.below(10));
  return s;
}

constexpr const char* kStreets[] = {"Maple Street", "Oak Avenue", "Elm Court", "Cedar Lane",
                                    "Birch Road",   "Pine Drive", "Willow Way", "Hickory Trail"};
constexpr const char* kCities[] = {"Springfield", "Riverton", "Lakeside", "Fairview",
                                   "Greenville",  "Hillcrest", "Brookfield", "Oakdale"};
constexpr const char* kRanks[] = {"TIGER", "WOLF", "BEAR", "WEBELOS", "ARROW LIGHT"};
constexpr const char* kShirts[] = {"YS", "YM", "YL", "AS", "AD", "AL", "OO"};
constexpr const char* kYesNo[] = {"N", "Y"};
constexpr const char* kYesNoMaybe[] = {"N", "Y", "?"};
constexpr const char* kAllergies[] = {"BEE STINGS", "PEANUTS", "ASTHMA", "PENICILLIN", "POISON IVY"};
constexpr const char* kDiets[] = {"NO PORK", "VEGETARIAN", "GLUTEN FREE", "NO DAIRY", "DIABETIC"};
constexpr const char* kFaiths[] = {"SABBATH REST", "NO MEAT FRIDAYS", "PRAYER AT NOON", "KOSHER"};
constexpr const char* kColors[] = {"RED", "BLU", "GRN", "YEL", "WHT", "ORG"};
constexpr const char* kShelters[] = {
    "Eagle Ridge", "Fox Hollow",  "Bear Den",    "Owl Roost",    "Deer Meadow", "Beaver Pond",
    "Hawk Hill",   "Turtle Cove", "Otter Creek", "Badger Burrow", "Raven Rock", "Elk Clearing"};
constexpr const char* kPositions[] = {"DIRECTOR", "PROGRAM", "DEN CHIEF", "COUNSELOR", "NURSE",
                                      "QUARTERMASTER", "COOK", "AIDE"};
constexpr const char* kActivities[] = {
    "Archery",       "BB Guns",      "Crafts",       "Nature Walk",  "Fishing",     "Swimming",
    "Knots",         "First Aid",    "Pinewood Derby", "Rocketry",   "Orienteering", "Games",
    "Flag Ceremony", "Songs",        "Leatherwork",  "Woodcarving",  "Astronomy",   "Geocaching",
    "Cooking",       "Kite Flying",  "Canoeing",     "Fire Safety",  "Map Reading", "Birding"};
constexpr const char* kTitles[] = {"Mr.", "Mrs.", "Ms.", "Dr.", "Rev."};

std::string date_text(Rng& g) {
  char b[8];
  std::snprintf(b, sizeof b, "%02u%02u%02u", 90 + g.below(10), 1 + g.below(12), 1 + g.below(28));
  return b;
}

std::string time_text(Rng& g) {
  char b[8];
  std::snprintf(b, sizeof b, "%02u%02u", g.below(24), g.below(60));
  return b;
}

// CPR.CAMPERNUM has three digits and CPR_REGNUM is unique, so a camper file
// holds at most 1,000 records numbered 0..999 here: record i gets a number
// from a fixed permutation of 0..999.
constexpr std::size_t kMaxCampers = 1000;

void fill_camper(std::uint64_t i, unsigned char* out) {
  store::CamperRecord r;
  Rng g = rng_for(1, i);
  set_name(r.FIRST, g);
  set_name(r.LAST, g);
  r.CAMPERNUM = static_cast<std::int64_t>((i * 389 + g_settings.seed) % kMaxCampers);
  r.PACK = 1 + g.below(400);
  r.DEN = 1 + g.below(12);
  r.ADDRESS.set(std::to_string(1 + g.below(9999)) + " " + pick(g, kStreets));
  r.CITY = pick(g, kCities);
  r.ZIP = std::stoll("1" + digits(g, 8));
  r.PHONE = std::stoll("2" + digits(g, 9));
  r.RANK = pick(g, kRanks);
  r.AGE = 6 + g.below(6);
  r.TSHIRTSIZE = pick(g, kShirts);
  r.MEDALLERGY = pick(g, kYesNo);
  r.MEDALLERGY2 = pick(g, kAllergies);
  r.DIET = pick(g, kYesNo);
  r.DIET2 = pick(g, kDiets);
  r.RELIGION = pick(g, kYesNo);
  r.RELIGIONREQ = pick(g, kFaiths);
  r.RECVDDATE.set(date_text(g));
  r.RECVDTIME.set(time_text(g));
  set_name(r.PARTNER, g);
  r.PARTMULT = pick(g, kYesNo);
  r.PARENTGUARD = pick(g, kYesNo);
  r.TSHIRT = pick(g, kShirts);
  r.FORMCOLOR = pick(g, kColors);
  r.PAID1 = pick(g, kYesNoMaybe);
  r.AMOUNT = g.below(100000);
  char sched[4];
  std::snprintf(sched, sizeof sched, "%03u", 1 + g.below(40));
  r.SCHEDULE.set(sched);
  r.CAMPSITE = pick(g, kShelters);
  std::memcpy(out, &r, sizeof r);
}

void fill_staffer(std::uint64_t i, unsigned char* out) {
  store::StafferRecord r;
  Rng g = rng_for(2, i);
  set_name(r.FIRST, g);
  set_name(r.LAST, g);
  r.ADDRESS.set(std::to_string(1 + g.below(9999)) + " " + pick(g, kStreets));
  r.CITY = pick(g, kCities);
  r.ZIP = std::stoll("1" + digits(g, 8));
  r.PHONE = std::stoll("2" + digits(g, 9));
  r.POSITION = pick(g, kPositions);
  r.ACTIVITY = pick(g, kActivities);
  r.TITLE = pick(g, kTitles);
  r.NOTES.set("CPR " + digits(g, 4));
  r.UNIT.set("PACK " + std::to_string(1 + g.below(400)));
  r.PAID = pick(g, kYesNo);
  r.CAMPSITE = pick(g, kShelters);
  r.CERTIFIED = pick(g, kYesNoMaybe);
  std::memcpy(out, &r, sizeof r);
}

// The key value a user would type to find record i again (text in another
// letter case).
void camper_alpha_probe(std::uint64_t i, Rng& g, unsigned char* out) {
  fill_camper(i, out);
  retype(reinterpret_cast<store::CamperRecord*>(out)->LAST, g);
}

void camper_regnum_probe(std::uint64_t i, Rng&, unsigned char* out) { fill_camper(i, out); }

void staffer_alpha_probe(std::uint64_t i, Rng& g, unsigned char* out) {
  fill_staffer(i, out);
  retype(reinterpret_cast<store::StafferRecord*>(out)->LAST, g);
}

void staffer_assignment_probe(std::uint64_t i, Rng& g, unsigned char* out) {
  fill_staffer(i, out);
  auto* r = reinterpret_cast<store::StafferRecord*>(out);
  retype(r->ACTIVITY, g);
  retype(r->LAST, g);
}

// The change a durable put makes: a new last name (which moves the record in
// four of the six camper keys) and a new amount.
void camper_change(std::uint64_t i, unsigned char* rec) {
  auto* r = reinterpret_cast<store::CamperRecord*>(rec);
  Rng g = rng_for(3, i);
  set_name(r->LAST, g);
  r->AMOUNT = g.below(100000);
}

// ---------------------------------------------------------------------------
// SQLite side of each file
// ---------------------------------------------------------------------------

void bind_text(sqlite3_stmt* st, int col, const char* bytes, int n) {
  sqlite3_bind_text(st, col, bytes, n, SQLITE_STATIC);
}

// INSERT binds the blob as ?1 and the key columns from ?2; the look-up and
// page statements bind their key columns from ?1.
void camper_bind_keys(sqlite3_stmt* st, const unsigned char* rec, int from) {
  auto* r = reinterpret_cast<const store::CamperRecord*>(rec);
  bind_text(st, from + 0, r->LAST.bytes, 15);
  bind_text(st, from + 1, r->FORMCOLOR.bytes, 3);
  sqlite3_bind_int64(st, from + 2, r->PACK.get());
  sqlite3_bind_int64(st, from + 3, r->CAMPERNUM.get());
  bind_text(st, from + 4, r->SCHEDULE.bytes, 3);
  bind_text(st, from + 5, r->CAMPSITE.bytes, 20);
}

void camper_bind_alpha(sqlite3_stmt* st, const unsigned char* rec) {
  bind_text(st, 1, reinterpret_cast<const store::CamperRecord*>(rec)->LAST.bytes, 15);
}

void camper_bind_regnum(sqlite3_stmt* st, const unsigned char* rec) {
  sqlite3_bind_int64(st, 1, reinterpret_cast<const store::CamperRecord*>(rec)->CAMPERNUM.get());
}

// A durable put changes the last name (see camper_change).
void camper_bind_update(sqlite3_stmt* st, const unsigned char* rec) {
  bind_text(st, 2, reinterpret_cast<const store::CamperRecord*>(rec)->LAST.bytes, 15);
}

void staffer_bind_keys(sqlite3_stmt* st, const unsigned char* rec, int from) {
  auto* r = reinterpret_cast<const store::StafferRecord*>(rec);
  bind_text(st, from + 0, r->LAST.bytes, 10);
  bind_text(st, from + 1, r->UNIT.bytes, 9);
  bind_text(st, from + 2, r->ACTIVITY.bytes, 20);
}

void staffer_bind_alpha(sqlite3_stmt* st, const unsigned char* rec) {
  bind_text(st, 1, reinterpret_cast<const store::StafferRecord*>(rec)->LAST.bytes, 10);
}

void staffer_bind_assignment(sqlite3_stmt* st, const unsigned char* rec) {
  auto* r = reinterpret_cast<const store::StafferRecord*>(rec);
  bind_text(st, 1, r->ACTIVITY.bytes, 20);
  bind_text(st, 2, r->LAST.bytes, 10);
}

// ---------------------------------------------------------------------------
// The files measured
// ---------------------------------------------------------------------------

// One look-up by key: the store key, how to make the value to look for from
// record i, and the same look-up in SQL.
struct Lookup {
  const char* label;  // part of the workload name
  store::Key* key;
  void (*probe)(std::uint64_t i, Rng& g, unsigned char* out);
  const char* sql;
  void (*bind)(sqlite3_stmt*, const unsigned char* rec);
};

struct DataSet {
  const char* name;  // "camper"
  store::File* file;
  std::size_t max_records;
  void (*fill)(std::uint64_t i, unsigned char* out);
  store::Key* order_key;  // the key of the full read and the page moves
  Lookup lookups[2];
  const char* create_table;
  std::vector<const char*> create_indexes;
  std::vector<const char*> drop_indexes;
  const char* insert;
  void (*bind_keys)(sqlite3_stmt*, const unsigned char* rec, int from);
  const char* scan;    // every record in order_key order
  const char* page;    // skip kPageRows from a value, read kPageRows
  void (*bind_page)(sqlite3_stmt*, const unsigned char* rec);
  void (*probe_page)(std::uint64_t i, Rng& g, unsigned char* out);
  const char* update;  // blob ?1, the changed key column ?2, rowid ?3
  void (*bind_update)(sqlite3_stmt*, const unsigned char* rec);
  const char* remove;
  const char* open_probe;  // a statement whose preparing loads the schema
};

DataSet make_camper() {
  return DataSet{
      .name = "camper",
      .file = &store::CAMPER,
      .max_records = kMaxCampers,
      .fill = fill_camper,
      .order_key = &store::CPR_ALPHA,
      .lookups = {{.label = "get_alpha",
                   .key = &store::CPR_ALPHA,
                   .probe = camper_alpha_probe,
                   .sql = "SELECT rec FROM camper WHERE last = ?1 ORDER BY last LIMIT 1",
                   .bind = camper_bind_alpha},
                  {.label = "get_regnum",
                   .key = &store::CPR_REGNUM,
                   .probe = camper_regnum_probe,
                   .sql = "SELECT rec FROM camper WHERE campernum = ?1",
                   .bind = camper_bind_regnum}},
      .create_table = "CREATE TABLE camper(id INTEGER PRIMARY KEY, rec BLOB NOT NULL,"
                      " last TEXT COLLATE NOCASE, formcolor TEXT COLLATE NOCASE,"
                      " pack INTEGER, campernum INTEGER, schedule TEXT COLLATE NOCASE,"
                      " campsite TEXT COLLATE NOCASE)",
      .create_indexes = {"CREATE INDEX camper_alpha ON camper(last)",
                         "CREATE INDEX camper_color ON camper(formcolor, last)",
                         "CREATE INDEX camper_numeric ON camper(pack, last)",
                         "CREATE UNIQUE INDEX camper_regnum ON camper(campernum)",
                         "CREATE INDEX camper_sched ON camper(schedule, last)",
                         "CREATE INDEX camper_site ON camper(campsite)"},
      .drop_indexes = {"DROP INDEX camper_alpha", "DROP INDEX camper_color",
                       "DROP INDEX camper_numeric", "DROP INDEX camper_regnum",
                       "DROP INDEX camper_sched", "DROP INDEX camper_site"},
      .insert = "INSERT INTO camper(rec, last, formcolor, pack, campernum, schedule, campsite)"
                " VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)",
      .bind_keys = camper_bind_keys,
      .scan = "SELECT rec FROM camper ORDER BY last",
      .page = "SELECT rec FROM camper WHERE last >= ?1 ORDER BY last LIMIT 17 OFFSET 17",
      .bind_page = camper_bind_alpha,
      .probe_page = camper_alpha_probe,
      .update = "UPDATE camper SET rec = ?1, last = ?2 WHERE id = ?3",
      .bind_update = camper_bind_update,
      .remove = "DELETE FROM camper WHERE id = ?1",
      .open_probe = "SELECT rec FROM camper WHERE campernum = ?1",
  };
}

DataSet make_staffer() {
  return DataSet{
      .name = "staffer",
      .file = &store::STAFFER,
      .max_records = 0,
      .fill = fill_staffer,
      .order_key = &store::STF_STFALPHA,
      .lookups = {{.label = "get_stfalpha",
                   .key = &store::STF_STFALPHA,
                   .probe = staffer_alpha_probe,
                   .sql = "SELECT rec FROM staffer WHERE last = ?1 ORDER BY last LIMIT 1",
                   .bind = staffer_bind_alpha},
                  {.label = "get_assignment",
                   .key = &store::STF_ASSIGNMENT,
                   .probe = staffer_assignment_probe,
                   .sql = "SELECT rec FROM staffer WHERE activity = ?1 AND last = ?2"
                          " ORDER BY activity, last LIMIT 1",
                   .bind = staffer_bind_assignment}},
      .create_table = "CREATE TABLE staffer(id INTEGER PRIMARY KEY, rec BLOB NOT NULL,"
                      " last TEXT COLLATE NOCASE, unit TEXT COLLATE NOCASE,"
                      " activity TEXT COLLATE NOCASE)",
      .create_indexes = {"CREATE INDEX staffer_stfalpha ON staffer(last)",
                         "CREATE INDEX staffer_numerical ON staffer(unit)",
                         "CREATE INDEX staffer_assignment ON staffer(activity, last)"},
      .drop_indexes = {"DROP INDEX staffer_stfalpha", "DROP INDEX staffer_numerical",
                       "DROP INDEX staffer_assignment"},
      .insert = "INSERT INTO staffer(rec, last, unit, activity) VALUES(?1, ?2, ?3, ?4)",
      .bind_keys = staffer_bind_keys,
      .scan = "SELECT rec FROM staffer ORDER BY last",
      .page = "SELECT rec FROM staffer WHERE last >= ?1 ORDER BY last LIMIT 17 OFFSET 17",
      .bind_page = staffer_bind_alpha,
      .probe_page = staffer_alpha_probe,
      .update = nullptr,
      .bind_update = nullptr,
      .remove = nullptr,
      .open_probe = "SELECT rec FROM staffer WHERE last = ?1",
  };
}

// ---------------------------------------------------------------------------
// Results of one measurement (one child process)
// ---------------------------------------------------------------------------

struct Phase {
  double ms = 0;
  std::uint64_t syncs = 0;
  std::uint64_t rows = 0;  // records written, found or read
  std::uint64_t sum = 0;   // checksum of the records read, in order
};

constexpr int kMaxPhases = 3;

struct Result {
  bool ok = false;
  char error[256] = {};
  int phases = 0;
  Phase phase[kMaxPhases];
  long peak_rss_kb = 0;  // filled in by the parent from the child's rusage
  // The largest private part of it seen (resident less the pages shared
  // with the system's file cache, such as a file's mapped pages), sampled
  // by the child every 2 ms.
  long peak_private_kb = 0;
};

Result failure(std::string what) {
  Result r;
  std::snprintf(r.error, sizeof r.error, "%s", what.c_str());
  return r;
}

// Accumulates the time of the timed stretches only, so that generating the
// records between them costs neither side.
class Stopwatch {
 public:
  void start() {
    syncs_at_start_ = g_syncs.load();
    t0_ = std::chrono::steady_clock::now();
  }
  void stop() {
    auto t1 = std::chrono::steady_clock::now();
    total_ms_ += std::chrono::duration<double, std::milli>(t1 - t0_).count();
    syncs_ += g_syncs.load() - syncs_at_start_;
  }
  double ms() const { return total_ms_; }
  std::uint64_t syncs() const { return syncs_; }

 private:
  std::chrono::steady_clock::time_point t0_;
  double total_ms_ = 0;
  std::uint64_t syncs_at_start_ = 0;
  std::uint64_t syncs_ = 0;
};

std::uint64_t mix(std::uint64_t sum, const unsigned char* rec, std::size_t len) {
  std::uint64_t h = 0xCBF29CE484222325ull;
  for (std::size_t k = 0; k < len; ++k) h = (h ^ rec[k]) * 0x100000001B3ull;
  return sum * 0x9E3779B97F4A7C15ull + h;
}

Phase phase_of(const Stopwatch& sw, std::uint64_t rows, std::uint64_t sum) {
  return Phase{.ms = sw.ms(), .syncs = sw.syncs(), .rows = rows, .sum = sum};
}

// Times `count` operations, each on a probe record that `make` builds from
// the seeded generator `stream`; the probes are made kChunk at a time
// outside the timing. `work(probe, sum)` returns the records it read and
// folds them into sum.
template <class Work>
Phase probed(std::size_t count, std::size_t n, std::uint64_t stream, std::size_t len,
             void (*make)(std::uint64_t i, Rng& g, unsigned char* out), Work work) {
  std::vector<unsigned char> probes(kChunk * len);
  Stopwatch sw;
  std::uint64_t rows = 0, sum = 0;
  for (std::size_t base = 0; base < count; base += kChunk) {
    std::size_t m = std::min(kChunk, count - base);
    for (std::size_t j = 0; j < m; ++j) {
      Rng g = rng_for(stream, base + j);
      make(g.below(static_cast<std::uint32_t>(n)), g, &probes[j * len]);
    }
    sw.start();
    for (std::size_t j = 0; j < m; ++j) rows += work(&probes[j * len], sum);
    sw.stop();
  }
  return phase_of(sw, rows, sum);
}

Result result_of(std::initializer_list<Phase> phases) {
  Result r;
  r.ok = true;
  for (const Phase& p : phases) r.phase[r.phases++] = p;
  return r;
}

// Runs one measurement in a child process and collects its result and peak
// resident memory.
Result in_child(const std::function<Result()>& work) {
  int fds[2];
  if (pipe(fds) != 0) return failure("pipe failed");
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid < 0) return failure("fork failed");
  if (pid == 0) {
    close(fds[0]);
    std::atomic<bool> done{false};
    std::atomic<long> peak_private{0};
    std::thread sampler([&] {
      const long page_kb = sysconf(_SC_PAGESIZE) / 1024;
      while (!done.load()) {
        if (FILE* f = std::fopen("/proc/self/statm", "r")) {
          long size = 0, resident = 0, shared = 0;
          if (std::fscanf(f, "%ld %ld %ld", &size, &resident, &shared) == 3)
            peak_private = std::max(peak_private.load(), (resident - shared) * page_kb);
          std::fclose(f);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    });
    Result r = work();
    done = true;
    sampler.join();
    r.peak_private_kb = peak_private;
    const char* p = reinterpret_cast<const char*>(&r);
    std::size_t left = sizeof r;
    while (left > 0) {
      ssize_t n = write(fds[1], p, left);
      if (n <= 0) _exit(3);
      p += n;
      left -= static_cast<std::size_t>(n);
    }
    _exit(0);
  }
  close(fds[1]);
  Result r;
  char* p = reinterpret_cast<char*>(&r);
  std::size_t got = 0;
  while (got < sizeof r) {
    ssize_t n = read(fds[0], p + got, sizeof r - got);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  close(fds[0]);
  int status = 0;
  struct rusage ru {};
  wait4(pid, &status, 0, &ru);
  if (got != sizeof r) {
    if (WIFSIGNALED(status)) return failure("child killed by signal " + std::to_string(WTERMSIG(status)));
    return failure("child ended without a result, status " + std::to_string(status));
  }
  r.peak_rss_kb = ru.ru_maxrss;
  return r;
}

// ---------------------------------------------------------------------------
// Our store's side
// ---------------------------------------------------------------------------

std::string store_failure(const char* what) {
  return std::string(what) + ": " + std::to_string(store::error_code()) + " " + store::error_text();
}

#define STORE_CHECK(what)                                          \
  do {                                                             \
    if (store::error_code() != 0) return failure(store_failure(what)); \
  } while (0)

std::string ours_dir(const DataSet& ds, std::size_t n) {
  return g_run_dir + "/ours-" + ds.name + "-" + std::to_string(n);
}

void ours_enter(const std::string& dir, bool durable) {
  std::filesystem::create_directories(dir);
  store::set_directory(dir);
  store::set_durable(durable);
}

// n adds into a new file, then close (which writes everything out).
Result ours_add(const DataSet& ds, std::size_t n) {
  std::string dir = ours_dir(ds, n);
  std::filesystem::remove_all(dir);
  ours_enter(dir, false);
  store::File& f = *ds.file;
  const std::size_t len = f.record_length();
  std::vector<unsigned char> chunk(kChunk * len);
  Stopwatch sw;
  sw.start();
  f.create();
  sw.stop();
  STORE_CHECK("create");
  std::uint64_t added = 0;
  for (std::size_t base = 0; base < n; base += kChunk) {
    std::size_t m = std::min(kChunk, n - base);
    for (std::size_t j = 0; j < m; ++j) ds.fill(base + j, &chunk[j * len]);
    sw.start();
    for (std::size_t j = 0; j < m; ++j) {
      std::memcpy(f.buffer(), &chunk[j * len], len);
      f.add();
      if (store::error_code() != 0) {
        sw.stop();
        return failure(store_failure("add"));
      }
    }
    sw.stop();
    added += m;
  }
  sw.start();
  f.close();
  sw.stop();
  STORE_CHECK("close");
  f.open();
  STORE_CHECK("reopen");
  std::uint64_t count = f.records();
  f.close();
  if (count != added) return failure("records " + std::to_string(count) + " after " + std::to_string(added) + " adds");
  return result_of({phase_of(sw, count, 0)});
}

// opens open-and-close pairs of the file.
Result ours_open(const DataSet& ds, std::size_t n, std::size_t opens) {
  ours_enter(ours_dir(ds, n), false);
  store::File& f = *ds.file;
  Stopwatch sw;
  for (std::size_t k = 0; k < opens; ++k) {
    sw.start();
    f.open();
    int code = store::error_code();
    f.close();
    sw.stop();
    if (code != 0) return failure("open: " + std::to_string(code) + " " + std::string(store::error_text_for(code)));
    STORE_CHECK("close");
  }
  return result_of({phase_of(sw, opens, 0)});
}

// Random look-ups of records that are on file, typed in another letter case.
Result ours_get(const DataSet& ds, std::size_t n, const Lookup& lk, std::size_t count) {
  ours_enter(ours_dir(ds, n), false);
  store::File& f = *ds.file;
  f.open();
  STORE_CHECK("open");
  const std::size_t len = f.record_length();
  Phase phase = probed(count, n, 10, len, lk.probe, [&](const unsigned char* probe, std::uint64_t& sum) {
    std::memcpy(f.buffer(), probe, len);
    f.get(*lk.key);
    if (store::error_code() != 0) return 0;
    sum = mix(sum, f.buffer(), len);
    return 1;
  });
  f.close();
  return result_of({phase});
}

// Every record in key order.
Result ours_scan(const DataSet& ds, std::size_t n) {
  ours_enter(ours_dir(ds, n), false);
  store::File& f = *ds.file;
  f.open();
  STORE_CHECK("open");
  const std::size_t len = f.record_length();
  Stopwatch sw;
  std::uint64_t rows = 0, sum = 0;
  sw.start();
  f.set_order(*ds.order_key);
  while (!f.end_of_file()) {
    f.next();
    if (store::error_code() != 0) break;
    ++rows;
    sum = mix(sum, f.buffer(), len);
  }
  sw.stop();
  STORE_CHECK("next");
  f.close();
  return result_of({phase_of(sw, rows, sum)});
}

// The browse table's page move: from a name on file, pass one page and read
// the next. Two phases in one process: the first moves after the file is
// opened ("page_first": caches empty, the file's pages not yet mapped), then
// as many again at other places ("page": a program that has been browsing).
Result ours_page(const DataSet& ds, std::size_t n, std::size_t pages) {
  ours_enter(ours_dir(ds, n), false);
  store::File& f = *ds.file;
  f.open();
  STORE_CHECK("open");
  const std::size_t len = f.record_length();
  auto move = [&](const unsigned char* probe, std::uint64_t& sum) {
    std::memcpy(f.buffer(), probe, len);
    f.set_order(*ds.order_key, store::kFromBuffer);
    f.skip(static_cast<long>(kPageRows));
    int rows = 0;
    for (std::size_t k = 0; k < kPageRows && !f.end_of_file(); ++k) {
      f.next();
      if (store::error_code() != 0) break;
      ++rows;
      sum = mix(sum, f.buffer(), len);
    }
    return rows;
  };
  Phase first = probed(pages, n, 11, len, ds.probe_page, move);
  STORE_CHECK("page");
  Phase further = probed(pages, n, 12, len, ds.probe_page, move);
  STORE_CHECK("page");
  f.close();
  return result_of({first, further});
}

// Rebuilds every key from the records.
Result ours_build(const DataSet& ds, std::size_t n) {
  ours_enter(ours_dir(ds, n), false);
  store::File& f = *ds.file;
  Stopwatch sw;
  sw.start();
  f.build();
  int code = store::error_code();
  f.close();
  sw.stop();
  if (code != 0) return failure("build: " + std::to_string(code) + " " + std::string(store::error_text_for(code)));
  STORE_CHECK("close");
  f.open();
  STORE_CHECK("open after build");
  std::uint64_t entries = 0;
  for (int k = 0; k < f.key_count(); ++k) {
    if (f.key(k).records() != n) {
      f.close();
      return failure(std::string("key ") + f.key(k).name() + " has " + std::to_string(f.key(k).records()) +
                     " entries after build, file " + std::to_string(n));
    }
    entries += f.key(k).records();
  }
  f.close();
  return result_of({phase_of(sw, entries, 0)});
}

// Durable adds, then puts, then deletes, each acknowledged one by one.
Result ours_durable(const DataSet& ds, std::size_t ops) {
  std::string dir = g_run_dir + "/ours-durable";
  std::filesystem::remove_all(dir);
  ours_enter(dir, true);
  store::File& f = *ds.file;
  const std::size_t len = f.record_length();
  f.create();
  STORE_CHECK("create");
  std::vector<unsigned char> recs(ops * len);
  for (std::size_t i = 0; i < ops; ++i) ds.fill(i, &recs[i * len]);
  std::vector<store::Position> where(ops);
  Stopwatch add, put, del;
  add.start();
  for (std::size_t i = 0; i < ops; ++i) {
    std::memcpy(f.buffer(), &recs[i * len], len);
    f.add();
    if (store::error_code() != 0) return failure(store_failure("durable add"));
    where[i] = f.position();
  }
  add.stop();
  // Changes and deletes visit the records in a shuffled order.
  std::vector<std::size_t> order(ops);
  for (std::size_t i = 0; i < ops; ++i) order[i] = i;
  Rng g = rng_for(12, 0);
  for (std::size_t i = ops; i > 1; --i) std::swap(order[i - 1], order[g.below(static_cast<std::uint32_t>(i))]);
  for (std::size_t i = 0; i < ops; ++i) camper_change(i, &recs[i * len]);
  put.start();
  for (std::size_t i : order) {
    f.get(where[i]);
    if (store::error_code() != 0) return failure(store_failure("durable get"));
    std::memcpy(f.buffer(), &recs[i * len], len);
    f.put();
    if (store::error_code() != 0) return failure(store_failure("durable put"));
  }
  put.stop();
  del.start();
  for (std::size_t i : order) {
    f.get(where[i]);
    if (store::error_code() != 0) return failure(store_failure("durable get"));
    f.remove();
    if (store::error_code() != 0) return failure(store_failure("durable delete"));
  }
  del.stop();
  std::uint64_t left = f.records();
  f.close();
  STORE_CHECK("close");
  if (left != 0) return failure(std::to_string(left) + " records left after the deletes");
  return result_of({phase_of(add, ops, 0), phase_of(put, ops, 0), phase_of(del, ops, 0)});
}

// ---------------------------------------------------------------------------
// SQLite's side
// ---------------------------------------------------------------------------

std::string sqlite_path(const DataSet& ds, std::size_t n) {
  return g_run_dir + "/sqlite-" + ds.name + "-" + std::to_string(n) + ".db";
}

class Db {
 public:
  ~Db() { close(); }
  bool open(const std::string& path, bool durable, bool settings = true) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
      error_ = "open " + path;
      return false;
    }
    if (!settings) return true;
    return exec("PRAGMA cache_size = -2048") &&
           exec(durable ? "PRAGMA journal_mode = WAL" : "PRAGMA journal_mode = DELETE") &&
           exec(durable ? "PRAGMA synchronous = FULL" : "PRAGMA synchronous = OFF");
  }
  bool exec(const char* sql) {
    char* msg = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &msg) != SQLITE_OK) {
      error_ = std::string(sql) + ": " + (msg ? msg : "?");
      sqlite3_free(msg);
      return false;
    }
    return true;
  }
  sqlite3_stmt* prepare(const char* sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) != SQLITE_OK) {
      error_ = std::string(sql) + ": " + sqlite3_errmsg(db_);
      return nullptr;
    }
    return st;
  }
  void close() {
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
  }
  sqlite3* handle() const { return db_; }
  std::string error() const { return "sqlite: " + error_ + (db_ ? std::string(" (") + sqlite3_errmsg(db_) + ")" : ""); }
  void set_error(std::string e) { error_ = std::move(e); }

 private:
  sqlite3* db_ = nullptr;
  std::string error_;
};

// Finalizes a statement when it goes out of scope.
struct Stmt {
  sqlite3_stmt* st = nullptr;
  ~Stmt() { sqlite3_finalize(st); }
  operator sqlite3_stmt*() const { return st; }
};

std::uint64_t sqlite_count(Db& db, const char* table) {
  std::string sql = std::string("SELECT count(*) FROM ") + table;
  Stmt st{db.prepare(sql.c_str())};
  if (!st.st || sqlite3_step(st) != SQLITE_ROW) return ~0ull;
  return static_cast<std::uint64_t>(sqlite3_column_int64(st, 0));
}

bool sqlite_schema(Db& db, const DataSet& ds) {
  if (!db.exec(ds.create_table)) return false;
  for (const char* sql : ds.create_indexes)
    if (!db.exec(sql)) return false;
  return true;
}

// Copies the blob of the current row into out; false when it is not a whole
// record.
bool row_record(sqlite3_stmt* st, unsigned char* out, std::size_t len) {
  const void* p = sqlite3_column_blob(st, 0);
  if (p == nullptr || static_cast<std::size_t>(sqlite3_column_bytes(st, 0)) != len) return false;
  std::memcpy(out, p, len);
  return true;
}

Result sqlite_add(const DataSet& ds, std::size_t n) {
  std::string path = sqlite_path(ds, n);
  std::filesystem::remove(path);
  std::filesystem::remove(path + "-journal");
  const std::size_t len = ds.file->record_length();
  std::vector<unsigned char> chunk(kChunk * len);
  Stopwatch sw;
  Db db;
  sw.start();
  bool ok = db.open(path, false) && sqlite_schema(db, ds) && db.exec("BEGIN");
  Stmt ins{ok ? db.prepare(ds.insert) : nullptr};
  sw.stop();
  if (!ins.st) return failure(db.error());
  for (std::size_t base = 0; base < n; base += kChunk) {
    std::size_t m = std::min(kChunk, n - base);
    for (std::size_t j = 0; j < m; ++j) ds.fill(base + j, &chunk[j * len]);
    sw.start();
    for (std::size_t j = 0; j < m; ++j) {
      const unsigned char* rec = &chunk[j * len];
      sqlite3_bind_blob(ins, 1, rec, static_cast<int>(len), SQLITE_STATIC);
      ds.bind_keys(ins, rec, 2);
      int rc = sqlite3_step(ins);
      sqlite3_reset(ins);
      if (rc != SQLITE_DONE) {
        sw.stop();
        db.set_error("insert");
        return failure(db.error());
      }
    }
    sw.stop();
  }
  sw.start();
  sqlite3_finalize(ins.st);
  ins.st = nullptr;
  ok = db.exec("COMMIT");
  db.close();
  sw.stop();
  if (!ok) return failure(db.error());
  if (!db.open(path, false)) return failure(db.error());
  std::uint64_t count = sqlite_count(db, ds.name);
  if (count != n) return failure("sqlite: " + std::to_string(count) + " rows after " + std::to_string(n) + " inserts");
  return result_of({phase_of(sw, count, 0)});
}

Result sqlite_open(const DataSet& ds, std::size_t n, std::size_t opens) {
  std::string path = sqlite_path(ds, n);
  Stopwatch sw;
  for (std::size_t k = 0; k < opens; ++k) {
    Db db;
    sw.start();
    bool ok = db.open(path, false, false);
    sqlite3_stmt* st = ok ? db.prepare(ds.open_probe) : nullptr;
    sqlite3_finalize(st);
    db.close();
    sw.stop();
    if (!st) return failure(db.error());
  }
  return result_of({phase_of(sw, opens, 0)});
}

Result sqlite_get(const DataSet& ds, std::size_t n, const Lookup& lk, std::size_t count) {
  Db db;
  if (!db.open(sqlite_path(ds, n), false)) return failure(db.error());
  Stmt st{db.prepare(lk.sql)};
  if (!st.st) return failure(db.error());
  const std::size_t len = ds.file->record_length();
  unsigned char rec[kMaxRecord];
  Phase phase = probed(count, n, 10, len, lk.probe, [&](const unsigned char* probe, std::uint64_t& sum) {
    lk.bind(st, probe);
    int rows = 0;
    if (sqlite3_step(st) == SQLITE_ROW && row_record(st, rec, len)) {
      ++rows;
      sum = mix(sum, rec, len);
    }
    sqlite3_reset(st);
    return rows;
  });
  return result_of({phase});
}

Result sqlite_scan(const DataSet& ds, std::size_t n) {
  Db db;
  if (!db.open(sqlite_path(ds, n), false)) return failure(db.error());
  const std::size_t len = ds.file->record_length();
  unsigned char rec[kMaxRecord];
  Stopwatch sw;
  std::uint64_t rows = 0, sum = 0;
  sw.start();
  Stmt st{db.prepare(ds.scan)};
  int rc = SQLITE_ERROR;
  if (st.st) {
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      if (!row_record(st, rec, len)) break;
      ++rows;
      sum = mix(sum, rec, len);
    }
  }
  sw.stop();
  if (rc != SQLITE_DONE) return failure(db.error());
  return result_of({phase_of(sw, rows, sum)});
}

Result sqlite_page(const DataSet& ds, std::size_t n, std::size_t pages) {
  Db db;
  if (!db.open(sqlite_path(ds, n), false)) return failure(db.error());
  Stmt st{db.prepare(ds.page)};
  if (!st.st) return failure(db.error());
  const std::size_t len = ds.file->record_length();
  unsigned char rec[kMaxRecord];
  auto move = [&](const unsigned char* probe, std::uint64_t& sum) {
    ds.bind_page(st, probe);
    int rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW && row_record(st, rec, len)) {
      ++rows;
      sum = mix(sum, rec, len);
    }
    sqlite3_reset(st);
    return rows;
  };
  Phase first = probed(pages, n, 11, len, ds.probe_page, move);
  Phase further = probed(pages, n, 12, len, ds.probe_page, move);
  return result_of({first, further});
}

// Drops and creates the indexes, in one transaction.
Result sqlite_build(const DataSet& ds, std::size_t n) {
  std::string path = sqlite_path(ds, n);
  Db db;
  Stopwatch sw;
  sw.start();
  bool ok = db.open(path, false) && db.exec("BEGIN");
  for (const char* sql : ds.drop_indexes) ok = ok && db.exec(sql);
  for (const char* sql : ds.create_indexes) ok = ok && db.exec(sql);
  ok = ok && db.exec("COMMIT");
  if (ok) db.close();
  sw.stop();
  if (!ok) return failure(db.error());
  return result_of({phase_of(sw, n * ds.create_indexes.size(), 0)});
}

Result sqlite_durable(const DataSet& ds, std::size_t ops) {
  std::string path = g_run_dir + "/sqlite-durable.db";
  for (const char* tail : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(path + tail);
  Db db;
  if (!db.open(path, true) || !sqlite_schema(db, ds)) return failure(db.error());
  Stmt ins{db.prepare(ds.insert)};
  Stmt upd{db.prepare(ds.update)};
  Stmt del{db.prepare(ds.remove)};
  if (!ins.st || !upd.st || !del.st) return failure(db.error());
  const std::size_t len = ds.file->record_length();
  std::vector<unsigned char> recs(ops * len);
  for (std::size_t i = 0; i < ops; ++i) ds.fill(i, &recs[i * len]);
  std::vector<sqlite3_int64> where(ops);
  Stopwatch add, put, rem;
  add.start();
  for (std::size_t i = 0; i < ops; ++i) {
    sqlite3_bind_blob(ins, 1, &recs[i * len], static_cast<int>(len), SQLITE_STATIC);
    ds.bind_keys(ins, &recs[i * len], 2);
    int rc = sqlite3_step(ins);
    sqlite3_reset(ins);
    if (rc != SQLITE_DONE) return failure(db.error());
    where[i] = sqlite3_last_insert_rowid(db.handle());
  }
  add.stop();
  std::vector<std::size_t> order(ops);
  for (std::size_t i = 0; i < ops; ++i) order[i] = i;
  Rng g = rng_for(12, 0);
  for (std::size_t i = ops; i > 1; --i) std::swap(order[i - 1], order[g.below(static_cast<std::uint32_t>(i))]);
  for (std::size_t i = 0; i < ops; ++i) camper_change(i, &recs[i * len]);
  put.start();
  for (std::size_t i : order) {
    sqlite3_bind_blob(upd, 1, &recs[i * len], static_cast<int>(len), SQLITE_STATIC);
    ds.bind_update(upd, &recs[i * len]);
    sqlite3_bind_int64(upd, 3, where[i]);
    int rc = sqlite3_step(upd);
    sqlite3_reset(upd);
    if (rc != SQLITE_DONE || sqlite3_changes(db.handle()) != 1) return failure(db.error());
  }
  put.stop();
  rem.start();
  for (std::size_t i : order) {
    sqlite3_bind_int64(del, 1, where[i]);
    int rc = sqlite3_step(del);
    sqlite3_reset(del);
    if (rc != SQLITE_DONE || sqlite3_changes(db.handle()) != 1) return failure(db.error());
  }
  rem.stop();
  std::uint64_t left = sqlite_count(db, ds.name);
  if (left != 0) return failure("sqlite: " + std::to_string(left) + " rows left after the deletes");
  return result_of({phase_of(add, ops, 0), phase_of(put, ops, 0), phase_of(rem, ops, 0)});
}

// ---------------------------------------------------------------------------
// Rounds, medians and the report
// ---------------------------------------------------------------------------

enum class Goal { kAtMostOne, kAtMostHalf };

struct Line {
  std::string name;
  std::string work;   // "add", "get_alpha", "page", ... without file and size
  std::string file;   // "camper"
  std::size_t size = 0;
  Goal goal = Goal::kAtMostOne;
  std::vector<double> ours, sqlite;
  std::uint64_t ours_syncs = 0, sqlite_syncs = 0, ops = 0;
  long ours_rss_kb = 0, sqlite_rss_kb = 0;
  long ours_private_kb = 0, sqlite_private_kb = 0;
  bool mismatch = false;
  std::string note;
  double ours_median = 0, sqlite_median = 0;
};

std::vector<Line> g_lines;
bool g_failed = false;

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  std::size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

std::string size_label(std::size_t n) {
  int e = 0;
  std::size_t m = n;
  while (m >= 10 && m % 10 == 0) {
    m /= 10;
    ++e;
  }
  if (m == 1 && e > 0) return "1e" + std::to_string(e);
  return std::to_string(n);
}

void print_line(const Line& l) {
  double ratio = l.sqlite_median > 0 ? l.ours_median / l.sqlite_median : 0;
  std::printf("%-32s %11.3f %11.3f %7.3f%s\n", l.name.c_str(), l.ours_median, l.sqlite_median, ratio,
              l.mismatch ? "  MISMATCH" : "");
  auto [omin, omax] = std::minmax_element(l.ours.begin(), l.ours.end());
  auto [smin, smax] = std::minmax_element(l.sqlite.begin(), l.sqlite.end());
  std::printf("#   rounds %zu; ours %.3f..%.3f ms, sqlite %.3f..%.3f ms; syncs ours %" PRIu64
              " sqlite %" PRIu64 " (%.2f / %.2f an op, %" PRIu64 " ops); peak rss ours %.1f MiB (private %.1f)"
              " sqlite %.1f MiB (private %.1f)%s%s\n",
              l.ours.size(), *omin, *omax, *smin, *smax, l.ours_syncs, l.sqlite_syncs,
              l.ops ? double(l.ours_syncs) / double(l.ops) : 0.0, l.ops ? double(l.sqlite_syncs) / double(l.ops) : 0.0,
              l.ops, l.ours_rss_kb / 1024.0, l.ours_private_kb / 1024.0, l.sqlite_rss_kb / 1024.0,
              l.sqlite_private_kb / 1024.0, l.note.empty() ? "" : "; ", l.note.c_str());
  std::fflush(stdout);
}

struct Work {
  std::string file;
  std::size_t size;
  std::vector<std::string> works;  // one per phase
  std::vector<Goal> goals;
  bool compare_sums;  // both sides read the same records in the same order
  std::function<Result()> ours, sqlite;
};

// Runs the rounds of one workload, alternating the sides, and prints a line
// for each of its phases.
std::string line_name(const std::string& file, const std::string& work, std::size_t size) {
  return file + "." + work + "." + size_label(size);
}

bool selected(const std::string& name) {
  return g_settings.only.empty() || name.find(g_settings.only) != std::string::npos;
}

// A workload left out by --only that later ones need (the adds that make the
// files) still runs, once and silently.
void measure(const Work& w, int rounds, bool needed = false) {
  std::vector<Line> lines(w.works.size());
  bool wanted = false;
  for (std::size_t p = 0; p < lines.size(); ++p) {
    lines[p].work = w.works[p];
    lines[p].file = w.file;
    lines[p].size = w.size;
    lines[p].goal = w.goals[p];
    lines[p].name = line_name(w.file, w.works[p], w.size);
    wanted = wanted || selected(lines[p].name);
  }
  if (!wanted) {
    if (!needed) return;
    Result a = in_child(w.ours), b = in_child(w.sqlite);
    if (!a.ok || !b.ok) {
      std::printf("# %s: failed: %s\n", lines[0].name.c_str(), a.ok ? b.error : a.error);
      g_failed = true;
    }
    return;
  }
  std::fprintf(stderr, "store_bench: %s ...\n", lines[0].name.c_str());
  for (int r = 0; r < rounds; ++r) {
    Result ours, sqlite;
    if (r % 2 == 0) {
      ours = in_child(w.ours);
      sqlite = in_child(w.sqlite);
    } else {
      sqlite = in_child(w.sqlite);
      ours = in_child(w.ours);
    }
    for (auto* side : {&ours, &sqlite}) {
      if (!side->ok || side->phases != static_cast<int>(lines.size())) {
        std::printf("# %s: %s failed: %s\n", lines[0].name.c_str(), side == &ours ? "ours" : "sqlite",
                    side->ok ? "wrong number of phases" : side->error);
        std::fflush(stdout);
        g_failed = true;
        return;
      }
    }
    for (std::size_t p = 0; p < lines.size(); ++p) {
      Line& l = lines[p];
      const Phase& o = ours.phase[p];
      const Phase& s = sqlite.phase[p];
      l.ours.push_back(o.ms);
      l.sqlite.push_back(s.ms);
      l.ours_syncs = o.syncs;
      l.sqlite_syncs = s.syncs;
      l.ops = o.rows;
      l.ours_rss_kb = std::max(l.ours_rss_kb, ours.peak_rss_kb);
      l.sqlite_rss_kb = std::max(l.sqlite_rss_kb, sqlite.peak_rss_kb);
      l.ours_private_kb = std::max(l.ours_private_kb, ours.peak_private_kb);
      l.sqlite_private_kb = std::max(l.sqlite_private_kb, sqlite.peak_private_kb);
      if (o.rows != s.rows || (w.compare_sums && o.sum != s.sum)) {
        l.mismatch = true;
        l.note = "ours " + std::to_string(o.rows) + " records, sqlite " + std::to_string(s.rows) +
                 (o.sum != s.sum ? ", records differ" : "");
      }
    }
  }
  for (Line& l : lines) {
    l.ours_median = median(l.ours);
    l.sqlite_median = median(l.sqlite);
    if (l.mismatch) g_failed = true;
    print_line(l);
    g_lines.push_back(l);
  }
}

const Line* find_line(const std::string& file, const std::string& work, std::size_t size) {
  for (const Line& l : g_lines)
    if (l.file == file && l.work == work && l.size == size) return &l;
  return nullptr;
}

// The query plans SQLite chose, so that a reader can see it used its indexes.
void print_plans(const DataSet& ds, std::size_t n) {
  Db db;
  if (!db.open(sqlite_path(ds, n), false)) return;
  std::vector<const char*> sqls = {ds.lookups[0].sql, ds.lookups[1].sql, ds.scan, ds.page};
  for (const char* sql : sqls) {
    std::string q = std::string("EXPLAIN QUERY PLAN ") + sql;
    Stmt st{db.prepare(q.c_str())};
    std::string plan;
    while (st.st && sqlite3_step(st) == SQLITE_ROW) {
      if (!plan.empty()) plan += "; ";
      plan += reinterpret_cast<const char*>(sqlite3_column_text(st, 3));
    }
    std::printf("# sqlite plan %s: %s -> %s\n", ds.name, sql, plan.c_str());
  }
  std::fflush(stdout);
}

// An empty child: the memory every measurement starts from.
long baseline_rss_kb() {
  Result r = in_child([] { return result_of({Phase{}}); });
  return r.peak_rss_kb;
}

void run_size(const DataSet& ds, std::size_t n, int rounds) {
  const Settings& s = g_settings;
  std::size_t opens = s.opens;
  const char* works[] = {"add", "open_close", ds.lookups[0].label, ds.lookups[1].label, "scan", "page", "build"};
  bool any = false;
  for (const char* w : works) any = any || selected(line_name(ds.name, w, n));
  if (!any) return;
  measure({ds.name, n, {"add"}, {Goal::kAtMostHalf}, false,
           [&] { return ours_add(ds, n); }, [&] { return sqlite_add(ds, n); }},
          rounds, true);
  if (g_failed) return;
  static std::vector<std::string> planned;
  if (std::find(planned.begin(), planned.end(), ds.name) == planned.end()) {
    planned.push_back(ds.name);
    print_plans(ds, n);
  }
  measure({ds.name, n, {"open_close"}, {Goal::kAtMostOne}, false,
           [&] { return ours_open(ds, n, opens); }, [&] { return sqlite_open(ds, n, opens); }},
          rounds);
  for (const Lookup& lk : ds.lookups) {
    measure({ds.name, n, {lk.label}, {Goal::kAtMostHalf}, true,
             [&] { return ours_get(ds, n, lk, s.lookups); }, [&] { return sqlite_get(ds, n, lk, s.lookups); }},
            rounds);
  }
  measure({ds.name, n, {"scan"}, {Goal::kAtMostOne}, true,
           [&] { return ours_scan(ds, n); }, [&] { return sqlite_scan(ds, n); }},
          rounds);
  measure({ds.name, n, {"page_first", "page"}, {Goal::kAtMostOne, Goal::kAtMostOne}, true,
           [&] { return ours_page(ds, n, s.pages); }, [&] { return sqlite_page(ds, n, s.pages); }},
          rounds);
  measure({ds.name, n, {"build"}, {Goal::kAtMostHalf}, false,
           [&] { return ours_build(ds, n); }, [&] { return sqlite_build(ds, n); }},
          rounds);
  // The files of this size are no longer needed.
  std::filesystem::remove_all(ours_dir(ds, n));
  std::filesystem::remove(sqlite_path(ds, n));
}

void print_goals(long baseline_kb) {
  double worst = 0;
  std::vector<std::string> over_one, over_half;
  for (const Line& l : g_lines) {
    if (l.sqlite_median <= 0) continue;
    double ratio = l.ours_median / l.sqlite_median;
    worst = std::max(worst, ratio);
    if (ratio > 1.0) over_one.push_back(l.name);
    if (l.goal == Goal::kAtMostHalf && ratio > 0.5) over_half.push_back(l.name);
  }
  auto list = [](const std::vector<std::string>& v) {
    std::string s;
    for (const auto& x : v) s += (s.empty() ? "" : ", ") + x;
    return s.empty() ? std::string("met") : "MISSED by " + s;
  };
  std::printf("# goal every ratio <= 1.0: %s\n", list(over_one).c_str());
  std::printf("# goal adds, look-ups and key rebuild without sync <= 0.5: %s\n", list(over_half).c_str());

  // Scaling of our store with the file size, on the file measured at several
  // sizes.
  std::size_t small = 0, large = 0;
  for (const Line& l : g_lines) {
    if (l.file != "staffer" || l.work != "page") continue;
    if (small == 0 || l.size < small) small = l.size;
    if (l.size > large) large = l.size;
  }
  if (small && large > small) {
    const Line* a = find_line("staffer", "page", small);
    const Line* b = find_line("staffer", "page", large);
    double f = b->ours_median / a->ours_median;
    std::printf("# goal page move at %s costs <= 3x that at %s: %.2fx (%.3f ms / %.3f ms for %zu moves): %s\n",
                size_label(large).c_str(), size_label(small).c_str(), f, b->ours_median, a->ours_median,
                g_settings.pages, f <= 3.0 ? "met" : "MISSED");
    const Line* fa = find_line("staffer", "page_first", small);
    const Line* fb = find_line("staffer", "page_first", large);
    if (fa && fb)
      std::printf("#   the first moves after open: %.2fx (%.3f ms / %.3f ms)\n", fb->ours_median / fa->ours_median,
                  fb->ours_median, fa->ours_median);
    const Line* oa = nullptr;
    const Line* ob = nullptr;
    for (const Line& l : g_lines) {
      if (l.file != "staffer" || l.work != "open_close") continue;
      if (l.size == small) oa = &l;
      if (l.size == large) ob = &l;
    }
    if (oa && ob) {
      double g = ob->ours_median / oa->ours_median;
      std::printf("# goal open costs the same whatever the size (taken as within 1.5x): %s %.3f ms, %s %.3f ms,"
                  " %.2fx: %s\n",
                  size_label(large).c_str(), ob->ours_median, size_label(small).c_str(), oa->ours_median, g,
                  g <= 1.5 ? "met" : "MISSED");
    }
  }
  // Peak memory of each side, largest over the measurements of one size.
  std::vector<std::pair<std::string, std::size_t>> groups;
  for (const Line& l : g_lines) {
    auto key = std::make_pair(l.file, l.size);
    if (std::find(groups.begin(), groups.end(), key) == groups.end()) groups.push_back(key);
  }
  std::printf("# peak rss (getrusage of each measuring child; an empty child: %.1f MiB), in brackets its"
              " private part (less the mapped pages of files, which the system's file cache holds):",
              baseline_kb / 1024.0);
  for (const auto& [file, size] : groups) {
    long o = 0, q = 0, op = 0, qp = 0;
    for (const Line& l : g_lines)
      if (l.file == file && l.size == size) {
        o = std::max(o, l.ours_rss_kb);
        q = std::max(q, l.sqlite_rss_kb);
        op = std::max(op, l.ours_private_kb);
        qp = std::max(qp, l.sqlite_private_kb);
      }
    std::printf(" %s %s ours %.1f (%.1f) sqlite %.1f (%.1f) MiB;", file.c_str(), size_label(size).c_str(),
                o / 1024.0, op / 1024.0, q / 1024.0, qp / 1024.0);
  }
  std::printf("\n");
  std::printf("worst ratio: %.3f\n", worst);
}

int usage() {
  std::fprintf(stderr, "usage: store_bench [--quick] [--rounds N] [--dir FOLDER] [--keep] [--only NAME-PART]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Settings& s = g_settings;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    if (a == "--quick") {
      s.quick = true;
    } else if (a == "--keep") {
      s.keep = true;
    } else if (a == "--rounds" && i + 1 < argc) {
      s.rounds = std::atoi(argv[++i]);
      if (s.rounds < 1) return usage();
    } else if (a == "--only" && i + 1 < argc) {
      s.only = argv[++i];
    } else if (a == "--dir" && i + 1 < argc) {
      s.base = argv[++i];
    } else {
      return usage();
    }
  }
  std::vector<std::size_t> staffer_sizes = {1000, 100000, 1000000};
  if (s.quick) {
    staffer_sizes = {1000, 100000};
    s.lookups = 20000;
    s.pages = 500;
    s.opens = 20;
    s.durable_ops = 300;
  }
  // Small files take milliseconds, where one slow sync of the host moves a
  // median of few rounds; they get more rounds, since they cost little.
  auto rounds_for = [&](std::size_t n) {
    if (s.rounds) return s.rounds;
    if (n <= 1000) return s.quick ? 7 : 11;
    if (n <= 100000) return s.quick ? 3 : 5;
    return 3;
  };

  std::string tmpl = s.base + "/hollow-bench-XXXXXX";
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (mkdtemp(buf.data()) == nullptr) {
    std::fprintf(stderr, "store_bench: cannot make a folder in %s\n", s.base.c_str());
    return 1;
  }
  g_run_dir = buf.data();

  std::printf("# store_bench: sqlite %s; %s; rounds %d at 1e3, %d at 1e5, %d at 1e6; %zu look-ups a key, %zu page"
              " moves of %zu rows, %zu open-and-close pairs, %zu durable operations of each kind; folder %s\n",
              sqlite3_libversion(), s.quick ? "quick" : "full", rounds_for(1000), rounds_for(100000),
              rounds_for(1000000), s.lookups, s.pages, kPageRows, s.opens, s.durable_ops, g_run_dir.c_str());
  long baseline = baseline_rss_kb();

  DataSet camper = make_camper();
  DataSet staffer = make_staffer();

  // Durable operations: one sync each on both sides.
  std::size_t ops = std::min(s.durable_ops, camper.max_records);
  measure({camper.name, ops, {"durable_add", "durable_put", "durable_delete"},
           {Goal::kAtMostOne, Goal::kAtMostOne, Goal::kAtMostOne}, false,
           [&] { return ours_durable(camper, ops); }, [&] { return sqlite_durable(camper, ops); }},
          rounds_for(ops));
  if (!g_failed) run_size(camper, camper.max_records, rounds_for(camper.max_records));
  for (std::size_t n : staffer_sizes) {
    if (g_failed) break;
    run_size(staffer, n, rounds_for(n));
  }

  print_goals(baseline);
  if (!s.keep) std::filesystem::remove_all(g_run_dir);
  if (g_failed) {
    std::printf("# FAILED: see the lines above\n");
    return 1;
  }
  return 0;
}
