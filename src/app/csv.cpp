/*
 * Turns values into CSV text by appending to a string. append_field settles quotes and apostrophe
 * separately, both from the raw text. field and row are built on it, and row asks for no guard, so
 * its fields never gain an apostrophe.
 */
#include "app/csv.h"

namespace app::csv {

std::string column_name(const store::schema::FileDef& def, int field) {
  return std::string(def.prefix) + "." + def.fields[field].name;
}

bool looks_like_formula(std::string_view text) {
  if (text.empty()) return false;
  switch (text[0]) {
    case '=': case '+': case '-': case '@': case '\t': case '\r': return true;
    default: return false;
  }
}

namespace {

// Whether the text holds a comma, a double quote, CR or LF.
bool needs_quotes(std::string_view text) {
  for (char c : text)
    if (c == ',' || c == '"' || c == '\r' || c == '\n') return true;
  return false;
}

}  // namespace

bool needs_apostrophe(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == '\'') ++i;
  return looks_like_formula(text.substr(i));
}

void append_field(std::string& out, std::string_view text, bool guard) {
  const bool apostrophe = guard && needs_apostrophe(text);
  if (!needs_quotes(text)) {
    if (apostrophe) out += '\'';
    out += text;
    return;
  }
  // The apostrophe goes inside the quotes, so that it is the field's first character once they are
  // taken off: =A,1 guarded becomes "'=A,1".
  out += '"';
  if (apostrophe) out += '\'';
  for (std::size_t from = 0;;) {
    const std::size_t quote = text.find('"', from);
    if (quote == std::string_view::npos) {
      out += text.substr(from);
      break;
    }
    // The piece copied includes the quote found, and a second one follows it: a"b gives a"" and
    // then b.
    out += text.substr(from, quote + 1 - from);
    out += '"';
    from = quote + 1;
  }
  out += '"';
}

std::string field(std::string_view text, bool guard) {
  std::string out;
  append_field(out, text, guard);
  return out;
}

std::string row(const std::vector<std::string>& fields) {
  std::string out;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i) out += ',';
    append_field(out, fields[i]);
  }
  return out + "\r\n";
}

}  // namespace app::csv
