// `hollowfield export` as a whole process, against the sqlite3 shell
// writing a CSV dump of an equal database.
//
// Two camp folders: 1,000 campers + 5,000 staff + 10,000 activities, and
// 50,000 staff; the other files are there, empty. Beside each, a SQLite
// database of the same records: one table per file named as the file, one
// column per field (text trimmed and in UTF-8, packed decimal as integers),
// one index per key (text components COLLATE NOCASE). The sqlite3 shell
// dumps the eight tables in the program's order, each into NAME.csv with a
// header row (`.headers on`, `.mode csv`), each in the order of the file's
// first key, as the export writes them.
//
// Each round runs both commands once, in turn, the one to start rotating;
// each is a child process timed from fork to exit. Its private memory is
// the anonymous part of its resident memory (RssAnon), sampled every 0.5 ms
// while it runs: the data files' read-only mapped pages, which the system's
// file cache holds, count apart.
//
// Output: one line a folder, `folder ours_ms sqlite_ms ratio ours_anon_kb
// sqlite_anon_kb` (medians of the rounds; ratio = ours / sqlite3, median of
// the rounds' ratios), then whether the goals hold: ratio at most 0.6 in
// both folders, and our private memory within 2 MiB between them. The exit
// status is 1 when a goal fails, a command fails, or the two sides wrote a
// different number of rows; 0 with a message when the sqlite3 shell is not
// installed (nothing is measured then).
//
// Usage: export_bench [--rounds N] [--dir FOLDER] [--keep]

#include <sqlite3.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "screen/cp437.h"
#include "store/schema.h"
#include "store/store.h"
#include "sqlite_db.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using store::schema::FieldDef;
using store::schema::FieldType;
using store::schema::FileDef;

constexpr const char* kWords[] = {
    "Adams",   "Baker",  "Clark",    "Davis",   "Evans",    "Frank",  "Ghosh",  "Hill",
    "Irwin",   "Jones",  "King",     "Lopez",   "Miller",   "Nolan",  "O'Hara", "Price",
    "Quinn",   "Reyes",  "Smith",    "Turner",  "Upton",    "Vance",  "Walker", "Young",
    "Zimmer",  "Beno\x82t", "M\x81ller", "Oak Hill", "Lakes", "Archery", "Swim, deep", "Crafts"};

bool check(const char* what) {
  if (store::error_code() == 0) return true;
  std::fprintf(stderr, "export_bench: %s: %s\n", what, store::error_text().c_str());
  return false;
}

void put_packed(unsigned char* bytes, int size, int digits, std::uint64_t u) {
  std::memset(bytes, 0, static_cast<std::size_t>(size));
  for (int i = size * 2 - 1; i >= 1; --i) {
    unsigned nib = 0;
    if (size * 2 - i <= digits) {
      nib = static_cast<unsigned>(u % 10);
      u /= 10;
    }
    bytes[i / 2] |= static_cast<unsigned char>(nib << ((i % 2) ? 0 : 4));
  }
}

// The first key's columns as an ORDER BY list.
std::string first_key_order(const FileDef& def) {
  std::string out;
  const store::schema::KeyDef& k = def.keys[0];
  for (int c = 0; c < k.component_count; ++c) {
    const FieldDef& f = def.fields[k.components[c]];
    out += std::string(c ? ", " : "") + f.name + (f.type == FieldType::kText ? " COLLATE NOCASE" : "");
  }
  return out;
}

// Fills both sides with `counts[i]` records of file i, every field set
// from a seeded generator (unique keys kept unique).
bool make_folder(const fs::path& dir, const int (&counts)[store::kFileCount]) {
  fs::remove_all(dir);
  fs::create_directories(dir / "camp");
  store::set_directory((dir / "camp").string());
  store::set_durable(false);
  bench::SqliteDb db((dir / "camp.db").string(), "export_bench");
  if (!db.ok() || !db.exec("PRAGMA journal_mode = OFF") || !db.exec("PRAGMA synchronous = OFF") ||
      !db.exec("BEGIN"))
    return false;
  std::mt19937_64 random(21);
  for (int i = 0; i < store::kFileCount; ++i) {
    store::File& file = *store::all_files()[i];
    const FileDef& def = store::schema::file_def(i);
    if (file.create(), !check("create")) return false;
    std::string create = std::string("CREATE TABLE ") + def.name + " (";
    std::string insert = std::string("INSERT INTO ") + def.name + " VALUES (";
    for (int f = 0; f < def.field_count; ++f) {
      create += std::string(f ? ", " : "") + def.fields[f].name +
                (def.fields[f].type == FieldType::kText ? " TEXT" : " INTEGER");
      insert += f ? ", ?" : "?";
    }
    if (!db.exec(create + ")")) return false;
    for (int k = 0; k < def.key_count; ++k) {
      const store::schema::KeyDef& kd = def.keys[k];
      std::string cols;
      for (int c = 0; c < kd.component_count; ++c) {
        const FieldDef& f = def.fields[kd.components[c]];
        cols += std::string(c ? ", " : "") + f.name +
                (f.type == FieldType::kText ? " COLLATE NOCASE" : "");
      }
      if (!db.exec(std::string("CREATE ") + (kd.unique ? "UNIQUE " : "") + "INDEX " + def.name +
                   "_" + std::to_string(k) + " ON " + def.name + " (" + cols + ")"))
        return false;
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db.db(), (insert + ")").c_str(), -1, &stmt, nullptr) != SQLITE_OK)
      return false;
    unsigned char* record = store::schema::buffer_of(i);
    for (int n = 0; n < counts[i]; ++n) {
      file.clear();
      for (int f = 0; f < def.field_count; ++f) {
        const FieldDef& fd = def.fields[f];
        unsigned char* p = record + fd.offset;
        if (fd.type == FieldType::kText) {
          std::string text = kWords[random() % std::size(kWords)];
          if (fd.bytes > 12 && random() % 2) text += std::string(" ") + kWords[random() % std::size(kWords)];
          if (fd.bytes <= 2) text = std::string(1, "NY?"[random() % 3]);
          text.resize(std::min<std::size_t>(text.size(), fd.bytes));
          std::memset(p, ' ', fd.bytes);
          std::memcpy(p, text.data(), text.size());
          const std::string utf8 = screen::cp437_to_utf8(text);
          sqlite3_bind_text(stmt, f + 1, utf8.data(), static_cast<int>(utf8.size()),
                            SQLITE_TRANSIENT);
        } else {
          std::uint64_t limit = 1;
          for (int d = 0; d < std::min<int>(fd.digits, 9); ++d) limit *= 10;
          // The unique registration number: the record's own number.
          const std::uint64_t v = (i == 2 && f == 2) ? static_cast<std::uint64_t>(n) : random() % limit;
          put_packed(p, fd.bytes, fd.digits, v);
          sqlite3_bind_int64(stmt, f + 1, static_cast<sqlite3_int64>(v));
        }
      }
      if (file.add(), !check("add")) return false;
      if (sqlite3_step(stmt) != SQLITE_DONE) {
        std::fprintf(stderr, "export_bench: sqlite insert: %s\n", sqlite3_errmsg(db.db()));
        return false;
      }
      sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
  }
  store::close_all();
  if (!db.exec("COMMIT")) return false;
  // The shell's script: the eight tables, in the program's order.
  std::ofstream script(dir / "dump.sql");
  script << ".headers on\n.mode csv\n";
  for (int i = 0; i < store::kFileCount; ++i) {
    const FileDef& def = store::schema::file_def(i);
    script << ".output " << (dir / "sqlite-out" / (std::string(def.name) + ".csv")).string()
           << "\nSELECT * FROM " << def.name << " ORDER BY " << first_key_order(def) << ";\n";
  }
  script << ".output stdout\n";
  return static_cast<bool>(script);
}

struct Run {
  double ms = 0;
  long anon_kb = 0;
  bool ok = false;
};

long rss_anon_kb(pid_t pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/status", static_cast<int>(pid));
  FILE* f = std::fopen(path, "r");
  if (!f) return 0;
  char line[256];
  long kb = 0;
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, "RssAnon:", 8) == 0) {
      kb = std::atol(line + 8);
      break;
    }
  std::fclose(f);
  return kb;
}

// Runs argv in `cwd`, output to /dev/null, timing it and sampling its
// private memory.
Run run(const std::vector<std::string>& argv, const fs::path& cwd) {
  Run r;
  std::fflush(stdout);
  // Each side starts with nothing of the other's waiting to be written, so
  // that the export's syncs wait for its own files only.
  ::sync();
  // Closed by the exec: memory is sampled from then on, not the copy of
  // this program that the child is before it.
  int exec_pipe[2];
  if (::pipe2(exec_pipe, O_CLOEXEC) != 0) return r;
  const auto start = Clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(exec_pipe[0]);
    if (::chdir(cwd.c_str()) != 0) _exit(127);
    std::freopen("/dev/null", "w", stdout);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    _exit(127);
  }
  ::close(exec_pipe[1]);
  if (pid < 0) {
    ::close(exec_pipe[0]);
    return r;
  }
  char byte;
  while (::read(exec_pipe[0], &byte, 1) < 0 && errno == EINTR) {
  }
  ::close(exec_pipe[0]);
  int status = 0;
  for (;;) {
    r.anon_kb = std::max(r.anon_kb, rss_anon_kb(pid));
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  r.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return r;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// The rows (CR LF ends) of a CSV file.
long rows_of(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  const std::string s((std::istreambuf_iterator<char>(in)), {});
  long n = 0;
  for (std::size_t at = s.find("\r\n"); at != std::string::npos; at = s.find("\r\n", at + 2)) ++n;
  return n;
}

bool on_path(const char* program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  for (std::size_t from = 0; from <= dirs.size();) {
    const std::size_t to = std::min(dirs.find(':', from), dirs.size());
    const fs::path p = fs::path(dirs.substr(from, to - from)) / program;
    if (::access(p.c_str(), X_OK) == 0) return true;
    from = to + 1;
  }
  return false;
}

struct Folder {
  const char* name;
  int counts[store::kFileCount];  // PACK STAFFER CAMPER DIST CAMPSIT POSITION GENINFO SCHEDULE
};

}  // namespace

int main(int argc, char** argv) {
  int rounds = 7;
  fs::path base = "/tmp";
  bool keep = false;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc) rounds = std::max(1, std::atoi(argv[++i]));
    else if (!std::strcmp(argv[i], "--dir") && i + 1 < argc) base = argv[++i];
    else if (!std::strcmp(argv[i], "--keep")) keep = true;
    else {
      std::fprintf(stderr, "usage: export_bench [--rounds N] [--dir FOLDER] [--keep]\n");
      return 2;
    }
  }
  if (!on_path("sqlite3")) {
    std::printf("export_bench: skipped: the sqlite3 shell (package sqlite3) is not installed\n");
    return 0;
  }
  const std::string program = HOLLOW_PROGRAM;
  std::string tmpl = (base / "export-bench-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) {
    std::perror("export_bench: mkdtemp");
    return 1;
  }
  const fs::path top = tmpl;
  const Folder folders[] = {
      {"1000cpr+5000stf+10000gen", {0, 5000, 1000, 0, 0, 0, 10000, 0}},
      {"50000stf", {0, 50000, 0, 0, 0, 0, 0, 0}},
  };
  bool ok = true;
  double ratios[2] = {};
  long anon[2] = {};
  std::printf("folder                      ours_ms  sqlite_ms  ratio  ours_anon_kb  sqlite_anon_kb\n");
  for (int k = 0; k < 2; ++k) {
    const Folder& f = folders[k];
    const fs::path dir = top / f.name;
    if (!make_folder(dir, f.counts)) {
      ok = false;
      break;
    }
    const std::vector<std::string> ours = {program, "export", (dir / "ours-out").string()};
    const std::vector<std::string> theirs = {"sqlite3", (dir / "camp.db").string(),
                                             ".read " + (dir / "dump.sql").string()};
    fs::create_directories(dir / "sqlite-out");
    std::vector<double> ours_ms, sqlite_ms, ratio;
    std::vector<double> ours_kb, sqlite_kb;
    // One untimed round first: both sides find the files in the system's cache.
    run(ours, dir / "camp");
    run(theirs, dir);
    for (int r = 0; r < rounds; ++r) {
      Run a, b;
      if (r % 2 == 0) {
        a = run(ours, dir / "camp");
        b = run(theirs, dir);
      } else {
        b = run(theirs, dir);
        a = run(ours, dir / "camp");
      }
      if (!a.ok || !b.ok) {
        std::fprintf(stderr, "export_bench: %s: %s failed\n", f.name, !a.ok ? "export" : "sqlite3");
        ok = false;
        break;
      }
      ours_ms.push_back(a.ms);
      sqlite_ms.push_back(b.ms);
      ratio.push_back(a.ms / b.ms);
      ours_kb.push_back(static_cast<double>(a.anon_kb));
      sqlite_kb.push_back(static_cast<double>(b.anon_kb));
    }
    if (!ok) break;
    for (int i = 0; i < store::kFileCount; ++i) {
      const std::string name = std::string(store::schema::file_def(i).name) + ".csv";
      const long a = rows_of(dir / "ours-out" / name), b = rows_of(dir / "sqlite-out" / name);
      // The shell writes no header row for a table without rows.
      if (a != f.counts[i] + 1 || b != f.counts[i] + (f.counts[i] ? 1 : 0)) {
        std::printf("# MISMATCH %s %s: %ld rows against %ld\n", f.name, name.c_str(), a, b);
        ok = false;
      }
    }
    ratios[k] = median(ratio);
    anon[k] = static_cast<long>(*std::max_element(ours_kb.begin(), ours_kb.end()));
    std::printf("%-26s %8.2f %10.2f %6.3f %13ld %15.0f\n", f.name, median(ours_ms),
                median(sqlite_ms), ratios[k], anon[k], median(sqlite_kb));
  }
  if (ok) {
    const bool fast = ratios[0] <= 0.6 && ratios[1] <= 0.6;
    const long grow = std::labs(anon[1] - anon[0]);
    const bool flat = grow <= 2048;
    std::printf("# goal ratio <= 0.6 in both folders: %s\n", fast ? "met" : "NOT MET");
    std::printf("# goal private memory within 2 MiB between the folders: %ld KiB apart (%ld, %ld): %s\n",
                grow, anon[0], anon[1], flat ? "met" : "NOT MET");
    ok = fast && flat;
  }
  if (!keep) fs::remove_all(top);
  else std::printf("# files kept in %s\n", top.c_str());
  return ok ? 0 : 1;
}
