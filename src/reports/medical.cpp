// ALLERGY, DIET and RELIGREQ: the campers marked "Y" for a medical alert, a
// diet or a religious requirement, by last name, each with den shelter, pack
// and the note the application gives. The three are one report whose mark,
// note, title and a few columns differ.
#include "reports/camper_names.h"
#include "reports/report_engine.h"
#include "reports/reports.h"

namespace reports {

namespace {

using screen::number_var;
using screen::text_var;

// What sets one medical report apart from the others.
struct MedicalReport {
  const char* name;       // the report's name
  store::Text<1>& mark;   // the camper is listed when this is "Y"
  store::Text<30>& note;  // printed on the camper's second line
  const char* title;      // page header row 2
  int title_col;
  int name_col;           // camper name, row 1
  const char* shelter_label;
  int shelter_label_col;
  int shelter_col;        // CPR.CAMPSITE, row 1
  int pack_label_col;     // "Pack", row 1
  int pack_col;           // CPR.PACK, row 1
  const char* note_label;  // row 2
  int note_label_col;
  int note_col;            // the note, row 2
  OutputState& state;      // the report's own output state
};

store::Text<25> camper_name;
OutputState allergy_state;
OutputState diet_state;
OutputState religion_state;

void derive() { camper_name = first_then_last(); }

// One medical report built from its differences.
template <const MedicalReport& M>
struct Medical {
  // Only a capital "Y": a lower-case "y", a blank or "N" leaves the camper out.
  static bool selects() { return M.mark == "Y"; }

  static constexpr Item page_header[] = {
      {.row = 2, .col = M.title_col, .text = M.title},
  };
  static constexpr Item detail[] = {
      {.row = 1, .col = M.name_col, .source = Source::kVar, .var = text_var(camper_name),
       .width = 25},
      {.row = 1, .col = M.shelter_label_col, .text = M.shelter_label},
      {.row = 1, .col = M.shelter_col, .source = Source::kVar,
       .var = text_var(store::CPR.CAMPSITE), .width = 20},
      {.row = 1, .col = M.pack_label_col, .text = "Pack"},
      {.row = 1, .col = M.pack_col, .source = Source::kVar, .var = number_var(store::CPR.PACK),
       .width = 3, .format = Format::kPackNumber},
      {.row = 2, .col = M.note_label_col, .text = M.note_label},
      {.row = 2, .col = M.note_col, .source = Source::kVar, .var = text_var(M.note), .width = 30},
  };
  static constexpr auto page_footer = printed_on(1);

  static constexpr ReportDef report{
      .name = M.name,
      .file = &store::CAMPER,
      .key = &store::CPR_ALPHA,
      .derive = derive,
      .selects = selects,
      .page_header = {.rows = 4, .items = page_header},
      .detail = {.rows = 3, .items = detail},
      .page_footer = {.rows = 3, .ejects = true, .items = page_footer},
      .state = &M.state,
  };
};

constexpr MedicalReport kAllergy{
    .name = "ALLERGY",
    .mark = store::CPR.MEDALLERGY,
    .note = store::CPR.MEDALLERGY2,
    .title = "Day Camp Medical Reports - Medical Alerts",
    .title_col = 21,
    .name_col = 6,
    .shelter_label = "Den Shelter",
    .shelter_label_col = 34,
    .shelter_col = 46,
    .pack_label_col = 68,
    .pack_col = 73,
    .note_label = "Alert:",
    .note_label_col = 8,
    .note_col = 15,
    .state = allergy_state,
};

constexpr MedicalReport kDiet{
    .name = "DIET",
    .mark = store::CPR.DIET,
    .note = store::CPR.DIET2,
    .title = "Day Camp Medical Reports - Dietary Considerations",
    .title_col = 17,
    .name_col = 8,
    .shelter_label = "Shelter",
    .shelter_label_col = 36,
    .shelter_col = 44,
    .pack_label_col = 66,
    .pack_col = 71,
    .note_label = "Dietary note:",
    .note_label_col = 10,
    .note_col = 24,
    .state = diet_state,
};

constexpr MedicalReport kReligion{
    .name = "RELIGREQ",
    .mark = store::CPR.RELIGION,
    .note = store::CPR.RELIGIONREQ,
    .title = "Day Camp Medical Reports - Religious Considerations",
    .title_col = 16,
    .name_col = 8,
    .shelter_label = "Shelter",
    .shelter_label_col = 36,
    .shelter_col = 44,
    .pack_label_col = 66,
    .pack_col = 71,
    .note_label = "Requirement:",
    .note_label_col = 9,
    .note_col = 22,
    .state = religion_state,
};

static_assert(screen::keeps_rules<well_formed(Medical<kAllergy>::report)>);
static_assert(screen::keeps_rules<well_formed(Medical<kDiet>::report)>);
static_assert(screen::keeps_rules<well_formed(Medical<kReligion>::report)>);

}  // namespace

void ALLERGY() { run_report(Medical<kAllergy>::report); }
void DIET() { run_report(Medical<kDiet>::report); }
void RELIGREQ() { run_report(Medical<kReligion>::report); }

}  // namespace reports
