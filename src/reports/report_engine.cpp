#include "reports/report_engine.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "reports/printer.h"
#include "screen/keys.h"
#include "screen/services.h"

namespace reports {

// ---------------------------------------------------------------------------
// Field formats.

std::string format_pack_number(std::int64_t value) {
  if (value < 0 || value > 999) return "***";
  char out[4];
  std::snprintf(out, sizeof out, "%03d", static_cast<int>(value));
  return out;
}

std::string format_count(std::int64_t value) {
  if (value < 0 || value > 999) return "***";
  char out[4];
  std::snprintf(out, sizeof out, "%3d", static_cast<int>(value));
  return out;
}

std::string format_money(std::int64_t value) {
  if (value < 0 || value > 999) return "****";
  std::string digits = "$" + std::to_string(value);
  return std::string(4 - digits.size(), ' ') + digits;
}

std::string format_date(std::int64_t date_number) {
  static constexpr const char* kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                            "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  int year = 0, month = 0, day = 0;
  if (date_number > 0) store::date_parts(date_number, year, month, day);
  if (month < 1 || month > 12 || day < 1 || day > 31 || year < 0 || year > 9999)
    return std::string(11, ' ');
  char out[12];
  std::snprintf(out, sizeof out, "%s %2d,%04d", kMonths[month - 1], day, year);
  return out;
}

std::string format_time(std::int64_t time_number) {
  const std::int64_t hundredths = time_number > 1 ? time_number - 1 : 0;
  const int minutes_of_day = static_cast<int>((hundredths / 6000) % (24 * 60));
  const int hours = minutes_of_day / 60;
  const int minutes = minutes_of_day % 60;
  const int hour12 = hours % 12 == 0 ? 12 : hours % 12;
  char out[8];
  std::snprintf(out, sizeof out, "%2d:%02d%s", hour12, minutes, hours < 12 ? "AM" : "PM");
  return out;
}

namespace {

// Text bytes cut or blank-padded to `width`, control bytes as blanks.
std::string fitted(std::string_view bytes, int width) {
  std::string out(static_cast<std::size_t>(width), ' ');
  const std::size_t n = bytes.size() < out.size() ? bytes.size() : out.size();
  for (std::size_t i = 0; i < n; ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    out[i] = (b < 32 || b == 127) ? ' ' : bytes[i];
  }
  return out;
}

std::int64_t number_of(const screen::Var& var) { return var.get_number(var.p); }

}  // namespace

std::string format_var(const screen::Var& var, Format format, int width) {
  switch (format) {
    case Format::kText:
      if (var.type == screen::VarType::kText)
        return fitted(std::string_view(static_cast<const char*>(var.p), var.size), width);
      if (var.type == screen::VarType::kNumber)
        return fitted(std::to_string(number_of(var)), width);
      return fitted("", width);
    case Format::kPackNumber:
      return format_pack_number(number_of(var));
    case Format::kCount:
      return format_count(number_of(var));
    case Format::kMoney:
      return format_money(number_of(var));
    case Format::kDate:
      return format_date(number_of(var));
    case Format::kTime:
      return format_time(number_of(var));
  }
  return fitted("", width);
}

// ---------------------------------------------------------------------------
// Block images.

namespace {

std::string item_text(const Item& item, const Stamps& stamps) {
  switch (item.source) {
    case Source::kLiteral:
      return item.text;
    case Source::kVar:
      return format_var(item.var, item.format, item.width);
    case Source::kDateStamp:
      return format_date(stamps.date);
    case Source::kTimeStamp:
      return format_time(stamps.time);
  }
  return {};
}

}  // namespace

std::string block_image(const Block& block, const Stamps& stamps) {
  if (block.rows == 0) return block.ejects ? "\f\r\r" : "\r";
  std::string out;
  for (int row = 1; row <= block.rows; ++row) {
    // The row runs from column 1 to the last column of its last item.
    std::size_t end = 0;
    for (const Item& item : block.items)
      if (item.row == row)
        end = std::max(end, static_cast<std::size_t>(item.col - 1 + item_width(item)));
    if (end > 0) {
      if (row != 1) out += '\r';
      std::string text(end, ' ');
      for (const Item& item : block.items) {
        if (item.row != row) continue;
        const std::string value = item_text(item, stamps);
        text.replace(static_cast<std::size_t>(item.col - 1), value.size(), value);
      }
      out += text;
    }
    out += '\n';
  }
  out += '\r';
  if (block.ejects) out += "\f\r";
  out += '\r';
  return out;
}

// ---------------------------------------------------------------------------
// Grouping.

bool same_group(std::string_view saved, std::string_view current, GroupCompare compare) {
  if (compare == GroupCompare::kExact) return saved == current;
  if (saved.size() != current.size()) return false;
  const auto folded = [](char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  };
  for (std::size_t i = 0; i < saved.size(); ++i)
    if (folded(saved[i]) != folded(current[i])) return false;
  return true;
}

// ---------------------------------------------------------------------------
// Running a report.

namespace {

ClockFunction clock_today = nullptr;
ClockFunction clock_now = nullptr;

// After a read: true for a damaged record or key page, whose first meeting
// in a session is told in the stop message.
bool tell_damage(const store::File& file) {
  std::string tell;
  if (!store::damaged_read(file, tell)) return false;
  if (!tell.empty()) screen::stop_message(tell);
  return true;
}

// One run's values: they live for the run and are set before use.
struct Run {
  const ReportDef& report;
  store::File& file;
  bool done = false;
  Stamps stamps{};
  store::Position noted = 0;
  int break_level = 0;
  std::string saved_group;

  explicit Run(const ReportDef& r) : report(r), file(*r.file) {}

  void set_stamps() {
    stamps.date = clock_today != nullptr ? clock_today() : store::today();
    stamps.time = clock_now != nullptr ? clock_now() : store::clock_time();
  }

  void print(const Block& block) { print_bytes(block_image(block, stamps)); }

  // A failed read ends the report's reading, after telling the user why;
  // the report still prints what closes it.
  bool store_ok() {
    if (store::error_code() == store::err::kOk) return true;
    screen::stop_message(std::string(file.name()) + ": " + store::error_text());
    return false;
  }

  // Finds the next record that passes the report's test. A record that
  // cannot be read (a damaged slot) is passed over, and the first of its
  // file in a session is told in the stop message; a key that cannot be
  // read any further ends the reading, told the same way.
  void read_selected() {
    for (;;) {
      const bool at_end = file.end_of_file();
      if (tell_damage(file) || at_end) {
        done = true;
        return;
      }
      file.next();
      if (store::error_code() == store::err::kRecordNotAvailable) {
        done = true;
        return;
      }
      if (tell_damage(file)) {
        file.skip(1);  // onto the damaged record's entry, without reading it
        if (tell_damage(file)) {
          done = true;
          return;
        }
        continue;
      }
      if (report.beyond != nullptr && report.beyond()) {
        done = true;
        return;
      }
      if (report.derive != nullptr) report.derive();
      if (report.selects == nullptr || report.selects()) return;
    }
  }

  // While a key is waiting, read it; Ctrl+Esc leaves the report, any other
  // key is dropped. True when the report is to be left.
  static bool leave_requested() {
    while (screen::key_waiting())
      if (screen::read_key() == screen::key::kCtrlEsc) return true;
    return false;
  }

  std::string group_value() const {
    const screen::Var& g = report.group;
    return std::string(static_cast<const char*>(g.p), g.size);
  }

  bool group_start() {
    if (break_level == 0 || break_level == 1) {
      print(report.group_header);
      if (leave_requested()) return false;
    }
    saved_group = group_value();
    return true;
  }

  bool group_end() {
    // The footer shows the finished group's last record; the record that
    // caused the break is then read back into the buffer. Errors of these
    // reads leave the buffer as it was and are not reported.
    file.get(noted);
    if (break_level == 0 || break_level == 1) {
      print(report.group_footer);
      if (leave_requested()) return false;
    }
    file.skip(-1);
    file.next();
    return true;
  }

  bool break_test() {
    if (same_group(saved_group, group_value(), report.group_compare)) return true;
    break_level = 1;
    return group_end() && group_start();
  }

  // Returns false when the user left with Ctrl+Esc.
  bool body() {
    const bool grouped = report.group.type != screen::VarType::kNone;
    if (!report.state->open) {
      report.state->open = true;
      print(report.page_header);
    }
    if (grouped) {
      break_level = 0;
      if (!group_start()) return false;
    }
    while (!done) {
      noted = file.position();
      print(report.detail);
      if (leave_requested()) return false;
      set_stamps();
      read_selected();
      if (grouped && !done && !break_test()) return false;
    }
    if (grouped) {
      break_level = 0;
      if (!group_end()) return false;
    }
    print(Block{});  // the closing block
    return !leave_requested();
  }
};

}  // namespace

void set_clock(ClockFunction today, ClockFunction time_of_day) {
  clock_today = today;
  clock_now = time_of_day;
}

void run_report(const ReportDef& report) {
  Run run(report);
  run.file.clear();
  begin_print_job(report.name != nullptr ? report.name : "");
  print_bytes("\r");  // printing starts at column 1
  if (report.position != nullptr)
    report.position();
  else
    run.file.set_order(*report.key);
  if (!run.store_ok()) run.done = true;
  run.set_stamps();
  if (!run.done) run.read_selected();
  if (report.after_first != nullptr) report.after_first();
  if (run.body()) {
    if (report.state->open) print_bytes(block_image(report.page_footer, run.stamps));
  }
  // Whether it ended or was left with Ctrl+Esc, the run closes its output:
  // the next run starts with its page header.
  report.state->open = false;
  end_print_job();
}

}  // namespace reports
