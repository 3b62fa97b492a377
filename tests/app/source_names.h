// The names the program's data gives as string literals in its sources:
// procedures that menus, tables, forms and selection windows call by name,
// and help identifiers of screens and fields.
#pragma once

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>

#include "support/files.h"

namespace app_test {

// The text of every source file under src/, by its path from the checkout.
inline std::map<std::string, std::string> source_files() {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(HOLLOW_SOURCE_DIR) / "src")) {
    const std::string ext = entry.path().extension().string();
    if (ext != ".cpp" && ext != ".h") continue;
    files.emplace(fs::relative(entry.path(), HOLLOW_SOURCE_DIR).string(),
                  testing_support::read_file(entry.path()));
  }
  return files;
}

// Every distinct literal `"NAME"` assigned to one of the members in one
// source text.
inline std::set<std::string> names_in_text(const std::string& text,
                                           const std::set<std::string>& members) {
  std::string alternatives;
  for (const std::string& m : members) alternatives += (alternatives.empty() ? "" : "|") + m;
  const std::regex pattern("\\.(" + alternatives + ")\\s*=\\s*\"([^\"]*)\"");
  std::set<std::string> found;
  for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it)
    found.insert((*it)[2].str());
  return found;
}

// Every distinct literal `"NAME"` assigned to one of the members, with the
// first file that names it.
inline std::map<std::string, std::string> names_in_sources(const std::set<std::string>& members) {
  std::map<std::string, std::string> found;
  for (const auto& [file, text] : source_files())
    for (const std::string& name : names_in_text(text, members)) found.emplace(name, file);
  return found;
}

// The members that name a procedure called by name: menu items, a table's
// form, a form's lookup tables, a selection window's lookup and report.
inline const std::set<std::string> kCallMembers = {"calls", "form", "table", "lookup", "report"};

// Names of procedures called by name: menu items, a table's form, a form's
// lookup tables, a selection window's lookup and report.
inline std::map<std::string, std::string> called_procedures() {
  return names_in_sources(kCallMembers);
}

inline std::map<std::string, std::string> help_ids() { return names_in_sources({"help"}); }

}  // namespace app_test
