// Builds as it stands; with BREAK_LAYOUT defined the text is one character
// too long for its window, and the build must stop naming that rule.
#include "screen/layout_check.h"

namespace {

constexpr screen::TextDef kTexts[] = {
#ifdef BREAK_LAYOUT
    {.row = 2, .col = 3, .text = "Eighteen columns.."},
#else
    {.row = 2, .col = 3, .text = "Eighteen columns."},
#endif
};
constexpr screen::ScreenDef kScreen{.rows = 5, .cols = 19, .texts = kTexts};
static_assert(screen::keeps_rules<screen::well_formed(kScreen)>);

}  // namespace
