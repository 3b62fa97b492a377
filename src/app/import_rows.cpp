// The passes of `hollowfield import` over a CSV file: its header, and each
// row built into its file's record, checked against its form, the look-ups
// and the unique keys, and added or passed over.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "app/csv.h"
#include "app/import_run.h"
#include "app/import_values.h"
#include "forms/form_defs.h"
#include "store/schema.h"
#include "store/store.h"

namespace app::importer {

using forms::CheckKind;
using store::schema::FileDef;
using store::schema::KeyDef;

namespace {

// What a key's value is called in a message.
struct KeyName {
  store::Key* key;
  const char* what;
};
const KeyName kKeyNames[] = {
    {&store::PAC_PACKNUM, "pack"},         {&store::SCH_NUMERIC, "schedule"},
    {&store::CMP_ALPHA, "den shelter"},    {&store::POS_ALPHA, "position"},
    {&store::GEN_ALPHA, "activity"},       {&store::GEN_LOC, "location"},
    {&store::DIS_ALPHA, "district"},       {&store::CPR_REGNUM, "registration number"},
};

const char* name_of(const store::Key& key) {
  for (const KeyName& k : kKeyNames)
    if (k.key == &key) return k.what;
  return key.name();
}

}  // namespace

// ---- Reading a CSV file ----

bool Import::read_header(CsvFile& f, csv::Reader& reader, bool tell) {
  const FileDef& def = store::schema::file_def(f.file->index());
  std::vector<std::string> names;
  if (!reader.next(names)) {
    if (!tell) return false;
    if (!reader.error().empty()) error(f, reader.line(), "", reader.error());
    else error(f, 1, "", "is empty: its first row must name the fields (a template: hollowfield "
                         "import --template " + std::string(f.file->name()) + ")");
    return false;
  }
  f.columns.assign(names.size(), -1);
  f.present.assign(def.field_count, false);
  bool ok = true;
  auto wrong = [&](const std::string& what) {
    if (tell) error(f, reader.line(), "", what);
    ok = false;
  };
  for (std::size_t c = 0; c < names.size(); ++c) {
    const std::string name = upper(values::trim(names[c]));
    int field = -1;
    for (int i = 0; i < def.field_count; ++i)
      if (name == csv::column_name(def, i)) field = i;
    if (name.empty()) {
      wrong("column " + std::to_string(c + 1) + " has no name");
    } else if (field < 0) {
      std::string all;
      for (int i = 0; i < def.field_count; ++i) all += (i ? ", " : "") + csv::column_name(def, i);
      wrong(in_quotes(values::trim(names[c])) + " is not a field of " + f.file->name() +
            "; its fields are " + all);
    } else if (f.present[field]) {
      wrong(csv::column_name(def, field) + " names two columns");
    } else {
      f.columns[c] = field;
      f.present[field] = true;
    }
  }
  return ok;
}

// One pass over a CSV file. The claims pass only finds which registration
// numbers the camper rows give; the check pass tells every error; the
// write pass adds the new records.
void Import::pass(CsvFile& f, Pass pass) {
  std::ifstream in(f.path, std::ios::binary);
  if (!in) {
    if (pass == Pass::kCheck) error(f.path.string(), "cannot be read");
    f.readable = false;
    return;
  }
  csv::Reader reader(in);
  f.readable = read_header(f, reader, pass == Pass::kCheck);
  if (!f.readable) {
    if (pass == Pass::kCheck) unknown_[f.file->index()] = true;
    return;
  }
  for (auto& c : f.same) c.second.seen = 0;
  f.next_number = f.highest + 1;
  std::vector<std::string> fields;
  while (reader.next(fields)) {
    if (std::all_of(fields.begin(), fields.end(), [](const std::string& s) { return s.empty(); }))
      continue;  // a blank line, or a row of empty cells
    if (!row(f, fields, reader.line(), pass) && pass == Pass::kWrite) return;
    if (pass != Pass::kClaims) {
      ++rows_done_;
      progress_.update(pass == Pass::kCheck ? "checked" : "imported", rows_done_,
                       pass == Pass::kWrite ? rows_total_ : 0);
    }
  }
  if (!reader.error().empty() && pass == Pass::kCheck) {
    error(f, reader.line(), "", reader.error());
    f.readable = false;
    unknown_[f.file->index()] = true;
  }
  if (pass == Pass::kCheck) f.checksum = reader.checksum();
}

// Builds a row's record in the file's buffer; every value that breaks its
// form's rules is told (when `tell`) and marked in `failed`.
bool Import::build(CsvFile& f, const std::vector<std::string>& fields, int line, bool tell,
                   std::vector<bool>& failed) {
  const FileDef& def = store::schema::file_def(f.file->index());
  store::schema::clear_record(def, f.file->buffer());
  failed.assign(def.field_count, false);
  bool ok = true;
  if (fields.size() != f.columns.size()) {
    if (tell)
      error(f, line, "", "has " + std::to_string(fields.size()) + " fields where the header names " +
                             std::to_string(f.columns.size()));
    failed.assign(def.field_count, true);
    return false;
  }
  std::string why;
  for (std::size_t c = 0; c < fields.size(); ++c) {
    const int field = f.columns[c];
    FieldPlan& p = f.plans[field];
    if (!value(p, fields[c], why, scratch_)) {
      if (tell) error(f, line, p.name, why);
      failed[field] = true;
      ok = false;
    }
  }
  // Required fields, whether a column gave them or not.
  for (int i = 0; i < def.field_count; ++i) {
    const FieldPlan& p = f.plans[i];
    const bool required = p.check.kind == CheckKind::kRequired || p.check.kind == CheckKind::kUniqueKey;
    if (!required || failed[i] || !forms::is_blank(p.var)) continue;
    if (tell) error(f, line, p.name, f.present[i] ? "must be filled in" : "must be filled in, and the file has no such column");
    failed[i] = true;
    ok = false;
  }
  return ok;
}

// Each look-up of the form: a value that must name a record of another file
// names one on file or in the import, letter case ignored as the keys do. A
// pack's district is on file when a district's first twelve characters are
// the field's, blanks included, as the pack form takes it: a name cut on a
// blank ("South Hills " of "South Hills District") as well as a full one.
void Import::check_lookups(CsvFile& f, int line, const std::vector<bool>& failed) {
  for (std::size_t i = 0; i < f.plans.size(); ++i) {
    const FieldPlan& p = f.plans[i];
    const bool looks_up = p.check.kind == CheckKind::kLookupAlways ||
                          p.check.kind == CheckKind::kLookupWhenNotBlank;
    if (!looks_up || failed[i]) continue;
    if (p.check.kind == CheckKind::kLookupWhenNotBlank && forms::is_blank(p.var)) continue;
    const forms::LookupDef& lookup = *p.check.lookup;
    const int file = lookup.file->index();
    const int key = lookup.key->index();
    if (unknown_[file]) continue;
    const FileDef& def = store::schema::file_def(file);
    store::schema::clear_record(def, lookup.file->buffer());
    forms::copy_value(p.var, lookup.key_field);
    const std::string value = key_value(def, def.keys[key], lookup.file->buffer());
    const std::set<std::string>& known = known_[file][key];
    if (known.count(value)) continue;
    if (lookup.prefix_when_full && p.var.type == screen::VarType::kText &&
        p.var.size < lookup.key_field.size) {
      const std::string begins = value.substr(0, p.var.size);
      auto it = known.lower_bound(begins);
      if (it != known.end() && it->compare(0, begins.size(), begins) == 0) continue;
    }
    error(f, line, p.name, std::string(name_of(*lookup.key)) + " " + shown_value(p) + " is not on file");
  }
}

// Every unique key of the file against the records on file and the rows
// before. `on_file`: the row's key value is on file, with an equal record.
bool Import::check_unique(CsvFile& f, int line, const std::vector<bool>& failed, bool& on_file) {
  const FileDef& def = store::schema::file_def(f.file->index());
  const unsigned char* record = f.file->buffer();
  on_file = false;
  bool ok = true;
  for (int k = 0; k < def.key_count; ++k) {
    const KeyDef& key = def.keys[k];
    if (!key.unique) continue;
    bool fine = true;
    for (int c = 0; c < key.component_count; ++c) fine = fine && !failed[key.components[c]];
    const FieldPlan& first = f.plans[key.components[0]];
    if (!fine || forms::is_blank(first.var)) continue;  // told, or a camper number to come
    const std::string value = key_value(def, key, record);
    const std::string what = std::string(name_of(f.file->key(k))) + " " + shown_value(first);
    auto held = f.unique_on_file[k].find(value);
    if (held != f.unique_on_file[k].end()) {
      if (std::memcmp(held->second.data(), record, def.length) == 0) {
        on_file = true;
      } else {
        error(f, line, first.name, what + " is on file with other values");
        ok = false;
      }
      continue;
    }
    auto [at, added] = f.unique_lines[k].emplace(value, line);
    if (!added && at->second != line) {
      error(f, line, first.name, what + " is on line " + std::to_string(at->second) + " too");
      ok = false;
    }
  }
  return ok;
}

// The key values of the row that other files look up.
void Import::note_keys(CsvFile& f, const std::vector<bool>& failed) {
  const int i = f.file->index();
  const FileDef& def = store::schema::file_def(i);
  for (int k = 0; k < def.key_count; ++k) {
    if (!wanted_[i][k]) continue;
    bool fine = true;
    for (int c = 0; c < def.keys[k].component_count; ++c) fine = fine && !failed[def.keys[k].components[c]];
    if (fine) known_[i][k].insert(key_value(def, def.keys[k], f.file->buffer()));
  }
}

// Whether a sound row is added or is on file already; a camper row without
// a number is given the next free one here.
bool Import::decide(CsvFile& f, int line, Pass pass, bool unique_on_file, bool& add) {
  const FileDef& def = store::schema::file_def(f.file->index());
  const unsigned char* record = f.file->buffer();
  add = false;
  if (unique_on_file) return true;
  if (is_camper(f)) {
    if (store::CPR.CAMPERNUM.get() != 0) {
      add = true;
      return true;
    }
    auto same = f.same.find(without_number(record, def.length));
    if (same != f.same.end() && ++same->second.seen <= same->second.on_file) return true;
    while (f.next_number <= kMostCampers &&
           (f.number_on_file[f.next_number] || f.number_given[f.next_number]))
      ++f.next_number;
    if (f.next_number > kMostCampers) {
      if (pass == Pass::kCheck)
        error(f, line, "CPR.CAMPERNUM", "no registration number is free after 999");
      return false;
    }
    store::CPR.CAMPERNUM = f.next_number++;
    add = true;
    return true;
  }
  bool has_unique = false;
  for (int k = 0; k < def.key_count; ++k) has_unique = has_unique || def.keys[k].unique;
  if (!has_unique) {
    auto same = f.same.find(std::string(reinterpret_cast<const char*>(record), def.length));
    if (same != f.same.end() && ++same->second.seen <= same->second.on_file) return true;
  }
  add = true;
  return true;
}

// Whether a record equal to the row's is on file under one of the file's
// unique keys.
bool Import::held_equal(CsvFile& f) {
  const FileDef& def = store::schema::file_def(f.file->index());
  const unsigned char* record = f.file->buffer();
  for (int k = 0; k < def.key_count; ++k) {
    if (!def.keys[k].unique || forms::is_blank(f.plans[def.keys[k].components[0]].var)) continue;
    auto held = f.unique_on_file[k].find(key_value(def, def.keys[k], record));
    if (held != f.unique_on_file[k].end() && std::memcmp(held->second.data(), record, def.length) == 0)
      return true;
  }
  return false;
}

// One row in one pass. False when it is wrong (the check pass tells why) or
// cannot be added (the write pass).
bool Import::row(CsvFile& f, const std::vector<std::string>& fields, int line, Pass pass) {
  std::vector<bool> failed;
  bool ok = build(f, fields, line, pass == Pass::kCheck, failed);
  if (pass == Pass::kClaims) {
    // A numbered camper row equal to the camper of that number on file is
    // that camper: it is not there to be matched by a row without number.
    const std::int64_t n = store::CPR.CAMPERNUM.get();
    if (!ok || n < 1 || n > kMostCampers) return ok;
    f.number_given[n] = true;
    if (f.number_on_file[n] && !f.number_claimed[n] && held_equal(f)) {
      f.number_claimed[n] = true;
      const FileDef& def = store::schema::file_def(f.file->index());
      --f.same[without_number(f.file->buffer(), def.length)].on_file;
    }
    return true;
  }
  if (pass == Pass::kWrite && !ok) {
    err_ << "hollowfield: " << f.shown << ":" << line << ": reads otherwise than when it was "
         << "checked; " << f.added << " of its records were added; run the import again\n";
    return false;
  }
  bool on_file = false;
  if (pass == Pass::kCheck) {
    check_lookups(f, line, failed);
    ok = check_unique(f, line, failed, on_file) && ok;
    note_keys(f, failed);
  } else {
    on_file = held_equal(f);
  }
  if (!ok) return false;
  bool add = false;
  if (!decide(f, line, pass, on_file, add)) return false;
  if (!add) {
    ++f.already;
    return true;
  }
  if (pass == Pass::kCheck) {
    ++f.added;
    return true;
  }
  f.file->add();
  if (store::error_code() != store::err::kOk) {
    err_ << "hollowfield: " << f.shown << ":" << line << ": " << f.file->name() << ": "
         << store::error_text() << "; " << f.added << " of its records were added before it; "
         << "run the import again when the cause is mended, to add the rest\n";
    return false;
  }
  ++f.added;
  return true;
}

}  // namespace app::importer
