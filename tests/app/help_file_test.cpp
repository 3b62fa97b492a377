// HOLLOW.HLP as shipped: well-formed, every topic the screens name present,
// every line within the help window's 76 columns, and topics that name what
// their screens have.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <cctype>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/source_names.h"
#include "menus/menus.h"
#include "screen/keys.h"
#include "screen/memory_terminal.h"
#include "screen/state.h"
#include "support/screen_expect.h"
#include "support/files.h"

namespace {

struct HelpFile {
  std::map<std::string, std::vector<std::string>> topics;
  std::vector<std::string> faults;
};

// Code points in a UTF-8 line, or -1 when the bytes are not valid UTF-8.
int utf8_columns(const std::string& line) {
  int n = 0;
  for (std::size_t i = 0; i < line.size();) {
    const unsigned char c = static_cast<unsigned char>(line[i]);
    int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
    if (extra < 0 || i + extra + 1 > line.size()) return -1;
    for (int k = 1; k <= extra; ++k)
      if ((static_cast<unsigned char>(line[i + k]) & 0xC0) != 0x80) return -1;
    i += extra + 1;
    ++n;
  }
  return n;
}

HelpFile read_help(const std::string& text) {
  HelpFile help;
  std::istringstream in(text);
  std::string line;
  std::string topic;
  std::set<std::string> keys;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    const std::string where = "line " + std::to_string(number);
    if (!line.empty() && line.back() == '\r') help.faults.push_back(where + ": CR line end");
    if (line.find('\t') != std::string::npos) help.faults.push_back(where + ": tab");
    const int cols = utf8_columns(line);
    if (cols < 0) help.faults.push_back(where + ": not UTF-8");
    if (cols > 76) help.faults.push_back(where + ": " + std::to_string(cols) + " columns");
    if (line.starts_with("@")) {
      topic = line.substr(1);
      if (topic.empty() || topic.find(' ') != std::string::npos)
        help.faults.push_back(where + ": bad topic name '" + topic + "'");
      // The program tells topics apart by their first 8 characters, in
      // either letter case.
      std::string key = topic.substr(0, 8);
      for (char& ch : key) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      if (!keys.insert(key).second) help.faults.push_back(where + ": topic " + key + " twice");
      help.topics[topic];
    } else if (topic.empty()) {
      if (!line.empty() && !line.starts_with("#"))
        help.faults.push_back(where + ": text before the first topic");
    } else {
      help.topics[topic].push_back(line);
    }
  }
  return help;
}

HelpFile shipped_help() {
  std::ifstream in(std::filesystem::path(HOLLOW_SOURCE_DIR) / "data" / "HOLLOW.HLP", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return read_help(text.str());
}

// A topic's text with every run of blanks and line ends as one blank, so
// that a name wrapped over two lines is still found.
std::string flowing(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) {
    std::istringstream words(line);
    for (std::string word; words >> word;) all += (all.empty() ? "" : " ") + word;
  }
  return all;
}

TEST(HelpFile, ReaderFindsTheFaultsItLooksFor) {
  const HelpFile help = read_help(
      "# comment\nstray\n@ONE\ntext\n@one\n@BAD NAME\n@LONGNAME1\n@LONGNAME2\n" + std::string(77, 'x') + "\n\xC3(\n");
  EXPECT_EQ(help.faults.size(), 6u) << ::testing::PrintToString(help.faults);
  EXPECT_EQ(utf8_columns("\xE2\x95\x94\xE2\x95\x90"), 2);
  EXPECT_EQ(utf8_columns("\xE2\x95"), -1);
}

TEST(HelpFile, ShippedFileIsWellFormedAndHasEveryTopic) {
  const std::filesystem::path file = std::filesystem::path(HOLLOW_SOURCE_DIR) / "data" / "HOLLOW.HLP";
  ASSERT_TRUE(std::filesystem::is_regular_file(file)) << "data/HOLLOW.HLP missing";
  const std::string text = testing_support::read_file(file);
  const HelpFile help = read_help(text);
  for (const std::string& fault : help.faults) ADD_FAILURE() << fault;

  // The screens' own topics, then the fields of the forms, and every id any
  // screen or field of the program names.
  std::set<std::string> needed = {
      "TOP", "FILES", "REPORT", "CAMREP", "STFREP", "MEDREP", "TABLES", "TABLE", "PACKLUP",
      "DISTADD",
      // camper application
      "NAME", "PACKNUM", "DEN", "ADDRESS", "PHONE", "RANK", "PAID", "AGE", "TSHIRT", "MED",
      "DIET", "RELIGION", "RECIEVED", "SCHEDULE", "CAMPSITE",
      // staff
      "STFNAME", "STFADDRESS", "STFPHONE", "STAFFPOS", "STFACTIVITY", "STFCAMPSITE", "CURCERT",
      "TITLE", "STFPAID", "NOTES", "UNIT",
      // packs, schedules, districts, den shelters, positions, activities
      "PACKLST", "DISTRICT", "CONTACT", "DATETIME", "SCHEDNUM", "NOTEACTI", "ACTIVNAM",
      "ACTNAME", "LOCATION", "DISTLST", "CAMPADD", "POSITION", "CERTIFIE", "NAMERTIT", "FLAG",
      "COUNSELO"};
  const auto used = app_test::help_ids();
  ASSERT_TRUE(used.count("TABLES") && used.count("NAME"));  // the scan finds the ids
  for (const auto& [id, file] : used) needed.insert(id);
  for (const std::string& id : needed) {
    auto it = help.topics.find(id);
    if (it == help.topics.end()) {
      ADD_FAILURE() << "no topic " << id;
      continue;
    }
    bool has_text = false;
    for (const std::string& line : it->second)
      if (line.find_first_not_of(' ') != std::string::npos) has_text = true;
    EXPECT_TRUE(has_text) << "topic " << id << " is empty";
  }
}

// Ctrl+Enter and Ctrl+Esc do not reach the program from many terminals:
// every topic that names one of them names its stand-in as well.
TEST(HelpFile, TopicsThatNameCtrlEnterOrCtrlEscNameF2OrF3) {
  const std::filesystem::path file = std::filesystem::path(HOLLOW_SOURCE_DIR) / "data" / "HOLLOW.HLP";
  ASSERT_TRUE(std::filesystem::is_regular_file(file)) << "data/HOLLOW.HLP missing";
  const std::string text = testing_support::read_file(file);
  int naming = 0;
  for (const auto& [topic, lines] : read_help(text).topics) {
    std::string all;
    for (const std::string& line : lines) all += line + "\n";
    for (const auto& [key, stand_in] : {std::pair{"Ctrl+Enter", "F2"}, std::pair{"Ctrl+Esc", "F3"}}) {
      if (all.find(key) == std::string::npos) continue;
      ++naming;
      EXPECT_NE(all.find(stand_in), std::string::npos) << "topic " << topic << " names " << key;
    }
  }
  EXPECT_GT(naming, 0);  // the search finds the keys at all
}

}  // namespace

namespace {

// Looks at the first screen a procedure waits on, then leaves it with Esc:
// the help identifier of the window and the items of its menu field.
class FirstScreen : public screen::MemoryTerminal {
 public:
  int read_key() override {
    if (const screen::Window::Impl* w = screen::top_window(); w != nullptr && help.empty()) {
      help = w->def->help != nullptr ? w->def->help : "";
      for (const screen::FieldDef& f : w->def->fields)
        for (const screen::ChoiceItem& item : f.items) items.push_back(flowing({item.text}));
    }
    return screen::key::kEsc;
  }
  std::string help;
  std::vector<std::string> items;
};

// Every menu's topic names each of the menu's items as the menu shows it.
TEST(HelpFile, EveryMenuTopicNamesEachOfItsItems) {
  const HelpFile help = shipped_help();
  const std::pair<const char*, void (*)()> menus[] = {
      {"TOP", menus::TOP},           {"FILES1", menus::FILES1},       {"REPORTS1", menus::REPORTS1},
      {"CAMPREP", menus::CAMPREP},   {"STAFFREP1", menus::STAFFREP1}, {"MEDREPSEL", menus::MEDREPSEL},
  };
  for (const auto& [name, menu] : menus) {
    SCOPED_TRACE(name);
    testing_support::ScreenSession session;
    FirstScreen first;
    screen::install(&first);
    testing_support::run_procedure(menu);
    screen::install(&session.term);
    ASSERT_FALSE(first.items.empty()) << "no menu items seen";
    const auto topic = help.topics.find(first.help);
    ASSERT_NE(topic, help.topics.end()) << "no topic " << first.help;
    const std::string text = flowing(topic->second);
    for (const std::string& item : first.items)
      EXPECT_NE(text.find(item), std::string::npos) << "topic " << first.help << " leaves out \"" << item << "\"";
  }
}

// Every list that runs on the browse engine finds by typing, so its topic
// says what typing does: the list opens at the first record that starts
// with what was typed.
TEST(HelpFile, EveryBrowseTableTopicSaysTypingFinds) {
  namespace fs = std::filesystem;
  const HelpFile help = shipped_help();
  const std::regex help_id("\\.help\\s*=\\s*\"([^\"]*)\"");
  std::set<std::string> ids;
  for (const auto& entry : fs::directory_iterator(fs::path(HOLLOW_SOURCE_DIR) / "src" / "tables")) {
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    if (s.find(" browse(k") == std::string::npos) continue;  // not a table of the browse engine
    for (std::sregex_iterator it(s.begin(), s.end(), help_id), end; it != end; ++it) ids.insert((*it)[1].str());
  }
  ASSERT_TRUE(ids.count("TABLES") && ids.count("TABLE"));  // the scan finds the tables
  for (const std::string& id : ids) {
    const auto topic = help.topics.find(id);
    ASSERT_NE(topic, help.topics.end()) << "no topic " << id;
    const std::string text = flowing(topic->second);
    EXPECT_TRUE(text.find("type") != std::string::npos && text.find("opens at the first") != std::string::npos)
        << "topic " << id << " does not say that typing finds";
  }
}

}  // namespace
