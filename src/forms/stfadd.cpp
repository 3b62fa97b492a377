// STFADD, the staff form: adds, changes or deletes one staff member of
// STAFFER. Position, activity and den shelter, when given, are looked up in
// POSITION, GENINFO and CAMPSIT; "Certified:" and "Paid:" are answered by
// the user, never copied from the position.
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
using screen::number_var;
using screen::text_var;
using store::STF;
namespace pic = screen::pic;

// Also the unselected colour of the choice items, through item below, so changing it recolours
// prompts, fields and choices together.
constexpr int kFrame = 0x1F;   // frame, prompts and fields
// The same value as .attr in kLayout, which is written there as a plain number; a new screen
// colour has to be set in both places.
constexpr int kMarked = 0x1E;  // the prompt characters shown in the screen colour
constexpr int kSelect = 0x0E;  // every field while edited

// As large as the window in kLayout, so the border takes rows 1 and 14 and columns 1 and 80;
// prompts and fields have to stay inside it.
constexpr BoxDef kBoxes[] = {
    {.row = 1, .col = 1, .rows = 14, .cols = 80, .style = FrameStyle::kDouble, .attr = kFrame},
};

// Each field starts in the cell after its prompt's colon: "First:" fills columns 4 to 9 and field
// 2 starts at 10. Move a prompt and its field together, and keep the field's width clear of the
// next prompt on the row.
constexpr TextDef kTexts[] = {
    {.row = 4, .col = 4, .text = "First:", .attr = kFrame},
    {.row = 4, .col = 22, .text = "Last:", .attr = kFrame},
    {.row = 5, .col = 4, .text = "Address:", .attr = kFrame},
    {.row = 6, .col = 4, .text = "City:", .attr = kFrame},
    {.row = 6, .col = 21, .text = "Zip:", .attr = kFrame},
    {.row = 6, .col = 37, .text = "Phone:", .attr = kFrame},
    {.row = 7, .col = 4, .text = "Position:", .attr = kFrame},
    {.row = 7, .col = 29, .text = "Activity:", .attr = kFrame},
    // "Shelter:": the word yellow, the colon white.
    {.row = 8, .col = 4, .text = "Shelter", .attr = kMarked},
    {.row = 8, .col = 11, .text = ":", .attr = kFrame},
    {.row = 8, .col = 34, .text = "Certified:", .attr = kFrame},
    {.row = 9, .col = 4, .text = "Title:", .attr = kFrame},
    {.row = 9, .col = 31, .text = "Paid:", .attr = kFrame},
    {.row = 9, .col = 43, .text = "(Is this person paid?)", .attr = kFrame},
    {.row = 10, .col = 4, .text = "Notes:", .attr = kFrame},
    {.row = 10, .col = 22, .text = "Unit:", .attr = kFrame},
    {.row = 12, .col = 16, .text = " Do not press Esc to exit form, data will be lost.",
     .attr = 0x4E},
};

// A callable that fills in both colours: item(8, 47, "N") gives a choice at row 8, column 47 with
// attr 0x1F and hilite 0x0E.
constexpr ItemsIn item{.attr = kFrame, .hilite = kSelect};

// Field 11 carries no check, so CERTIFIED may stay blank; "?" is a separate answer from blank.
constexpr ChoiceItem kCertifiedItems[] = {item(8, 47, "N"), item(8, 49, "Y"), item(8, 51, "?")};
// Unlike CERTIFIED, this answer is required: a blank PAID beeps and brings the user back to field
// 13.
constexpr ChoiceItem kPaidItems[] = {item(9, 39, "N"), item(9, 41, "Y")};

// kFields keeps the address of this object, so it needs static storage. Each lookup overwrites
// POS.POSITION with the typed value, and a pick from the table comes back through the same
// variable.
constexpr LookupDef kPositionLookup{
    .file = &store::POSITION, .key = &store::POS_ALPHA,
    .key_field = text_var(store::POS.POSITION), .table = "POSITLOOKUP"};
// The table is called by name at run time. The compile-time check only sees that a name is given,
// so a misspelt one still builds.
constexpr LookupDef kActivityLookup{
    .file = &store::GENINFO, .key = &store::GEN_ALPHA,
    .key_field = text_var(store::GEN.NAMERTITLE), .table = "ACTLOOKUP"};
// Leaving the table without a pick does not stop the pass: an add or change ended with Ctrl+Enter
// can still store a shelter that is not on file.
constexpr LookupDef kShelterLookup{
    .file = &store::CAMPSIT, .key = &store::CMP_ALPHA,
    .key_field = text_var(store::CMP.CAMPSITE), .table = "CAMPLOOK"};

// Shared by fields 2, 3 and 13. Ctrl+Enter on field 5 with PAID blank runs the checks from 5
// onward and fails at 13, so the write check of field 16 is not reached.
constexpr CheckDef kRequired{.kind = CheckKind::kRequired};

// Fields 2 to 16.
constexpr FormField kFields[] = {
    /* 2 */ {{.kind = FieldKind::kEntry, .row = 4, .col = 10, .help = "STFNAME",
              .var = text_var(STF.FIRST), .picture = pic::text(10), .attr = kFrame,
              .select_attr = kSelect, .marks = kOver | kLeft | kNum}, kRequired},
    /* 3 */ {{.kind = FieldKind::kEntry, .row = 4, .col = 27, .help = "STFNAME",
              .var = text_var(STF.LAST), .picture = pic::text(10), .attr = kFrame,
              .select_attr = kSelect, .marks = kOver | kLeft | kNum}, kRequired},
    /* 4 */ {{.kind = FieldKind::kEntry, .row = 5, .col = 12, .help = "STFADDRESS",
              .var = text_var(STF.ADDRESS), .picture = pic::text(30), .attr = kFrame,
              .select_attr = kSelect, .marks = kOver | kLeft | kNum}},
    /* 5 */ {{.kind = FieldKind::kEntry, .row = 6, .col = 9, .help = "STFADDRESS",
              .var = text_var(STF.CITY), .picture = pic::text(10), .attr = kFrame,
              .select_attr = kSelect, .marks = kOver | kLeft | kNum}},
    /* 6 */ {{.kind = FieldKind::kEntry, .row = 6, .col = 25, .help = "STFADDRESS",
              .var = number_var(STF.ZIP), .picture = pic::digits("99999-9999"), .attr = kFrame,
              .select_attr = kSelect, .marks = kOver | kNum}},
    /* 7 */ {{.kind = FieldKind::kEntry, .row = 6, .col = 43, .help = "STFPHONE",
              .var = number_var(STF.PHONE), .picture = pic::digits("(999)999-9999"),
              .attr = kFrame, .select_attr = kSelect, .marks = kOver | kNum}},
    /* 8 */ {{.kind = FieldKind::kEntry, .row = 7, .col = 13, .help = "STAFFPOS",
              .var = text_var(STF.POSITION), .picture = pic::text(15), .attr = kFrame,
              .select_attr = kSelect, .marks = kOver | kLeft},
              {.kind = CheckKind::kLookupWhenNotBlank, .lookup = &kPositionLookup}},
    /* 9 */ {{.kind = FieldKind::kEntry, .row = 7, .col = 38, .help = "STFACTIVITY",
              .var = text_var(STF.ACTIVITY), .picture = pic::text(20), .attr = kFrame,
              .select_attr = kSelect, .marks = kOver | kLeft},
              {.kind = CheckKind::kLookupWhenNotBlank, .lookup = &kActivityLookup}},
    /* 10 */ {{.kind = FieldKind::kEntry, .row = 8, .col = 12, .help = "STFCAMPSITE",
               .var = text_var(STF.CAMPSITE), .picture = pic::text(20), .attr = kFrame,
               .select_attr = kSelect, .marks = kOver | kLeft},
               {.kind = CheckKind::kLookupWhenNotBlank, .lookup = &kShelterLookup}},
    /* 11 */ {{.kind = FieldKind::kChoice, .row = 8, .col = 44, .help = "CURCERT",
               .var = text_var(STF.CERTIFIED), .attr = kFrame, .select_attr = kSelect,
               .items = kCertifiedItems}},
    /* 12 */ {{.kind = FieldKind::kEntry, .row = 9, .col = 10, .help = "TITLE",
               .var = text_var(STF.TITLE), .picture = pic::text(20), .attr = kFrame,
               .select_attr = kSelect, .marks = kOver | kLeft}},
    /* 13 */ {{.kind = FieldKind::kChoice, .row = 9, .col = 36, .help = "STFPAID",
               .var = text_var(STF.PAID), .attr = kFrame, .select_attr = kSelect,
               .items = kPaidItems}, kRequired},
    /* 14 */ {{.kind = FieldKind::kEntry, .row = 10, .col = 10, .help = "NOTES",
               .var = text_var(STF.NOTES), .picture = pic::text(10), .attr = kFrame,
               .select_attr = kSelect, .marks = kOver | kLeft}},
    /* 15 */ {{.kind = FieldKind::kEntry, .row = 10, .col = 27, .help = "UNIT",
               .var = text_var(STF.UNIT), .picture = pic::text(9), .attr = kFrame,
               .select_attr = kSelect, .marks = kOver | kLeft}},
};

// Placed at row 12, the 14 rows end on row 25. The message takes columns 26 to 55, leaving 25
// cells on either side. No renumber_on_duplicate is set, so an add refused for a duplicate key is
// not tried again: the error is shown and the form returns.
constexpr FormLayout kLayout{
    .rows = 14, .cols = 80, .row = 12, .col = 1, .attr = 0x1E,
    .file = &store::STAFFER, .message_col = 26,
    .boxes = kBoxes, .texts = kTexts, .fields = kFields,
};
// FormScreen takes kLayout by reference as a template argument, so kLayout must stay a constexpr
// object with static storage.
constexpr const FormDef& kForm = FormScreen<kLayout>::form;
// Evaluated while compiling: a field outside the window or a lookup into a key field of another
// type stops the build.
static_assert(screen::keeps_rules<well_formed(kForm)>);
// Fourteen fields in kFields plus the start, write and delete fields. Adding one changes this
// count and shifts the index of the write field tested below.
static_assert(kForm.screen.fields.size() == 17);
// The start field sits just right of the message field; the write and
// delete fields just after the unit.
static_assert(kForm.screen.fields[0].row == 2 && kForm.screen.fields[0].col == 56);
// Index 15 is field 16, the write field: UNIT starts at column 27 and is 9 wide, so the next cell
// is 36.
static_assert(kForm.screen.fields[15].row == 10 && kForm.screen.fields[15].col == 36);

}  // namespace

// For a change or delete the staff record must already be STAFFER's current one: its position is
// noted at the start, and that record is the one rewritten or removed.
void STFADD() { run_form(kForm); }
// Hands out the very form STFADD runs; it is a static object, so the reference stays valid.
const FormDef& stfadd_form() { return kForm; }

}  // namespace forms
