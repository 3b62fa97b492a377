// `hollowfield import` against the sqlite3 shell's .import of the same CSV
// files: 999 campers, 5,000 staff and 10,000 activities, with the
// districts, packs, den shelters and positions they refer to, into an empty
// folder (an empty database).
//
// SQLite gets one table per file (the CSV header's columns), one index per
// key of the file (unique where the key is, text columns COLLATE NOCASE as
// the keys fold letter case), the indexes made before the rows go in as the
// store keeps its keys while it adds, and all of it in one transaction with
// synchronous = FULL: the rows are on disk when COMMIT returns, as the
// import's are when it ends (its files are synced as they are closed).
//
// Each side runs as a program of its own (this one again, or the sqlite3
// shell), in turn, for several rounds, in a fresh folder each time; the
// figures are the medians of wall time and the peak resident memory of the
// child. A last run imports ten times the staff rows, to show how the
// import's memory grows with the rows (it should not: it keeps only what the
// look-ups and the unique keys need).
//
//   import_bench [--rounds N] [--dir FOLDER] [--keep]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "store/schema.h"
#include "store/store.h"

namespace {

namespace fs = std::filesystem;

struct Sizes {
  int districts = 12, packs = 120, shelters = 40, positions = 25;
  int activities = 10000, staff = 5000, campers = 999;
};

std::string name(const char* stem, int i) { return std::string(stem) + " " + std::to_string(i); }

// The CSV files, a pure function of the sizes and one seed.
void write_csv(const fs::path& dir, const Sizes& n) {
  fs::create_directories(dir);
  std::mt19937 rng(20240601);
  auto pick = [&](int count) { return static_cast<int>(rng() % static_cast<unsigned>(count)); };
  {
    std::ofstream f(dir / "DIST.csv", std::ios::binary);
    f << "DIS.DISTRICT\r\n";
    for (int i = 0; i < n.districts; ++i) f << name("District", i) << "\r\n";
  }
  {
    std::ofstream f(dir / "PACK.csv", std::ios::binary);
    f << "PAC.PACK,PAC.DISTRICT,PAC.CONTACTNM,PAC.ADDRESS,PAC.CITY,PAC.ZIP,PAC.PHONE,PAC.DATE,"
         "PAC.TIME\r\n";
    for (int i = 1; i <= n.packs; ++i)
      f << i << "," << name("District", pick(n.districts)) << ",\"Contact, " << i << "\","
        << i << " Main Street,Springfield," << 10000 + i << "-" << 1000 + i % 9000 << ",(555)"
        << 100 + i % 900 << "-" << 1000 + i << ",2024-0" << 1 + i % 9 << "-1" << i % 10 << ","
        << 10 + i % 12 << ":" << 10 + i % 50 << "\r\n";
  }
  {
    std::ofstream f(dir / "CAMPSIT.csv", std::ios::binary);
    f << "CMP.CAMPSITE,CMP.OCCUPANCY\r\n";
    for (int i = 0; i < n.shelters; ++i) f << name("Shelter", i) << "," << 10 + i % 20 << "\r\n";
  }
  {
    std::ofstream f(dir / "POSITION.csv", std::ios::binary);
    f << "POS.POSITION,POS.PAID,POS.CERTIFIED\r\n";
    for (int i = 0; i < n.positions; ++i)
      f << name("Position", i) << "," << (i % 2 ? "Y" : "N") << ",?\r\n";
  }
  {
    std::ofstream f(dir / "GENINFO.csv", std::ios::binary);
    f << "GEN.NAMERTITLE,GEN.FLAG,GEN.COUNSELOR,GEN.LOCATION\r\n";
    for (int i = 0; i < n.activities; ++i)
      f << name("Activity", i) << "," << (i % 3 ? "Y" : "N") << "," << name("Counselor", pick(500))
        << "," << name("Field", pick(200)) << "\r\n";
  }
  {
    std::ofstream f(dir / "STAFFER.csv", std::ios::binary);
    f << "STF.FIRST,STF.LAST,STF.ADDRESS,STF.CITY,STF.ZIP,STF.PHONE,STF.POSITION,STF.ACTIVITY,"
         "STF.TITLE,STF.NOTES,STF.UNIT,STF.PAID,STF.CAMPSITE,STF.CERTIFIED\r\n";
    for (int i = 0; i < n.staff; ++i)
      f << "First" << i % 300 << ",Last" << i << "," << i << " Elm Road,Town" << i % 40 << ","
        << 20000 + i % 70000 << "-" << 1000 + i % 9000 << ",(555)" << 200 + i % 800 << "-"
        << 1000 + i % 9000 << "," << name("Position", pick(n.positions)) << ","
        << name("Activity", pick(n.activities)) << ",Title " << i % 50 << ",note " << i % 99
        << ",Unit " << i % 300 << "," << (i % 2 ? "Y" : "N") << ","
        << name("Shelter", pick(n.shelters)) << "," << (i % 3 ? "Y" : "?") << "\r\n";
  }
  {
    std::ofstream f(dir / "CAMPER.csv", std::ios::binary);
    f << "CPR.FIRST,CPR.LAST,CPR.CAMPERNUM,CPR.PACK,CPR.DEN,CPR.ADDRESS,CPR.CITY,CPR.ZIP,"
         "CPR.PHONE,CPR.RANK,CPR.AGE,CPR.TSHIRTSIZE,CPR.MEDALLERGY,CPR.MEDALLERGY2,CPR.DIET,"
         "CPR.DIET2,CPR.RELIGION,CPR.RELIGIONREQ,CPR.RECVDDATE,CPR.RECVDTIME,CPR.PAID1,"
         "CPR.AMOUNT,CPR.SCHEDULE,CPR.CAMPSITE\r\n";
    const char* sizes[] = {"YS", "YM", "YL", "AS", "AD", "AL", "OO"};
    for (int i = 1; i <= n.campers; ++i)
      f << "Kid" << i % 200 << ",Family" << i << "," << i << "," << 1 + pick(n.packs) << ","
        << i % 12 << "," << i << " Oak Lane,Springfield," << 30000 + i << "-0000,(555)"
        << 300 + i % 600 << "-" << 1000 + i << ",Bear," << 7 + i % 4 << "," << sizes[i % 7]
        << "," << (i % 5 ? "N,," : "Y,\"Bees, peanuts\",") << (i % 7 ? "N,," : "Y,No pork,")
        << (i % 11 ? "N,," : "Y,Prayer at noon,") << "2024-05-" << 10 + i % 19 << ","
        << 8 + i % 10 << ":" << 10 + i % 50 << "," << (i % 4 ? "Y" : "N") << ",$" << 25 + i % 50
        << ".00,," << name("Shelter", pick(n.shelters)) << "\r\n";
  }
}

// The sqlite3 script: the tables, their indexes, one transaction of .import.
std::string sqlite_script(const fs::path& csv) {
  std::ostringstream s;
  s << "PRAGMA journal_mode = DELETE;\nPRAGMA synchronous = FULL;\n";
  for (int i = 0; i < store::kFileCount; ++i) {
    const auto& def = store::schema::file_def(i);
    const fs::path file = csv / (std::string(def.name) + ".csv");
    if (!fs::exists(file)) continue;
    // The columns of the CSV file's header, typed as their fields.
    std::string header;
    std::getline(std::ifstream(file), header);
    if (!header.empty() && header.back() == '\r') header.pop_back();
    s << "CREATE TABLE " << def.name << " (";
    std::istringstream names(header);
    bool first = true;
    for (std::string column; std::getline(names, column, ',');) {
      bool text = true;
      for (int f = 0; f < def.field_count; ++f)
        if (column == std::string(def.prefix) + "." + def.fields[f].name)
          text = def.fields[f].type == store::schema::FieldType::kText;
      s << (first ? "" : ", ") << "\"" << column << "\"" << (text ? " TEXT COLLATE NOCASE" : " INTEGER");
      first = false;
    }
    s << ");\n";
    for (int k = 0; k < def.key_count; ++k) {
      const auto& key = def.keys[k];
      s << "CREATE " << (key.unique ? "UNIQUE " : "") << "INDEX " << def.name << "_"
        << store::schema::key_suffix(key) << " ON " << def.name << " (";
      for (int c = 0; c < key.component_count; ++c)
        s << (c ? ", " : "") << "\"" << def.prefix << "." << def.fields[key.components[c]].name
          << "\"";
      s << ");\n";
    }
  }
  s << "BEGIN;\n";
  for (const char* file : {"DIST", "PACK", "CAMPSIT", "POSITION", "GENINFO", "SCHEDULE", "STAFFER",
                           "CAMPER"})
    if (fs::exists(csv / (std::string(file) + ".csv")))
      s << ".import --csv --skip 1 '" << (csv / (std::string(file) + ".csv")).string() << "' "
        << file << "\n";
  s << "COMMIT;\n";
  return s.str();
}

struct Run {
  double ms = 0;
  long peak_kib = 0;
  int status = 0;
};

// Runs a program in `dir`, stdin from `input` (empty: /dev/null), its
// output thrown away; wall time and the child's peak resident memory.
Run run_child(const fs::path& dir, const std::vector<std::string>& argv, const fs::path& input) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(120);
    const std::string in = input.empty() ? std::string("/dev/null") : input.string();
    if (!freopen(in.c_str(), "r", stdin) || !freopen("/dev/null", "w", stdout)) _exit(121);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  Run r;
  r.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  r.peak_kib = usage.ru_maxrss;
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

std::string self_path() {
  char buf[4096];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && (std::string(argv[1]) == "--child-import" ||
                    std::string(argv[1]) == "--child-dry-run")) {
    // The import side: this program, run in the data folder.
    std::ostringstream out;
    return app::import_files(
        {.paths = {argv[2]}, .dry_run = std::string(argv[1]) == "--child-dry-run"}, out, std::cerr);
  }
  int rounds = 5;
  fs::path base = fs::temp_directory_path();
  bool keep = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--rounds" && i + 1 < argc) rounds = std::max(1, std::atoi(argv[++i]));
    else if (a == "--dir" && i + 1 < argc) base = argv[++i];
    else if (a == "--keep") keep = true;
    else {
      std::cerr << "usage: import_bench [--rounds N] [--dir FOLDER] [--keep]\n";
      return 2;
    }
  }
  std::string tmpl = (base / "import-bench-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) {
    std::perror("mkdtemp");
    return 1;
  }
  const fs::path root = tmpl;
  const Sizes sizes;
  write_csv(root / "csv", sizes);
  {
    std::ofstream(root / "import.sql") << sqlite_script(root / "csv");
  }
  const std::string self = self_path();

  std::vector<double> ours_ms, lite_ms;
  long ours_peak = 0, lite_peak = 0;
  std::vector<double> ours_all, lite_all;
  bool failed = false;
  for (int r = 0; r < rounds; ++r) {
    for (int side = 0; side < 2; ++side) {
      const bool ours = (side + r) % 2 == 0;  // the side that starts takes turns
      const fs::path dir = root / ("round" + std::to_string(r) + (ours ? "-ours" : "-sqlite"));
      fs::create_directories(dir);
      const Run run = ours ? run_child(dir, {self, "--child-import", (root / "csv").string()}, {})
                           : run_child(dir, {"sqlite3", "-bail", "camp.db"}, root / "import.sql");
      if (run.status != 0) {
        std::cerr << (ours ? "import" : "sqlite3") << " failed, status " << run.status << "\n";
        failed = true;
      }
      (ours ? ours_ms : lite_ms).push_back(run.ms);
      long& peak = ours ? ours_peak : lite_peak;
      peak = std::max(peak, run.peak_kib);
      if (!keep) fs::remove_all(dir);
    }
  }
  // Memory against the rows: ten times the staff.
  Sizes more = sizes;
  more.staff *= 10;
  write_csv(root / "csv10", more);
  fs::create_directories(root / "more");
  const Run big = run_child(root / "more", {self, "--child-import", (root / "csv10").string()}, {});
  // The checking alone (a dry run), where the store's page cache plays no
  // part: what the import itself keeps.
  fs::remove_all(root / "more");
  fs::create_directories(root / "more");
  const Run dry = run_child(root / "more", {self, "--child-dry-run", (root / "csv").string()}, {});
  fs::remove_all(root / "more");
  fs::create_directories(root / "more");
  const Run dry10 = run_child(root / "more", {self, "--child-dry-run", (root / "csv10").string()}, {});
  failed = failed || big.status != 0 || dry.status != 0 || dry10.status != 0;

  const double ours = median(ours_ms), lite = median(lite_ms);
  std::printf("import of %d campers, %d staff, %d activities (+ %d districts, %d packs, %d "
              "shelters, %d positions), %d rounds\n",
              sizes.campers, sizes.staff, sizes.activities, sizes.districts, sizes.packs,
              sizes.shelters, sizes.positions, rounds);
  std::printf("%-24s %10s %10s %10s %12s\n", "side", "median_ms", "min_ms", "max_ms", "peak_rss_kib");
  auto line = [](const char* side, const std::vector<double>& v, long peak) {
    std::printf("%-24s %10.1f %10.1f %10.1f %12ld\n", side, median(v),
                *std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end()), peak);
  };
  line("hollowfield import", ours_ms, ours_peak);
  line("sqlite3 .import", lite_ms, lite_peak);
  std::printf("ratio (import / sqlite3): %.3f  (goal: at most 1.0)\n", ours / lite);
  std::printf("import with %d staff rows: %.1f ms, peak %ld KiB (%+ld KiB against %d staff)\n",
              more.staff, big.ms, big.peak_kib, big.peak_kib - ours_peak, sizes.staff);
  std::printf("checking alone (--dry-run): peak %ld KiB with %d staff, %ld KiB with %d staff\n",
              dry.peak_kib, sizes.staff, dry10.peak_kib, more.staff);
  if (!keep) fs::remove_all(root);
  else std::printf("files kept in %s\n", root.c_str());
  return failed ? 1 : 0;
}
