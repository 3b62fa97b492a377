// SCHEDADD, the schedule form: adds, changes or deletes one schedule of
// SCHEDULE, its number, a note and fifteen periods, each an activity and a
// location. A period's activity not on file opens ACTLOOK, its location
// LOCLOOK; each is looked up in the whole activity file on its own, so any
// known location may stand beside any known activity. Two schedules may
// carry the same number.
#include <array>
#include <cstdint>

#include "forms/form_defs.h"
#include "forms/forms.h"
#include "forms/update_form.h"

namespace forms {

namespace {

using screen::BoxDef;
using screen::FieldKind;
using screen::FrameStyle;
using screen::TextDef;
using screen::text_var;
using store::kPeriods;
using store::SCH;
namespace pic = screen::pic;

constexpr int kWindow = 0x1F;
constexpr int kReverse = 0x71;     // the number and the note while edited
constexpr int kPeriodEdit = 0x0F;  // a period field while edited
constexpr int kText = 0x1E;

constexpr BoxDef kBoxes[] = {
    {.row = 1, .col = 1, .rows = 25, .cols = 50, .style = FrameStyle::kDouble, .attr = 0x1A},
};

// The headings, the period numbers down the left (one to nine in column 4,
// ten to fifteen in columns 3 and 4) and the warning with its blinking "not".
constexpr std::array<TextDef, 6 + kPeriods> make_texts() {
  std::array<TextDef, 6 + kPeriods> t{{
      {.row = 4, .col = 6, .text = "Schedule Number", .attr = kText},
      {.row = 5, .col = 10, .text = "Activity  ", .attr = kText},
      {.row = 5, .col = 34, .text = "Location", .attr = kText},
      {.row = 22, .col = 6, .text = "Do ", .attr = kText},
      {.row = 22, .col = 9, .text = "not", .attr = 0x9E},
      {.row = 22, .col = 12, .text = " press Escape to exit this screen.", .attr = kText},
  }};
  for (int n = 1; n <= kPeriods; ++n)
    t[5 + static_cast<std::size_t>(n)] = {
        .row = 5 + n, .col = n < 10 ? 4 : 3, .text = store::kPeriodNumbers[n], .attr = kText};
  return t;
}
constexpr auto kTexts = make_texts();

constexpr LookupDef kActivityLookup{
    .file = &store::GENINFO, .key = &store::GEN_ALPHA,
    .key_field = text_var(store::GEN.NAMERTITLE), .table = "ACTLOOK"};
constexpr LookupDef kLocationLookup{
    .file = &store::GENINFO, .key = &store::GEN_LOC,
    .key_field = text_var(store::GEN.LOCATION), .table = "LOCLOOK"};

// Fields 2 and 3: the number, typed in capitals, and the note.
constexpr FormField kNumberField{
    {.kind = FieldKind::kEntry, .row = 4, .col = 22, .help = "SCHEDNUM",
     .var = text_var(SCH.SCHEDNUM), .picture = pic::text(3), .attr = kWindow,
     .select_attr = kReverse, .marks = kOver | kLeft | kNum | kUpper},
    {.kind = CheckKind::kRequired}};
constexpr FormField kNoteField{
    {.kind = FieldKind::kEntry, .row = 4, .col = 27, .help = "NOTEACTI",
     .var = text_var(SCH.NOTE), .picture = pic::text(20), .attr = kWindow,
     .select_attr = kReverse, .marks = kOver | kLeft | kNum}};

// The rule of the thirty period fields: period n's activity on row 5 + n,
// column 6, field 2n + 2, and its location beside it at column 28, the next
// field. They start in the mode last chosen with Ins. A blank period is not
// looked up.
constexpr FormField kActivityRule{
    {.kind = FieldKind::kEntry, .col = 6, .help = "ACTIVNAM", .picture = pic::text(20),
     .attr = kWindow, .select_attr = kPeriodEdit, .marks = kLeft | kNum},
    {.kind = CheckKind::kLookupWhenNotBlank, .lookup = &kActivityLookup}};
constexpr FormField kLocationRule{
    {.kind = FieldKind::kEntry, .col = 28, .help = "LOCATION", .picture = pic::text(20),
     .attr = kWindow, .select_attr = kPeriodEdit, .marks = kLeft | kNum},
    {.kind = CheckKind::kLookupWhenNotBlank, .lookup = &kLocationLookup}};

// The two period fields whose help differs from the rule's.
struct HelpException {
  int period;
  bool location;  // the location field, else the activity
  const char* help;
};
constexpr HelpException kHelpExceptions[] = {
    {.period = 5, .location = false, .help = "ACTNAME"},
    {.period = 11, .location = true, .help = "ACTIVNAM"},
};

constexpr FormField period_field(const FormField& rule, int n, bool location) {
  FormField f = rule;
  store::Period& period = SCH.PERIOD[n - 1];
  f.field.row = 5 + n;
  f.field.var = location ? text_var(period.LOC) : text_var(period.ACT);
  for (const HelpException& e : kHelpExceptions)
    if (e.period == n && e.location == location) f.field.help = e.help;
  return f;
}

// Fields 2 to 33.
constexpr std::array<FormField, 2 + 2 * kPeriods> make_fields() {
  std::array<FormField, 2 + 2 * kPeriods> f{};
  f[0] = kNumberField;
  f[1] = kNoteField;
  for (int n = 1; n <= kPeriods; ++n) {
    const std::size_t at = 2 * static_cast<std::size_t>(n);
    f[at] = period_field(kActivityRule, n, false);
    f[at + 1] = period_field(kLocationRule, n, true);
  }
  return f;
}
constexpr auto kFields = make_fields();

constexpr FormLayout kLayout{
    .rows = 25, .cols = 50, .row = 1, .col = 1, .attr = kWindow,
    .file = &store::SCHEDULE, .message_col = 11,
    .boxes = kBoxes, .texts = kTexts, .fields = kFields,
};
constexpr const FormDef& kForm = FormScreen<kLayout>::form;
static_assert(screen::keeps_rules<well_formed(kForm)>);
static_assert(kForm.screen.fields.size() == 35);
// The start field right of the message field; the write and delete fields
// just after period 15's location.
static_assert(kForm.screen.fields[0].row == 2 && kForm.screen.fields[0].col == 41);
static_assert(kForm.screen.fields[33].row == 20 && kForm.screen.fields[33].col == 48);

// Every period n: activity field 2n + 2 on row 5 + n, location the next one,
// each bound to its own period, looked up in its own way.
constexpr bool periods_laid_out() {
  for (int n = 1; n <= kPeriods; ++n) {
    const screen::FieldDef& act = kForm.screen.fields[static_cast<std::size_t>(2 * n + 1)];
    const screen::FieldDef& loc = kForm.screen.fields[static_cast<std::size_t>(2 * n + 2)];
    if (act.row != 5 + n || loc.row != 5 + n || act.col != 6 || loc.col != 28) return false;
    if (act.var.p != SCH.PERIOD[n - 1].ACT.bytes || loc.var.p != SCH.PERIOD[n - 1].LOC.bytes)
      return false;
    if (kForm.checks[static_cast<std::size_t>(2 * n + 1)].lookup != &kActivityLookup ||
        kForm.checks[static_cast<std::size_t>(2 * n + 2)].lookup != &kLocationLookup)
      return false;
  }
  return true;
}
static_assert(periods_laid_out());

constexpr bool same_text(const char* a, const char* b) {
  while (*a != '\0' && *a == *b) ++a, ++b;
  return *a == *b;
}
// Period 5's activity and period 11's location take their own help.
constexpr bool help_as_laid_out() {
  for (int n = 1; n <= kPeriods; ++n) {
    const char* act = kForm.screen.fields[static_cast<std::size_t>(2 * n + 1)].help;
    const char* loc = kForm.screen.fields[static_cast<std::size_t>(2 * n + 2)].help;
    if (!same_text(act, n == 5 ? "ACTNAME" : "ACTIVNAM")) return false;
    if (!same_text(loc, n == 11 ? "ACTIVNAM" : "LOCATION")) return false;
  }
  return true;
}
static_assert(help_as_laid_out());

}  // namespace

void SCHEDADD() { run_form(kForm); }
const FormDef& schedadd_form() { return kForm; }

}  // namespace forms
