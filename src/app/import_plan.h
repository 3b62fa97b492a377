// The field plans of `hollowfield import`: for each field of a record file,
// the rules its form holds a value to, and the reading of one CSV value
// into the file's record buffer by those rules. Also the small pieces of
// message text the import's checks share.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "forms/form_defs.h"
#include "screen/var.h"
#include "store/schema.h"
#include "store/store.h"

namespace app::importer {

std::string upper(std::string_view s);
std::string in_quotes(std::string_view utf8);
// The normalised value of a key of a record, as the key file orders it.
std::string key_value(const store::schema::FileDef& def, const store::schema::KeyDef& key,
                      const unsigned char* record);

// How a field's value is read from the CSV file.
enum class Shape {
  kText,          // text of the field's width
  kChoice,        // one of the form's choice texts
  kNumber,        // digits, at most `digits` of them
  kAmount,        // whole dollars
  kZip,
  kPhone,
  kDate,
  kTime,
  kCamperNumber,  // 1 to 999, or blank for the next free number
};

// One field of the file and the rules its value follows.
struct FieldPlan {
  std::string name;                            // "CPR.LAST"
  const store::schema::FieldDef* def = nullptr;
  const screen::FieldDef* on_form = nullptr;   // null: no form shows it
  forms::CheckDef check{};                     // the form's check of it
  Shape shape = Shape::kText;
  int digits = 0;
  screen::Var var{};                           // where the value is stored
  std::string expected;                        // the forms a value may take
};

// The plan of every field of a file, from its form.
std::vector<FieldPlan> plans_of(const store::File& file);

// UTF-8 to code page 437; false with `why` naming the first character that
// code page 437 cannot hold.
bool to_cp437(std::string_view utf8, std::string& out, std::string& why);

// A value as `export` writes it may begin with an apostrophe that keeps a
// spreadsheet from taking it for a formula; it is not part of the value.
std::string_view without_formula_guard(std::string_view v);

// Stores one value in the field's place in the record buffer as its form
// would; false with `why` when the form could never store it. `scratch`
// is room the caller keeps from value to value.
bool value(FieldPlan& p, std::string_view raw, std::string& why, std::string& scratch);

// A field's value as a message shows it: a number as its form shows it
// (pack 045), a text in quotes without its padding.
std::string shown_value(const FieldPlan& p);

}  // namespace app::importer
