// CAMPADD, the den shelter form: adds, changes or deletes one den shelter of
// CAMPSIT, its name and how many campers it holds. Two shelters may share a
// name.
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
using screen::number_var;
using screen::text_var;
using store::CMP;
namespace pic = screen::pic;

constexpr int kWindow = 0x1F;
constexpr int kEdited = 0x71;  // the window colours swapped

constexpr BoxDef kBoxes[] = {
    {.row = 1, .col = 1, .rows = 7, .cols = 36, .style = FrameStyle::kSingle, .attr = 0x1A},
};

constexpr TextDef kTexts[] = {
    {.row = 4, .col = 4, .text = "Shelter :", .attr = 0x1E},
    {.row = 5, .col = 4, .text = "Occupancy:", .attr = 0x1E},
};

// Fields 2 and 3.
constexpr FormField kFields[] = {
    /* 2 */ {{.kind = FieldKind::kEntry, .row = 4, .col = 13, .help = "CAMPADD",
              .var = text_var(CMP.CAMPSITE), .picture = pic::text(20), .attr = kWindow,
              .select_attr = kEdited, .marks = kOver | kLeft | kNum},
             {.kind = CheckKind::kRequired}},
    /* 3 */ {{.kind = FieldKind::kEntry, .row = 5, .col = 14, .help = "CAMPADD",
              .var = number_var(CMP.OCCUPANCY), .picture = pic::number(3), .attr = kWindow,
              .select_attr = kEdited, .marks = kOver | kNum}},
};

constexpr FormLayout kLayout{
    .rows = 7, .cols = 36, .row = 19, .col = 1, .attr = kWindow,
    .file = &store::CAMPSIT, .message_col = 4,
    .boxes = kBoxes, .texts = kTexts, .fields = kFields,
};
constexpr const FormDef& kForm = FormScreen<kLayout>::form;
static_assert(screen::keeps_rules<well_formed(kForm)>);
static_assert(kForm.screen.fields.size() == 5);
// The start field right of the message field; the write and delete fields
// just after the occupancy.
static_assert(kForm.screen.fields[0].row == 2 && kForm.screen.fields[0].col == 34);
static_assert(kForm.screen.fields[3].row == 5 && kForm.screen.fields[3].col == 17);

}  // namespace

void CAMPADD() { run_form(kForm); }
const FormDef& campadd_form() { return kForm; }

}  // namespace forms
