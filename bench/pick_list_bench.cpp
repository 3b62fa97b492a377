// The activity pick list's load at two file sizes, against SQLite doing the
// same work: read every flagged activity and order it by its name with
// letter case ignored.
//
// Ours is ACTLOOK's own list (its constants from tables::activity_pick_list()):
// the GENINFO file read once in record order, an entry of (record position,
// upper-cased name) appended for each flagged activity, the list sorted.
// SQLite holds the same rows in a table of the same fields plus the
// upper-cased name as a column of its own, without an index on it, and runs
// SELECT rowid, upper_name ... WHERE flag = 'Y' ORDER BY upper_name,
// copying each row into the same kind of entry. Both sides read files that
// were closed and opened again after they were written, and both must give
// the same names in the same order.
//
// Output: one line a size, "workload ours_ms sqlite_ms ratio" (medians of the
// rounds, ratio = ours / SQLite), then the list's memory at the larger size in
// bytes an entry, and whether the goals hold: ratio at most 1.0 at both sizes,
// at most 24 bytes an entry. The exit status is 1 when a goal fails or the
// two sides disagree.
//
// Usage: pick_list_bench [--rounds N] [--dir FOLDER]

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "store/records.h"
#include "store/store.h"
#include "tables/pick_list.h"
#include "tables/pick_lists.h"
#include "sqlite_db.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A name of 8 to 20 letters in mixed case, from a seeded generator.
std::string random_name(std::mt19937_64& random) {
  std::string name(8 + random() % 13, 'a');
  for (char& c : name) c = static_cast<char>((random() % 2 ? 'A' : 'a') + random() % 26);
  return name;
}

bool check(const char* what) {
  if (store::error_code() == 0) return true;
  std::fprintf(stderr, "pick_list_bench: %s: %s\n", what, store::error_text().c_str());
  return false;
}

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The sort texts in list order, to compare the two sides.
std::string order_of(const std::vector<tables::PickEntry>& entries) {
  std::string out;
  for (const tables::PickEntry& e : entries) out.append(e.sort, sizeof e.sort);
  return out;
}

struct Figures {
  double ours_ms = 0, sqlite_ms = 0;
  std::size_t list_peak_bytes = 0;
  bool same = false;
};

bool run_size(const fs::path& dir, int n, int rounds, Figures& f) {
  fs::remove_all(dir);
  fs::create_directories(dir);
  store::set_directory(dir.string());
  store::set_durable(false);
  const std::string db_path = (dir / "activity.db").string();

  // The same activities on both sides, all flagged.
  {
    if (store::GENINFO.create(), !check("create GENINFO")) return false;
    bench::SqliteDb db(db_path, "pick_list_bench");
    if (!db.ok() || !db.exec("PRAGMA cache_size = -2048") ||
        !db.exec("PRAGMA journal_mode = DELETE") || !db.exec("PRAGMA synchronous = OFF") ||
        !db.exec("CREATE TABLE activity (name TEXT, flag TEXT, counselor TEXT, location TEXT, "
                 "upper_name TEXT)") ||
        !db.exec("BEGIN"))
      return false;
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db.db(), "INSERT INTO activity VALUES (?, ?, ?, ?, ?)", -1, &insert,
                       nullptr);
    std::mt19937_64 random(42);
    for (int i = 0; i < n; ++i) {
      const std::string name = random_name(random);
      std::string upper = name;
      for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
      const std::string counselor = random_name(random), location = random_name(random);
      store::GENINFO.clear();
      store::GEN.NAMERTITLE = name;
      store::GEN.FLAG = "Y";
      store::GEN.COUNSELOR = counselor;
      store::GEN.LOCATION = location;
      if (store::GENINFO.add(), !check("add")) return false;
      sqlite3_bind_text(insert, 1, store::GEN.NAMERTITLE.bytes, 20, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 2, "Y", 1, SQLITE_STATIC);
      sqlite3_bind_text(insert, 3, store::GEN.COUNSELOR.bytes, 20, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 4, store::GEN.LOCATION.bytes, 20, SQLITE_TRANSIENT);
      upper.resize(20, ' ');
      sqlite3_bind_text(insert, 5, upper.data(), 20, SQLITE_TRANSIENT);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    if (!db.exec("COMMIT")) return false;
    store::close_all();
  }

  if (store::GENINFO.open(), !check("open GENINFO")) return false;
  bench::SqliteDb db(db_path, "pick_list_bench");
  if (!db.ok() || !db.exec("PRAGMA cache_size = -2048")) return false;
  sqlite3_stmt* select = nullptr;
  sqlite3_prepare_v2(db.db(),
                     "SELECT rowid, upper_name FROM activity WHERE flag = 'Y' ORDER BY upper_name",
                     -1, &select, nullptr);

  const tables::PickListDef& def = tables::activity_pick_list();
  std::vector<double> ours, theirs;
  std::string our_order, their_order;
  for (int round = 0; round <= rounds; ++round) {  // round 0 warms up, untimed
    tables::reset_entry_memory_peak();
    auto start = Clock::now();
    {
      tables::PickEntries entries;
      tables::load_entries(def, entries);
      entries.sort();
      const double ms = ms_since(start);
      if (round > 0) ours.push_back(ms);
      std::vector<tables::PickEntry> copy;
      for (std::int32_t i = 1; i <= entries.size(); ++i) copy.push_back(entries.at(i));
      our_order = order_of(copy);
    }
    f.list_peak_bytes = tables::entry_memory_peak();

    start = Clock::now();
    std::vector<tables::PickEntry> rows;
    rows.reserve(static_cast<std::size_t>(n));
    while (sqlite3_step(select) == SQLITE_ROW) {
      tables::PickEntry e;
      e.position = static_cast<std::int32_t>(sqlite3_column_int64(select, 0));
      std::memset(e.sort, ' ', sizeof e.sort);
      const int bytes = std::min<int>(sqlite3_column_bytes(select, 1), sizeof e.sort);
      std::memcpy(e.sort, sqlite3_column_text(select, 1), static_cast<std::size_t>(bytes));
      rows.push_back(e);
    }
    sqlite3_reset(select);
    if (round > 0) theirs.push_back(ms_since(start));
    their_order = order_of(rows);
  }
  sqlite3_finalize(select);
  store::close_all();
  f.ours_ms = median(ours);
  f.sqlite_ms = median(theirs);
  f.same = our_order == their_order && our_order.size() == static_cast<std::size_t>(n) * 20;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 5;
  fs::path base = "/tmp";
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--dir") == 0 && i + 1 < argc) {
      base = argv[++i];
    } else {
      std::fprintf(stderr, "usage: pick_list_bench [--rounds N] [--dir FOLDER]\n");
      return 2;
    }
  }
  const fs::path dir = base / ("pick_list_bench." + std::to_string(::getpid()));
  bool ok = true;
  std::printf("workload ours_ms sqlite_ms ratio\n");
  Figures large;
  for (int n : {1000, 100000}) {
    Figures f;
    if (!run_size(dir, n, rounds, f)) {
      fs::remove_all(dir);
      return 1;
    }
    const double ratio = f.ours_ms / f.sqlite_ms;
    std::printf("load_%d %.3f %.3f %.2f%s\n", n, f.ours_ms, f.sqlite_ms, ratio,
                f.same ? "" : " MISMATCH");
    ok = ok && f.same && ratio <= 1.0;
    large = f;
  }
  const double per_entry = static_cast<double>(large.list_peak_bytes) / 100000.0;
  std::printf("# list memory at 1e5: peak %zu bytes, %.1f bytes an entry (the file's page "
              "cache comes on top)\n",
              large.list_peak_bytes, per_entry);
  ok = ok && per_entry <= 24.0;
  std::printf("# goals (ratio at most 1.0 at both sizes, at most 24 bytes an entry): %s\n",
              ok ? "met" : "NOT MET");
  fs::remove_all(dir);
  return ok ? 0 : 1;
}
