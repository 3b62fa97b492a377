// The key monkey: random keys through every screen the program has, from
// the main menu down, on the in-memory terminal. After every key the screen
// model must be sane (cursor on the screen, the window stack bounded); at
// the end every window is closed and the files are consistent (each key's
// entries read back as the file's records). A fixed seed and a few thousand
// keys normally; HOLLOW_STRESS=1 runs a long one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/app.h"
#include "screen/keys.h"
#include "screen/memory_terminal.h"
#include "screen/procedures.h"
#include "screen/screen_def.h"
#include "screen/services.h"
#include "screen/state.h"
#include "store/records.h"
#include "store/store.h"
#include "support/records.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
namespace key = screen::key;

struct Ended : std::runtime_error {
  Ended() : std::runtime_error("program ended") {}
};

constexpr std::size_t kDeepestWindows = 12;

// Checks the screen model at every key the program waits for.
class MonkeyTerminal : public screen::MemoryTerminal {
 public:
  int read_key() override {
    const screen::Display& d = shown();
    if (d.cursor_visible && (d.cursor_row < 1 || d.cursor_row > screen::kRows ||
                             d.cursor_col < 1 || d.cursor_col > screen::kCols))
      ADD_FAILURE() << "cursor at " << d.cursor_row << "," << d.cursor_col << " after key "
                    << keys_read;
    if (screen::state().windows.size() > kDeepestWindows)
      ADD_FAILURE() << screen::state().windows.size() << " windows open after key " << keys_read;
    if (waits().size() > 64) clear_waits();  // the monkey keeps no screens
    ++keys_read;
    return MemoryTerminal::read_key();
  }
  long keys_read = 0;
};

// Keys as a user could type them: mostly moves and confirmations, letters
// and digits for the fields, Ctrl keys, function keys with the F2/F3
// fallbacks, and now and then a long paste.
std::vector<int> random_keys(std::mt19937& rng, std::size_t count) {
  static constexpr int kSpecial[] = {
      key::kEsc,     key::kEnter,    key::kBackspace, key::kTab,      key::kHome,
      key::kUp,      key::kPgUp,     key::kLeft,      key::kRight,    key::kEnd,
      key::kDown,    key::kPgDn,     key::kIns,       key::kDel,      key::kShiftTab,
      key::kCtrlEnter, key::kCtrlHome, key::kCtrlPgUp, key::kCtrlEnd, key::kCtrlPgDn,
      key::kKeypadPlus, key::kKeypadMinus, key::kKeypadStar, key::kShiftSpace,
      key::kF1,      key::f(2),      key::f(3),       key::f(10),     key::kShiftF1,
  };
  std::vector<int> keys;
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  while (keys.size() < count) {
    const int kind = pick(100);
    if (kind < 45) {
      keys.push_back(kSpecial[pick(std::size(kSpecial))]);
    } else if (kind < 88) {
      keys.push_back(32 + pick(95));  // printable
    } else if (kind < 93) {
      keys.push_back(key::ctrl(static_cast<char>('A' + pick(26))));
    } else if (kind < 95) {
      keys.push_back(128 + pick(128));  // code page 437's upper half
    } else if (kind < 96) {
      keys.push_back(key::kCtrlEsc);
    } else {
      const int length = 20 + pick(200);  // a paste
      for (int i = 0; i < length; ++i) keys.push_back(32 + pick(95));
    }
  }
  keys.resize(count);
  return keys;
}

// Every file opens again and each of its keys reads back, in order, as
// many records as the file holds.
void expect_consistent_files() {
  store::close_all();
  for (store::File* f : std::span(store::all_files(), store::kFileCount)) {
    f->open();
    ASSERT_EQ(store::error_code(), 0) << f->name() << ": " << store::error_text();
    for (int k = 0; k < f->key_count(); ++k) {
      store::Key& index = f->key(k);
      EXPECT_EQ(index.records(), f->records()) << index.name();
      f->set_order(index);
      std::uint32_t read = 0;
      for (;;) {
        f->next();
        if (store::error_code() != 0) break;
        ++read;
      }
      EXPECT_EQ(store::error_code(), store::err::kRecordNotAvailable) << index.name();
      EXPECT_EQ(read, f->records()) << index.name();
    }
  }
}

// A few records in every file the screens list, so that tables page, forms
// change and delete, lookups find and reports print.
void seed_files() {
  for (store::File* f : std::span(store::all_files(), store::kFileCount)) {
    f->create();
    ASSERT_EQ(store::error_code(), 0) << f->name() << ": " << store::error_text();
  }
  using namespace testing_support;
  static const char* const kNames[] = {"Adams", "baker", "Cole", "Dunn", "Evans", "Adams"};
  for (int i = 0; i < 4; ++i) {
    add_district(kNames[i]);
    add_shelter(kNames[i], 10 + i);
    add_position(kNames[i]);
    add_schedule(std::to_string(i + 1));
  }
  for (int i = 0; i < 25; ++i) {
    add_pack(100 + i, kNames[i % 4]);
    add_camper({.first = kNames[(i + 1) % 6],
                .last = kNames[i % 6],
                .number = i + 1,
                .pack = 100 + i % 5,
                .campsite = kNames[i % 4],
                .schedule = std::to_string(i % 4 + 1)});
    add_staff({.first = kNames[(i + 2) % 6], .last = kNames[i % 6]});
  }
  store::close_all();
}

class KeyMonkey : public ::testing::Test {
 protected:
  void SetUp() override {
    screen::reset();
    screen::clear_procedures();
    app::register_procedures();
    screen::install(&term_);
    screen::set_end_handler(+[](int) { throw Ended(); });
    store::set_durable(false);
    old_cwd_ = fs::current_path();
    const char* path = std::getenv("PATH");
    old_path_ = path ? path : "";
    const char* printer = std::getenv("HOLLOW_PRINTER");
    had_printer_ = printer != nullptr;
    old_printer_ = printer ? printer : "";
    fs::copy_file(fs::path(HOLLOW_SOURCE_DIR) / "data" / "HOLLOW.HLP", dir_.file("HOLLOW.HLP"));
    fs::current_path(dir_.path());
    ::setenv("PATH", dir_.path().c_str(), 1);
    ::setenv("HOLLOW_PRINTER", dir_.file("printer.out").c_str(), 1);
    store::set_directory(dir_.path().string());
    seed_files();
  }
  void TearDown() override {
    store::close_all();
    fs::current_path(old_cwd_);
    ::setenv("PATH", old_path_.c_str(), 1);
    if (had_printer_)
      ::setenv("HOLLOW_PRINTER", old_printer_.c_str(), 1);
    else
      ::unsetenv("HOLLOW_PRINTER");
    store::set_directory(".");
    screen::set_end_handler(nullptr);
    screen::install(nullptr);
    screen::clear_procedures();
  }

  // Runs the program on the keys, starting it again whenever the user
  // leaves it or it ends (Esc at a stop message, Abort at the printer), until
  // the keys run out.
  void run(const std::vector<int>& keys) {
    for (int k : keys) term_.key(k);
    for (int starts = 0;; ++starts) {
      ASSERT_LT(starts, 100000);
      bool exhausted = false;
      try {
        app::main_procedure();
      } catch (const screen::ScriptExhausted&) {
        exhausted = true;
      } catch (const Ended&) {
      }
      EXPECT_TRUE(screen::state().windows.empty())
          << screen::state().windows.size() << " windows left open after key " << term_.keys_read;
      store::close_all();
      if (exhausted || term_.pending() == 0) break;
    }
  }

  testing_support::TempDir dir_;
  MonkeyTerminal term_;
  fs::path old_cwd_;
  std::string old_path_;
  bool had_printer_ = false;
  std::string old_printer_;
};

TEST_F(KeyMonkey, RandomKeysThroughEveryScreenLeaveTheScreenSaneAndTheFilesWhole) {
  const bool stress = std::getenv("HOLLOW_STRESS") != nullptr;
  const std::uint32_t seed = stress ? std::random_device{}() : 20240611u;
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  const std::size_t rounds = stress ? 40 : 3;
  for (std::size_t round = 0; round < rounds; ++round) {
    run(random_keys(rng, stress ? 20000 : 3000));
    expect_consistent_files();
    if (HasFailure()) break;
  }
  EXPECT_GT(term_.keys_read, 0);
}

}  // namespace
