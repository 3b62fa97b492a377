// A small writer of comma-separated values as RFC 4180 has them: fields
// separated by commas, records ended by CR LF, a field quoted when it holds
// a comma, a double quote, CR or LF, with its double quotes doubled. Every
// other field is written exactly as it stands (leading zeros, blanks).
//
// A spreadsheet that opens such a file takes a field beginning with `=`,
// `+`, `-`, `@`, a tab or a carriage return for a formula and may run it.
// Guarded, such a field is written with a leading apostrophe (`'=SUM(A1)`),
// which spreadsheets show as the text itself. So that a reader can take the
// apostrophe off again without losing one that was typed, a text whose
// leading apostrophes are followed by such a character gets one more
// (`'=x` is written `''=x`); a text like `'Tis` is written as it stands. A
// reader takes one apostrophe off a field whose leading apostrophes are
// followed by one of those characters, and leaves every other field alone.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "store/schema.h"

namespace app::csv {

// The column a record field is written in and read from: "CPR.LAST".
std::string column_name(const store::schema::FileDef& def, int field);

// Whether a spreadsheet would take the text for a formula.
bool looks_like_formula(std::string_view text);
// Whether a guarded field gets an apostrophe: its text after any leading
// apostrophes looks like a formula.
bool needs_apostrophe(std::string_view text);

// Appends one field to `out`, quoted where needed; with `guard`, a text
// that looks like a formula gets its leading apostrophe.
void append_field(std::string& out, std::string_view text, bool guard = false);

std::string field(std::string_view text, bool guard = false);
// The fields of one record, ended by CR LF.
std::string row(const std::vector<std::string>& fields);

}  // namespace app::csv
