// The browse table's key presses at two file sizes: the cost of a PgDn, a
// Down on the bottom row and a Ctrl+PgDn must not grow with the file, since
// each reads at most one page from the reading position and holds nothing in
// memory.
//
// The table is the staff table STF1 itself (its constants from
// tables::staff_table()), run by the browse engine through its own functions
// on a staff file of 1,000 and of 1,000,000 records. The staff are drawn
// from a few hundred last names, so that most staff share their last name
// with many others and the key walks through long runs of equal key values
// (about 3,300 namesakes each in the large file). Each press starts from a
// page opened at a random place in the file (untimed), often deep inside
// such a run.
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
#include "store/records.h"
#include "store/shared.h"
#include "store/store.h"
#include "tables/browse.h"
#include "tables/stf1.h"

namespace {

namespace key = screen::key;
using Clock = std::chrono::steady_clock;

// Distinct last names in the file.
constexpr int kLastNames = 300;

// A name of six letters from a seeded generator.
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

// `count` staff, each with one of the given last names drawn at random.
bool fill_staff(long count, const std::vector<std::string>& last_names,
                std::mt19937_64& random) {
  if (store::STAFFER.create(), !check("create STAFFER")) return false;
  for (long i = 0; i < count; ++i) {
    store::STAFFER.clear();
    store::STF.FIRST = random_name(random);
    store::STF.LAST = last_names[random() % last_names.size()];
    store::STF.ACTIVITY = "Archery";
    store::STF.TITLE = "Counselor";
    store::STAFFER.add();
    if (!check("add staff")) return false;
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

// Opens a page (untimed) at a random place: the first staff member of a
// random last name, then on by up to about twice the average run of that
// name, so that the page mostly starts among namesakes.
void open_random_page(tables::BrowseTable& table, const tables::TableDef& def,
                      const std::vector<std::string>& last_names, long records,
                      std::mt19937_64& random) {
  const long run = std::max(1L, 2 * records / kLastNames);
  store::STF.LAST = last_names[random() % last_names.size()];
  def.file->set_order(*def.key, store::kFromBuffer);
  def.file->skip(static_cast<long>(random() % static_cast<unsigned long>(run)));
  table.BARROW = 1;
  table.FILLPAGE();
  table.begin_turn();
}

// Times `rounds` presses of one key, each from a page opened at a random
// place, with the bar where the key acts.
Figures time_key(tables::BrowseTable& table, const tables::TableDef& def,
                 const std::vector<std::string>& last_names, long records, int k, int rounds,
                 std::mt19937_64& random) {
  std::vector<double> us;
  us.reserve(static_cast<std::size_t>(rounds));
  for (int i = 0; i < rounds; ++i) {
    open_random_page(table, def, last_names, records, random);
    table.BARROW = static_cast<std::uint8_t>(k == key::kDown ? def.PAGESIZE : 1);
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

  const tables::TableDef& staff = tables::staff_table();
  std::vector<std::string> last_names;
  while (static_cast<int>(last_names.size()) < kLastNames) {
    std::string name = random_name(random);
    if (std::find(last_names.begin(), last_names.end(), name) == last_names.end())
      last_names.push_back(std::move(name));
  }

  std::printf("%-10s %-13s %10s %10s\n", "records", "key", "median_us", "mean_us");
  for (int s = 0; s < 2 && ok; ++s) {
    const std::string dir = folder + "/" + std::to_string(sizes[s]);
    std::filesystem::create_directories(dir);
    store::set_directory(dir);
    const auto fill_start = Clock::now();
    ok = fill_staff(sizes[s], last_names, random);
    const double fill_s = std::chrono::duration<double>(Clock::now() - fill_start).count();
    if (!ok) break;
    std::printf("# %ld staff records, %d last names, written in %.2f s\n", sizes[s], kLastNames,
                fill_s);
    {
      store::WRK.ACTION = 0;
      tables::BrowseTable table(staff);
      table.start();
      for (const KeyCase& k : kKeys) {
        results[s].push_back(
            time_key(table, staff, last_names, sizes[s], k.key, rounds, random));
        std::printf("%-10ld %-13s %10.2f %10.2f\n", sizes[s], k.name, results[s].back().median_us,
                    results[s].back().mean_us);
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
