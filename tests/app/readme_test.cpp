// README.TXT, the user's guide the main menu points to: it names no
// command the program does not accept and no key it does not have, and it
// tells of every command and of each stand-in key.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.h"

namespace {

std::string readme() {
  std::ifstream in(std::filesystem::path(HOLLOW_SOURCE_DIR) / "data" / "README.TXT",
                   std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ReadmeTxt, NamesOnlyCommandsTheProgramAccepts) {
  const std::string text = readme();
  ASSERT_FALSE(text.empty());
  std::set<std::string> named;
  // "hollowfield export --raw [FOLDER]": the words after the name up to
  // the first placeholder or the end of the line (not a folder's name, as
  // in share/hollowfield); a word in capitals is a file's name, as in
  // "import --template CAMPER".
  const std::regex command(R"((?:^|[^/A-Za-z])hollowfield((?: +(?:--?[a-z-]+|[a-z]+|[A-Z]+\b))*))");
  for (std::sregex_iterator m(text.begin(), text.end(), command), end; m != end; ++m) {
    std::istringstream words((*m)[1].str());
    std::vector<std::string> args;
    for (std::string w; words >> w;) args.push_back(w);
    const app::CommandLine line = app::parse_command_line(args);
    EXPECT_NE(line.command, app::CommandLine::kUnknown) << "hollowfield" << (*m)[1].str();
    if (!args.empty()) named.insert(args[0]);
  }
  for (const char* c : {"export", "check", "import"}) EXPECT_TRUE(named.count(c)) << c << " is not told";
  EXPECT_NE(text.find("--raw"), std::string::npos);
  EXPECT_NE(text.find("HOLLOW_PRINTER"), std::string::npos);
}

TEST(ReadmeTxt, NamesOnlyKeysTheProgramHas) {
  const std::set<std::string> keys = {
      "F1", "F2", "F3", "F4", "F5", "Shift+F1", "Shift+Tab", "Ctrl+Enter", "Ctrl+Esc",
      "Ctrl+PgUp", "Ctrl+PgDn", "Ctrl+Home", "Ctrl+End", "Ctrl+Q", "Ctrl+C"};
  const std::string text = readme();
  const std::regex key(R"((?:(?:Ctrl|Shift|Alt)\+)+[A-Za-z0-9]+|\bF[0-9]+\b)");
  for (std::sregex_iterator m(text.begin(), text.end(), key), end; m != end; ++m)
    EXPECT_TRUE(keys.count(m->str())) << m->str() << " is not a key of the program";
  for (const char* stand_in : {"F2   for Ctrl+Enter", "F3   for Ctrl+Esc", "F4   for Ctrl+PgUp",
                               "F5   for Ctrl+PgDn"})
    EXPECT_NE(text.find(stand_in), std::string::npos) << stand_in;
}

}  // namespace
