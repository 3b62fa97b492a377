// Help: the file found in the current directory, along PATH, beside the
// program or in its share folder, topics found by identifier, the two
// message boxes, and the help window.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "screen/help_search.h"
#include "screen/keys.h"
#include "screen/screen_def.h"
#include "screen/services.h"
#include "screen/window.h"
#include "support/screen_expect.h"
#include "support/temp_dir.h"

namespace {

using namespace screen;
using testing_support::attr_run;
using testing_support::rows_are;
using testing_support::ScreenTest;
using testing_support::text_at;
namespace k = screen::key;
namespace fs = std::filesystem;

// A fresh folder made the current directory, with PATH set to `path` (or
// left alone), both put back afterwards.
class HelpTest : public ScreenTest {
 protected:
  // Sets up in an order that matters: the old directory and PATH are saved before either is
  // changed, and the tests run in a subfolder so that files they put elsewhere under dir_ are not
  // in the current directory. PATH then names a folder that is not created, so a help file on the
  // real PATH cannot be picked up.
  void SetUp() override {
    old_cwd_ = fs::current_path();
    fs::create_directories(dir_ / "work");
    fs::current_path(dir_ / "work");
    // The value is copied into a string because a later setenv may invalidate the pointer getenv
    // returned. An unset PATH leaves old_path_ empty.
    if (const char* p = std::getenv("PATH")) old_path_ = p;
    ::setenv("PATH", (dir_ / "none").c_str(), 1);
    help_file("HOLLOW.HLP");
  }
  // The current directory must move out of the temporary folder before temp_ is destroyed, which
  // happens after this runs.
  void TearDown() override {
    fs::current_path(old_cwd_);
    if (old_path_) ::setenv("PATH", old_path_->c_str(), 1);
  }
  // A bare name has no parent path and lands in the current directory; otherwise missing folders
  // are made first. Binary mode keeps the CR LF endings in kTopics, and the temporary stream
  // closes at the end of the statement, so the text is on disk before help is asked for.
  void write(const fs::path& file, const std::string& text) {
    if (file.has_parent_path()) fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }
  testing_support::TempDir temp_;  // removed after TearDown puts the directory back
  // Bound to temp_.path(), so temp_ has to stay declared above it: members are initialised in
  // declaration order.
  const fs::path& dir_ = temp_.path();
  fs::path old_cwd_;
  std::optional<std::string> old_path_;
};

constexpr ChoiceItem kItems[] = {
    {.row = 12, .col = 35, .text = " Applications ", .attr = 0x1F, .hilite = 0x0F},
    {.row = 14, .col = 38, .text = " Staff ", .attr = 0x1F, .hilite = 0x0F},
};
// Field numbers count from 1. The two choice fields differ in their help identifier alone: the
// second has none and falls back to the screen's TOP, while the third names FIELD.
constexpr FieldDef kFields[] = {
    {.kind = FieldKind::kHidden, .row = 21, .col = 57},
    {.kind = FieldKind::kChoice, .row = 21, .col = 57, .items = kItems, .wrap = true},
    {.kind = FieldKind::kChoice, .row = 21, .col = 57, .help = "FIELD", .items = kItems, .wrap = true},
};
constexpr ScreenDef kMenu{.attr = 0x1E, .help = "TOP", .fields = kFields};

// Packs the parsing cases into one text: lines ahead of the first topic, a # line inside a topic,
// an empty line, a lower-case heading ended by CR LF, a tab, an identifier of nine characters, and
// characters of more than one byte.
const std::string kTopics =
    "# Comment lines before the first topic\n"
    "#@TOP is not a topic here\n"
    "@TOP\n"
    "Main menu help\n"
    "# shown: inside a topic\n"
    "\n"
    "@field\r\n"
    "Help of the field\tafter a tab\r\n"
    "@LONGNAME1\n"
    "Eight characters count\n"
    "@UTF\n"
    "Größe ╔═╗ ½\n";

using testing_support::same_cells;

// Four keys give four recorded waits, so the first accept, on the hidden field, waits for no key.
// Wait 1 is the menu after Down, wait 2 the box after F1, and wait 3 the menu again once 'x' has
// closed the box.
TEST_F(HelpTest, NoHelpFileShowsTheBoxAndReturnsToTheMenu) {
  Window w(kMenu);
  w.accept();
  term.keys({k::kDown, k::kF1, 'x', k::kEnter});
  EXPECT_EQ(w.accept(), 2);
  EXPECT_EQ(w.choice(), 2);  // the highlight was left where it was
  EXPECT_EQ(term.beeps(), 1);
  ASSERT_EQ(term.waits().size(), 4u);
  const Display& box = term.waits()[2];  // waiting for the key that closes it
  std::string top = "╔";
  // With its two corners the border is 40 columns wide, 20 to 59, which is also the length of the
  // attribute run checked below.
  for (int i = 0; i < 38; ++i) top += "═";
  EXPECT_TRUE(text_at(box, 9, 20, top + "╗"));
  EXPECT_TRUE(text_at(box, 10, 20, "║       Help file cannot be found      ║"));
  EXPECT_TRUE(text_at(box, 11, 20, "╚"));
  EXPECT_TRUE(text_at(box, 11, 59, "╝"));
  EXPECT_TRUE(attr_run(box, 10, 20, 40, 0x4F));
  // Compares against the wait after Down rather than the first one, so the restored screen must
  // show the second choice highlighted.
  EXPECT_TRUE(same_cells(term.waits()[3], term.waits()[1]));
}

// The window covers rows 2 to 24, with its text starting at row 3, column 3. Once Esc closes it,
// the menu must match the cells saved before F1.
TEST_F(HelpTest, ScreenTopicFromTheCurrentDirectory) {
  write("HOLLOW.HLP", kTopics);
  Window w(kMenu);
  w.accept();
  term.keys({k::kF1, k::kEsc, k::kEnter});
  w.accept();
  EXPECT_EQ(term.beeps(), 0);
  const Display& help = term.waits()[1];
  EXPECT_TRUE(text_at(help, 2, 1, "╔"));
  EXPECT_TRUE(text_at(help, 3, 1, "║ Main menu help"));
  EXPECT_TRUE(text_at(help, 4, 3, "# shown: inside a topic"));
  // The empty line of the topic keeps its row: a border, 78 spaces and a border make the full 80
  // columns.
  EXPECT_TRUE(rows_are(help, 5, {"║" + std::string(78, ' ') + "║"}));
  EXPECT_TRUE(text_at(help, 24, 1, "╚"));
  EXPECT_TRUE(same_cells(term.waits()[2], term.waits()[0]));
}

TEST_F(HelpTest, FieldTopicBeforeTheScreensAndShiftF1) {
  write("HOLLOW.HLP", kTopics);
  Window w(kMenu);
  w.select(3);
  term.keys({k::kShiftF1, k::kEsc, k::kEnter});
  w.accept();
  // "Help of the field" is 17 characters long, so the tab fills seven columns to reach the next
  // multiple of eight, 24.
  EXPECT_TRUE(text_at(term.waits()[1], 3, 3, "Help of the field       after a tab"));
}

// The help file name was set in SetUp, before this PATH existed, so the lookup has to read PATH
// when help is shown.
TEST_F(HelpTest, FoundAlongPath) {
  write(dir_ / "bin" / "HOLLOW.HLP", kTopics);
  ::setenv("PATH", ((dir_ / "none").string() + ":" + (dir_ / "bin").string()).c_str(), 1);
  term.keys({k::kEsc});
  show_help("TOP");
  EXPECT_EQ(term.beeps(), 0);
  EXPECT_TRUE(text_at(term.waits()[0], 3, 3, "Main menu help"));
}

TEST_F(HelpTest, SearchOrderCurrentFolderPathProgramShare) {
  // The empty entry between the two colons stands for the current directory, which is why the bare
  // name appears twice in the expected list.
  const std::string path = (dir_ / "p1").string() + "::" + (dir_ / "p2").string();
  const HelpPlaces places{.path = path.c_str(),
                          .program_dir = dir_ / "prefix" / "bin",
                          .share_from_program = "../share/hollowfield",
                          .share_dir = dir_ / "built" / "share" / "hollowfield"};
  const fs::path beside = dir_ / "prefix" / "bin" / "HOLLOW.HLP";
  // The candidate built from prefix/bin and ../share/hollowfield must have its ".." folded away,
  // since paths compare element by element.
  const fs::path share = dir_ / "prefix" / "share" / "hollowfield" / "HOLLOW.HLP";
  const fs::path built = dir_ / "built" / "share" / "hollowfield" / "HOLLOW.HLP";
  EXPECT_EQ(help_file_candidates("HOLLOW.HLP", places),
            (std::vector<fs::path>{"HOLLOW.HLP", dir_ / "p1" / "HOLLOW.HLP", "HOLLOW.HLP",
                                   dir_ / "p2" / "HOLLOW.HLP", beside, share, built}));

  // Each place found while it is the first holding the file; a folder of
  // the name is passed over.
  const fs::path files[] = {"HOLLOW.HLP", dir_ / "p2" / "HOLLOW.HLP", beside, share, built};
  for (const fs::path& f : files) write(f, kTopics);
  // This folder stays in place through the whole loop, so a lookup that tested for mere existence
  // would stop at p1.
  fs::create_directories(dir_ / "p1" / "HOLLOW.HLP");
  for (const fs::path& f : files) {
    EXPECT_EQ(find_help_file("HOLLOW.HLP", places), std::optional<fs::path>(f));
    // Removing the file just found makes the next place in the list the first one that holds it.
    fs::remove(f);
  }
  EXPECT_EQ(find_help_file("HOLLOW.HLP", places), std::nullopt);

  // A name with a folder in it is used as it stands; unset PATH and an
  // unknown program folder leave only the places that remain.
  write(built, kTopics);
  EXPECT_EQ(find_help_file("./HOLLOW.HLP", places), std::nullopt);
  // An empty name gives no candidates at all; otherwise the folders themselves would be tried as
  // files.
  EXPECT_EQ(help_file_candidates("", places), std::vector<fs::path>{});
  EXPECT_EQ(help_file_candidates("H.HLP", HelpPlaces{.share_dir = "/s"}),
            (std::vector<fs::path>{"H.HLP", "/s/H.HLP"}));
  EXPECT_EQ(find_help_file("HOLLOW.HLP", HelpPlaces{.share_dir = built.parent_path()}), built);
}

// The last candidate is checked by its final folder and file name alone, because the prefix
// depends on where the program was built.
TEST_F(HelpTest, FoundBesideTheRunningProgram) {
  const fs::path program_dir = fs::read_symlink("/proc/self/exe").parent_path();
  const HelpPlaces places = help_places();
  EXPECT_EQ(places.program_dir, program_dir);
  const std::vector<fs::path> tried = help_file_candidates("HOLLOW.HLP", places);
  EXPECT_NE(std::find(tried.begin(), tried.end(), program_dir / "HOLLOW.HLP"), tried.end());
  EXPECT_EQ(tried.back().filename(), "HOLLOW.HLP");
  EXPECT_EQ(tried.back().parent_path().filename(), "hollowfield");  // <prefix>/share/hollowfield
}

TEST_F(HelpTest, MissingTopicShowsItsBox) {
  write("HOLLOW.HLP", kTopics);
  term.keys({k::kEnter});
  show_help("NOSUCH");
  EXPECT_EQ(term.beeps(), 1);
  EXPECT_TRUE(text_at(term.waits()[0], 10, 20, "║  No help for this topic can be found ║"));
  EXPECT_TRUE(rows_are(10, {""}));  // gone after the key
}

// LONGNAME2 and LONGNAME1 agree in their first eight characters and so match. LONGNAM has seven
// and must not match as a prefix, nor may TOPX match TOP.
TEST_F(HelpTest, IdentifiersCompareOnEightCharactersInEitherCase) {
  write("HOLLOW.HLP", kTopics);
  struct Case {
    const char* id;
    const char* first_line;  // nullptr: no such topic
  };
  const Case cases[] = {
      {"top", "Main menu help"},   {"FIELD", "Help of the field"}, {"LONGNAME2", "Eight characters count"},
      {"LONGNAM", nullptr},        {"TOPX", nullptr},              {"", nullptr},
      {"UTF", "Größe ╔═╗ ½"},
  };
  for (const Case& c : cases) {
    // Waits and beeps add up across the loop, so both are cleared for the counts below to belong
    // to one case.
    term.clear_waits();
    term.reset_beeps();
    term.keys({k::kEsc});
    show_help(c.id);
    ASSERT_EQ(term.waits().size(), 1u);
    if (c.first_line != nullptr) {
      EXPECT_TRUE(text_at(term.waits()[0], 3, 3, c.first_line)) << c.id;
      EXPECT_EQ(term.beeps(), 0) << c.id;
    } else {
      EXPECT_TRUE(text_at(term.waits()[0], 10, 23, "No help for this topic")) << c.id;
      EXPECT_EQ(term.beeps(), 1) << c.id;
    }
  }
}

// Rows 3 to 23 show 21 lines, so 31 lines allow a top line no greater than 31 - 21 + 1 = 11. Wait
// i is the screen before key i is handled, which means the effect of a key is seen one wait later.
TEST_F(HelpTest, LongTopicScrolls) {
  std::string text = "@LONG\n";
  for (int i = 1; i <= 30; ++i) text += "line " + std::to_string(i) + "\n";
  text += std::string(100, 'w') + "\n";
  write("HOLLOW.HLP", text);
  term.keys({k::kPgDn, k::kUp, k::kPgDn, k::kDown, k::kHome, k::kEnd, k::f(5), k::kEsc});
  show_help("LONG");
  const auto& waits = term.waits();
  ASSERT_EQ(waits.size(), 8u);
  // The cut is in bytes, not columns: the border takes three bytes in UTF-8, so 14 bytes cover 12
  // columns.
  auto top_line = [&](int i) { return testing_support::row_utf8(waits[static_cast<std::size_t>(i)], 3).substr(0, 14); };
  EXPECT_EQ(top_line(0), "║ line 1    ");
  EXPECT_TRUE(text_at(waits[0], 23, 3, "line 21 "));
  EXPECT_EQ(top_line(1), "║ line 11   ");  // 31 lines: the last page starts at line 11
  EXPECT_EQ(top_line(2), "║ line 10   ");
  EXPECT_EQ(top_line(3), "║ line 11   ");
  EXPECT_EQ(top_line(4), "║ line 11   ");  // no further than the end
  EXPECT_EQ(top_line(5), "║ line 1    ");
  EXPECT_EQ(top_line(6), "║ line 11   ");
  EXPECT_EQ(term.beeps(), 1);  // F5
  // Columns 3 to 78 hold the text, followed by a space and the border in column 80; the other 24
  // letters are dropped rather than wrapped.
  EXPECT_TRUE(text_at(waits[6], 23, 3, std::string(76, 'w') + " ║"));  // cut at 76 columns
}

}  // namespace
