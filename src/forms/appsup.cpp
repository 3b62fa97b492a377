// APPSUP, the camper application form: adds, changes or deletes one camper
// of CAMPER. The pack must be on file (PACKLOOKUP opens otherwise); the
// schedule and den shelter, when given, are looked up in SCHEDULE and
// CAMPSIT.
#include <cstdint>
#include <span>

#include "forms/form_defs.h"
#include "forms/forms.h"
#include "forms/update_form.h"

namespace forms {

namespace {

using screen::BoxDef;
using screen::ChoiceItem;
using screen::FieldDef;
using screen::FieldKind;
using screen::FrameStyle;
using screen::RuleDef;
using screen::TextDef;
using screen::number_var;
using screen::text_var;
using store::CPR;
namespace pic = screen::pic;

// Describes the camper screen as constant tables and leaves the running of it to the shared form
// engine. Box, dividers, prompts, fields, lookups and checks come together in kLayout, from which
// FormScreen makes kForm at compile time; APPSUP runs that form and appsup_form lends the same
// object to callers that need its rules. The fields are bound to the shared record CPR, so the
// form works on that one buffer. The only logic of its own is renumber_application, which reads
// CAMPER through the same buffer and therefore has to save and restore what was typed.
constexpr int kFrame = 0x1F;   // frame and prompts
// Has to stay equal to the attr of kLayout, which repeats the value as 0x1E and does not use this
// name; a change to one alone makes these characters stand out from the screen.
constexpr int kMarked = 0x1E;  // the prompt characters shown in the screen colour
// A choice field uses its select colour twice, as select_attr in kFields and in each item of its
// list, so moving one to the other group means changing both places.
constexpr int kUpperSelect = 0x0F;  // fields 2 to 12 while edited
constexpr int kLowerSelect = 0x0E;  // fields 13 to 24 while edited

// The frame covers the whole screen, so its 25 rows and 80 columns repeat those of kLayout and
// have to change with them.
constexpr BoxDef kBoxes[] = {
    {.row = 1, .col = 1, .rows = 25, .cols = 80, .style = FrameStyle::kDouble, .attr = kFrame},
};

// The two dividers under the name block and under the payment line.
constexpr RuleDef kRules[] = {
    {.row = 8, .col = 1, .len = 80, .mid = 0xCD, .attr = kFrame, .left = 0xCC, .right = 0xB9},
    {.row = 10, .col = 1, .len = 80, .mid = 0xCD, .attr = kFrame, .left = 0xCC, .right = 0xB9},
};

// Prompts are in the frame's colour; the pieces in kMarked are the
// characters the layout shows yellow.
constexpr TextDef kTexts[] = {
    {.row = 4, .col = 18, .text = "Name", .attr = kFrame},
    {.row = 4, .col = 50, .text = "Pack", .attr = kFrame},
    {.row = 4, .col = 59, .text = "Den", .attr = kFrame},
    {.row = 5, .col = 20, .text = "Address", .attr = kFrame},
    {.row = 6, .col = 19, .text = "City", .attr = kFrame},
    {.row = 6, .col = 45, .text = "Zip code", .attr = kFrame},
    {.row = 7, .col = 23, .text = "Phone", .attr = kFrame},
    {.row = 7, .col = 44, .text = "Rank", .attr = kFrame},
    {.row = 9, .col = 28, .text = "Paid?", .attr = kFrame},
    {.row = 9, .col = 44, .text = "Amount", .attr = kFrame},
    {.row = 12, .col = 17, .text = "Age :", .attr = kFrame},
    // "T-shirt size :"
    {.row = 12, .col = 26, .text = "T", .attr = kFrame},
    {.row = 12, .col = 27, .text = "-", .attr = kMarked},
    {.row = 12, .col = 28, .text = "shirt size :", .attr = kFrame},
    // "MED alert :"
    {.row = 13, .col = 13, .text = "MED", .attr = kFrame},
    {.row = 13, .col = 16, .text = " ", .attr = kMarked},
    {.row = 13, .col = 17, .text = "alert :", .attr = kFrame},
    {.row = 13, .col = 33, .text = "Reason:", .attr = kFrame},
    {.row = 14, .col = 8, .text = "Diet considerations:", .attr = kFrame},
    // "Require.:"
    {.row = 14, .col = 36, .text = "R", .attr = kMarked},
    {.row = 14, .col = 37, .text = "equir", .attr = kFrame},
    {.row = 14, .col = 42, .text = "e.", .attr = kMarked},
    {.row = 14, .col = 44, .text = ":", .attr = kFrame},
    // "Religious considerations:"
    {.row = 15, .col = 3, .text = "R", .attr = kFrame},
    {.row = 15, .col = 4, .text = "eligious ", .attr = kMarked},
    {.row = 15, .col = 13, .text = "considerations:", .attr = kFrame},
    // "Requirements:"
    {.row = 15, .col = 36, .text = "Requirements", .attr = kMarked},
    {.row = 15, .col = 48, .text = ":", .attr = kFrame},
    // "RECIEVED DATE:" and "RECIEVED TIME:": "IE", the "E" of "VED" and the
    // blank are yellow.
    {.row = 16, .col = 21, .text = "REC", .attr = kFrame},
    {.row = 16, .col = 24, .text = "IE", .attr = kMarked},
    {.row = 16, .col = 26, .text = "V", .attr = kFrame},
    {.row = 16, .col = 27, .text = "E", .attr = kMarked},
    {.row = 16, .col = 28, .text = "D", .attr = kFrame},
    {.row = 16, .col = 29, .text = " ", .attr = kMarked},
    {.row = 16, .col = 30, .text = "DATE:", .attr = kFrame},
    {.row = 16, .col = 43, .text = "REC", .attr = kFrame},
    {.row = 16, .col = 46, .text = "IE", .attr = kMarked},
    {.row = 16, .col = 48, .text = "V", .attr = kFrame},
    {.row = 16, .col = 49, .text = "E", .attr = kMarked},
    {.row = 16, .col = 50, .text = "D", .attr = kFrame},
    {.row = 16, .col = 51, .text = " ", .attr = kMarked},
    {.row = 16, .col = 52, .text = "TIME:", .attr = kFrame},
    {.row = 20, .col = 16, .text = "Schedule ", .attr = kMarked},
    {.row = 20, .col = 29, .text = "Assigned shelter ", .attr = kMarked},
    {.row = 22, .col = 35, .text = " F1 ", .attr = 0x4E},
    {.row = 22, .col = 39, .text = " for help ", .attr = kMarked},
    {.row = 23, .col = 19, .text = " Do not press Esc to exit, data will be lost. ", .attr = 0x4E},
};

// Makes choice items that share the frame colour at rest. No hilite is set here, because the two
// field groups differ; each call passes its own as the last argument, as in item(9, 37, "N",
// kUpperSelect).
constexpr ItemsIn item{.attr = kFrame};

// Places for field 11, whose own column is 34. The texts end at column 41, short of the "Amount"
// prompt at 44 on the same row. The field has no kRequired check, unlike the N and Y choices lower
// down.
constexpr ChoiceItem kPaidItems[] = {
    item(9, 37, "N", kUpperSelect), item(9, 39, "Y", kUpperSelect), item(9, 41, "?", kUpperSelect)};
// Columns go up by three, two for the text and one blank: 44, 47, 50 and so on to 62, so the last
// text ends in column 63. A longer text would run into its neighbour unless the columns after it
// move too.
constexpr ChoiceItem kShirtItems[] = {
    item(12, 44, "YS", kLowerSelect), item(12, 47, "YM", kLowerSelect),
    item(12, 50, "YL", kLowerSelect), item(12, 53, "AS", kLowerSelect),
    item(12, 56, "AD", kLowerSelect), item(12, 59, "AL", kLowerSelect),
    item(12, 62, "OO", kLowerSelect)};
// Answers for field 15, which is required. The explanation goes to field 16, a separate entry with
// a variable of its own and no check, and its prompt starts at column 33, right after these items.
constexpr ChoiceItem kMedItems[] = {item(13, 27, "N", kLowerSelect), item(13, 29, "Y", kLowerSelect)};
// Same columns, 31 and 33, as the items of the religion field one row down, so the two questions
// line up. Column 36 on both rows already belongs to the next prompt.
constexpr ChoiceItem kDietItems[] = {item(14, 31, "N", kLowerSelect), item(14, 33, "Y", kLowerSelect)};
// Belongs to field 19. The field's column 28 lies just past its prompt, which starts at 13 and is
// 15 characters long, and the items follow from column 31.
constexpr ChoiceItem kReligionItems[] = {
    item(15, 31, "N", kLowerSelect), item(15, 33, "Y", kLowerSelect)};

// The typed number is in CPR.PACK, but key_field names PAC.PACK, the matching field in the record
// of the file searched. Field 4 uses this with kLookupAlways, so a blank pack is checked as well
// and is not let through as a blank schedule or shelter is.
constexpr LookupDef kPackLookup{
    .file = &store::PACK, .key = &store::PAC_PACKNUM,
    .key_field = number_var(store::PAC.PACK), .table = "PACKLOOKUP"};
// Used by field 23 with kLookupWhenNotBlank, so an application can be saved before a schedule is
// given. The schedule number is handled as text here, hence text_var where the pack lookup has
// number_var.
constexpr LookupDef kScheduleLookup{
    .file = &store::SCHEDULE, .key = &store::SCH_NUMERIC,
    .key_field = text_var(store::SCH.SCHEDNUM), .table = "SCHEDLOOKUP"};
// Field 24 takes 20 characters, the same width the den shelter form gives CAMPSITE, so a full name
// fits uncut and prefix_when_full is not needed. Narrowing only one of the two pictures would
// break exact matching of long names.
constexpr LookupDef kShelterLookup{
    .file = &store::CAMPSIT, .key = &store::CMP_ALPHA,
    .key_field = text_var(store::CMP.CAMPSITE), .table = "CAMPLOOK"};

// Shared by both names, the three N and Y choices, and the date and time of receipt. A field
// listed without a check may be left blank.
constexpr CheckDef kRequired{.kind = CheckKind::kRequired};

// Fields 2 to 24.
constexpr FormField kFields[] = {
    /* 2 */ {{.kind = FieldKind::kEntry, .row = 4, .col = 23, .help = "NAME",
              .var = text_var(CPR.FIRST), .picture = pic::text(10), .attr = kFrame,
              .select_attr = kUpperSelect, .marks = kOver | kLeft}, kRequired},
    /* 3 */ {{.kind = FieldKind::kEntry, .row = 4, .col = 34, .help = "NAME",
              .var = text_var(CPR.LAST), .picture = pic::text(15), .attr = kFrame,
              .select_attr = kUpperSelect, .marks = kOver | kLeft}, kRequired},
    /* 4 */ {{.kind = FieldKind::kEntry, .row = 4, .col = 55, .help = "PACKNUM",
              .var = number_var(CPR.PACK), .picture = pic::digits("999"), .attr = kFrame,
              .select_attr = kUpperSelect, .marks = kOver | kNum},
              {.kind = CheckKind::kLookupAlways, .lookup = &kPackLookup}},
    /* 5 */ {{.kind = FieldKind::kEntry, .row = 4, .col = 63, .help = "DEN",
              .var = number_var(CPR.DEN), .picture = pic::digits("99"), .attr = kFrame,
              .select_attr = kUpperSelect, .marks = kOver | kNum}},
    /* 6 */ {{.kind = FieldKind::kEntry, .row = 5, .col = 28, .help = "ADDRESS",
              .var = text_var(CPR.ADDRESS), .picture = pic::text(35), .attr = kFrame,
              .select_attr = kUpperSelect, .marks = kOver | kLeft | kNum}},
    /* 7 */ {{.kind = FieldKind::kEntry, .row = 6, .col = 24, .help = "ADDRESS",
              .var = text_var(CPR.CITY), .picture = pic::text(20), .attr = kFrame,
              .select_attr = kUpperSelect, .marks = kOver | kLeft}},
    /* 8 */ {{.kind = FieldKind::kEntry, .row = 6, .col = 54, .help = "ADDRESS",
              .var = number_var(CPR.ZIP), .picture = pic::digits("99999-9999"), .attr = kFrame,
              .select_attr = kUpperSelect, .marks = kOver | kNum}},
    /* 9 */ {{.kind = FieldKind::kEntry, .row = 7, .col = 29, .help = "PHONE",
              .var = number_var(CPR.PHONE), .picture = pic::digits("(999)999-9999"), .attr = kFrame,
              .select_attr = kUpperSelect, .marks = kOver | kNum}},
    /* 10 */ {{.kind = FieldKind::kEntry, .row = 7, .col = 49, .help = "RANK",
               .var = text_var(CPR.RANK), .picture = pic::text(11), .attr = kFrame,
               .select_attr = kUpperSelect, .marks = kOver | kLeft}},
    /* 11 */ {{.kind = FieldKind::kChoice, .row = 9, .col = 34, .help = "PAID",
               .var = text_var(CPR.PAID1), .attr = kFrame, .select_attr = kUpperSelect,
               .items = kPaidItems}},
    // The amount alone starts in the mode last chosen with Ins.
    /* 12 */ {{.kind = FieldKind::kEntry, .row = 9, .col = 51, .help = "PAID",
               .var = number_var(CPR.AMOUNT), .picture = pic::money(), .attr = kFrame,
               .select_attr = kUpperSelect, .marks = kNum}},
    /* 13 */ {{.kind = FieldKind::kEntry, .row = 12, .col = 22, .help = "AGE",
               .var = number_var(CPR.AGE), .picture = pic::digits("99"), .attr = kFrame,
               .select_attr = kLowerSelect, .marks = kOver | kNum}},
    /* 14 */ {{.kind = FieldKind::kChoice, .row = 12, .col = 40, .help = "TSHIRT",
               .var = text_var(CPR.TSHIRTSIZE), .attr = kFrame, .select_attr = kLowerSelect,
               .items = kShirtItems}},
    /* 15 */ {{.kind = FieldKind::kChoice, .row = 13, .col = 24, .help = "MED",
               .var = text_var(CPR.MEDALLERGY), .attr = kFrame, .select_attr = kLowerSelect,
               .items = kMedItems}, kRequired},
    /* 16 */ {{.kind = FieldKind::kEntry, .row = 13, .col = 40, .help = "MED",
               .var = text_var(CPR.MEDALLERGY2), .picture = pic::text(30), .attr = kFrame,
               .select_attr = kLowerSelect, .marks = kOver | kLeft}},
    /* 17 */ {{.kind = FieldKind::kChoice, .row = 14, .col = 28, .help = "DIET",
               .var = text_var(CPR.DIET), .attr = kFrame, .select_attr = kLowerSelect,
               .items = kDietItems}, kRequired},
    /* 18 */ {{.kind = FieldKind::kEntry, .row = 14, .col = 45, .help = "DIET",
               .var = text_var(CPR.DIET2), .picture = pic::text(30), .attr = kFrame,
               .select_attr = kLowerSelect, .marks = kOver | kLeft}},
    /* 19 */ {{.kind = FieldKind::kChoice, .row = 15, .col = 28, .help = "RELIGION",
               .var = text_var(CPR.RELIGION), .attr = kFrame, .select_attr = kLowerSelect,
               .items = kReligionItems}, kRequired},
    /* 20 */ {{.kind = FieldKind::kEntry, .row = 15, .col = 49, .help = "RELIGION",
               .var = text_var(CPR.RELIGIONREQ), .picture = pic::text(30), .attr = kFrame,
               .select_attr = kLowerSelect, .marks = kOver | kLeft}},
    // Date and time of receipt: texts holding yymmdd and hhmm.
    /* 21 */ {{.kind = FieldKind::kEntry, .row = 16, .col = 35, .help = "RECIEVED",
               .var = text_var(CPR.RECVDDATE), .picture = pic::date(), .attr = kFrame,
               .select_attr = kLowerSelect, .marks = kOver | kLeft | kNum}, kRequired},
    /* 22 */ {{.kind = FieldKind::kEntry, .row = 16, .col = 57, .help = "RECIEVED",
               .var = text_var(CPR.RECVDTIME), .picture = pic::time(), .attr = kFrame,
               .select_attr = kLowerSelect, .marks = kOver | kLeft | kNum}, kRequired},
    /* 23 */ {{.kind = FieldKind::kEntry, .row = 20, .col = 25, .help = "SCHEDULE",
               .var = text_var(CPR.SCHEDULE), .picture = pic::text(3), .attr = kFrame,
               .select_attr = kLowerSelect, .marks = kOver | kLeft | kNum | kUpper},
               {.kind = CheckKind::kLookupWhenNotBlank, .lookup = &kScheduleLookup}},
    /* 24 */ {{.kind = FieldKind::kEntry, .row = 20, .col = 46, .help = "CAMPSITE",
               .var = text_var(CPR.CAMPSITE), .picture = pic::text(20), .attr = kFrame,
               .select_attr = kLowerSelect, .marks = kOver | kLeft | kNum},
               {.kind = CheckKind::kLookupWhenNotBlank, .lookup = &kShelterLookup}},
};

// The registration number of a new application was already in use (its
// camper could not be read when the number was given): the application
// takes the lowest number no camper holds, and all else typed stays. A
// number is in use when the key names it, whether or not its record reads.
bool renumber_application() {
  // A copy of the whole record, not just the number, because the reads below use CPR as their
  // buffer and can replace everything typed.
  const store::CamperRecord typed = CPR;
  const std::int64_t given = CPR.CAMPERNUM.get();
  // Zero means none found yet; it cannot be mistaken for a result, since the search starts at 1.
  std::int64_t free_number = 0;
  // Counts upward and stops at the first free number, which makes it the lowest. With 1, 2 and 4
  // in use and 4 given, the reads for 1 and 2 find a key, the read for 3 does not, and free_number
  // becomes 3. With all 999 taken it stays 0 after 999 reads.
  for (std::int64_t n = 1; n <= 999 && free_number == 0; ++n) {
    // The keyed read takes the number to look for from the record buffer, so it has to be set
    // before each get.
    CPR.CAMPERNUM = n;
    store::CAMPER.get(store::CPR_REGNUM);
    // Only a plain "not found" makes a number free. Success and every other error count as in use,
    // so a camper whose record cannot be read does not lose its number to a new one.
    if (store::error_code() == store::err::kRecordNotFound) free_number = n;
  }
  // Restored before either return, so the caller gets the typed application back, with its given
  // number, even when no new number is found.
  CPR = typed;
  // False tells the caller that the number is unchanged. That happens when all are taken, and also
  // when the lowest free number is the one already given: assigning it again would alter nothing,
  // so another attempt would meet the same refusal.
  if (free_number == 0 || free_number == given) return false;
  CPR.CAMPERNUM = free_number;
  return true;
}

// Gathers the tables above for the engine. The start, write and delete fields are not listed in
// kFields; they are added when the form is built. renumber_on_duplicate hands over the function
// above, so its true or false result is the engine's to act on.
constexpr FormLayout kLayout{
    .rows = 25, .cols = 80, .row = 1, .col = 1, .attr = 0x1E,
    .file = &store::CAMPER, .message_col = 26,
    .boxes = kBoxes, .rules = kRules, .texts = kTexts, .fields = kFields,
    .renumber_on_duplicate = renumber_application,
};
// A reference to the form held by FormScreen, not a copy, so running the form and reading its
// rules use one object.
constexpr const FormDef& kForm = FormScreen<kLayout>::form;
// Checks the tables during compilation: an entry that breaks the engine's rules stops the build
// and does not wait for the screen to be opened.
static_assert(screen::keeps_rules<well_formed(kForm)>);
// The 23 fields of kFields plus start, write and delete. Start takes index 0, so field n is at
// index n - 1 and the write field, number 25, is at 24. Its column 66 below is the shelter's
// column 46 plus its 20 characters. Adding or removing a field means correcting these figures.
static_assert(kForm.screen.fields.size() == 26);
// The write and delete fields sit just after the den shelter field.
static_assert(kForm.screen.fields[24].row == 20 && kForm.screen.fields[24].col == 66);

}  // namespace

// Has no arguments or result: the record passes through CPR and the action through WRK.ACTION,
// both set up before the call.
void APPSUP() { run_form(kForm); }
// The form has static storage, so the reference stays valid for the whole run and callers must not
// free it.
const FormDef& appsup_form() { return kForm; }

}  // namespace forms
