/*
 * Runs a program in a tmux session and checks what its terminal shows, all through shell commands.
 * start_program creates the session named "t" that the other calls address, keys() types into it,
 * and the waiting methods capture the pane again and again until a condition holds. Each Tmux
 * object talks to the server on its own socket and kills that server when destroyed.
 */
#include "support/tmux.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <thread>

namespace testing_support {

CommandRun run_command(const std::string& command) {
  CommandRun r;
  FILE* p = ::popen(command.c_str(), "r");
  if (p == nullptr) return r;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  // Closed only after reading to the end of the output, so the command cannot block on a full
  // pipe; pclose then waits for it and gives its wait status.
  r.status = ::pclose(p);
  return r;
}

std::string shell_quote(const std::string& s) {
  std::string q = "'";
  // A single quote cannot stand inside single quotes, so the string is closed, an escaped quote
  // added and the string reopened: it's becomes 'it'\''s'.
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

bool tmux_installed() { return run_command("tmux -V 2>/dev/null").ok(); }

std::string pane_line(const std::string& pane, int n) {
  std::size_t start = 0;
  for (int i = 1; i < n; ++i) {
    start = pane.find('\n', start);
    if (start == std::string::npos) return "";
    ++start;
  }
  return pane.substr(start, pane.find('\n', start) - start);
}

Tmux::Tmux(std::string socket) : socket_(std::move(socket)) {}

Tmux::~Tmux() { cmd("kill-server"); }

CommandRun Tmux::cmd(const std::string& args) const {
  // The empty configuration keeps the user's tmux settings out of the tests. A shell parses args,
  // so callers quote whatever must arrive unchanged.
  return run_command("tmux -L " + socket_ + " -f /dev/null " + args + " 2>/dev/null");
}

std::string Tmux::capture(bool colours) const {
  // -N keeps trailing spaces, and -e adds the escape sequences for colours and other attributes.
  return cmd(std::string("capture-pane -p -N ") + (colours ? "-e " : "") + "-t t").out;
}

std::string Tmux::query(const std::string& format) const {
  return cmd("display-message -p -t t " + shell_quote(format)).out;
}

// Left unquoted on purpose of the format: "Down Enter" reaches tmux as two keys.
void Tmux::keys(const std::string& names) const { cmd("send-keys -t t " + names); }

bool Tmux::wait_for(const std::function<bool(const std::string&)>& ok,
                    std::chrono::milliseconds limit) const {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // The time is checked before the pane, so a limit of zero returns false without a capture.
  while (std::chrono::steady_clock::now() < deadline) {
    if (ok(capture())) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

bool Tmux::wait_for_text(const std::string& text, std::chrono::milliseconds limit) const {
  return wait_for([&](const std::string& s) { return s.find(text) != std::string::npos; }, limit);
}

bool line_with(const std::string& pane, std::initializer_list<const char*> texts) {
  // The <= lets an empty pane, or the empty line after a final newline, be examined too; with no
  // texts given, the first line matches.
  for (std::size_t start = 0; start <= pane.size();) {
    std::size_t end = pane.find('\n', start);
    if (end == std::string::npos) end = pane.size();
    const std::string_view line(pane.data() + start, end - start);
    bool all = true;
    for (const char* t : texts)
      if (line.find(t) == std::string_view::npos) all = false;
    if (all) return true;
    start = end + 1;
  }
  return false;
}

bool Tmux::step(const std::string& names, std::initializer_list<const char*> texts) const {
  // A line that already matched before the keys ends the wait at once, so texts should name
  // something the keys bring up.
  keys(names);
  return wait_for([&](const std::string& s) { return line_with(s, texts); });
}

bool Tmux::back(const char* text) const {
  keys("Escape");
  return wait_for([&](const std::string& s) { return s.find(text) == std::string::npos; });
}

bool start_program(const Tmux& tmux, const std::string& program, const std::string& dir) {
  return start_program(tmux, program, dir, 80, 25);
}

bool start_program(const Tmux& tmux, const std::string& program, const std::string& dir, int cols,
                   int rows) {
  // $? must be read straight after the program, before another command replaces it. The stty part
  // then shows whether icanon and echo are on or off ("-echo"), and the sleep keeps the pane open
  // for reading.
  const std::string command = shell_quote(program) +
                              "; echo \"EXIT=$?\"; stty -a | tr ' ' '\\n' | "
                              "grep -E '^-?(icanon|echo)$' | tr '\\n' ' '; echo; sleep 60";
  // The command is quoted a second time so that the shell started by popen passes it on whole and
  // $? is expanded only inside the session. True means that tmux created the session, not that the
  // program succeeded.
  return tmux.cmd("new-session -d -s t -x " + std::to_string(cols) + " -y " + std::to_string(rows) +
                  " -c " + shell_quote(dir) + " " + shell_quote(command))
      .ok();
}

}  // namespace testing_support
