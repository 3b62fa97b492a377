// The names the program's data gives as string literals in its sources:
// procedures that menus, tables, forms and selection windows call by name,
// and help identifiers of screens and fields.
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace app_test {

// Every distinct literal `"NAME"` assigned to one of the members, with the
// first file that names it.
inline std::map<std::string, std::string> names_in_sources(const std::set<std::string>& members) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> found;
  std::string alternatives;
  for (const std::string& m : members) alternatives += (alternatives.empty() ? "" : "|") + m;
  const std::regex pattern("\\.(" + alternatives + ")\\s*=\\s*\"([^\"]*)\"");
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(HOLLOW_SOURCE_DIR) / "src")) {
    const std::string ext = entry.path().extension().string();
    if (ext != ".cpp" && ext != ".h") continue;
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    for (std::sregex_iterator it(s.begin(), s.end(), pattern), end; it != end; ++it)
      found.emplace((*it)[2].str(), fs::relative(entry.path(), HOLLOW_SOURCE_DIR).string());
  }
  return found;
}

// Names of procedures called by name: menu items, a table's form, a form's
// lookup tables, a selection window's lookup and report.
inline std::map<std::string, std::string> called_procedures() {
  return names_in_sources({"calls", "form", "table", "lookup", "report"});
}

inline std::map<std::string, std::string> help_ids() { return names_in_sources({"help"}); }

}  // namespace app_test
