// POSITADD, the staff position form: adds, changes or deletes one position
// of POSITION, whether it is paid and whether it needs certification. Two
// positions may share a name.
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
using store::POS;
namespace pic = screen::pic;

constexpr int kWindow = 0x1F;
constexpr int kEdited = 0x0F;

constexpr BoxDef kBoxes[] = {
    {.row = 1, .col = 1, .rows = 7, .cols = 36, .style = FrameStyle::kSingle, .attr = 0x1A},
};

constexpr TextDef kTexts[] = {
    {.row = 4, .col = 3, .text = "Position:", .attr = 0x1E},
    {.row = 5, .col = 3, .text = "Paid:", .attr = 0x1E},
    {.row = 6, .col = 3, .text = "Certification required? ", .attr = 0x1E},
};

constexpr ItemsIn item{.attr = kWindow, .hilite = kEdited};

constexpr ChoiceItem kPaidItems[] = {item(5, 11, "N"), item(5, 13, "Y")};
constexpr ChoiceItem kCertifiedItems[] = {item(6, 30, "N"), item(6, 32, "Y"), item(6, 34, "?")};

constexpr CheckDef kRequired{.kind = CheckKind::kRequired};

// Fields 2 to 4.
constexpr FormField kFields[] = {
    /* 2 */ {{.kind = FieldKind::kEntry, .row = 4, .col = 12, .help = "POSITION",
              .var = text_var(POS.POSITION), .picture = pic::text(15), .attr = kWindow,
              .select_attr = kEdited, .marks = kOver | kLeft | kNum}, kRequired},
    /* 3 */ {{.kind = FieldKind::kChoice, .row = 5, .col = 8, .help = "PAID",
              .var = text_var(POS.PAID), .attr = kWindow, .select_attr = kEdited,
              .items = kPaidItems}},
    /* 4 */ {{.kind = FieldKind::kChoice, .row = 6, .col = 27, .help = "CERTIFIE",
              .var = text_var(POS.CERTIFIED), .attr = kWindow, .select_attr = kEdited,
              .items = kCertifiedItems}, kRequired},
};

constexpr FormLayout kLayout{
    .rows = 7, .cols = 36, .row = 19, .col = 1, .attr = kWindow,
    .file = &store::POSITION, .message_col = 4,
    .boxes = kBoxes, .texts = kTexts, .fields = kFields,
};
constexpr const FormDef& kForm = FormScreen<kLayout>::form;
static_assert(screen::keeps_rules<well_formed(kForm)>);
static_assert(kForm.screen.fields.size() == 6);
// The start field right of the message field; the write and delete fields
// just after the last choice text of "Certification required? ".
static_assert(kForm.screen.fields[0].row == 2 && kForm.screen.fields[0].col == 34);
static_assert(kForm.screen.fields[4].row == 6 && kForm.screen.fields[4].col == 35);

}  // namespace

void POSITADD() { run_form(kForm); }
const FormDef& positadd_form() { return kForm; }

}  // namespace forms
