// The browse table's key presses at two file sizes: the cost of a PgDn, a
// Down on the bottom row and a Ctrl+PgDn must not grow with the file, since
// each reads at most one page from the reading position and holds nothing in
// memory.
//
// A camper file cannot grow past 999 applications (the registration number
// is a unique three-digit key), so the large file is the staff file: the
// table is the staff table's shape (17 rows a page, last-name order, a key
// that allows duplicates, like the camper table's), run by the same engine
// through its own functions at random places in the file. The camper table
// itself is timed on a full camper file of 999 applications.
//
// Output: one line a size and key, "size key median_us mean_us", then the
// ratio of the large file to the small one for each key and whether it is
// within three times.
//
// Usage: table_bench [--quick] [--dir FOLDER]
//   --quick   1,000 and 100,000 records instead of 1,000 and 1,000,000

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

#include "screen/keys.h"
#include "screen/memory_terminal.h"
#include "screen/screen.h"
#include "store/records.h"
#include "store/shared.h"
#include "store/store.h"
#include "tables/browse.h"

namespace {

namespace key = screen::key;
using Clock = std::chrono::steady_clock;

// The staff table's constants, without a form.
constexpr int PAGESIZE = 17;
constexpr screen::FieldDef kFields[] = {
    {.kind = screen::FieldKind::kHidden, .row = 24, .col = 58},
    {.kind = screen::FieldKind::kList, .row = 5, .col = 9, .rows = PAGESIZE, .width = 64},
};
constexpr screen::FillDef kFills[] = {{.row = 5, .col = 8, .rows = 17, .cols = 66, .attr = 0x0F}};
constexpr screen::BoxDef kBoxes[] = {
    {.row = 1, .col = 1, .rows = 25, .cols = 80, .style = screen::FrameStyle::kDouble, .attr = 0x1F}};
constexpr screen::ScreenDef kWindow{.rows = 25, .cols = 80, .row = 1, .col = 1, .attr = 0x1E,
                                    .help = "TABLES", .fills = kFills, .boxes = kBoxes,
                                    .fields = kFields};

std::string staff_name() {
  std::string name = store::STF.FIRST.trimmed();
  name += ' ';
  name += store::STF.LAST.str();
  return name;
}

constexpr tables::Column kColumns[] = {
    {.col = 10, .picture = screen::pic::text(20), .compose = staff_name},
    {.col = 31, .picture = screen::pic::text(20), .var = screen::text_var(store::STF.ACTIVITY)},
    {.col = 52, .picture = screen::pic::text(20), .var = screen::text_var(store::STF.TITLE)},
};

constexpr tables::TableDef kStaffTable{
    .file = &store::STAFFER, .key = &store::STF_STFALPHA, .PAGESIZE = PAGESIZE, .list_row = 5,
    .list_col = 9, .bar_width = 64, .window = &kWindow, .columns = kColumns};
static_assert(tables::well_formed(kStaffTable));

// The camper table's shape on the camper file.
constexpr screen::FieldDef kCamperFields[] = {
    {.kind = screen::FieldKind::kHidden, .row = 24, .col = 60},
    {.kind = screen::FieldKind::kList, .row = 5, .col = 12, .rows = PAGESIZE, .width = 58},
};
constexpr screen::ScreenDef kCamperWindow{.rows = 25, .cols = 80, .row = 1, .col = 1,
                                          .attr = 0x1E, .help = "TABLES", .fills = kFills,
                                          .boxes = kBoxes, .fields = kCamperFields};
std::string camper_name() {
  std::string name = store::CPR.FIRST.trimmed();
  name += ' ';
  name += store::CPR.LAST.str();
  return name;
}
constexpr tables::Column kCamperColumns[] = {
    {.col = 13, .picture = screen::pic::text(25), .compose = camper_name},
    {.col = 39, .picture = screen::pic::digits("999"), .var = screen::number_var(store::CPR.PACK)},
    {.col = 44, .picture = screen::pic::text(3), .var = screen::text_var(store::CPR.SCHEDULE)},
    {.col = 49, .picture = screen::pic::text(20), .var = screen::text_var(store::CPR.CAMPSITE)},
};
constexpr tables::TableDef kCamperTable{
    .file = &store::CAMPER, .key = &store::CPR_ALPHA, .PAGESIZE = PAGESIZE, .list_row = 5,
    .list_col = 12, .bar_width = 58, .window = &kCamperWindow, .columns = kCamperColumns};
static_assert(tables::well_formed(kCamperTable));

// A last name of six letters from a seeded generator: about 300 million
// possible names, so a million records have few duplicates.
std::string random_name(std::mt19937_64& random) {
  std::string name(6, 'A');
  for (char& c : name) c = static_cast<char>('A' + random() % 26);
  return name;
}

bool check(const char* what) {
  if (store::error_code() == 0) return true;
  std::fprintf(stderr, "table_bench: %s: %s\n", what, store::error_text().c_str());
  return false;
}

bool fill_staff(long count, std::mt19937_64& random) {
  if (store::STAFFER.create(), !check("create STAFFER")) return false;
  for (long i = 0; i < count; ++i) {
    store::STAFFER.clear();
    store::STF.FIRST = "Pat";
    store::STF.LAST = random_name(random);
    store::STF.ACTIVITY = "Archery";
    store::STF.TITLE = "Counselor";
    store::STAFFER.add();
    if (!check("add staff")) return false;
  }
  return true;
}

bool fill_campers(long count, std::mt19937_64& random) {
  if (store::CAMPER.create(), !check("create CAMPER")) return false;
  for (long i = 1; i <= count; ++i) {
    store::CAMPER.clear();
    store::CPR.FIRST = "Sam";
    store::CPR.LAST = random_name(random);
    store::CPR.CAMPERNUM = i;
    store::CPR.PACK = 1 + i % 200;
    store::CAMPER.add();
    if (!check("add camper")) return false;
  }
  return true;
}

struct Figures {
  double median_us, mean_us;
};

Figures figures(std::vector<double> us) {
  std::sort(us.begin(), us.end());
  double sum = 0;
  for (double u : us) sum += u;
  return {us[us.size() / 2], sum / static_cast<double>(us.size())};
}

// Times `rounds` presses of one key, each from a page opened at a random
// last name (untimed), with the bar where the key acts.
Figures time_key(tables::BrowseTable& table, store::Text<10>* staff_last,
                 store::Text<15>* camper_last, int k, int rounds, std::mt19937_64& random) {
  std::vector<double> us;
  us.reserve(static_cast<std::size_t>(rounds));
  for (int i = 0; i < rounds; ++i) {
    const std::string name = random_name(random);
    if (staff_last != nullptr) *staff_last = name;
    if (camper_last != nullptr) *camper_last = name;
    table.BARROW = 1;
    table.LOCATE();
    table.begin_turn();
    table.BARROW = static_cast<std::uint8_t>(k == key::kDown ? PAGESIZE : 1);
    const auto start = Clock::now();
    table.act(k);
    const auto stop = Clock::now();
    us.push_back(std::chrono::duration<double, std::micro>(stop - start).count());
  }
  return figures(std::move(us));
}

struct KeyCase {
  const char* name;
  int key;
};
constexpr KeyCase kKeys[] = {
    {"PgDn", key::kPgDn},
    {"Down(bottom)", key::kDown},
    {"Ctrl+PgDn", key::kCtrlPgDn},
};

}  // namespace

int main(int argc, char** argv) {
  bool quick = false;
  std::string base;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--quick") == 0) {
      quick = true;
    } else if (std::strcmp(argv[i], "--dir") == 0 && i + 1 < argc) {
      base = argv[++i];
    } else {
      std::fprintf(stderr, "usage: table_bench [--quick] [--dir FOLDER]\n");
      return 2;
    }
  }
  if (base.empty()) base = std::filesystem::temp_directory_path().string();
  std::string folder = base + "/table-bench-XXXXXX";
  if (::mkdtemp(folder.data()) == nullptr) {
    std::perror("table_bench: mkdtemp");
    return 1;
  }

  screen::MemoryTerminal terminal;
  screen::install(&terminal);
  store::set_durable(false);
  std::mt19937_64 random(1801);
  const int rounds = quick ? 2000 : 5000;
  const long sizes[] = {1000, quick ? 100000L : 1000000L};
  std::vector<Figures> results[2];
  bool ok = true;

  std::printf("%-10s %-13s %10s %10s\n", "records", "key", "median_us", "mean_us");
  for (int s = 0; s < 2 && ok; ++s) {
    const std::string dir = folder + "/" + std::to_string(sizes[s]);
    std::filesystem::create_directories(dir);
    store::set_directory(dir);
    const auto fill_start = Clock::now();
    ok = fill_staff(sizes[s], random);
    const double fill_s = std::chrono::duration<double>(Clock::now() - fill_start).count();
    if (!ok) break;
    std::printf("# %ld staff records written in %.2f s\n", sizes[s], fill_s);
    {
      store::WRK.ACTION = 0;
      tables::BrowseTable table(kStaffTable);
      table.start();
      for (const KeyCase& k : kKeys) {
        results[s].push_back(time_key(table, &store::STF.LAST, nullptr, k.key, rounds, random));
        std::printf("%-10ld %-13s %10.2f %10.2f\n", sizes[s], k.name, results[s].back().median_us,
                    results[s].back().mean_us);
      }
    }
    store::close_all();
  }

  // The camper table on a full camper file.
  if (ok) {
    const std::string dir = folder + "/campers";
    std::filesystem::create_directories(dir);
    store::set_directory(dir);
    ok = fill_campers(999, random);
    if (ok) {
      store::WRK.ACTION = 0;
      tables::BrowseTable table(kCamperTable);
      table.start();
      for (const KeyCase& k : kKeys) {
        const Figures f = time_key(table, nullptr, &store::CPR.LAST, k.key, rounds, random);
        std::printf("%-10s %-13s %10.2f %10.2f\n", "999 cpr", k.name, f.median_us, f.mean_us);
      }
    }
    store::close_all();
  }

  if (ok) {
    std::printf("# large / small, by median (goal: at most 3)\n");
    for (std::size_t i = 0; i < std::size(kKeys); ++i) {
      const double ratio = results[1][i].median_us / results[0][i].median_us;
      std::printf("# %-13s %6.2f %s\n", kKeys[i].name, ratio, ratio <= 3.0 ? "ok" : "OVER");
      if (ratio > 3.0) ok = false;
    }
  }
  screen::install(nullptr);
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  return ok ? 0 : 1;
}
