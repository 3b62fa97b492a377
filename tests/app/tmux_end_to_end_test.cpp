// The built program on a real terminal (tmux): first start in an empty
// folder, the main menu in its colours, the reports menu and back, Esc to
// quit, and the terminal as it was afterwards. Skipped when tmux is missing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Runs a shell command; its standard output, and its exit status.
std::string run(const std::string& command, int* status = nullptr) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return out;
  std::array<char, 4096> buf;
  std::size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0) out.append(buf.data(), n);
  const int rc = ::pclose(pipe);
  if (status) *status = rc;
  return out;
}

std::string quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

class Tmux {
 public:
  Tmux() : socket_("hollow-e2e-" + std::to_string(::getpid())) {}
  ~Tmux() { run(base() + " kill-server 2>/dev/null"); }

  bool start(const fs::path& dir, const std::string& command) {
    int status = 0;
    run(base() + " -f /dev/null new-session -d -x 80 -y 25 -c " + quote(dir.string()) + " " +
            quote(command) + " 2>&1",
        &status);
    return status == 0;
  }
  std::string screen(bool with_attributes = false) {
    return run(base() + " capture-pane -p " + (with_attributes ? "-e " : "") + "-t 0 2>/dev/null");
  }
  std::string query(const std::string& format) {
    return run(base() + " display-message -p -t 0 " + quote(format) + " 2>/dev/null");
  }
  void keys(const std::string& names) { run(base() + " send-keys -t 0 " + names); }

  // Polls the pane until the condition holds, for at most 10 seconds.
  bool wait_for(const std::function<bool(const std::string&)>& ok) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
      if (ok(screen())) return true;
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }
  bool wait_for_text(const std::string& text) {
    return wait_for([&](const std::string& s) { return s.find(text) != std::string::npos; });
  }

 private:
  std::string base() const { return "tmux -L " + socket_; }
  std::string socket_;
};

// The line of a captured pane (1-based).
std::string line_of(const std::string& pane, int n) {
  std::size_t start = 0;
  for (int i = 1; i < n; ++i) {
    start = pane.find('\n', start);
    if (start == std::string::npos) return "";
    ++start;
  }
  return pane.substr(start, pane.find('\n', start) - start);
}

TEST(EndToEnd, FirstStartMenusAndQuitOnARealTerminal) {
  if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  const fs::path program = fs::path(HOLLOW_BINARY_DIR) / "hollowfield";
  ASSERT_TRUE(fs::exists(program)) << program;

  const fs::path dir = fs::temp_directory_path() / ("hollow-e2e-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);

  // The shell reports the exit status and the terminal's line settings once
  // the program has ended, then keeps the pane open to be looked at.
  const std::string command = quote(program.string()) +
                              "; echo \"EXIT=$?\"; stty -a | tr ' ' '\\n' | "
                              "grep -E '^-?(icanon|echo)$' | tr '\\n' ' '; echo; sleep 60";
  Tmux tmux;
  ASSERT_TRUE(tmux.start(dir, command));

  ASSERT_TRUE(tmux.wait_for_text("Welcome to Hollowfield")) << tmux.screen();
  const std::string menu = tmux.screen();
  EXPECT_EQ(line_of(menu, 1).substr(0, 3), "╔") << menu;
  EXPECT_NE(line_of(menu, 12).find("Enter  Applications  Info"), std::string::npos) << menu;
  EXPECT_NE(line_of(menu, 18).find("Quit"), std::string::npos) << menu;
  for (const char* name : {"PACK", "STAFFER", "CAMPER", "DIST", "CAMPSIT", "POSITION", "GENINFO",
                           "SCHEDULE"})
    EXPECT_TRUE(fs::exists(dir / (std::string(name) + ".DAT"))) << name;
  // The colours: white on blue from the frame on, yellow for the welcome
  // text, and the highlighted first item on black. (The pane capture sends
  // an attribute only where it changes.)
  const std::string coloured = tmux.screen(true);
  EXPECT_NE(line_of(coloured, 1).find("\x1b[44m"), std::string::npos) << line_of(coloured, 1);
  EXPECT_NE(line_of(coloured, 5).find("\x1b[93m"), std::string::npos) << line_of(coloured, 5);
  const std::string item_row = line_of(coloured, 12);
  const std::size_t black = item_row.find("\x1b[40m");
  EXPECT_TRUE(black != std::string::npos &&
              item_row.find(" Applications ", black) != std::string::npos)
      << item_row;
  EXPECT_EQ(tmux.query("#{alternate_on}"), "1\n");

  tmux.keys("r Enter");
  ASSERT_TRUE(tmux.wait_for([](const std::string& s) {
    return line_of(s, 2).find("Reports Menu") != std::string::npos;
  })) << tmux.screen();
  EXPECT_NE(line_of(tmux.screen(), 8).find("Medical Reports"), std::string::npos);

  tmux.keys("Escape");
  ASSERT_TRUE(tmux.wait_for([](const std::string& s) {
    return line_of(s, 2).find("Reports Menu") == std::string::npos &&
           s.find("Welcome to Hollowfield") != std::string::npos;
  })) << tmux.screen();

  tmux.keys("Escape");
  ASSERT_TRUE(tmux.wait_for_text("EXIT=")) << tmux.screen();
  const std::string after = tmux.screen();
  EXPECT_NE(after.find("EXIT=0"), std::string::npos) << after;
  EXPECT_EQ(after.find("Welcome to Hollowfield"), std::string::npos) << "the menu is left behind";
  EXPECT_NE(after.find("icanon echo"), std::string::npos) << "line settings restored:\n" << after;
  EXPECT_EQ(tmux.query("#{alternate_on} #{cursor_flag} #{keypad_flag}"), "0 1 0\n");

  fs::remove_all(dir);
}

}  // namespace
