// Records added straight to the files, for tests that need them on file
// before a screen, form or report runs.
//
// Each helper clears the file's record buffer (every field blank or zero),
// sets the fields it is given, adds the record and fails the test, naming
// the file and the store's text, when the store refuses it. The files must
// be open.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "store/store.h"

namespace testing_support {

// The general form: `fill` sets the fields in the file's buffer.
void add_record(store::File& file, const std::function<void()>& fill);

// A camper (CAMPER), the fields left out blank or zero.
struct CamperFields {
  std::string_view first = "";
  std::string_view last = "";
  int number = 0;
  int pack = 0;
  std::string_view campsite = "";  // den shelter
  std::string_view paid = "";
  int amount = 0;
  std::string_view tshirt = "";
  std::string_view schedule = "";
  std::string_view allergy = "";  // the three marks of the medical form, with their notes
  std::string_view allergy_note = "";
  std::string_view diet = "";
  std::string_view diet_note = "";
  std::string_view religion = "";
  std::string_view religion_note = "";
};
void add_camper(const CamperFields& camper);

// A staff member (STAFFER).
struct StaffFields {
  std::string_view first = "";
  std::string_view last = "";
  std::string_view activity = "";
  std::string_view title = "";
  std::string_view position = "";
  std::string_view unit = "";
  std::string_view campsite = "";
};
void add_staff(const StaffFields& staff);

// A pack (PACK) of a district, with its contact's name.
void add_pack(int number, std::string_view district = "", std::string_view contact = "");

// A schedule (SCHEDULE) with its note and the periods given (1 to 15).
struct PeriodFields {
  int n = 1;
  std::string_view activity = "";
  std::string_view location = "";
};
void add_schedule(std::string_view number, std::string_view note = "",
                  std::initializer_list<PeriodFields> periods = {});

// A den shelter (CAMPSIT) with its occupancy.
void add_shelter(std::string_view name, int occupancy = 0);

// A staff position (POSITION), its paid and certified marks.
void add_position(std::string_view name, std::string_view paid = "",
                  std::string_view certified = "");

// An activity or other item of general information (GENINFO).
void add_activity(std::string_view name, std::string_view flag = "",
                  std::string_view location = "", std::string_view counselor = "");

// A district (DIST).
void add_district(std::string_view name);

// The key text of the i-th of a run of numbered records: "K01", "K02" ...
std::string key_text(int i);

}  // namespace testing_support
