// A tmux server of a test's own, for running a program on a real terminal:
// start a session "t" in it, send keys, read the pane back (with its
// colours when asked) and wait for what it shows. The server goes with the
// object.
#pragma once

#include <chrono>
#include <functional>
#include <initializer_list>
#include <string>

namespace testing_support {

// A shell command's standard output and exit status.
struct CommandRun {
  std::string out;
  int status = -1;
  bool ok() const { return status == 0; }
};
CommandRun run_command(const std::string& command);

// s as one word for the shell.
std::string shell_quote(const std::string& s);

bool tmux_installed();

// Line n (1-based) of a captured pane, without its line end.
std::string pane_line(const std::string& pane, int n);
// True when some line of the pane holds every one of the texts.
bool line_with(const std::string& pane, std::initializer_list<const char*> texts);

class Tmux {
 public:
  explicit Tmux(std::string socket);
  ~Tmux();
  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;

  // Runs a tmux command (its arguments) on this server; its error output is
  // dropped.
  CommandRun cmd(const std::string& args) const;
  // The pane of session "t", its trailing blanks kept; with the colours as
  // escape sequences when asked.
  std::string capture(bool colours = false) const;
  // A format of the pane ("#{alternate_on}") as tmux expands it.
  std::string query(const std::string& format) const;
  void keys(const std::string& names) const;
  // Polls the pane until the condition holds, for at most `limit`.
  bool wait_for(const std::function<bool(const std::string&)>& ok,
                std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
  bool wait_for_text(const std::string& text,
                     std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
  // Sends keys, then waits until some line of the pane holds every text.
  bool step(const std::string& keys, std::initializer_list<const char*> texts) const;
  // Esc, then waits until the pane shows `text` no more, so that the next
  // key cannot be read together with the Esc.
  bool back(const char* text) const;

 private:
  std::string socket_;
};

// Starts `program` in session "t", an 80 x 25 pane in folder `dir`. When the
// program ends, the shell prints "EXIT=<status>" and the terminal's icanon
// and echo settings ("icanon echo" when restored), then keeps the pane open
// to be looked at. True when the session started.
bool start_program(const Tmux& tmux, const std::string& program, const std::string& dir);
// The same in a pane of `cols` x `rows`.
bool start_program(const Tmux& tmux, const std::string& program, const std::string& dir, int cols,
                   int rows);

}  // namespace testing_support
