// The record store against SQLite, side by side in one run.
//
// Three sides are measured: our store, SQLite set up as a competent
// single-user program would set it up ("tuned": locking_mode=EXCLUSIVE, so
// that no statement takes and drops a file lock; mmap_size past the largest
// file, so that reads need no system call; a page cache as large as the
// store's cache of one open file), and SQLite as it comes ("default": normal
// locking, no mmap, a 2 MiB page cache). The goals are checked against the
// tuned side; the default side is shown beside it.
//
// All sides get the same generated records (one seeded generator, each
// record a pure function of its number), the same key sequences and the same
// durability:
//   - without sync: the store with set_durable(false) against SQLite with
//     synchronous=OFF, rollback journal, and all adds in one transaction;
//   - durable: the store with set_durable(true) against SQLite in WAL mode
//     with synchronous=FULL and autocommit, one transaction per operation.
//     Each durable phase ends with the file closed inside the timing: the
//     store's checkpoint (keys and data pages written back) and SQLite's
//     WAL checkpoint are paid by the operations that caused them.
// SQLite keeps each record as a blob beside the columns its indexes need
// (text columns COLLATE NOCASE, so its indexes fold a to z like the store's
// keys), with one index per store key.
//
// Every measurement runs in a child process of its own, so that the peak
// resident memory of one side (getrusage of the child, and the private part
// of it, sampled by the child) is not mixed with the others', and a crash of
// one side is reported instead of ending the run. The children of one round
// live at the same time but take turns: each runs one timed stretch (about a
// thousand look-ups, adds or records read) and hands a baton back to the
// parent, which passes it to the next side. A burst of load from elsewhere on
// the machine so falls on all sides alike instead of on one side's whole
// round. The side that starts rotates from round to round; each line gives
// the median of the rounds and its spread. All sides must read the same
// records in the same order: a difference in the count or checksum of the
// records read is reported as MISMATCH and fails the run.
//
// Syncs are counted where they reach the C library: this program defines
// fsync, fdatasync, syncfs, sync, sync_file_range and msync(MS_SYNC), counts
// each call and hands it on to the C library's own. The store is linked into
// this program and SQLite's shared library binds to these definitions too,
// so all sides are counted the same way.
//
// Output: one line a workload, "workload ours_ms spread tuned_ms spread ratio
// default_ms spread ratio" (ratio is ours / SQLite, spread is half the
// interquartile range of the rounds in percent of the median), each followed
// by a "#" line of detail (range, syncs, memory), then "#" lines that check
// the goals, and last "worst ratio: R" (against the tuned side).
//
// Usage: store_bench [--quick] [--rounds N] [--dir FOLDER] [--keep] [--only NAME-PART]
//   --only measures just the workloads whose name holds NAME-PART (the adds
//   that make their files still run, once); for profiling one workload.

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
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

#include "store/file_impl.h"
#include "store/format.h"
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

// The baton of a measuring child: the ends of its two pipes to the parent.
// The child runs only while it holds the baton; it gives it back at the end
// of every timed stretch and waits to be handed it again. In the parent both
// ends are -1 and passing does nothing.
struct Baton {
  int take = -1;  // the parent writes a byte here: the child's turn
  int give = -1;  // the child writes 'P' here at the end of its turn
};
Baton g_baton;

void baton_take() {
  char c = 0;
  if (read(g_baton.take, &c, 1) != 1) _exit(4);  // the parent is gone
}

void baton_pass() {
  if (g_baton.give < 0) return;
  const char c = 'P';
  if (write(g_baton.give, &c, 1) != 1) _exit(4);
  baton_take();
}

// Accumulates the time of the timed stretches only, so that generating the
// records between them costs no side. Every stretch ends the side's turn.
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
    baton_pass();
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

// Runs one measurement of each side in a child process of its own, the
// children taking turns one timed stretch at a time in the order given, and
// collects their results and peak resident memory.
std::vector<Result> in_children(const std::vector<std::function<Result()>>& works) {
  struct Child {
    pid_t pid = -1;
    int take = -1, give = -1;  // the parent's ends
    bool done = false;
  };
  std::vector<Child> kids(works.size());
  std::vector<Result> out(works.size());
  std::fflush(nullptr);
  for (std::size_t i = 0; i < works.size(); ++i) {
    int take[2], give[2];
    if (pipe(take) != 0) {
      out[i] = failure("pipe failed");
      kids[i].done = true;
      continue;
    }
    if (pipe(give) != 0) {
      close(take[0]);
      close(take[1]);
      out[i] = failure("pipe failed");
      kids[i].done = true;
      continue;
    }
    pid_t pid = fork();
    if (pid < 0) {
      for (int fd : {take[0], take[1], give[0], give[1]}) close(fd);
      out[i] = failure("fork failed");
      kids[i].done = true;
      continue;
    }
    if (pid == 0) {
      for (std::size_t k = 0; k < i; ++k) {
        if (kids[k].take >= 0) close(kids[k].take);
        if (kids[k].give >= 0) close(kids[k].give);
      }
      close(take[1]);
      close(give[0]);
      g_baton = {take[0], give[1]};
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
      baton_take();
      Result r = works[i]();
      done = true;
      sampler.join();
      r.peak_private_kb = peak_private;
      std::vector<char> msg(1 + sizeof r);
      msg[0] = 'R';
      std::memcpy(msg.data() + 1, &r, sizeof r);
      const char* p = msg.data();
      std::size_t left = msg.size();
      while (left > 0) {
        ssize_t n = write(g_baton.give, p, left);
        if (n <= 0) _exit(3);
        p += n;
        left -= static_cast<std::size_t>(n);
      }
      _exit(0);
    }
    close(take[0]);
    close(give[1]);
    kids[i].pid = pid;
    kids[i].take = take[1];
    kids[i].give = give[0];
  }

  // A child's turn: hand it the baton and read what it says at the end: 'P'
  // (its stretch is done, more to come) or 'R' and its result.
  auto finish = [&](std::size_t i, Result r) {
    Child& c = kids[i];
    close(c.take);
    close(c.give);
    c.take = c.give = -1;
    int status = 0;
    struct rusage ru {};
    wait4(c.pid, &status, 0, &ru);
    if (!r.ok && r.error[0] == '\0') {
      if (WIFSIGNALED(status)) r = failure("child killed by signal " + std::to_string(WTERMSIG(status)));
      else r = failure("child ended without a result, status " + std::to_string(status));
    }
    r.peak_rss_kb = ru.ru_maxrss;
    out[i] = r;
    c.done = true;
  };
  for (bool busy = true; busy;) {
    busy = false;
    for (std::size_t i = 0; i < kids.size(); ++i) {
      if (kids[i].done) continue;
      busy = true;
      const char go = 'G';
      char said = 0;
      if (write(kids[i].take, &go, 1) != 1 || read(kids[i].give, &said, 1) != 1 || said != 'R') {
        if (said == 'P') continue;
        finish(i, Result{});
        continue;
      }
      Result r;
      char* p = reinterpret_cast<char*>(&r);
      std::size_t got = 0;
      while (got < sizeof r) {
        ssize_t n = read(kids[i].give, p + got, sizeof r - got);
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
      }
      finish(i, got == sizeof r ? r : Result{});
    }
  }
  return out;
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
    if (rows % kChunk == 0) {
      sw.stop();
      sw.start();
    }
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

// Durable operations are timed kDurableBatch at a time, so that the sides
// take turns often; each phase ends with the file closed in its last batch.
constexpr std::size_t kDurableBatch = 25;

// Runs op(i) for the indexes in order, timed in batches; the last batch
// closes the file. Returns false as soon as op or close does.
template <class Op, class Close>
bool durable_phase(Stopwatch& sw, const std::vector<std::size_t>& order, Op op, Close close_file) {
  for (std::size_t base = 0; base < order.size(); base += kDurableBatch) {
    std::size_t end = std::min(order.size(), base + kDurableBatch);
    sw.start();
    for (std::size_t j = base; j < end; ++j) {
      if (!op(order[j])) {
        sw.stop();
        return false;
      }
    }
    bool closed = end < order.size() || close_file();
    sw.stop();
    if (!closed) return false;
  }
  return true;
}

// The order of the durable puts and deletes: the records shuffled.
std::vector<std::size_t> shuffled(std::size_t ops) {
  std::vector<std::size_t> order(ops);
  for (std::size_t i = 0; i < ops; ++i) order[i] = i;
  Rng g = rng_for(12, 0);
  for (std::size_t i = ops; i > 1; --i) std::swap(order[i - 1], order[g.below(static_cast<std::uint32_t>(i))]);
  return order;
}

// Durable adds, then puts, then deletes, each acknowledged one by one; each
// phase closes the file (the store's checkpoint) inside its timing and opens
// it again outside.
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
  std::string error;
  auto check = [&](const char* what) {
    if (store::error_code() == 0) return true;
    error = store_failure(what);
    return false;
  };
  auto close_file = [&] {
    f.close();
    return check("durable close");
  };
  Stopwatch add, put, del;
  std::vector<std::size_t> in_order(ops);
  for (std::size_t i = 0; i < ops; ++i) in_order[i] = i;
  bool ok = durable_phase(add, in_order, [&](std::size_t i) {
    std::memcpy(f.buffer(), &recs[i * len], len);
    f.add();
    where[i] = f.position();
    return check("durable add");
  }, close_file);
  if (!ok) return failure(error);
  const std::vector<std::size_t> order = shuffled(ops);
  for (std::size_t i = 0; i < ops; ++i) camper_change(i, &recs[i * len]);
  f.open();
  STORE_CHECK("durable open");
  ok = durable_phase(put, order, [&](std::size_t i) {
    f.get(where[i]);
    if (!check("durable get")) return false;
    std::memcpy(f.buffer(), &recs[i * len], len);
    f.put();
    return check("durable put");
  }, close_file);
  if (!ok) return failure(error);
  f.open();
  STORE_CHECK("durable open");
  ok = durable_phase(del, order, [&](std::size_t i) {
    f.get(where[i]);
    if (!check("durable get")) return false;
    f.remove();
    return check("durable delete");
  }, close_file);
  if (!ok) return failure(error);
  f.open();
  STORE_CHECK("durable open");
  std::uint64_t left = f.records();
  f.close();
  STORE_CHECK("close");
  if (left != 0) return failure(std::to_string(left) + " records left after the deletes");
  return result_of({phase_of(add, ops, 0), phase_of(put, ops, 0), phase_of(del, ops, 0)});
}

// ---------------------------------------------------------------------------
// SQLite's side
// ---------------------------------------------------------------------------

// The two ways SQLite is set up (see the top of this file).
enum class Config { kTuned, kDefault };

const char* config_name(Config c) { return c == Config::kTuned ? "tuned" : "default"; }

// The tuned side's page cache: as many KiB as the store caches for one open
// file (its data pages and its keys' pages together).
const long kTunedCacheKib =
    static_cast<long>(store::tuning().cache_pages_per_file * store::format::kPageSize / 1024);
// Past the largest file measured (about 0.5 GiB at 1e6 staff records);
// SQLite lowers it to its own build's limit, which the run's first line shows.
constexpr long long kTunedMmapBytes = 1ll << 40;
const std::string kTunedSettings = "PRAGMA locking_mode = EXCLUSIVE; PRAGMA mmap_size = " +
                                   std::to_string(kTunedMmapBytes) + "; PRAGMA cache_size = -" +
                                   std::to_string(kTunedCacheKib);
constexpr const char* kDefaultSettings = "PRAGMA cache_size = -2048";

std::string sqlite_path(const DataSet& ds, std::size_t n, Config c) {
  return g_run_dir + "/sqlite-" + config_name(c) + "-" + ds.name + "-" + std::to_string(n) + ".db";
}

class Db {
 public:
  ~Db() { close(); }
  // Opens the file with the configuration's settings; `journal` adds the
  // journal and sync settings of the durability asked for (a program opening
  // the file only to read leaves them out).
  bool open(const std::string& path, bool durable, Config c, bool journal = true) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
      error_ = "open " + path;
      return false;
    }
    // The locking mode comes before the journal mode: WAL under exclusive
    // locking keeps its index in the process's memory, with no shared file.
    if (c == Config::kTuned && !exec(kTunedSettings.c_str())) return false;
    if (c == Config::kDefault && journal && !exec(kDefaultSettings)) return false;
    if (!journal) return true;
    return exec(durable ? "PRAGMA journal_mode = WAL" : "PRAGMA journal_mode = DELETE") &&
           exec(durable ? "PRAGMA synchronous = FULL" : "PRAGMA synchronous = OFF");
  }
  // The setting's value as the connection reports it.
  long long pragma(const char* name) {
    std::string sql = std::string("PRAGMA ") + name;
    sqlite3_stmt* st = prepare(sql.c_str());
    long long v = -1;
    if (st && sqlite3_step(st) == SQLITE_ROW) v = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return v;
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
  // After the handle was closed by hand.
  void forget() { db_ = nullptr; }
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

Result sqlite_add(const DataSet& ds, std::size_t n, Config c) {
  std::string path = sqlite_path(ds, n, c);
  std::filesystem::remove(path);
  std::filesystem::remove(path + "-journal");
  const std::size_t len = ds.file->record_length();
  std::vector<unsigned char> chunk(kChunk * len);
  Stopwatch sw;
  Db db;
  sw.start();
  bool ok = db.open(path, false, c) && sqlite_schema(db, ds) && db.exec("BEGIN");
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
  if (!db.open(path, false, c)) return failure(db.error());
  std::uint64_t count = sqlite_count(db, ds.name);
  if (count != n) return failure("sqlite: " + std::to_string(count) + " rows after " + std::to_string(n) + " inserts");
  return result_of({phase_of(sw, count, 0)});
}

Result sqlite_open(const DataSet& ds, std::size_t n, std::size_t opens, Config c) {
  std::string path = sqlite_path(ds, n, c);
  Stopwatch sw;
  for (std::size_t k = 0; k < opens; ++k) {
    Db db;
    sw.start();
    bool ok = db.open(path, false, c, false);
    sqlite3_stmt* st = ok ? db.prepare(ds.open_probe) : nullptr;
    sqlite3_finalize(st);
    db.close();
    sw.stop();
    if (!st) return failure(db.error());
  }
  return result_of({phase_of(sw, opens, 0)});
}

Result sqlite_get(const DataSet& ds, std::size_t n, const Lookup& lk, std::size_t count, Config c) {
  Db db;
  if (!db.open(sqlite_path(ds, n, c), false, c)) return failure(db.error());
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

Result sqlite_scan(const DataSet& ds, std::size_t n, Config c) {
  Db db;
  if (!db.open(sqlite_path(ds, n, c), false, c)) return failure(db.error());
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
      if (rows % kChunk == 0) {
        sw.stop();
        sw.start();
      }
    }
  }
  sw.stop();
  if (rc != SQLITE_DONE) return failure(db.error());
  return result_of({phase_of(sw, rows, sum)});
}

Result sqlite_page(const DataSet& ds, std::size_t n, std::size_t pages, Config c) {
  Db db;
  if (!db.open(sqlite_path(ds, n, c), false, c)) return failure(db.error());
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
Result sqlite_build(const DataSet& ds, std::size_t n, Config c) {
  std::string path = sqlite_path(ds, n, c);
  Db db;
  Stopwatch sw;
  sw.start();
  bool ok = db.open(path, false, c) && db.exec("BEGIN");
  for (const char* sql : ds.drop_indexes) ok = ok && db.exec(sql);
  for (const char* sql : ds.create_indexes) ok = ok && db.exec(sql);
  ok = ok && db.exec("COMMIT");
  if (ok) db.close();
  sw.stop();
  if (!ok) return failure(db.error());
  return result_of({phase_of(sw, n * ds.create_indexes.size(), 0)});
}

// The same on SQLite: each phase closes the database (its WAL checkpoint)
// inside its timing and opens it again outside.
Result sqlite_durable(const DataSet& ds, std::size_t ops, Config c) {
  std::string path = g_run_dir + "/sqlite-" + config_name(c) + "-durable.db";
  for (const char* tail : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(path + tail);
  Db db;
  Stmt ins, upd, del;
  auto open_db = [&] {
    if (!db.open(path, true, c)) return false;
    ins.st = db.prepare(ds.insert);
    upd.st = db.prepare(ds.update);
    del.st = db.prepare(ds.remove);
    return ins.st && upd.st && del.st;
  };
  auto close_db = [&] {
    for (Stmt* st : {&ins, &upd, &del}) {
      sqlite3_finalize(st->st);
      st->st = nullptr;
    }
    bool ok = sqlite3_close(db.handle()) == SQLITE_OK;
    if (!ok) db.set_error("close");
    else db.forget();
    return ok;
  };
  if (!db.open(path, true, c) || !sqlite_schema(db, ds)) return failure(db.error());
  db.close();
  if (!open_db()) return failure(db.error());
  const std::size_t len = ds.file->record_length();
  std::vector<unsigned char> recs(ops * len);
  for (std::size_t i = 0; i < ops; ++i) ds.fill(i, &recs[i * len]);
  std::vector<sqlite3_int64> where(ops);
  Stopwatch add, put, rem;
  std::vector<std::size_t> in_order(ops);
  for (std::size_t i = 0; i < ops; ++i) in_order[i] = i;
  bool ok = durable_phase(add, in_order, [&](std::size_t i) {
    sqlite3_bind_blob(ins, 1, &recs[i * len], static_cast<int>(len), SQLITE_STATIC);
    ds.bind_keys(ins, &recs[i * len], 2);
    int rc = sqlite3_step(ins);
    sqlite3_reset(ins);
    where[i] = sqlite3_last_insert_rowid(db.handle());
    return rc == SQLITE_DONE;
  }, close_db);
  if (!ok) return failure(db.error());
  const std::vector<std::size_t> order = shuffled(ops);
  for (std::size_t i = 0; i < ops; ++i) camper_change(i, &recs[i * len]);
  if (!open_db()) return failure(db.error());
  ok = durable_phase(put, order, [&](std::size_t i) {
    sqlite3_bind_blob(upd, 1, &recs[i * len], static_cast<int>(len), SQLITE_STATIC);
    ds.bind_update(upd, &recs[i * len]);
    sqlite3_bind_int64(upd, 3, where[i]);
    int rc = sqlite3_step(upd);
    sqlite3_reset(upd);
    return rc == SQLITE_DONE && sqlite3_changes(db.handle()) == 1;
  }, close_db);
  if (!ok) return failure(db.error());
  if (!open_db()) return failure(db.error());
  ok = durable_phase(rem, order, [&](std::size_t i) {
    sqlite3_bind_int64(del, 1, where[i]);
    int rc = sqlite3_step(del);
    sqlite3_reset(del);
    return rc == SQLITE_DONE && sqlite3_changes(db.handle()) == 1;
  }, close_db);
  if (!ok) return failure(db.error());
  if (!db.open(path, true, c)) return failure(db.error());
  std::uint64_t left = sqlite_count(db, ds.name);
  if (left != 0) return failure("sqlite: " + std::to_string(left) + " rows left after the deletes");
  return result_of({phase_of(add, ops, 0), phase_of(put, ops, 0), phase_of(rem, ops, 0)});
}

// ---------------------------------------------------------------------------
// Rounds, medians and the report
// ---------------------------------------------------------------------------

// What a line's ratio against the tuned side must not pass.
enum class Goal { kAtMostOne, kAtMostSixTenths };

double goal_limit(Goal g) { return g == Goal::kAtMostOne ? 1.0 : 0.6; }

// The sides, in the order of their columns.
enum SideIndex { kOurs = 0, kTuned = 1, kDefault = 2, kSides = 3 };
constexpr const char* kSideNames[kSides] = {"ours", "tuned", "default"};

struct Line {
  std::string name;
  std::string work;   // "add", "get_alpha", "page", ... without file and size
  std::string file;   // "camper"
  std::size_t size = 0;
  Goal goal = Goal::kAtMostOne;
  std::vector<double> ms[kSides];
  std::uint64_t syncs[kSides] = {};
  std::uint64_t ops = 0;
  long rss_kb[kSides] = {};
  long private_kb[kSides] = {};
  bool mismatch = false;
  std::string note;
  double median_ms[kSides] = {};
  double spread[kSides] = {};  // in percent of the median

  double ratio(int side) const { return median_ms[side] > 0 ? median_ms[kOurs] / median_ms[side] : 0; }
};

std::vector<Line> g_lines;
bool g_failed = false;

// The value at fraction q of the sorted values, between neighbours.
double quantile(const std::vector<double>& sorted, double q) {
  if (sorted.empty()) return 0;
  double at = q * static_cast<double>(sorted.size() - 1);
  std::size_t lo = static_cast<std::size_t>(at);
  std::size_t hi = std::min(lo + 1, sorted.size() - 1);
  return sorted[lo] + (sorted[hi] - sorted[lo]) * (at - static_cast<double>(lo));
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return quantile(v, 0.5);
}

// Half the interquartile range, in percent of the median: about how far a
// typical round lies from the median.
double spread_percent(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  double m = quantile(v, 0.5);
  return m > 0 ? 50.0 * (quantile(v, 0.75) - quantile(v, 0.25)) / m : 0;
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

void print_heading() {
  std::printf("%-28s %11s %6s %11s %6s %6s %11s %6s %6s\n", "workload", "ours_ms", "spread", "tuned_ms", "spread",
              "ratio", "default_ms", "spread", "ratio");
}

void print_line(const Line& l) {
  std::printf("%-28s %11.3f %5.1f%% %11.3f %5.1f%% %6.3f %11.3f %5.1f%% %6.3f%s\n", l.name.c_str(),
              l.median_ms[kOurs], l.spread[kOurs], l.median_ms[kTuned], l.spread[kTuned], l.ratio(kTuned),
              l.median_ms[kDefault], l.spread[kDefault], l.ratio(kDefault), l.mismatch ? "  MISMATCH" : "");
  std::printf("#   rounds %zu, %" PRIu64 " ops;", l.ms[kOurs].size(), l.ops);
  for (int side = 0; side < kSides; ++side) {
    auto [lo, hi] = std::minmax_element(l.ms[side].begin(), l.ms[side].end());
    std::printf(" %s %.3f..%.3f ms, %" PRIu64 " syncs (%.2f an op), peak rss %.1f MiB (private %.1f);",
                kSideNames[side], *lo, *hi, l.syncs[side], l.ops ? double(l.syncs[side]) / double(l.ops) : 0.0,
                l.rss_kb[side] / 1024.0, l.private_kb[side] / 1024.0);
  }
  std::printf("%s%s\n", l.note.empty() ? "" : " ", l.note.c_str());
  std::fflush(stdout);
}

struct Work {
  std::string file;
  std::size_t size;
  std::vector<std::string> works;  // one per phase
  std::vector<Goal> goals;
  bool compare_sums;  // all sides read the same records in the same order
  std::function<Result()> ours;
  std::function<Result(Config)> sqlite;
};

std::string line_name(const std::string& file, const std::string& work, std::size_t size) {
  return file + "." + work + "." + size_label(size);
}

bool selected(const std::string& name) {
  return g_settings.only.empty() || name.find(g_settings.only) != std::string::npos;
}

// The three sides' measurements, in column order.
std::vector<std::function<Result()>> sides_of(const Work& w) {
  return {w.ours, [&w] { return w.sqlite(Config::kTuned); }, [&w] { return w.sqlite(Config::kDefault); }};
}

// Runs the rounds of one workload, the sides taking turns in short batches
// and a different side starting each round, and prints a line for each of
// its phases. A workload left out by --only that later ones need (the adds
// that make the files) still runs, once and silently.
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
  const std::vector<std::function<Result()>> sides = sides_of(w);
  if (!wanted) {
    if (!needed) return;
    std::vector<Result> got = in_children(sides);
    for (int side = 0; side < kSides; ++side) {
      if (got[side].ok) continue;
      std::printf("# %s: %s failed: %s\n", lines[0].name.c_str(), kSideNames[side], got[side].error);
      g_failed = true;
    }
    return;
  }
  std::fprintf(stderr, "store_bench: %s ...\n", lines[0].name.c_str());
  for (int r = 0; r < rounds; ++r) {
    std::vector<std::function<Result()>> turn;
    for (int k = 0; k < kSides; ++k) turn.push_back(sides[(r + k) % kSides]);
    std::vector<Result> got = in_children(turn);
    std::vector<Result> by_side(kSides);
    for (int k = 0; k < kSides; ++k) by_side[(r + k) % kSides] = got[k];
    for (int side = 0; side < kSides; ++side) {
      const Result& res = by_side[side];
      if (!res.ok || res.phases != static_cast<int>(lines.size())) {
        std::printf("# %s: %s failed: %s\n", lines[0].name.c_str(), kSideNames[side],
                    res.ok ? "wrong number of phases" : res.error);
        std::fflush(stdout);
        g_failed = true;
        return;
      }
    }
    for (std::size_t p = 0; p < lines.size(); ++p) {
      Line& l = lines[p];
      const Phase& o = by_side[kOurs].phase[p];
      l.ops = o.rows;
      for (int side = 0; side < kSides; ++side) {
        const Result& res = by_side[side];
        const Phase& ph = res.phase[p];
        l.ms[side].push_back(ph.ms);
        l.syncs[side] = ph.syncs;
        l.rss_kb[side] = std::max(l.rss_kb[side], res.peak_rss_kb);
        l.private_kb[side] = std::max(l.private_kb[side], res.peak_private_kb);
        if (side != kOurs && (ph.rows != o.rows || (w.compare_sums && ph.sum != o.sum))) {
          l.mismatch = true;
          l.note = std::string("ours ") + std::to_string(o.rows) + " records, " + kSideNames[side] + " " +
                   std::to_string(ph.rows) + (ph.sum != o.sum ? ", records differ" : "");
        }
      }
    }
  }
  for (Line& l : lines) {
    for (int side = 0; side < kSides; ++side) {
      l.median_ms[side] = median(l.ms[side]);
      l.spread[side] = spread_percent(l.ms[side]);
    }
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
  if (!db.open(sqlite_path(ds, n, Config::kTuned), false, Config::kTuned)) return;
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

// The tuned side maps at most this much of a file (SQLite's own limit may be
// lower than what it is asked for); 0 when it cannot be read.
long long tuned_mmap_limit() {
  Db db;
  std::string path = g_run_dir + "/sqlite-settings.db";
  long long v = db.open(path, false, Config::kTuned) ? db.pragma("mmap_size") : 0;
  db.close();
  std::filesystem::remove(path);
  return v;
}

long long g_mmap_limit = 0;

// An empty child: the memory every measurement starts from.
long baseline_rss_kb() {
  std::vector<Result> r = in_children({[] { return result_of({Phase{}}); }});
  return r[0].peak_rss_kb;
}

void run_size(const DataSet& ds, std::size_t n, int rounds) {
  const Settings& s = g_settings;
  std::size_t opens = s.opens;
  const char* works[] = {"add", "open_close", ds.lookups[0].label, ds.lookups[1].label, "scan", "page", "build"};
  bool any = false;
  for (const char* w : works) any = any || selected(line_name(ds.name, w, n));
  if (!any) return;
  measure({ds.name, n, {"add"}, {Goal::kAtMostSixTenths}, false,
           [&] { return ours_add(ds, n); }, [&](Config c) { return sqlite_add(ds, n, c); }},
          rounds, true);
  if (g_failed) return;
  std::error_code ec;
  auto bytes = std::filesystem::file_size(sqlite_path(ds, n, Config::kTuned), ec);
  if (!ec && static_cast<long long>(bytes) > g_mmap_limit)
    std::printf("# note: the tuned side maps %lld bytes of its %s file of %llu bytes\n", g_mmap_limit,
                line_name(ds.name, "", n).c_str(), static_cast<unsigned long long>(bytes));
  static std::vector<std::string> planned;
  if (std::find(planned.begin(), planned.end(), ds.name) == planned.end()) {
    planned.push_back(ds.name);
    print_plans(ds, n);
  }
  measure({ds.name, n, {"open_close"}, {Goal::kAtMostOne}, false,
           [&] { return ours_open(ds, n, opens); }, [&](Config c) { return sqlite_open(ds, n, opens, c); }},
          rounds);
  for (const Lookup& lk : ds.lookups) {
    measure({ds.name, n, {lk.label}, {Goal::kAtMostOne}, true,
             [&] { return ours_get(ds, n, lk, s.lookups); },
             [&](Config c) { return sqlite_get(ds, n, lk, s.lookups, c); }},
            rounds);
  }
  measure({ds.name, n, {"scan"}, {Goal::kAtMostOne}, true,
           [&] { return ours_scan(ds, n); }, [&](Config c) { return sqlite_scan(ds, n, c); }},
          rounds);
  measure({ds.name, n, {"page_first", "page"}, {Goal::kAtMostOne, Goal::kAtMostOne}, true,
           [&] { return ours_page(ds, n, s.pages); }, [&](Config c) { return sqlite_page(ds, n, s.pages, c); }},
          rounds);
  measure({ds.name, n, {"build"}, {Goal::kAtMostSixTenths}, false,
           [&] { return ours_build(ds, n); }, [&](Config c) { return sqlite_build(ds, n, c); }},
          rounds);
  // The files of this size are no longer needed.
  std::filesystem::remove_all(ours_dir(ds, n));
  for (Config c : {Config::kTuned, Config::kDefault}) std::filesystem::remove(sqlite_path(ds, n, c));
}

void print_goals(long baseline_kb) {
  double worst = 0, worst_default = 0;
  std::vector<std::string> over_one, over_limit;
  for (const Line& l : g_lines) {
    if (l.median_ms[kTuned] <= 0) continue;
    double ratio = l.ratio(kTuned);
    worst = std::max(worst, ratio);
    worst_default = std::max(worst_default, l.ratio(kDefault));
    if (ratio > 1.0) over_one.push_back(l.name);
    if (l.goal == Goal::kAtMostSixTenths && ratio > goal_limit(l.goal)) over_limit.push_back(l.name);
  }
  auto list = [](const std::vector<std::string>& v) {
    std::string s;
    for (const auto& x : v) s += (s.empty() ? "" : ", ") + x;
    return s.empty() ? std::string("met") : "MISSED by " + s;
  };
  std::printf("# goal every ratio against tuned SQLite <= 1.0: %s\n", list(over_one).c_str());
  std::printf("# goal adds and key rebuild without sync against tuned SQLite <= 0.6: %s\n",
              list(over_limit).c_str());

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
    double f = b->median_ms[kOurs] / a->median_ms[kOurs];
    std::printf("# goal page move at %s costs <= 3x that at %s: %.2fx (%.3f ms / %.3f ms for %zu moves): %s\n",
                size_label(large).c_str(), size_label(small).c_str(), f, b->median_ms[kOurs], a->median_ms[kOurs],
                g_settings.pages, f <= 3.0 ? "met" : "MISSED");
    const Line* fa = find_line("staffer", "page_first", small);
    const Line* fb = find_line("staffer", "page_first", large);
    if (fa && fb)
      std::printf("#   the first moves after open: %.2fx (%.3f ms / %.3f ms)\n",
                  fb->median_ms[kOurs] / fa->median_ms[kOurs], fb->median_ms[kOurs], fa->median_ms[kOurs]);
    const Line* oa = find_line("staffer", "open_close", small);
    const Line* ob = find_line("staffer", "open_close", large);
    if (oa && ob) {
      double g = ob->median_ms[kOurs] / oa->median_ms[kOurs];
      std::printf("# goal open costs the same whatever the size (taken as within 1.5x): %s %.3f ms, %s %.3f ms,"
                  " %.2fx: %s\n",
                  size_label(large).c_str(), ob->median_ms[kOurs], size_label(small).c_str(), oa->median_ms[kOurs],
                  g, g <= 1.5 ? "met" : "MISSED");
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
    std::printf(" %s %s", file.c_str(), size_label(size).c_str());
    for (int side = 0; side < kSides; ++side) {
      long rss = 0, priv = 0;
      for (const Line& l : g_lines)
        if (l.file == file && l.size == size) {
          rss = std::max(rss, l.rss_kb[side]);
          priv = std::max(priv, l.private_kb[side]);
        }
      std::printf(" %s %.1f (%.1f)", kSideNames[side], rss / 1024.0, priv / 1024.0);
    }
    std::printf(" MiB;");
  }
  std::printf("\n");
  std::printf("# worst ratio against default SQLite: %.3f\n", worst_default);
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
  // A child that ends early closes its pipe: the parent is told by write,
  // not killed.
  signal(SIGPIPE, SIG_IGN);
  std::vector<std::size_t> staffer_sizes = {1000, 100000, 1000000};
  if (s.quick) {
    staffer_sizes = {1000, 100000};
    s.lookups = 20000;
    s.pages = 500;
    s.opens = 20;
    s.durable_ops = 300;
  }
  // Small files take milliseconds, where one slow sync of the host moves a
  // median of few rounds; they get more rounds, since they cost little. The
  // largest file gets enough rounds that one disturbed round does not move
  // its median.
  auto rounds_for = [&](std::size_t n) {
    if (s.rounds) return s.rounds;
    if (n <= 1000) return s.quick ? 7 : 11;
    if (n <= 100000) return s.quick ? 3 : 5;
    return 5;
  };

  std::string tmpl = s.base + "/hollow-bench-XXXXXX";
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (mkdtemp(buf.data()) == nullptr) {
    std::fprintf(stderr, "store_bench: cannot make a folder in %s\n", s.base.c_str());
    return 1;
  }
  g_run_dir = buf.data();
  g_mmap_limit = tuned_mmap_limit();

  std::printf("# store_bench: sqlite %s; %s; rounds %d at 1e3, %d at 1e5, %d at 1e6; %zu look-ups a key, %zu page"
              " moves of %zu rows, %zu open-and-close pairs, %zu durable operations of each kind; folder %s\n",
              sqlite3_libversion(), s.quick ? "quick" : "full", rounds_for(1000), rounds_for(100000),
              rounds_for(1000000), s.lookups, s.pages, kPageRows, s.opens, s.durable_ops, g_run_dir.c_str());
  std::printf("# sqlite tuned: locking_mode EXCLUSIVE, mmap_size %lld (asked %lld), cache %ld KiB (the store's"
              " cache of one open file); default: normal locking, no mmap, cache 2048 KiB\n",
              g_mmap_limit, kTunedMmapBytes, kTunedCacheKib);
  long baseline = baseline_rss_kb();
  print_heading();

  DataSet camper = make_camper();
  DataSet staffer = make_staffer();

  // Durable operations: one sync each on all sides.
  std::size_t ops = std::min(s.durable_ops, camper.max_records);
  measure({camper.name, ops, {"durable_add", "durable_put", "durable_delete"},
           {Goal::kAtMostOne, Goal::kAtMostOne, Goal::kAtMostOne}, false,
           [&] { return ours_durable(camper, ops); }, [&](Config c) { return sqlite_durable(camper, ops, c); }},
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
