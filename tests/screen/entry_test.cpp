// Entry fields: the keys of text entry, the modes and marks, leaving a field
// forward and back, alerted keys, and number pictures typed into.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "screen/cp437.h"

#include "screen/keys.h"
#include "screen/picture.h"
#include "screen/screen_def.h"
#include "screen/services.h"
#include "screen/var.h"
#include "screen/window.h"
#include "store/fields.h"
#include "support/screen_expect.h"

namespace {

using namespace screen;
using testing_support::ScreenTest;
using testing_support::text_at;
namespace k = screen::key;

// The form reads and writes these two through text_var(), and they live as long as the program, so
// a value left by one test is there for the next. A test that depends on their contents sets them
// before it opens the window.
store::Text<10> name;
store::Text<10> other;

// Field 1 hidden at (2, 2); field 2 the field under test at (4, 11); field
// 3 a second text field at (6, 11).
ScreenDef text_form(std::uint8_t marks, FieldDef* fields) {
  // The caller supplies room for three fields. Field 1 is hidden, so the first accept() passes it
  // without a key and the next one starts in field 2, the field the tests type into.
  fields[0] = {.kind = FieldKind::kHidden, .row = 2, .col = 2};
  fields[1] = {.kind = FieldKind::kEntry, .row = 4, .col = 11, .var = text_var(name), .picture = pic::text(10),
               .attr = 0x1F, .select_attr = 0x0F, .marks = marks};
  // Field 3 has no marks, unlike field 2 in most tests. This makes it the place to see what an
  // unmarked field does with insert mode and Num Lock.
  fields[2] = {.kind = FieldKind::kEntry, .row = 6, .col = 11, .var = text_var(other), .picture = pic::text(10),
               .attr = 0x1F, .select_attr = 0x0F};
  // The span points into the caller's array and copies nothing, so the array has to outlive the
  // returned definition.
  return ScreenDef{.attr = 0x1E, .fields = std::span<const FieldDef>(fields, 3)};
}

// One row of the key table. The expected text is written out to all ten characters with its
// trailing blanks, because it is compared with the whole of name.str().
struct TextCase {
  const char* name;
  const char* before;
  std::uint8_t marks;
  std::vector<int> keys;  // then Enter
  const char* stored;
  int beeps;
};

class TextKeys : public ScreenTest, public ::testing::WithParamInterface<TextCase> {};

// Each case starts from a known text, plays its keys and Enter in field 2, then checks the
// variable, the screen and the number of beeps. A key that is refused must therefore both beep and
// leave the text as the case says.
TEST_P(TextKeys, EnterStoresTheEditedText) {
  const TextCase& c = GetParam();
  name = c.before;
  FieldDef fields[3];
  ScreenDef def = text_form(c.marks, fields);
  // The variable is set before the window is made, so the field starts out showing the case's
  // text.
  Window w(def);
  w.accept();
  // Keys are queued first and accept() then takes them from the terminal; it needs the closing
  // Enter among them to come to an end.
  for (int key : c.keys) term.key(key);
  term.key(k::kEnter);
  EXPECT_EQ(w.accept(), 2);
  EXPECT_EQ(last_key(), k::kEnter);
  EXPECT_EQ(name.str(), c.stored);
  EXPECT_EQ(term.beeps(), c.beeps);
  // The stored text is in code page 437 while text_at() is given UTF-8, hence the conversion. It
  // changes nothing for plain letters but matters for the case that types 0x81 and 0xE1.
  EXPECT_TRUE(text_at(4, 11, cp437_to_utf8(c.stored)));  // the field shows what was stored
}

// A short name for the table below. Joined to another mark with | it becomes an int, which the
// braces still accept for the eight-bit member because the value is a constant that fits.
constexpr std::uint8_t kOver = kOvertype;

// Counting cells from 0, Tab goes from 0 to 8 and then to 10, just after the last cell, where
// typing beeps. ShiftTabBack goes 8, 10, back to 8, types X, returns to 8 and then 0, and types Y.
// Backspace from cell 2 of "abcd" lands on cell 1: overtype blanks the b there, insert mode closes
// the gap to give "acd". The keypad star inserts a blank even in overtype, so it beeps in a full
// field.
INSTANTIATE_TEST_SUITE_P(
    Entry, TextKeys,
    ::testing::Values(
        TextCase{"OvertypeReplaces", "0123456789", kOver, {'a', 'b', 'c'}, "abc3456789", 0},
        TextCase{"InsertMovesTheRestRight", "ab", kOver, {k::kIns, 'X'}, "Xab       ", 0},
        TextCase{"InsertIntoFullFieldBeeps", "0123456789", kOver, {k::kIns, 'X'}, "0123456789", 1},
        TextCase{"TypingPastTheEndBeeps", "", kOver, {'1', '2', '3', '4', '5', '6', '7', '8', '9', '0', 'X'},
                 "1234567890", 1},
        TextCase{"BackspaceAtFirstDoesNothing", "abc", kOver, {k::kBackspace}, "abc       ", 0},
        TextCase{"BackspaceOvertypeBlanks", "abcd", kOver, {k::kRight, k::kRight, k::kBackspace, 'X'},
                 "aXcd      ", 0},
        TextCase{"BackspaceInsertDeletes", "abcd", kOver, {k::kRight, k::kRight, k::kIns, k::kBackspace},
                 "acd       ", 0},
        TextCase{"DelDeletesUnderCursor", "abcd", kOver, {k::kDel}, "bcd       ", 0},
        TextCase{"DelAtTheEndBeeps", "abcd", kOver, {k::kTab, k::kTab, k::kDel}, "abcd      ", 1},
        TextCase{"KeypadStarInsertsABlank", "abc", kOver, {k::kRight, k::kKeypadStar}, "a bc      ", 0},
        TextCase{"KeypadStarInFullFieldBeeps", "0123456789", kOver, {k::kKeypadStar}, "0123456789", 1},
        TextCase{"LeftAtFirstBeeps", "abc", kOver, {k::kLeft, 'X'}, "Xbc       ", 1},
        TextCase{"RightAfterLastBeeps", "abc", kOver, {k::kTab, k::kTab, k::kRight}, "abc       ", 1},
        TextCase{"EndAfterLastNonBlank", "abc", kOver, {k::kEnd, 'X'}, "abcX      ", 0},
        TextCase{"EndOnFullFieldStaysOnLast", "0123456789", kOver, {k::kEnd, 'X'}, "012345678X", 0},
        TextCase{"HomeGoesToFirst", "abc", kOver, {k::kEnd, k::kHome, 'X'}, "Xbc       ", 0},
        TextCase{"TabToMultipleOfEight", "", kOver, {k::kTab, 'X'}, "        X ", 0},
        TextCase{"TabStopsAfterLast", "", kOver, {k::kTab, k::kTab, 'X'}, "          ", 1},
        TextCase{"TabAfterLastBeeps", "", kOver, {k::kTab, k::kTab, k::kTab}, "          ", 1},
        TextCase{"ShiftTabBack", "", kOver, {k::kTab, k::kTab, k::kShiftTab, 'X', k::kShiftTab, k::kShiftTab, 'Y'},
                 "Y       X ", 0},
        TextCase{"ShiftTabAtFirstBeeps", "ab", kOver, {k::kShiftTab}, "ab        ", 1},
        TextCase{"CtrlHomeBlanksAll", "abcdef", kOver, {k::kEnd, k::kCtrlHome, 'X'}, "X         ", 0},
        TextCase{"CtrlEndBlanksToTheEnd", "abcdef", kOver, {k::kRight, k::kRight, k::kCtrlEnd}, "ab        ", 0},
        TextCase{"KeypadSignsAndShiftSpace", "abcd", kOver, {k::kKeypadPlus, k::kKeypadMinus, k::kShiftSpace},
                 "+- d      ", 0},
        TextCase{"UpperCaseMark", "", kOver | kUpper, {'a', 'b', '1', 'C'}, "AB1C      ", 0},
        TextCase{"LeftJustifyMark", "   abc", kOver | kLeftJustify, {}, "abc       ", 0},
        TextCase{"LeftJustifyAfterTyping", "", kOver | kLeftJustify, {k::kRight, k::kRight, 'z'}, "z         ", 0},
        TextCase{"OtherSpecialKeysBeep", "ab", kOver, {k::kPgUp, k::kCtrlPgDn, k::f(5), k::ctrl('A')},
                 "ab        ", 4},
        TextCase{"CodePage437Characters", "", kOver, {0x81, 0xE1}, "\x81\xE1        ", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Keeps the form and its window alive for a whole test, for tests that need several accept() calls
// or look at the screen between keys.
class EntryTest : public ScreenTest {
 protected:
  // Builds the text form and passes the hidden field, so the caller's next accept() starts in
  // field 2. Values the fields should show at the start must be in name and other before the call;
  // a later change needs display().
  Window& open(std::uint8_t marks = kOvertype) {
    def_ = text_form(marks, fields_);
    // The optional lets the window be made here, after def_ has been filled, instead of together
    // with the fixture.
    w_.emplace(def_);
    w_->accept();
    return *w_;
  }
  // The order of these members matters: def_ holds a span over fields_, and w_ is made from def_.
  // Members are destroyed in reverse order, so the window goes first and the array last.
  FieldDef fields_[3];
  ScreenDef def_;
  std::optional<Window> w_;
};

TEST_F(EntryTest, SelectAttributeAndCursorWhileInTheField) {
  name = "abc";
  Window& w = open();
  term.keys({k::kRight, k::kEnter});
  w.accept();
  // The terminal keeps a picture of the screen for each key it was asked for. Two keys give two
  // pictures, the first before Right and the second before Enter; the hidden field asked for none.
  const auto& waits = term.waits();
  ASSERT_EQ(waits.size(), 2u);
  EXPECT_TRUE(testing_support::attr_run(waits[0], 4, 11, 10, 0x0F));
  EXPECT_TRUE(waits[0].cursor_visible);
  EXPECT_EQ(waits[0].cursor_row, 4);
  EXPECT_EQ(waits[0].cursor_col, 11);
  EXPECT_EQ(waits[1].cursor_col, 12);
  // Once Enter has completed the field it is back in its normal attribute; 0x0F was there just
  // while the field had the cursor.
  EXPECT_TRUE(testing_support::attr_run(4, 11, 10, 0x1F));
}

// Up leaves without storing: the typed XY is dropped from the screen as well as kept out of the
// variable, and input ends on the hidden field before it.
TEST_F(EntryTest, UpRestoresAndGoesBack) {
  name = "abc";
  Window& w = open();
  term.keys({'X', 'Y', k::kUp});
  EXPECT_EQ(w.accept(), 1);
  EXPECT_EQ(last_key(), k::kUp);
  EXPECT_EQ(name.str(), "abc       ");
  EXPECT_TRUE(text_at(4, 11, "abc       "));
}

TEST_F(EntryTest, EscRestoresAChangedTextThenGoesBack) {
  name = "abc";
  Window& w = open();
  // The first Esc finds a changed text and just puts the old one back. The second finds nothing to
  // undo and moves to the field before.
  term.keys({'X', k::kEsc, k::kEsc});
  EXPECT_EQ(w.accept(), 1);
  EXPECT_EQ(last_key(), k::kEsc);
  // The pictures are those before X, before the first Esc and before the second, so index 1 shows
  // the edit and index 2 the restored text.
  ASSERT_EQ(term.waits().size(), 3u);
  EXPECT_TRUE(text_at(term.waits()[1], 4, 11, "Xbc"));
  EXPECT_TRUE(text_at(term.waits()[2], 4, 11, "abc"));  // restored, still in the field
  EXPECT_EQ(term.waits()[2].cursor_col, 11);
  EXPECT_EQ(name.str(), "abc       ");
}

TEST_F(EntryTest, DownCompletesAndTheNextAcceptGoesOn) {
  name = "abc";
  other = "def";
  Window& w = open();
  // The first accept() ends at Down, so the Esc stays queued and is the first key field 3 gets in
  // the accept() after it.
  term.keys({'X', k::kDown, k::kEsc});
  EXPECT_EQ(w.accept(), 2);
  EXPECT_EQ(last_key(), k::kDown);
  EXPECT_EQ(name.str(), "Xbc       ");
  // Field 3 unchanged: Esc moves back to field 2, which takes input again.
  term.keys({k::kEnter});
  // The 2 comes from the Enter typed in field 2. Moving back into an entry field does not end
  // accept(), whereas moving back into the hidden field does.
  EXPECT_EQ(w.accept(), 2);
}

TEST_F(EntryTest, AlertedKeyLeavesTheVariableAndUpdateCopiesTheText) {
  name = "abc";
  // With the key alerted, accept() returns on it without completing the field: the screen keeps
  // the typed text and the variable its old value until update() copies the one into the other.
  alert(k::kCtrlEnter);
  Window& w = open();
  term.keys({'X', k::kCtrlEnter});
  EXPECT_EQ(w.accept(), 2);
  EXPECT_EQ(last_key(), k::kCtrlEnter);
  EXPECT_EQ(name.str(), "abc       ");
  EXPECT_TRUE(text_at(4, 11, "Xbc"));
  w.update();
  EXPECT_EQ(name.str(), "Xbc       ");
}

TEST_F(EntryTest, DisplayAndEraseWorkOnVariablesAndFields) {
  name = "abc";
  other = "def";
  Window& w = open();
  // The change is not on the screen until display() is called for that field. Naming field 2 alone
  // leaves field 3 as it was.
  name = "new";
  w.display(2);
  EXPECT_TRUE(text_at(4, 11, "new"));
  EXPECT_TRUE(text_at(6, 11, "def"));
  // Erasing works both ways at once: the variables become blank and so do the cells that show
  // them.
  w.erase(2, 3);
  EXPECT_TRUE(name.blank());
  EXPECT_TRUE(other.blank());
  EXPECT_TRUE(text_at(4, 11, "          "));
  EXPECT_TRUE(text_at(6, 11, "          "));
}

// Follows insert mode from the unmarked field 3 to the marked field 2 and back. Overtype in field
// 2 is a loan for the time spent there; the mode chosen with Ins has to survive it.
TEST_F(EntryTest, OvertypeMarkGivesTheOldModeBack) {
  Window& w = open(kOvertype);
  EXPECT_FALSE(display().insert_mode);
  // Ins in an unmarked field (3) is the program's mode from then on.
  w.select(3);
  term.keys({k::kIns, k::kEnter});
  w.accept();
  // The last picture was taken while waiting for Enter, so it tells the mode in force inside the
  // field, not the one left after it.
  EXPECT_TRUE(term.waits().back().insert_mode);
  // The marked field starts in overtype and gives insert mode back.
  w.select(2);
  term.keys({'a', k::kEnter});
  w.accept();
  EXPECT_FALSE(term.waits().back().insert_mode);
  w.select(3);
  term.keys({k::kEnter});
  w.accept();
  EXPECT_TRUE(term.waits().back().insert_mode);
}

TEST_F(EntryTest, UnmarkedFieldUsesTheLastChosenMode) {
  other = "bc";
  Window& w = open(kOvertype);
  w.select(3);
  // Ins comes before the a, so the letter pushes "bc" to the right and gives "abc". The z in the
  // second visit does the same without another Ins, which shows that the mode outlasts the
  // accept() call.
  term.keys({k::kIns, 'a', k::kEnter});  // insert mode chosen here
  w.accept();
  EXPECT_EQ(other.str(), "abc       ");
  w.select(3);
  term.keys({'z', k::kEnter});  // still insert mode
  w.accept();
  EXPECT_EQ(other.str(), "zabc      ");
}

// A terminal that notes the Num Lock state at each key.
class NumLockTerminal : public MemoryTerminal {
 public:
  // The state is noted before the base class hands over the key, so each entry is the state while
  // the field was waiting for it.
  int read_key() override {
    states.push_back(num_lock());
    return MemoryTerminal::read_key();
  }
  std::vector<bool> states;
};

// Uses its own terminal instead of the fixture's, because the Num Lock state has to be seen during
// accept() and not just after it.
TEST(EntryNumLock, OnInTheFieldAndRestoredAfter) {
  testing_support::ScreenSession s;
  NumLockTerminal term;
  install(&term);
  FieldDef fields[3];
  ScreenDef def = text_form(kOvertype | kNumLock, fields);
  Window w(def);
  w.accept();
  // The 1 and the first Enter are read in the marked field 2, the second Enter in the unmarked
  // field 3. This gives on, on, off; the hidden field reads no key and adds no entry.
  term.keys({'1', k::kEnter, k::kEnter});
  w.accept();
  w.accept();
  EXPECT_EQ(term.states, (std::vector<bool>{true, true, false}));
  EXPECT_FALSE(term.num_lock());
  // The session's terminal is put back before the local one goes: term is declared after s and so
  // is destroyed before it.
  install(&s.term);
}

// ---------------------------------------------------------------------------
// Number pictures.

store::Packed<2, 3> pack;
// The Var objects in the tables below refer to these variables, and the tables are built before
// the tests run, so the variables cannot be local to a test.
store::Packed<6, 11> zip;
store::Packed<7, 13> phone;
store::Packed<3, 5> amount;
store::Packed<2, 3> occupancy;
// Dates come in two forms, text and number, because "no date" differs between them: six blanks in
// the text, zero in the number.
store::Text<6> date_text;
store::Packed<4, 7> date_number;
store::Packed<3, 5> time_number;

// One row of the number table. The expected text serves twice, for the screen and for the stored
// variable formatted with the same picture.
struct NumberCase {
  const char* name;
  Var var;
  Picture picture;
  std::vector<int> keys;  // then Enter
  const char* shown;      // after Enter
  int beeps;
};

class NumberKeys : public ScreenTest, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(NumberKeys, DigitsGoIntoTheDigitPositions) {
  const NumberCase& c = GetParam();
  // All the variables are set again for each case, although a case uses just one, as earlier cases
  // may have changed them. Some expected results build on these values: the phone cases on
  // (555)123-4567 and the occupancy cases on 12.
  pack = 7;
  zip = 0;
  phone = 5551234567;
  amount = 0;
  occupancy = 12;
  date_text = "      ";
  date_number = 940315;
  time_number = 905;
  const FieldDef fields[] = {
      {.kind = FieldKind::kHidden},
      {.kind = FieldKind::kEntry, .row = 3, .col = 5, .var = c.var, .picture = c.picture, .attr = 0x1F,
       .select_attr = 0x0F, .marks = kOvertype},
  };
  const ScreenDef def{.attr = 0x1E, .fields = fields};
  Window w(def);
  w.accept();
  for (int key : c.keys) term.key(key);
  term.key(k::kEnter);
  EXPECT_EQ(w.accept(), 2);
  EXPECT_TRUE(text_at(3, 5, c.shown));
  // Formatting the variable afresh proves that the value was stored; the screen alone could show
  // the right text over an old value.
  EXPECT_EQ(format(c.picture, c.var), c.shown);  // what is shown is what was stored
  EXPECT_EQ(term.beeps(), c.beeps);
}

// Typing a first digit starts the number over, while editing first keeps it: occupancy 12 becomes
// 3 after a 3, but Del makes it 1 and a 5 then gives 15. In the phone picture the cursor stops at
// digits alone: three Rights reach the 1 of 123, Del pulls the later digits left across the hyphen
// and a 0 fills the end, giving (555)234-5670. Backspace there zeroes digits in place, so two of
// them turn 4567 into 4500.
INSTANTIATE_TEST_SUITE_P(
    Pictures, NumberKeys,
    ::testing::Values(
        NumberCase{"PackTypedFromTheRight", number_var(pack), pic::digits("999"), {'1', '2'}, "012", 0},
        NumberCase{"PackOneDigitIsThatNumber", number_var(pack), pic::digits("999"), {'9'}, "009", 0},
        NumberCase{"PackLetterBeeps", number_var(pack), pic::digits("999"), {'a', '4'}, "004", 1},
        NumberCase{"PackPastTheEndBeeps", number_var(pack), pic::digits("999"), {'1', '2', '3', '4'}, "123", 1},
        NumberCase{"PackCtrlHomeClears", number_var(pack), pic::digits("999"), {k::kCtrlHome, '5'}, "005", 0},
        NumberCase{"PackBackspaceThenDigitsAddOn", number_var(pack), pic::digits("999"), {k::kBackspace, '4', '2'},
                   "042", 0},
        NumberCase{"ZipSkipsTheHyphen", number_var(zip), pic::digits("99999-9999"),
                   {'1', '2', '3', '4', '5', '6', '7', '8', '9'}, "12345-6789", 0},
        NumberCase{"PhoneTyped", number_var(phone), pic::digits("(999)999-9999"),
                   {k::kCtrlHome, '8', '0', '0', '5', '5', '5', '0', '1', '9', '9'}, "(800)555-0199", 0},
        NumberCase{"PhoneBackspace", number_var(phone), pic::digits("(999)999-9999"),
                   {k::kEnd, k::kRight, k::kBackspace, k::kBackspace}, "(555)123-4500", 0},
        NumberCase{"PhoneDelShiftsDigitsLeft", number_var(phone), pic::digits("(999)999-9999"),
                   {k::kRight, k::kRight, k::kRight, k::kDel}, "(555)234-5670", 0},
        NumberCase{"PhoneCtrlEnd", number_var(phone), pic::digits("(999)999-9999"),
                   {k::kRight, k::kRight, k::kRight, k::kCtrlEnd}, "(555)000-0000", 0},
        NumberCase{"PhoneTabToEndThenDigitBeeps", number_var(phone), pic::digits("(999)999-9999"), {k::kTab, '1'},
                   "(555)123-4567", 1},
        NumberCase{"DateAsText", text_var(date_text), pic::date(), {'9', '4', '0', '3', '1', '5'}, "940315", 0},
        NumberCase{"DateTextCtrlHomeBlanks", text_var(date_text), pic::date(), {'9', k::kCtrlHome}, "      ", 0},
        NumberCase{"DateAsNumber", number_var(date_number), pic::date(), {'9', '5', '0', '1', '0', '2'}, "950102", 0},
        NumberCase{"TimeAsNumber", number_var(time_number), pic::time(), {'1', '7', '4', '5'}, "1745", 0},
        NumberCase{"MoneyFromTheRight", number_var(amount), pic::money(), {'3', '5'}, " $35", 0},
        NumberCase{"MoneyThreeDigits", number_var(amount), pic::money(), {'1', '5', '0'}, "$150", 0},
        NumberCase{"MoneyFourthDigitBeeps", number_var(amount), pic::money(), {'1', '5', '0', '1'}, "$150", 1},
        NumberCase{"MoneyBackspace", number_var(amount), pic::money(), {'1', '5', '0', k::kBackspace}, " $15", 0},
        NumberCase{"MoneyCtrlHome", number_var(amount), pic::money(), {'1', '5', k::kCtrlHome}, "  $0", 0},
        NumberCase{"MoneyLeadingZerosIgnored", number_var(amount), pic::money(), {'0', '0', '7'}, "  $7", 0},
        NumberCase{"MoneyNonDigitBeeps", number_var(amount), pic::money(), {'x', k::kLeft, '2'}, "  $2", 2},
        NumberCase{"OccupancyFirstDigitStartsOver", number_var(occupancy), pic::number(3), {'3'}, "  3", 0},
        NumberCase{"OccupancyEditedAddsOn", number_var(occupancy), pic::number(3), {k::kDel, '5'}, " 15", 0},
        NumberCase{"OccupancyFullBeeps", number_var(occupancy), pic::number(3), {'1', '2', '3', '4'}, "123", 1},
        NumberCase{"OccupancyCleared", number_var(occupancy), pic::number(3), {k::kCtrlHome}, "  0", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Dates and times: only a real one, or none, leaves the field.

store::Text<4> time_text;

// Both Enter and Up follow the keys of a case. If Enter is accepted, Up is never read; if it is
// refused, Up is what gets accept() to return.
struct ValueCase {
  const char* name;
  Var var;
  Picture picture;
  std::vector<int> keys;  // then Enter, then Up
  bool stored;            // Enter completed the field; otherwise it beeped and Up left it
  const char* shown;      // in the field at the end
  const char* date_text_before = "      ";
};

// GoogleTest finds this by the argument's type and prints the case name in its messages instead of
// the bytes of the struct.
void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name; }

class DateTimeValues : public ScreenTest, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(DateTimeValues, OnlyARealValueOrNoneIsStored) {
  const ValueCase& c = GetParam();
  date_text = c.date_text_before;
  date_number = 940315;
  time_text = "    ";
  time_number = 905;
  // Taken before any key is typed, so a refused entry can be checked against what the variable
  // held at the start.
  const std::string before = format(c.picture, c.var);
  const FieldDef fields[] = {
      {.kind = FieldKind::kHidden},
      {.kind = FieldKind::kEntry, .row = 3, .col = 5, .var = c.var, .picture = c.picture, .marks = kOvertype},
  };
  const ScreenDef def{.fields = fields};
  Window w(def);
  w.accept();
  for (int key : c.keys) term.key(key);
  term.keys({k::kEnter, k::kUp});
  if (c.stored) {
    EXPECT_EQ(w.accept(), 2);
    EXPECT_EQ(term.beeps(), 0);
    EXPECT_EQ(format(c.picture, c.var), c.shown);
  } else {
    EXPECT_EQ(w.accept(), 1);  // Enter beeped and kept the cursor there; Up left
    EXPECT_EQ(last_key(), k::kUp);
    EXPECT_EQ(term.beeps(), 1);
    EXPECT_EQ(format(c.picture, c.var), before);
  }
  // After a refusal this is the old value again, not the bad entry, because Up restores the field
  // on its way out.
  EXPECT_TRUE(text_at(3, 5, c.shown));
}

// Turns each character into one key code; for digits the two are the same number. An empty string
// gives no keys.
std::vector<int> typed(const char* digits) { return std::vector<int>(digits, digits + std::strlen(digits)); }

// Refusals do not depend on the final text alone. Typing 9501 over 940315 shows 950115, a real
// date, yet Enter beeps because two positions were not typed; five digits after Ctrl+Home fail in
// the same way. A field left untouched passes. Zero means no date in a number variable but
// midnight in a time, so Ctrl+Home followed by Enter is accepted for both. 000229 passes because
// the year is taken as 2000, a leap year, which 1900 was not.
INSTANTIATE_TEST_SUITE_P(
    Values, DateTimeValues,
    ::testing::Values(
        ValueCase{"DateMonth13", text_var(date_text), pic::date(), typed("261399"), false, "      "},
        ValueCase{"DateAllZeros", text_var(date_text), pic::date(), typed("000000"), false, "      "},
        ValueCase{"DatePartlyTyped", text_var(date_text), pic::date(), typed("26"), false, "      "},
        ValueCase{"DateApril31", text_var(date_text), pic::date(), typed("260431"), false, "      "},
        ValueCase{"Date29FebOf1969", text_var(date_text), pic::date(), typed("690229"), false, "      "},
        ValueCase{"Date29FebOf2000", text_var(date_text), pic::date(), typed("000229"), true, "000229"},
        ValueCase{"Date29FebOf2068", text_var(date_text), pic::date(), typed("680229"), true, "680229"},
        ValueCase{"DateLastOf1999", text_var(date_text), pic::date(), typed("991231"), true, "991231"},
        ValueCase{"DateBlankStays", text_var(date_text), pic::date(), {}, true, "      "},
        ValueCase{"DateBlankedAgain", text_var(date_text), pic::date(), {'2', '6', k::kCtrlHome}, true, "      "},
        ValueCase{"DateNumberZeroIsNone", number_var(date_number), pic::date(), {k::kCtrlHome}, true, "000000"},
        ValueCase{"DateNumberPartlyTyped", number_var(date_number), pic::date(), {k::kCtrlHome, '2', '6'}, false,
                  "940315"},
        ValueCase{"DateNumberDay32", number_var(date_number), pic::date(), typed("940332"), false, "940315"},
        // A number variable shows zeros where nothing was typed, and the
        // digits of the value before where they were not typed over: only
        // the positions typed count.
        ValueCase{"DateNumberFiveDigitsOverZeros", number_var(date_number), pic::date(),
                  {k::kCtrlHome, '2', '6', '0', '6', '1'}, false, "940315"},
        ValueCase{"DateNumberTypedOverInPart", number_var(date_number), pic::date(), typed("9501"), false,
                  "940315"},
        ValueCase{"DateNumberRetypedAfterBackspace", number_var(date_number), pic::date(),
                  {'9', '5', '0', '1', '0', '2', k::kBackspace, '3'}, true, "950103"},
        ValueCase{"DateNumberDelLeavesTheLastUntyped", number_var(date_number), pic::date(),
                  {'9', '5', '0', '1', '0', '2', k::kHome, k::kDel}, false, "940315"},
        ValueCase{"DateNumberLeftAsItWas", number_var(date_number), pic::date(), {k::kRight, k::kRight}, true,
                  "940315"},
        ValueCase{"DateTextTypedOverInPart", text_var(date_text), pic::date(), typed("27"), false, "260610",
                  "260610"},
        ValueCase{"TimeHour25", text_var(time_text), pic::time(), typed("2599"), false, "    "},
        ValueCase{"TimeHour24", text_var(time_text), pic::time(), typed("2400"), false, "    "},
        ValueCase{"TimeMinute60", text_var(time_text), pic::time(), typed("1260"), false, "    "},
        ValueCase{"TimePartlyTyped", text_var(time_text), pic::time(), typed("9"), false, "    "},
        ValueCase{"TimeLastMinute", text_var(time_text), pic::time(), typed("2359"), true, "2359"},
        ValueCase{"TimeMidnight", text_var(time_text), pic::time(), typed("0000"), true, "0000"},
        ValueCase{"TimeNumberHour24", number_var(time_number), pic::time(), typed("2400"), false, "0905"},
        ValueCase{"TimeNumberMidnight", number_var(time_number), pic::time(), {k::kCtrlHome}, true, "0000"},
        ValueCase{"TimeNumberThreeDigitsOverZeros", number_var(time_number), pic::time(),
                  {k::kCtrlHome, '0', '9', '3'}, false, "0905"}),
    [](const auto& info) { return std::string(info.param.name); });

// Ctrl+Enter's update would store the text: an alerted key too beeps in a
// field holding an impossible date, while Ctrl+Esc, which abandons the
// screen, still ends input.
TEST_F(ScreenTest, AlertedKeysOnAnImpossibleDate) {
  date_text = "      ";
  alert(k::kCtrlEnter);
  alert(k::kCtrlEsc);
  const FieldDef fields[] = {
      {.kind = FieldKind::kHidden},
      {.kind = FieldKind::kEntry, .var = text_var(date_text), .picture = pic::date(), .marks = kOvertype},
  };
  const ScreenDef def{.fields = fields};
  Window w(def);
  w.accept();
  // Month 13 makes the date impossible, so Ctrl+Enter beeps and input goes on in the field.
  // Ctrl+Esc then ends the same accept() call, which is why one call uses up both keys.
  term.type("261399").keys({k::kCtrlEnter, k::kCtrlEsc});
  EXPECT_EQ(w.accept(), 2);
  EXPECT_EQ(last_key(), k::kCtrlEsc);
  EXPECT_EQ(term.beeps(), 1);
  // Ctrl+Home clears the field before the new date is typed, so all six positions count as typed
  // and none is left from the earlier entry.
  term.keys({k::kCtrlHome}).type("260615").key(k::kCtrlEnter);
  EXPECT_EQ(w.accept(), 2);
  EXPECT_EQ(last_key(), k::kCtrlEnter);
  // The count runs on from the first accept(), so a total still at 1 means that this Ctrl+Enter
  // did not beep.
  EXPECT_EQ(term.beeps(), 1);
  w.update();
  EXPECT_EQ(date_text.str(), "260615");
}

TEST_F(ScreenTest, NumberFieldStoresTheNumber) {
  zip = 0;
  const FieldDef fields[] = {
      {.kind = FieldKind::kHidden},
      {.kind = FieldKind::kEntry, .var = number_var(zip), .picture = pic::digits("99999-9999")},
  };
  const ScreenDef def{.fields = fields};
  Window w(def);
  w.accept();
  term.type("606141234").key(k::kEnter);
  w.accept();
  // The hyphen is part of the picture and not of the number: the nine typed digits are stored as
  // one value.
  EXPECT_EQ(zip.get(), 606141234);
  zip = 123;
  w.display(2);
  // The field was given no row or column and appears at 1, 1. The picture fills in leading zeros,
  // so 123 takes up all nine digit positions.
  EXPECT_TRUE(text_at(1, 1, "00000-0123"));
  w.erase(2);
  // For a number, erasing means zero, where a text variable becomes blank.
  EXPECT_EQ(zip.get(), 0);
}

// Whatever a variable holds or the user types, a wide number field keeps
// to what a number can hold.
TEST_F(ScreenTest, WideNumberFieldsDoNotOverflow) {
  // Twenty-five nines are far more than a signed 64-bit integer can hold, so even the starting
  // value has to be dealt with before a key is typed.
  store::Text<25> digits;
  digits = std::string(25, '9');
  const FieldDef fields[] = {
      {.kind = FieldKind::kHidden},
      {.kind = FieldKind::kEntry, .var = text_var(digits), .picture = pic::number(25)},
  };
  const ScreenDef def{.fields = fields};
  Window w(def);
  w.accept();
  // Backspace works on the oversized value and Ctrl+Home clears it, both without a beep. Of the
  // twenty digits typed after that, the last two are refused. Any 18-digit number fits in a signed
  // 64-bit integer, but nineteen nines would not.
  term.key(k::kBackspace).key(k::kCtrlHome).type("12345678901234567890").key(k::kEnter);
  EXPECT_EQ(w.accept(), 2);
  EXPECT_EQ(term.beeps(), 2);  // 18 digits at most
  // The 18 accepted digits stand at the right of the 25-column field, which leaves 25 - 18 = 7
  // blanks in front.
  EXPECT_TRUE(text_at(1, 1, std::string(7, ' ') + "123456789012345678"));
}

}  // namespace
