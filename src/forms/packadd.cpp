// PACKADD and PACKADD1, the pack forms: add, change or delete one pack of
// PACK. PACKADD serves the pack table PACKFIND, PACKADD1 the pack lookup of
// the camper form. Both have the same fields, checks and places and differ
// only in their district lookup table, the colour of frame and prompts and
// the save hint on row 17; one description below makes both.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>

#include "forms/form_defs.h"
#include "forms/forms.h"
#include "forms/update_form.h"

namespace forms {

namespace {

using screen::BoxDef;
using screen::FieldKind;
using screen::FrameStyle;
using screen::TextDef;
using screen::number_var;
using screen::text_var;
using store::PAC;
namespace pic = screen::pic;

// The district lookups of field 3. A district name longer than the pack's
// twelve characters is kept cut; a full field then counts as on file when a
// district begins with it.
constexpr LookupDef kDistLookup{
    .file = &store::DIST, .key = &store::DIS_ALPHA,
    .key_field = text_var(store::DIS.DISTRICT), .table = "DISTLOOKUP",
    .prefix_when_full = true};
constexpr LookupDef kDistLook{
    .file = &store::DIST, .key = &store::DIS_ALPHA,
    .key_field = text_var(store::DIS.DISTRICT), .table = "DISTLOOK",
    .prefix_when_full = true};

// What tells the two pack forms apart.
struct PackForm {
  const LookupDef* district;  // the district lookup of field 3
  int frame;                  // frame and prompts
  bool save_hint;             // row 17 tells how to save and return to the table
};

constexpr PackForm kPackAdd{.district = &kDistLookup, .frame = 0x1A, .save_hint = true};
constexpr PackForm kPackAdd1{.district = &kDistLook, .frame = 0x1F, .save_hint = false};

constexpr int kMarked = 0x1E;  // texts in the screen colour
constexpr int kField = 0x1F;
constexpr int kSelect = 0x0F;

template <const PackForm& V>
struct PackScreen {
  static constexpr BoxDef boxes[] = {
      {.row = 1, .col = 1, .rows = 18, .cols = 80, .style = FrameStyle::kDouble, .attr = V.frame},
  };

  // The save hint comes last, so that PACKADD1 shows all but it.
  static constexpr TextDef all_texts[] = {
      {.row = 4, .col = 7, .text = "Pack     :", .attr = V.frame},
      {.row = 5, .col = 7, .text = "District :", .attr = V.frame},
      // "Contact Name:" with its blank in the screen colour.
      {.row = 8, .col = 7, .text = "Contact", .attr = V.frame},
      {.row = 8, .col = 14, .text = " ", .attr = kMarked},
      {.row = 8, .col = 15, .text = "Name:", .attr = V.frame},
      {.row = 9, .col = 7, .text = "Address  :", .attr = V.frame},
      {.row = 10, .col = 7, .text = "City     :", .attr = V.frame},
      {.row = 11, .col = 7, .text = "Zip      :", .attr = V.frame},
      {.row = 12, .col = 7, .text = "Phone    :", .attr = V.frame},
      {.row = 13, .col = 7, .text = "Date     :", .attr = V.frame},
      {.row = 13, .col = 26, .text = "Enter date pack reservations were recieved", .attr = kMarked},
      {.row = 14, .col = 7, .text = "Time     :", .attr = V.frame},
      {.row = 14, .col = 24, .text = "Enter the time the pack reservations were recieved",
       .attr = kMarked},
      {.row = 16, .col = 16, .text = " Do not press Esc to exit form, data will be lost. ",
       .attr = 0x4E},
      {.row = 17, .col = 6, .text = "Press ", .attr = kMarked},
      {.row = 17, .col = 12, .text = " Ctrl + Enter ", .attr = 0x4E},
      {.row = 17, .col = 26, .text = " to save the data and return to the selection table.",
       .attr = kMarked},
  };
  static constexpr std::size_t kSaveHintTexts = 3;
  static constexpr std::span<const TextDef> texts =
      std::span<const TextDef>(all_texts).first(std::size(all_texts) -
                                                (V.save_hint ? 0 : kSaveHintTexts));

  // Fields 2 to 10.
  static constexpr FormField fields[] = {
      /* 2 */ {{.kind = FieldKind::kEntry, .row = 4, .col = 18, .help = "PACKLST",
                .var = number_var(PAC.PACK), .picture = pic::digits("999"), .attr = kField,
                .select_attr = kSelect, .marks = kOver | kNum},
                {.kind = CheckKind::kUniqueKey, .unique = &store::PAC_PACKNUM}},
      /* 3 */ {{.kind = FieldKind::kEntry, .row = 5, .col = 18, .help = "DISTRICT",
                .var = text_var(PAC.DISTRICT), .picture = pic::text(12), .attr = kField,
                .select_attr = kSelect, .marks = kOver | kLeft},
                {.kind = CheckKind::kLookupWhenNotBlank, .lookup = V.district}},
      /* 4 */ {{.kind = FieldKind::kEntry, .row = 8, .col = 21, .help = "CONTACT",
                .var = text_var(PAC.CONTACTNM), .picture = pic::text(35), .attr = kField,
                .select_attr = kSelect, .marks = kOver | kLeft}},
      /* 5 */ {{.kind = FieldKind::kEntry, .row = 9, .col = 21, .help = "CONTACT",
                .var = text_var(PAC.ADDRESS), .picture = pic::text(35), .attr = kField,
                .select_attr = kSelect, .marks = kOver | kLeft}},
      /* 6 */ {{.kind = FieldKind::kEntry, .row = 10, .col = 21, .help = "CONTACT",
                .var = text_var(PAC.CITY), .picture = pic::text(20), .attr = kField,
                .select_attr = kSelect, .marks = kOver | kLeft}},
      /* 7 */ {{.kind = FieldKind::kEntry, .row = 11, .col = 21, .help = "CONTACT",
                .var = number_var(PAC.ZIP), .picture = pic::digits("99999-9999"), .attr = kField,
                .select_attr = kSelect, .marks = kOver | kNum}},
      /* 8 */ {{.kind = FieldKind::kEntry, .row = 12, .col = 21, .help = "CONTACT",
                .var = number_var(PAC.PHONE), .picture = pic::digits("(999)999-9999"),
                .attr = kField, .select_attr = kSelect, .marks = kOver | kNum}},
      // Date and time of receipt: the date shown and typed as yymmdd, kept as
      // a date number; the time as hhmm, kept as hours x 100 + minutes.
      /* 9 */ {{.kind = FieldKind::kEntry, .row = 13, .col = 18, .help = "DATETIME",
                .var = date_number_var(PAC.DATE), .picture = pic::date(), .attr = kField,
                .select_attr = kSelect, .marks = kOver | kNum}},
      /* 10 */ {{.kind = FieldKind::kEntry, .row = 14, .col = 18, .help = "DATETIME",
                 .var = number_var(PAC.TIME), .picture = pic::time(), .attr = kField,
                 .select_attr = kSelect, .marks = kOver | kNum}},
  };

  static constexpr FormLayout layout{
      .rows = 18, .cols = 80, .row = 8, .col = 1, .attr = 0x1E,
      .file = &store::PACK, .message_col = 27,
      .boxes = boxes, .texts = texts, .fields = fields,
  };
  static constexpr const FormDef& form = FormScreen<layout>::form;
  static_assert(screen::keeps_rules<well_formed(form)>);
  static_assert(form.screen.fields.size() == 12);
  // Start field just right of the message field; write and delete fields
  // just after the time.
  static_assert(form.screen.fields[0].row == 2 && form.screen.fields[0].col == 57);
  static_assert(form.screen.fields[10].row == 14 && form.screen.fields[10].col == 22);
};

static_assert(screen::keeps_rules<well_formed(PackScreen<kPackAdd>::form)>);
static_assert(screen::keeps_rules<well_formed(PackScreen<kPackAdd1>::form)>);
static_assert(PackScreen<kPackAdd>::texts.size() == PackScreen<kPackAdd1>::texts.size() + 3);

}  // namespace

void PACKADD() { run_form(PackScreen<kPackAdd>::form); }
void PACKADD1() { run_form(PackScreen<kPackAdd1>::form); }
const FormDef& packadd_form() { return PackScreen<kPackAdd>::form; }

}  // namespace forms
