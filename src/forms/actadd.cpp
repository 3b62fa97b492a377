// ACTADD, the activity form: adds, changes or deletes one entry of GENINFO,
// its name, whether it is an activity campers can be scheduled for, its
// counselor and its location. Two entries may share a name.
#include <cstdint>

#include "forms/form_defs.h"
#include "forms/forms.h"
#include "forms/update_form.h"

namespace forms {

namespace {

using screen::BoxDef;
using screen::ChoiceItem;
using screen::FieldKind;
using screen::FrameStyle;
using screen::TextDef;
using screen::text_var;
using store::GEN;
namespace pic = screen::pic;

constexpr int kWindow = 0x1F;
constexpr int kEdited = 0x0F;

constexpr BoxDef kBoxes[] = {
    {.row = 1, .col = 1, .rows = 9, .cols = 43, .style = FrameStyle::kSingle, .attr = 0x1A},
};

constexpr TextDef kTexts[] = {
    {.row = 4, .col = 4, .text = "Name or Title:", .attr = 0x1E},
    {.row = 5, .col = 4, .text = "Flag as activity:", .attr = 0x1E},
    {.row = 6, .col = 4, .text = "Counselor:", .attr = 0x1E},
    {.row = 7, .col = 4, .text = "Location:", .attr = 0x1E},
};

constexpr ChoiceItem kFlagItems[] = {
    {.row = 5, .col = 24, .text = "N", .attr = kWindow, .hilite = kEdited},
    {.row = 5, .col = 26, .text = "Y", .attr = kWindow, .hilite = kEdited},
};

constexpr CheckDef kRequired{.kind = CheckKind::kRequired};

// Fields 2 to 5. The location is free text here; the schedule form looks
// locations up among these entries.
constexpr FormField kFields[] = {
    /* 2 */ {{.kind = FieldKind::kEntry, .row = 4, .col = 18, .help = "NAMERTIT",
              .var = text_var(GEN.NAMERTITLE), .picture = pic::text(20), .attr = kWindow,
              .select_attr = kEdited, .marks = kOver | kLeft | kNum}, kRequired},
    /* 3 */ {{.kind = FieldKind::kChoice, .row = 5, .col = 21, .help = "FLAG",
              .var = text_var(GEN.FLAG), .attr = kWindow, .select_attr = kEdited,
              .items = kFlagItems}, kRequired},
    /* 4 */ {{.kind = FieldKind::kEntry, .row = 6, .col = 14, .help = "COUNSELO",
              .var = text_var(GEN.COUNSELOR), .picture = pic::text(20), .attr = kWindow,
              .select_attr = kEdited, .marks = kOver | kLeft}},
    /* 5 */ {{.kind = FieldKind::kEntry, .row = 7, .col = 13, .help = "LOCATION",
              .var = text_var(GEN.LOCATION), .picture = pic::text(20), .attr = kWindow,
              .select_attr = kEdited, .marks = kOver | kLeft}},
};

constexpr FormLayout kLayout{
    .rows = 9, .cols = 43, .row = 17, .col = 1, .attr = kWindow,
    .file = &store::GENINFO, .message_col = 8,
    .boxes = kBoxes, .texts = kTexts, .fields = kFields,
};
constexpr const FormDef& kForm = FormScreen<kLayout>::form;
static_assert(screen::keeps_rules<well_formed(kForm)>);
static_assert(kForm.screen.fields.size() == 7);
// The start field right of the message field; the write and delete fields
// just after the location.
static_assert(kForm.screen.fields[0].row == 2 && kForm.screen.fields[0].col == 38);
static_assert(kForm.screen.fields[5].row == 7 && kForm.screen.fields[5].col == 33);

}  // namespace

void ACTADD() { run_form(kForm); }
const FormDef& actadd_form() { return kForm; }

}  // namespace forms
