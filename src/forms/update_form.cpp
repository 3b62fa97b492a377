#include "forms/update_form.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "screen/keys.h"
#include "screen/procedures.h"
#include "screen/services.h"
#include "screen/window.h"
#include "store/shared.h"

namespace forms {

namespace {

namespace key = screen::key;
namespace action = store::action;
using store::WRK;

// Letters a to z as A to Z, the folding of the keys.
char fold(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Whether a text field shorter than the looked-up key field holds the first
// characters of a key value of the looked-up file (whose key field holds the
// field's value, padded), blanks included, as a name cut to the field's
// length (on a blank, too) holds them: the first entry not below the value
// is read. When it is not, the
// looked-up buffer is put back as the failed read left it, holding the value
// the lookup table starts at.
bool begins_a_key_value(const screen::Var& field, const LookupDef& lookup) {
  const char* value = static_cast<const char*>(field.p);
  if (field.type != screen::VarType::kText || field.size == 0 ||
      field.size >= lookup.key_field.size)
    return false;
  store::File& file = *lookup.file;
  const std::string kept(reinterpret_cast<const char*>(file.buffer()), file.record_length());
  file.set_order(*lookup.key, store::kFromBuffer);
  file.next();
  bool begins = store::error_code() == store::err::kOk;
  const char* found = static_cast<const char*>(lookup.key_field.p);
  for (std::size_t i = 0; begins && i < field.size; ++i)
    if (fold(found[i]) != fold(value[i])) begins = false;
  if (!begins) std::memcpy(file.buffer(), kept.data(), kept.size());
  return begins;
}



enum class Outcome {
  kPass,  // go on with the next field of the range
  kFail,  // beep, the field is the next to edit, the rest of the range is skipped
  kEnd,   // the form returns
};

// One call of a form: the open window and what the form keeps while it runs.
class FormRun {
 public:
  explicit FormRun(const FormDef& form)
      : form_(form),
        file_(*form.file),
        window_(form.screen),
        fields_(static_cast<int>(form.screen.fields.size())),
        write_field_(fields_ - 1),
        delete_field_(fields_) {}

  void run();

 private:
  void show_message();
  void set_action_message();
  Outcome check(int field);
  Outcome start_check();
  Outcome required_check(int field);
  Outcome lookup_check(int field, const CheckDef& check);
  Outcome unique_check(int field, const CheckDef& check);
  Outcome write_check();
  Outcome delete_check();
  bool back_on_current_record();

  const FormDef& form_;
  store::File& file_;
  screen::Window window_;
  const int fields_;
  const int write_field_;
  const int delete_field_;
  store::Position saved_position_ = 0;
  int key_ = 0;                   // the key that ended the last input
  bool delete_confirmed_ = false; // Enter or Ctrl+Enter on the delete field
};

void FormRun::run() {
  window_.cursor_off();
  saved_position_ = WRK.ACTION == action::kAdd ? 0 : file_.position();

  for (;;) {
    show_message();
    screen::alert_clear();
    screen::alert(key::kCtrlEnter);
    screen::alert(key::kCtrlEsc);
    const int completed = window_.accept();
    // Kept here: a lookup table called during the pass reads keys of its own.
    key_ = screen::last_key();
    if (key_ == key::kCtrlEsc) return;
    set_action_message();

    int range_end = completed;
    if (key_ == key::kCtrlEnter) {
      window_.update();
      range_end = fields_;
    }
    for (int field = completed; field <= range_end; ++field) {
      const Outcome outcome = check(field);
      if (outcome == Outcome::kEnd) return;
      if (outcome == Outcome::kFail) {
        screen::beep();
        window_.select(field);
        break;
      }
    }
  }
}

void FormRun::show_message() {
  WRK.MESSAGE.set(screen::centre(WRK.MESSAGE.view(), kMessageWidth));
  window_.show(kMessageRow, form_.message_col, WRK.MESSAGE.view(), kMessageAttr);
}

void FormRun::set_action_message() {
  switch (WRK.ACTION) {
    case action::kAdd:
      WRK.MESSAGE.set("Record will be Added");
      break;
    case action::kChange:
      WRK.MESSAGE.set("Record will be Changed");
      break;
    case action::kDelete:
      WRK.MESSAGE.set("Press Enter to Delete");
      break;
    default:
      break;
  }
}

Outcome FormRun::check(int field) {
  const CheckDef& check = form_.checks[static_cast<std::size_t>(field - 1)];
  switch (check.kind) {
    case CheckKind::kNone:
      return Outcome::kPass;
    case CheckKind::kStart:
      return start_check();
    case CheckKind::kRequired:
      return required_check(field);
    case CheckKind::kLookupAlways:
    case CheckKind::kLookupWhenNotBlank:
      return lookup_check(field, check);
    case CheckKind::kUniqueKey:
      return unique_check(field, check);
    case CheckKind::kWrite:
      return write_check();
    case CheckKind::kDelete:
      return delete_check();
  }
  return Outcome::kPass;
}

Outcome FormRun::start_check() {
  if (key_ == key::kEsc) return Outcome::kEnd;
  if (WRK.ACTION == action::kDelete) window_.select(delete_field_);
  return Outcome::kPass;
}

Outcome FormRun::required_check(int field) {
  const screen::FieldDef& def = form_.screen.fields[static_cast<std::size_t>(field - 1)];
  return is_blank(def.var) ? Outcome::kFail : Outcome::kPass;
}

// The lookup contract: the value goes into the looked-up file's key field; a
// value on file passes as typed; otherwise the table is offered, and a pick
// replaces the value. Leaving the table without a pick keeps the typed value
// and makes this field the next to edit, but the pass goes on.
Outcome FormRun::lookup_check(int field, const CheckDef& check) {
  const screen::FieldDef& def = form_.screen.fields[static_cast<std::size_t>(field - 1)];
  const LookupDef& lookup = *check.lookup;
  if (check.kind == CheckKind::kLookupWhenNotBlank && is_blank(def.var)) return Outcome::kPass;

  copy_value(def.var, lookup.key_field);
  lookup.file->get(*lookup.key);
  if (store::error_code() == store::err::kOk) return Outcome::kPass;
  if (lookup.prefix_when_full && begins_a_key_value(def.var, lookup)) return Outcome::kPass;

  const std::int16_t kept = WRK.ACTION;
  WRK.ACTION = action::kLookup;
  screen::call(lookup.table);
  const bool picked = WRK.ACTION == action::kDone;
  WRK.ACTION = kept;
  if (picked) {
    copy_value(lookup.key_field, def.var);
    window_.display(field);
  } else {
    window_.select(field);
  }
  return Outcome::kPass;
}

// Required, then the key value may belong to no record but the one being
// changed. The probe moves the file's current record and fills the buffer,
// so both are put back: the record at the saved position is read again (none
// when adding) and the screen contents are copied over it.
Outcome FormRun::unique_check(int field, const CheckDef& check) {
  if (required_check(field) == Outcome::kFail) return Outcome::kFail;

  file_.get(*check.unique);
  const bool duplicate =
      store::error_code() == store::err::kOk && file_.position() != saved_position_;
  if (duplicate) file_.clear();
  if (saved_position_ != 0) file_.get(saved_position_);
  window_.update();
  if (!duplicate) return Outcome::kPass;
  WRK.MESSAGE.set("CREATES DUPLICATE KEY");
  return Outcome::kFail;
}

// A change or a delete works on the record the caller read. Should anything
// have read this file since the form started, that record is made current
// again, keeping the buffer as the user left it, so that no other record is
// ever rewritten or deleted.
bool FormRun::back_on_current_record() {
  if (saved_position_ == 0 || file_.position() == saved_position_) return true;
  const std::size_t length = file_.record_length();
  std::string kept(reinterpret_cast<const char*>(file_.buffer()), length);
  file_.get(saved_position_);
  const bool ok = store::error_code() == store::err::kOk;
  std::memcpy(file_.buffer(), kept.data(), length);
  return ok;
}

Outcome FormRun::write_check() {
  // The delete field backs out to the start field, so input should never
  // arrive here backwards; should it (Esc or Up), or in delete mode without
  // the confirmation, it counts as arriving on the start field and nothing
  // is written.
  if (key_ == key::kEsc || key_ == key::kUp ||
      (WRK.ACTION == action::kDelete && !delete_confirmed_))
    return start_check();

  switch (WRK.ACTION) {
    case action::kAdd:
      file_.add();
      // Once only: a free value the form's own hook found cannot clash.
      if (store::error_code() == store::err::kDuplicateKey &&
          form_.renumber_on_duplicate != nullptr && form_.renumber_on_duplicate())
        file_.add();
      break;
    case action::kChange:
      if (back_on_current_record()) file_.put();
      break;
    case action::kDelete:
      if (back_on_current_record()) file_.remove();
      break;
    default:
      return Outcome::kEnd;  // not a request this form carries out
  }
  if (store::error_code() != store::err::kOk) {
    // Nothing was written: the request code stays, so the caller does not
    // take the failed request for a written record.
    const std::string text = store::error_text();
    screen::stop_message(text);
    return Outcome::kEnd;
  }
  WRK.ACTION = action::kDone;
  return Outcome::kEnd;
}

Outcome FormRun::delete_check() {
  if (key_ != key::kEnter && key_ != key::kCtrlEnter) return Outcome::kFail;
  delete_confirmed_ = true;
  window_.select(write_field_);
  return Outcome::kPass;
}

}  // namespace

void copy_value(const screen::Var& from, const screen::Var& to) {
  if (from.type == screen::VarType::kNumber && to.type == screen::VarType::kNumber) {
    to.set_number(to.p, from.get_number(from.p));
  } else if (from.type == screen::VarType::kText && to.type == screen::VarType::kText) {
    const std::size_t n = from.size < to.size ? from.size : to.size;
    std::memmove(to.p, from.p, n);
    std::memset(static_cast<char*>(to.p) + n, ' ', to.size - n);
  }
}

bool is_blank(const screen::Var& var) {
  switch (var.type) {
    case screen::VarType::kNumber:
      return var.get_number(var.p) == 0;
    case screen::VarType::kText: {
      const char* bytes = static_cast<const char*>(var.p);
      for (std::size_t i = 0; i < var.size; ++i)
        if (bytes[i] != ' ') return false;
      return true;
    }
    case screen::VarType::kNone:
      break;
  }
  return true;
}

std::int64_t yymmdd_of_date(std::int64_t date_number) {
  if (date_number <= 0) return 0;
  return std::stoll(store::date_to_yymmdd(date_number));
}

std::int64_t date_of_yymmdd(std::int64_t yymmdd) {
  if (yymmdd <= 0 || yymmdd > 999999) return 0;
  char text[8];
  std::snprintf(text, sizeof text, "%06lld", static_cast<long long>(yymmdd));
  return store::date_from_yymmdd(text);
}

void run_form(const FormDef& form) {
  FormRun run(form);
  run.run();
}

}  // namespace forms
