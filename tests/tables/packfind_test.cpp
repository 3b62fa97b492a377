// PACKFIND, the pack table of the files maintenance menu: its window, packs
// in number order, and a pack added through the real pack form.
#include <string>
#include <vector>

#include "forms/forms.h"
#include "table_fixture.h"

namespace tables_test {
namespace {

namespace key = screen::key;
using store::PAC;
using store::WRK;

// Display coordinates of the list inside the window. The window starts in column 1 and has a
// border and five more cells before the bar, so left is 7; the rows run from 5, under the heading
// and its rule, through 22.
constexpr ListPlace kPackFindList{.top = 5, .left = 7, .rows = 18, .width = 69};

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class PackFindTest : public TableTest {};

// Sorted as text, "12" would come before "7", so the two numbers tell number order from text
// order. The picture also shows the bar on the first row, pack 7, although that pack was added
// last.
TEST_F(PackFindTest, WindowMatchesTheLayoutCellByCellWithPack7Before12) {
  // The name is longer than its column: the row shows the first 12 characters, "South Valley",
  // then one blank and the contact.
  add_pack(12, "South Valley Dist");
  // The contact and phone are filled in on the stored record: set the key field, get() by the pack
  // number key, change the buffer, put() it back. The number must be in the buffer before get(),
  // which looks the record up by it, and get() must come before the changes, since reading the
  // record fills the same buffer.
  store::PAC.PACK = 12;
  store::PACK.get(store::PAC_PACKNUM);
  PAC.CONTACTNM = "Jane Doe";
  // Ten digits do not fit in 32 bits, whose largest value is 4294967295, so the phone needs a
  // wider number. It is shown as (555)123-4567.
  PAC.PHONE = 5551234567;
  store::PACK.put();
  // Has no contact and no phone, so its row pins how empty fields look: blanks for the contact and
  // (000)000-0000 for the phone.
  add_pack(7, "North");
  // With no keys queued the run ends at the table's first wait, hence false.
  EXPECT_FALSE(run("PACKFIND"));
  // Row 1, column 1: the picture is laid over the display from its top left corner, so a position
  // in the strings is also a display position.
  expect_screen(last_wait(), 1, 1,
                {
                    "╔══════════════════════════════════════════════════════════════════════════════╗",
                    "║                             Edit pack information                            ║",
                    "║      Pack   District              Contact                                    ║",
                    "║     ─────────────────────────────────────────────────────────────────────    ║",
                    "║      007  North                                            (000)000-0000     ║",
                    "║      012  South Valley Jane Doe                            (555)123-4567     ║",
                    "║                                                                              ║",
                    "║                                                                              ║",
                    "║                                                                              ║",
                    "║                                                                              ║",
                    "║                                                                              ║",
                    "║                                                                              ║",
                    "║                                                                              ║",
                    "║                                                                              ║",
                    "║                                                                              ║",
                    "║                                                                              ║",
                    "║                                                                              ║",
                    "║                                                                              ║",
                    "║                                                                              ║",
                    "║                                                                              ║",
                    "║                                                                              ║",
                    "║                                                                              ║",
                    "║     ─────────────────────────────────────────────────────────────────────    ║",
                    "║                     F1  for help   Insert  to add pack to list               ║",
                    "╚══════════════════════════════════════════════════════════════════════════════╝",
                },
                {
                    "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
                    "byyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyb",
                    "byyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyb",
                    "byyyyybbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbyyyyb",
                    "byyyyyhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhyyyyb",
                    "byyyyykkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkyyyyb",
                    "byyyyykkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkyyyyb",
                    "byyyyykkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkyyyyb",
                    "byyyyykkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkyyyyb",
                    "byyyyykkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkyyyyb",
                    "byyyyykkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkyyyyb",
                    "byyyyykkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkyyyyb",
                    "byyyyykkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkyyyyb",
                    "byyyyykkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkyyyyb",
                    "byyyyykkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkyyyyb",
                    "byyyyykkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkyyyyb",
                    "byyyyykkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkyyyyb",
                    "byyyyykkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkyyyyb",
                    "byyyyykkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkyyyyb",
                    "byyyyykkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkyyyyb",
                    "byyyyykkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkyyyyb",
                    "byyyyykkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkyyyyb",
                    "byyyyybbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbyyyyb",
                    "byyyyyyyyyyyyyyyyyyyyrrrryyyyyyyyyyyrrrrrrrryyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyb",
                    "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
                });
}

// The table calls the real pack form by its name: a pack added there is
// listed at once with the bar on it, among the others in number order.
TEST_F(PackFindTest, APackAddedThroughThePackFormIsHighlightedInNumberOrder) {
  forms::register_procedures();
  // The new number 12 belongs between 3 and 40, so a pack simply put at the end or at the top of
  // the list would show up in the wrong row.
  for (int p : {3, 40, 250}) add_pack(p);
  // Ins is read by the table and opens the form; the two digits and Ctrl+Enter are read by the
  // form, which stores the pack with its number alone. No Esc follows, so the run ends with the
  // table on display.
  term.keys({key::kIns}).type("12").keys({key::kCtrlEnter});
  EXPECT_FALSE(run("PACKFIND"));
  // Four keys and the wait that finds none left make five. If the form had refused the pack, the
  // last wait could be the form's, so the count is asserted before the list is read.
  ASSERT_EQ(term.waits().size(), 5u);  // table, form (two digits, Ctrl+Enter), table again
  const std::vector<std::string> rows = list_rows(last_wait(), kPackFindList);
  // A leading blank and the number padded to three digits, so 3 reads " 003". The rest of the row
  // is left out of the comparison.
  EXPECT_EQ(rows[0].substr(0, 4), " 003");
  EXPECT_EQ(rows[1].substr(0, 4), " 012");
  EXPECT_EQ(rows[2].substr(0, 4), " 040");
  EXPECT_EQ(rows[3].substr(0, 4), " 250");
  // bar_row() counts from 1, so 2 is the row held in rows[1], the new pack 12. The bar was on pack
  // 3 when Ins was pressed, so it has moved to the added record.
  EXPECT_EQ(bar_row(last_wait(), kPackFindList), 2);
  // Three packs from the loop and one from the form; the new pack is in the file and not just on
  // the display.
  EXPECT_EQ(store::PACK.records(), 4u);
  EXPECT_EQ(WRK.ACTION, 0);  // browsing: the table's own code between keys
}

}  // namespace
}  // namespace tables_test
