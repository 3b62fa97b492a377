#include "reports/printer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "reports/pdf_printer.h"
#include "screen/cp437.h"
#include "screen/keys.h"
#include "screen/screen_def.h"
#include "screen/services.h"
#include "screen/window.h"

extern char** environ;

namespace reports {

namespace {

// ---------------------------------------------------------------------------
// The fault box.

using screen::BoxDef;
using screen::FrameStyle;
using screen::TextDef;

constexpr int kBoxAttr = 0x4F;

constexpr BoxDef kFaultBoxes[] = {
    {.row = 1, .col = 1, .rows = 10, .cols = 40, .style = FrameStyle::kDouble, .attr = kBoxAttr},
};

constexpr TextDef kFaultTexts[] = {
    {.row = 2, .col = 4, .text = "Error on Printer "},
    {.row = 5, .col = 4, .text = "Action:"},
    {.row = 6, .col = 6, .text = "(R)etry  - After Correcting Error"},
    {.row = 7, .col = 6, .text = "(I)gnore - Error is not Important"},
    {.row = 8, .col = 6, .text = "(A)bort  - End This Program!"},
};

constexpr screen::ScreenDef kFaultBox{
    .rows = 10, .cols = 40, .row = 8, .col = 21, .attr = kBoxAttr,
    .boxes = kFaultBoxes, .texts = kFaultTexts,
};

constexpr int kReasonRow = 3;
constexpr int kReasonCol = 4;

// ---------------------------------------------------------------------------
// Where the job goes.

enum class Target { kFile, kCommand, kPdf };

// The setting's start that names the PDF printer and its folder.
constexpr std::string_view kPdfPrefix = "pdf:";

// How long a printer may take no byte before it is not ready.
std::chrono::milliseconds not_ready_after{10000};

// The slice of a wait for the printer after which the keyboard is looked at.
constexpr int kSliceMs = 20;

// write_waiting() gave back because a key is waiting: the bytes wait for
// the next block or the end of the job.
constexpr int kKeyWaiting = -1;
// write_waiting() gave up because the user typed Ctrl+Esc (or F3).
constexpr int kCtrlEscTyped = -2;

// What a wait for the printer does with the keys typed meanwhile.
enum class Keys {
  kLeft,       // left alone
  kEndWait,    // any key ends the wait (a file printer: the report's
               // keyboard check then reads them)
  kCtrlEsc,    // read: Ctrl+Esc gives up the job, the others are kept
};

// A command given up on (Ignore, Ctrl+Esc, the end of the program) gets
// SIGTERM, and SIGKILL this long after when its group is still there.
constexpr auto kTermGrace = std::chrono::seconds(2);

struct Job {
  bool active = false;
  Target target = Target::kFile;
  std::string path;                // kFile: the file appended to
  std::vector<std::string> argv;   // kCommand: the program and its arguments
  std::string bytes;               // kCommand: the job so far; kFile: not yet taken
  int fd = -1;                     // kFile: open while the job writes
  bool ignoring = false;           // the user chose Ignore: drop what fails
};

Job job;

// The spooler's full path when "lp" is an executable file along PATH.
std::string find_spooler() {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return {};
  std::string_view rest(path);
  while (true) {
    const std::size_t colon = rest.find(':');
    std::string dir(rest.substr(0, colon));
    if (dir.empty()) dir = ".";
    std::string candidate = dir + "/lp";
    struct stat st;
    if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        ::access(candidate.c_str(), X_OK) == 0)
      return candidate;
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return {};
}

void close_file() {
  if (job.fd >= 0) ::close(job.fd);
  job.fd = -1;
}

// While it lives, a reader that goes away (a pipe, a FIFO or a command that
// stops reading) makes a write fail with EPIPE instead of ending the program
// with SIGPIPE.
class PipeSignalIgnored {
 public:
  PipeSignalIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, &old_);
  }
  ~PipeSignalIgnored() { ::sigaction(SIGPIPE, &old_, nullptr); }
  PipeSignalIgnored(const PipeSignalIgnored&) = delete;
  PipeSignalIgnored& operator=(const PipeSignalIgnored&) = delete;

 private:
  struct sigaction old_ {};
};

// Reads the keys typed so far, looking for Ctrl+Esc (F3 arrives as it);
// the others are given back, in order, for whatever reads keys next. True
// when Ctrl+Esc was among them; it is taken, as the report's keyboard
// check takes it.
bool ctrl_esc_typed() {
  if (!screen::key_waiting()) return false;
  const int saved_key = screen::last_key();
  std::vector<int> others;
  bool found = false;
  while (!found && screen::key_waiting()) {
    const int k = screen::read_key();
    if (k == screen::key::kCtrlEsc)
      found = true;
    else
      others.push_back(k);
  }
  for (int k : others) screen::put_back_key(k);
  screen::set_last_key(saved_key);
  return found;
}

// Writes all of `bytes` to `fd`, which does not block. A printer that takes
// no byte for `patience` fails with ETIMEDOUT. While the printer is slow the
// keyboard is looked at every slice (see Keys): a key waiting may end the
// write early (kKeyWaiting), so that the report's keyboard check, Ctrl+Esc
// included, is not held up, or Ctrl+Esc give it up (kCtrlEscTyped).
// Returns 0 or the errno of the failure; `bytes` keeps what was not written.
int write_waiting(int fd, std::string_view& bytes, Keys keys,
                  std::chrono::milliseconds patience = not_ready_after) {
  const PipeSignalIgnored no_sigpipe;
  using Clock = std::chrono::steady_clock;
  Clock::time_point deadline = Clock::now() + patience;
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      deadline = Clock::now() + patience;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return n < 0 ? errno : EIO;
    if (keys == Keys::kEndWait && screen::key_waiting()) return kKeyWaiting;
    if (keys == Keys::kCtrlEsc && ctrl_esc_typed()) return kCtrlEscTyped;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return ETIMEDOUT;
    pollfd p{.fd = fd, .events = POLLOUT, .revents = 0};
    ::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), kSliceMs)));
  }
  return 0;
}

bool set_nonblocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// Opens the job's file for appending, without blocking: a FIFO that nobody
// reads yet is a printer that is not ready (ENXIO), not a wait without end,
// and a device or FIFO that is slow to take bytes is waited for by
// write_waiting().
int open_file() {
  job.fd = ::open(job.path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK, 0666);
  return job.fd < 0 ? errno : 0;
}

// Writes the bytes the job's file has not yet taken, opening it when needed.
// Returns 0, kKeyWaiting (see write_waiting) or the errno of the failure;
// job.bytes keeps what was not written.
int write_file(bool until_key) {
  if (job.fd < 0) {
    if (const int error = open_file()) return error;
  }
  std::string_view rest(job.bytes);
  // Once the user chose Ignore, a printer that is not ready is not waited
  // for again in this job.
  const int error = write_waiting(job.fd, rest, until_key ? Keys::kEndWait : Keys::kLeft,
                                  job.ignoring ? std::chrono::milliseconds(0) : not_ready_after);
  job.bytes.erase(0, job.bytes.size() - rest.size());
  if (error > 0) close_file();  // a retry opens the file again
  return error;
}

// Sends what the job's file has not taken; a fault asks the user, and after
// Ignore the rest of the job's failing output is dropped.
void flush_file(bool until_key) {
  while (!job.bytes.empty()) {
    const int error = write_file(until_key);
    if (error == 0 || error == kKeyWaiting) return;
    if (job.ignoring || printer_fault(error == ENOSPC) == FaultChoice::kIgnore) {
      job.ignoring = true;
      job.bytes.clear();
      return;
    }
  }
}

// Commands started for print jobs and not reaped yet: the one the job is
// being sent to, and those given up on, ending. Each leads a process group
// of its own.
struct Command {
  pid_t pid;
  bool termed = false;  // SIGTERM sent to its group
  std::chrono::steady_clock::time_point kill_at{};  // then SIGKILL, if still there
};
std::vector<Command> commands;

Command* find_command(pid_t pid) {
  for (Command& c : commands)
    if (c.pid == pid) return &c;
  return nullptr;
}

// Whether anything of a command's group is left: its leader not reaped, or
// a process it started still in the group.
bool group_left(const Command& c, bool reaped) { return !reaped || ::kill(-c.pid, 0) == 0; }

// Reaps what has ended of the commands given up on; a group still there
// past its SIGKILL time gets it. With `all`, every command is given up on
// first and this waits until none is left (at most the SIGTERM grace).
void settle_commands(bool all) {
  using Clock = std::chrono::steady_clock;
  if (all)
    for (Command& c : commands)
      if (!c.termed) {
        ::kill(-c.pid, SIGTERM);
        c.termed = true;
        c.kill_at = Clock::now() + kTermGrace;
      }
  for (;;) {
    for (std::size_t i = 0; i < commands.size();) {
      Command& c = commands[i];
      if (!c.termed) {
        ++i;
        continue;
      }
      int status = 0;
      pid_t waited = ::waitpid(c.pid, &status, WNOHANG);
      if (waited < 0 && errno == EINTR) continue;
      const bool reaped = waited == c.pid || waited < 0;
      if (group_left(c, reaped) && Clock::now() >= c.kill_at) {
        ::kill(-c.pid, SIGKILL);
        if (!reaped)
          while (::waitpid(c.pid, &status, 0) < 0 && errno == EINTR) {
          }
        commands.erase(commands.begin() + static_cast<long>(i));
        continue;
      }
      if (!group_left(c, reaped)) {
        commands.erase(commands.begin() + static_cast<long>(i));
        continue;
      }
      ++i;  // the group lingers: its SIGKILL time decides
    }
    if (!all || commands.empty()) return;
    ::poll(nullptr, 0, kSliceMs);
  }
}

// At the end of the program, however it ends: every print command still
// running gets SIGTERM, and SIGKILL 2 seconds later, its whole group.
void stop_print_commands() { settle_commands(true); }

// Gives up on a command: SIGTERM to its group now, SIGKILL when the group
// is still there 2 seconds later (looked at when the next job begins and
// when the program ends). Returns at once.
void give_up(pid_t pid) {
  Command* c = find_command(pid);
  if (c == nullptr || c->termed) return;
  ::kill(-pid, SIGTERM);
  c->termed = true;
  c->kill_at = std::chrono::steady_clock::now() + kTermGrace;
  settle_commands(false);
}

// How sending a job to a command came out.
enum class Sent { kPrinted, kFailed, kGivenUp };

// Waits up to the not-ready time for the command to end, looking at the
// keyboard every slice: kPrinted when it ended with status 0, kFailed when
// it ended otherwise, kGivenUp on Ctrl+Esc; false (and `sent` untouched)
// when it did not end in time.
bool ended(pid_t pid, Sent& sent) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + not_ready_after;
  for (;;) {
    int status = 0;
    const pid_t waited = ::waitpid(pid, &status, WNOHANG);
    if (waited == pid || (waited < 0 && errno != EINTR)) {
      // Reaped (or not ours to wait for any more: not printed).
      std::erase_if(commands, [pid](const Command& c) { return c.pid == pid; });
      sent = waited == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? Sent::kPrinted
                                                                            : Sent::kFailed;
      return true;
    }
    if (ctrl_esc_typed()) {
      give_up(pid);
      sent = Sent::kGivenUp;
      return true;
    }
    if (Clock::now() >= deadline) return false;
    ::poll(nullptr, 0, kSliceMs);
  }
}

// Runs the job's command with `bytes` on its standard input (standard output
// and error go to /dev/null, so that nothing it says lands on the screen).
Sent run_command(std::vector<std::string> argv_texts, std::string_view bytes) {
  if (argv_texts.empty()) return Sent::kFailed;
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return Sent::kFailed;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[0], 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGQUIT);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setsigmask(&attr, &none);
  // A group of its own, so that a command given up on is stopped whole
  // (the shell and what it started).
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr,
                           POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);

  std::vector<char*> argv;
  for (std::string& a : argv_texts) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, argv[0], &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  ::close(pipe_fds[0]);
  if (spawned != 0) {
    ::close(pipe_fds[1]);
    return Sent::kFailed;
  }
  // Known from now on, so that the program's end stops it however it ends.
  static const bool registered = [] {
    screen::at_end_program(stop_print_commands);
    std::atexit(stop_print_commands);
    return true;
  }();
  (void)registered;
  commands.push_back({.pid = pid});

  // A command that stops reading early makes the write fail; its exit
  // status decides whether the job was printed. One that is slow to read
  // or to finish (a stalled spooler) is a printer that is not ready each
  // time it passes the not-ready time: Retry waits again, Ignore stops it
  // and drops the job. Meanwhile the keyboard is looked at: Ctrl+Esc gives
  // the job up at once, other keys wait for whatever reads keys next.
  set_nonblocking(pipe_fds[1]);
  for (;;) {
    const int error = write_waiting(pipe_fds[1], bytes, Keys::kCtrlEsc);
    if (error == kCtrlEscTyped) {
      ::close(pipe_fds[1]);
      give_up(pid);
      return Sent::kGivenUp;
    }
    if (error != ETIMEDOUT) break;
    if (printer_fault(false) == FaultChoice::kIgnore) {
      ::close(pipe_fds[1]);
      give_up(pid);
      return Sent::kGivenUp;
    }
  }
  ::close(pipe_fds[1]);

  Sent sent = Sent::kFailed;
  while (!ended(pid, sent)) {
    if (printer_fault(false) == FaultChoice::kIgnore) {
      give_up(pid);
      return Sent::kGivenUp;
    }
  }
  return sent;
}

void discard_job() {
  close_file();
  pdf_drop_job();
  job = Job{};
}

void end_job_now() {
  if (!job.active) return;
  if (job.target == Target::kPdf) {
    job = Job{};
    pdf_end_job();
    return;
  }
  if (job.target == Target::kFile) {
    flush_file(false);
    discard_job();
    return;
  }
  // The job leaves the channel before it is sent, so that a program ended
  // at the fault box leaves no half-sent job behind.
  const Job sending = std::move(job);
  job = Job{};
  while (run_command(sending.argv, sending.bytes) == Sent::kFailed) {
    if (printer_fault(false) == FaultChoice::kIgnore) break;
  }
}

}  // namespace

std::string printer_bytes(std::string_view cp437) {
  // UTF-8 of the code page's upper half, built once.
  static const std::array<std::string, 128> upper = [] {
    std::array<std::string, 128> table;
    for (int b = 128; b < 256; ++b) {
      const char c = static_cast<char>(b);
      table[b - 128] = screen::cp437_to_utf8(std::string_view(&c, 1));
    }
    return table;
  }();
  std::string out;
  out.reserve(cp437.size() + cp437.size() / 8);
  for (char c : cp437) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 128)
      out += c;
    else
      out += upper[b - 128];
  }
  return out;
}

FaultChoice printer_fault(bool out_of_paper) {
  const int saved_key = screen::last_key();
  FaultChoice choice = FaultChoice::kIgnore;
  {
    screen::Window box(kFaultBox);
    box.cursor_off();
    box.show(kReasonRow, kReasonCol, out_of_paper ? "Printer out of paper" : "Printer off-line");
    for (;;) {
      screen::refresh();
      const int key = screen::read_key();
      if (key == 'R' || key == 'r') {
        choice = FaultChoice::kRetry;
        break;
      }
      if (key == 'I' || key == 'i') {
        choice = FaultChoice::kIgnore;
        break;
      }
      if (key == 'A' || key == 'a') screen::end_program(1);
      screen::beep();
    }
  }
  screen::set_last_key(saved_key);
  return choice;
}

void begin_print_job(std::string_view report) {
  discard_job();
  settle_commands(false);  // commands given up on before: reaped, or killed when overdue
  job.active = true;
  const char* setting = std::getenv("HOLLOW_PRINTER");
  const std::string_view value = setting != nullptr ? setting : "";
  if (value.starts_with(kPdfPrefix)) {
    job.target = Target::kPdf;
    pdf_begin_job(std::string(value.substr(kPdfPrefix.size())), std::string(report));
  } else if (!value.empty() && value.front() == '|') {
    job.target = Target::kCommand;
    const std::string_view command = value.substr(1);
    // A command of nothing but blanks would swallow the job: it stays
    // without a program, so that sending it is a fault.
    if (command.find_first_not_of(" \t") != std::string_view::npos)
      job.argv = {"/bin/sh", "-c", std::string(command)};
  } else if (!value.empty()) {
    job.target = Target::kFile;
    job.path = std::string(value);
  } else if (std::string spooler = find_spooler(); !spooler.empty()) {
    job.target = Target::kCommand;
    job.argv = {spooler};
  } else {
    job.target = Target::kFile;
    job.path = "PRINTER.TXT";
  }
}

void print_bytes(std::string_view cp437) {
  if (!job.active) begin_print_job();
  if (job.target == Target::kPdf) {
    pdf_print(cp437);
    return;
  }
  const std::string bytes = printer_bytes(cp437);
  if (job.target == Target::kCommand) {
    job.bytes += bytes;
    return;
  }
  job.bytes += bytes;
  flush_file(true);
}

void end_print_job() { end_job_now(); }

void set_not_ready_time(std::chrono::milliseconds time) { not_ready_after = time; }

}  // namespace reports
