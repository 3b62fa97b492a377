/*
 * Turns one CSV cell at a time into the bytes of a field in a store file's record buffer, by the
 * rules of the form that shows the field. plans_of pairs record fields with form fields and works
 * out a shape, a digit limit and a message text; value then reads cells by that plan and writes
 * through the plan's var. The plans point into the file's own buffer, so one row must be read,
 * checked and added there before the next is built. A refusal comes back as false with its reason
 * in `why`.
 */
#include "app/import_plan.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/csv.h"
#include "app/import_values.h"
#include "screen/cp437.h"
#include "screen/utf8.h"

namespace app::importer {

using store::schema::FieldDef;
using store::schema::FieldType;
using store::schema::FileDef;
using store::schema::KeyDef;

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = values::upper(c);
  return out;
}

std::string in_quotes(std::string_view utf8) { return "\"" + std::string(utf8) + "\""; }

// The result is a byte string of fixed length that may hold zero bytes, so compare it by its whole
// size and not as a C string. Import::note_keys and Import::check_lookups both build keys here,
// which is what lets their values meet in one set.
std::string key_value(const FileDef& def, const KeyDef& key, const unsigned char* record) {
  std::string out(store::schema::key_bytes(def, key), '\0');
  store::schema::normalise(def, key, record, reinterpret_cast<std::uint8_t*>(out.data()));
  return out;
}

namespace {

std::string choice_list(const screen::FieldDef& f) {
  std::string out;
  for (std::size_t i = 0; i < f.items.size(); ++i) out += (i ? ", " : "") + std::string(f.items[i].text);
  return out;
}

}  // namespace

std::vector<FieldPlan> plans_of(const store::File& file) {
  const FileDef& def = store::schema::file_def(file.index());
  const forms::FormDef& form = forms::form_of(file);
  auto* buffer = file.buffer();
  std::vector<FieldPlan> plans(def.field_count);
  for (int i = 0; i < def.field_count; ++i) {
    FieldPlan& p = plans[i];
    p.def = &def.fields[i];
    p.name = csv::column_name(def, i);
    void* at = buffer + p.def->offset;
    // A form field belongs to a record field when its variable points at that field's first byte;
    // names play no part. The loop does not stop at a match, so the last one would win.
    for (std::size_t f = 0; f < form.screen.fields.size(); ++f)
      if (form.screen.fields[f].var.p == at && form.screen.fields[f].var.type != screen::VarType::kNone) {
        p.on_form = &form.screen.fields[f];
        p.check = form.checks[f];
      }
    if (p.on_form == nullptr) {
      if (p.def->type == FieldType::kPacked) {
        // The one number no form shows: the camper's registration number.
        p.shape = Shape::kCamperNumber;
        p.var = screen::number_var(store::CPR.CAMPERNUM);
        p.expected = "a number from 1 to 999, or blank for the next free one";
      } else {
        // With no form there is no picture: the field stays plain text, as wide as the record
        // makes it, without a check.
        p.var = screen::Var{screen::VarType::kText, at, p.def->bytes, nullptr, nullptr};
      }
      continue;
    }
    const screen::FieldDef& f = *p.on_form;
    p.var = f.var;
    if (f.kind == screen::FieldKind::kChoice) {
      p.shape = Shape::kChoice;
      p.expected = "one of " + choice_list(f);
      continue;
    }
    const screen::Picture& pic = f.picture;
    switch (pic.kind) {
      case screen::PictureKind::kText:
        p.shape = Shape::kText;
        break;
      case screen::PictureKind::kNumber:
        p.shape = Shape::kNumber;
        p.digits = pic.width;
        break;
      case screen::PictureKind::kMoney:
        p.shape = Shape::kAmount;
        // One digit fewer than the picture's width: a width of 4 allows 3 digits, so at most 999.
        p.digits = pic.width - 1;
        break;
      case screen::PictureKind::kDate:
        p.shape = Shape::kDate;
        p.expected = "a date from 1969 to 2068 as yyyy-mm-dd or m/d/yyyy";
        break;
      case screen::PictureKind::kTime:
        p.shape = Shape::kTime;
        p.expected = "a time as hh:mm or h:mm AM/PM";
        break;
      case screen::PictureKind::kDigits: {
        const std::string pattern = pic.pattern;
        // Nines alone make a plain number: "999" gives 3 digits and a top value of 999. Whatever
        // is neither that nor the ZIP pattern is read as a telephone number, so a new kind of
        // digit pattern needs its own branch.
        if (pattern.find_first_not_of('9') == std::string::npos) {
          p.shape = Shape::kNumber;
          p.digits = static_cast<int>(pattern.size());
        } else if (pattern == "99999-9999") {
          p.shape = Shape::kZip;
          p.expected = "a ZIP code as 12345-6789, 123456789 or 12345";
        } else {
          p.shape = Shape::kPhone;
          p.expected = "a telephone number of ten digits, as (555)123-4567";
        }
        break;
      }
    }
    // Built after the switch because two picture kinds lead to kNumber, and both have set `digits`
    // by now.
    if (p.shape == Shape::kNumber)
      p.expected = "a number from 0 to " + std::string(static_cast<std::size_t>(p.digits), '9');
    if (p.shape == Shape::kAmount)
      p.expected = "whole dollars from 0 to " + std::string(static_cast<std::size_t>(p.digits), '9') +
                   ", as 25, $25 or 25.00";
  }
  return plans;
}

bool to_cp437(std::string_view utf8, std::string& out, std::string& why) {
  out.clear();
  while (!utf8.empty()) {
    const unsigned char first = static_cast<unsigned char>(utf8.front());
    if (first >= 0x20 && first < 0x7F) {  // printable ASCII: the same byte
      out += static_cast<char>(first);
      utf8.remove_prefix(1);
      continue;
    }
    char32_t c = 0;
    const std::size_t n = screen::decode_utf8(utf8, &c);
    if (n == screen::kUtf8Invalid || n == screen::kUtf8Incomplete) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned char>(utf8[0]));
      why = std::string("is not UTF-8 text (byte 0x") + hex +
            "); save the file as CSV in UTF-8";
      return false;
    }
    // A zero character is refused here without asking the table.
    const int byte = c == 0 ? -1 : screen::unicode_to_cp437(c);
    if (byte < 0) {
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
      std::string ch;
      // A control character is named by its code alone, so that it never reaches the message
      // itself.
      if (c >= 0x20) screen::append_utf8(ch, c);
      why = "the character " + (ch.empty() ? std::string() : in_quotes(ch) + " ") + "(" + code +
            ") cannot be stored (the record files hold code page 437)";
      return false;
    }
    out += static_cast<char>(byte);
    utf8.remove_prefix(n);
  }
  return true;
}

// An apostrophe before anything that does not look like a formula belongs to the value and stays.
std::string_view without_formula_guard(std::string_view v) {
  if (v.size() >= 2 && v[0] == '\'' && csv::looks_like_formula(v.substr(1))) v.remove_prefix(1);
  return v;
}

// The record must be cleared before a row's first call, as Import::build does: a blank choice,
// number, date or time returns true without writing. A refused value leaves its field untouched
// too. Messages quote `raw`, the cell as the CSV file gave it.
bool value(FieldPlan& p, std::string_view raw, std::string& why, std::string& scratch) {
  std::string_view v = without_formula_guard(raw);
  while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
  auto wrong = [&](const std::string& expected) {
    why = in_quotes(raw) + " is not " + expected;
    return false;
  };
  switch (p.shape) {
    case Shape::kText: {
      std::string& text = scratch;
      if (!to_cp437(v, text, why)) return false;
      const std::uint8_t marks = p.on_form ? p.on_form->marks : 0;
      // Leading blanks go before the width is tested, so they cannot make a value too long.
      if (marks & screen::kLeftJustify) text.erase(0, std::min(text.size(), text.find_first_not_of(' ')));
      if (marks & screen::kUpper)
        for (char& c : text) c = values::upper(c);
      // Counted after conversion, one byte a character: an accented letter of two UTF-8 bytes
      // takes one place.
      if (text.size() > p.var.size) {
        why = in_quotes(raw) + " is " + std::to_string(text.size()) + " characters long; the field holds " +
              std::to_string(p.var.size);
        return false;
      }
      std::memcpy(p.var.p, text.data(), text.size());
      // Text is padded with blanks and has no terminator; a value of full width leaves nothing to
      // pad.
      std::memset(static_cast<char*>(p.var.p) + text.size(), ' ', p.var.size - text.size());
      return true;
    }
    case Shape::kChoice: {
      const std::string_view choice = values::trim(v);
      if (choice.empty()) return true;  // a choice never made
      // Only the cell's letters are raised for the comparison, so the form's choice texts must
      // themselves be in capitals to match.
      for (const screen::ChoiceItem& item : p.on_form->items)
        if (choice.size() == std::strlen(item.text) &&
            std::equal(choice.begin(), choice.end(), item.text,
                       [](char a, char b) { return values::upper(a) == b; })) {
          std::memset(p.var.p, ' ', p.var.size);
          std::memcpy(p.var.p, item.text, std::strlen(item.text));
          return true;
        }
      return wrong(p.expected);
    }
    default:
      break;
  }
  // Numbers, dates and times.
  v = values::trim(v);
  // A blank camper number stays zero, which Import::decide takes as the request for the next free
  // one.
  if (v.empty()) return true;  // never entered: blank or zero
  std::int64_t n = 0;
  switch (p.shape) {
    case Shape::kNumber:
      if (!values::plain_number(v, p.digits, n)) return wrong(p.expected);
      break;
    case Shape::kAmount:
      if (!values::amount(v, p.digits, n)) return wrong(p.expected);
      break;
    case Shape::kZip:
      if (!values::zip(v, n)) return wrong(p.expected);
      break;
    case Shape::kPhone:
      if (!values::phone(v, n)) return wrong(p.expected);
      break;
    case Shape::kCamperNumber:
      if (!values::plain_number(v, 3, n)) return wrong(p.expected);
      break;
    case Shape::kDate: {
      int y = 0, m = 0, d = 0;
      // The range is exactly one hundred years, so the two digits kept name one year: 69 is 1969
      // and 68 is 2068.
      if (!values::date(v, y, m, d) || y < 1969 || y > 2068) return wrong(p.expected);
      // 2005-03-09 gives 5 * 10000 + 3 * 100 + 9 = 50309.
      n = (y % 100) * 10000 + m * 100 + d;  // yymmdd, as the date picture holds it
      break;
    }
    case Shape::kTime: {
      int h = 0, m = 0;
      if (!values::time(v, h, m)) return wrong(p.expected);
      n = h * 100 + m;  // hhmm, as the time picture holds it
      break;
    }
    default:
      return true;
  }
  if (p.var.type == screen::VarType::kNumber) {
    p.var.set_number(p.var.p, n);
  } else {
    // A date or time the record keeps as the text of its picture's digits.
    char digits[16];
    // The padding restores zeros the number lost: 50309 becomes "050309", and five past midnight,
    // 5, becomes "0005".
    std::snprintf(digits, sizeof digits, "%0*lld", p.shape == Shape::kDate ? 6 : 4,
                  static_cast<long long>(n));
    std::memcpy(p.var.p, digits, std::min<std::size_t>(p.var.size, std::strlen(digits)));
  }
  return true;
}

// Reads the record buffer and not the cell, so it shows the value as stored, capitals included,
// and must follow value().
std::string shown_value(const FieldPlan& p) {
  if (p.var.type == screen::VarType::kNumber) {
    const std::int64_t n = p.var.get_number(p.var.p);
    return p.on_form ? screen::format_number(p.on_form->picture, n) : std::to_string(n);
  }
  std::string text(static_cast<const char*>(p.var.p), p.var.size);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return in_quotes(screen::cp437_to_utf8(text));
}

}  // namespace app::importer
