// The break test's compare of a group field with its saved copy: exact, or
// with only the letters a to z folded to A to Z, as the keys fold them.
#include <gtest/gtest.h>

#include <string_view>

#include "reports/report_engine.h"

namespace {

using reports::GroupCompare;

TEST(GroupCompare, FoldsOnlyTheLettersAToZ) {
  struct Case {
    std::string_view saved, current;
    GroupCompare compare;
    bool same;
  };
  const Case cases[] = {
      {"Archery ", "Archery ", GroupCompare::kExact, true},
      {"Archery ", "ARCHERY ", GroupCompare::kExact, false},
      {"Archery ", "aRCHERY ", GroupCompare::kKeyFolding, true},
      {"Archery ", "Archer  ", GroupCompare::kKeyFolding, false},
      {"        ", "        ", GroupCompare::kKeyFolding, true},
      // Bytes 0x20 apart that are not a to z stay distinct: "[" and "{",
      // "@" and "`", and code page 437's e acute 0x82 and E acute 0x90.
      {"[x]", "{X}", GroupCompare::kKeyFolding, false},
      {"@", "`", GroupCompare::kKeyFolding, false},
      {"Caf\x82", "CAF\x90", GroupCompare::kKeyFolding, false},
      {"Caf\x82", "CAF\x82", GroupCompare::kKeyFolding, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(reports::same_group(c.saved, c.current, c.compare), c.same)
        << "'" << c.saved << "' against '" << c.current << "'";
}

}  // namespace
