// DISTADD, the district form of the district table DISTLOOKUP: adds,
// changes or deletes one district of DIST. A district's name is its key and
// may not be on file twice, in any letter case.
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
namespace pic = screen::pic;

constexpr BoxDef kBoxes[] = {
    {.row = 1, .col = 1, .rows = 6, .cols = 36, .style = FrameStyle::kSingle, .attr = 0x1A},
};

constexpr TextDef kTexts[] = {
    {.row = 4, .col = 4, .text = "District: ", .attr = 0x1E},
};

// The name alone starts in the mode last chosen with Ins.
constexpr FormField kFields[] = {
    /* 2 */ {{.kind = FieldKind::kEntry, .row = 4, .col = 14, .help = "DISTLST",
              .var = text_var(store::DIS.DISTRICT), .picture = pic::text(20), .attr = 0x1F,
              .select_attr = 0x0F, .marks = screen::kLeftJustify},
              {.kind = CheckKind::kUniqueKey, .unique = &store::DIS_ALPHA}},
};

constexpr FormLayout kLayout{
    .rows = 6, .cols = 36, .row = 20, .col = 1, .attr = 0x1F, .help = "DISTADD",
    .file = &store::DIST, .message_col = 4,
    .boxes = kBoxes, .texts = kTexts, .fields = kFields,
};
constexpr const FormDef& kForm = FormScreen<kLayout>::form;
static_assert(screen::keeps_rules<well_formed(kForm)>);
static_assert(kForm.screen.fields.size() == 4);
static_assert(kForm.screen.fields[0].row == 2 && kForm.screen.fields[0].col == 34);
static_assert(kForm.screen.fields[2].row == 4 && kForm.screen.fields[2].col == 34);

}  // namespace

void DISTADD() { run_form(kForm); }
const FormDef& distadd_form() { return kForm; }

}  // namespace forms
