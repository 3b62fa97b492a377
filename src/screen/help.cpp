// Help: finding the help file, finding a topic in it, and showing it.
//
// The help file is UTF-8 text (shown in code page 437):
//
//   # Lines starting with '#' before the first topic are comments.
//   @TOP
//   The lines of the topic TOP, shown as they stand (76 columns at most;
//   tabs stop every 8 columns).
//   @FILES
//   The next topic runs to the next line starting with '@' or to the end.
//
// A line with an at sign in column 1 starts the topic named by the rest of
// the line; identifiers are compared on their first 8 characters, letters in
// either case. Blank lines at the end of a topic are not shown.
//
// Where the file is looked for is in help_search.h.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "screen/cp437.h"
#include "screen/help_search.h"
#include "screen/keys.h"
#include "screen/screen_def.h"
#include "screen/services.h"
#include "screen/state.h"
#include "screen/window.h"

namespace screen {

namespace {

constexpr int kHelpWidth = 76;
constexpr int kIdLength = 8;

std::string id_key(std::string_view id) {
  std::size_t a = id.find_first_not_of(" \t\r");
  if (a == std::string_view::npos) return {};
  std::size_t b = id.find_last_not_of(" \t\r");
  id = id.substr(a, b - a + 1);
  std::string key(id.substr(0, std::min<std::size_t>(id.size(), kIdLength)));
  for (char& c : key)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return key;
}

// A help line as the window shows it: code page 437, tabs expanded, control
// characters as blanks, cut at the window's width.
std::string shown_line(std::string_view utf8) {
  std::string cp = utf8_to_cp437(utf8);
  std::string out;
  for (char c : cp) {
    auto u = static_cast<unsigned char>(c);
    if (u == '\t') {
      do out += ' ';
      while (out.size() % 8 != 0);
    } else {
      out += u < 32 ? ' ' : c;
    }
  }
  if (out.size() > static_cast<std::size_t>(kHelpWidth)) out.resize(kHelpWidth);
  return out;
}

// The topic's lines, or nullopt when the file has no such topic.
std::optional<std::vector<std::string>> read_topic(const std::filesystem::path& file, std::string_view id) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  const std::string wanted = id_key(id);
  std::vector<std::string> lines;
  bool inside = false, found = false;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '@') {
      if (inside) break;
      inside = id_key(std::string_view(line).substr(1)) == wanted && !wanted.empty();
      found = found || inside;
      continue;
    }
    if (inside) lines.push_back(shown_line(line));
  }
  if (!found) return std::nullopt;
  while (!lines.empty() && lines.back().find_first_not_of(' ') == std::string::npos) lines.pop_back();
  return lines;
}

// ---------------------------------------------------------------------------
// The help window: 23 rows of the whole width from row 2; 21 lines of the
// topic at a time, scrolled with Up, Down, PgUp, PgDn, Home and End.

constexpr int kHelpRows = 23;
constexpr int kPage = kHelpRows - 2;
constexpr BoxDef kHelpBox[] = {
    {.row = 1, .col = 1, .rows = kHelpRows, .cols = kCols, .style = FrameStyle::kDouble, .attr = 0x3F},
};
constexpr ScreenDef kHelpScreen{
    .rows = kHelpRows, .cols = kCols, .row = 2, .col = 1, .attr = 0x30, .boxes = kHelpBox};

void help_window(std::string_view id, const std::vector<std::string>& lines) {
  Window w(kHelpScreen);
  w.cursor_off();
  std::string title = " Help: " + std::string(id) + " ";
  w.show(1, (kCols - static_cast<int>(title.size())) / 2 + 1, title, 0x3F);
  const std::string hint = " \x18 \x19 PgUp PgDn to scroll, Esc to return ";
  w.show(kHelpRows, (kCols - static_cast<int>(hint.size())) / 2 + 1, hint, 0x3F);
  const int count = static_cast<int>(lines.size());
  const int last_top = std::max(count - kPage, 0);
  int first = 0;
  for (;;) {
    for (int r = 0; r < kPage; ++r) {
      std::string text = first + r < count ? lines[static_cast<std::size_t>(first + r)] : std::string();
      text.resize(kHelpWidth, ' ');
      w.show(2 + r, 3, text);
    }
    int k = wait_key();
    switch (k) {
      case key::kEsc:
      case key::kEnter:
      case key::kCtrlEsc:
        return;
      case key::kDown:
        first = std::min(first + 1, last_top);
        break;
      case key::kUp:
        first = std::max(first - 1, 0);
        break;
      case key::kPgDn:
        first = std::min(first + kPage, last_top);
        break;
      case key::kPgUp:
        first = std::max(first - kPage, 0);
        break;
      case key::kHome:
      case key::kCtrlPgUp:
        first = 0;
        break;
      case key::kEnd:
      case key::kCtrlPgDn:
        first = last_top;
        break;
      default:
        beep();
        break;
    }
  }
}

constexpr BoxDef kMessageBox[] = {
    {.row = 1, .col = 1, .rows = 3, .cols = 40, .style = FrameStyle::kDouble, .attr = 0x4F},
};
constexpr ScreenDef kMessageScreen{.rows = 3, .cols = 40, .row = 9, .col = 20, .attr = 0x4F, .boxes = kMessageBox};

}  // namespace

// The folders the build compiles in for the installed layout; a build
// without them (another build system) looks only along PATH and beside the
// program.
#ifndef HOLLOW_SHARE_DIR
#define HOLLOW_SHARE_DIR ""
#endif
#ifndef HOLLOW_SHARE_FROM_BIN
#define HOLLOW_SHARE_FROM_BIN ""
#endif

HelpPlaces help_places() {
  HelpPlaces places{.path = std::getenv("PATH"),
                    .share_from_program = HOLLOW_SHARE_FROM_BIN,
                    .share_dir = HOLLOW_SHARE_DIR};
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) places.program_dir = exe.parent_path();
  return places;
}

std::vector<std::filesystem::path> help_file_candidates(std::string_view name, const HelpPlaces& places) {
  using std::filesystem::path;
  std::vector<path> out;
  if (name.empty()) return out;
  out.emplace_back(name);
  if (name.find('/') != std::string_view::npos) return out;
  if (places.path != nullptr) {
    std::string_view rest = places.path;
    for (;;) {
      const std::size_t colon = rest.find(':');
      const std::string_view dir = rest.substr(0, colon);
      out.push_back(dir.empty() ? path(name) : path(dir) / name);  // an empty entry is the current folder
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  if (!places.program_dir.empty()) {
    out.push_back(places.program_dir / name);
    if (!places.share_from_program.empty())
      out.push_back((places.program_dir / places.share_from_program).lexically_normal() / name);
  }
  if (!places.share_dir.empty()) out.push_back(places.share_dir / name);
  return out;
}

std::optional<std::filesystem::path> find_help_file(std::string_view name, const HelpPlaces& places) {
  for (const std::filesystem::path& p : help_file_candidates(name, places)) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(p, ec)) continue;
    if (std::ifstream(p, std::ios::binary).good()) return p;
  }
  return std::nullopt;
}

void message_box(std::string_view text) {
  Window w(kMessageScreen);
  w.cursor_off();
  w.show(2, 2, centre(text, 38));
  beep();
  wait_key();
}

void help_file(std::string_view name) { state().help_file = std::string(name); }

void show_help(std::string_view id) {
  const int last = state().last_key;
  auto file = find_help_file(state().help_file, help_places());
  if (!file) {
    message_box("Help file cannot be found");
  } else if (auto lines = read_topic(*file, id)) {
    help_window(id, *lines);
  } else {
    message_box("No help for this topic can be found");
  }
  state().last_key = last;
}

bool field_help(const Window::Impl& w, int field) {
  const char* id = w.field(field).help;
  if (id == nullptr || *id == 0) id = w.def->help;
  if (id == nullptr || *id == 0) return false;
  show_help(id);
  return true;
}

}  // namespace screen
