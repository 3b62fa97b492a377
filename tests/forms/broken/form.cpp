// Builds as it stands; with BREAK_LAYOUT defined the first field runs one column
// past the window, and the build must stop naming that rule.
#include "forms/update_form.h"
#include "store/records.h"

namespace {

using forms::CheckKind;
using screen::FieldKind;

constexpr forms::FormField kFields[] = {
    {{.kind = FieldKind::kEntry, .row = 4, .col = 14, .var = screen::text_var(store::DIS.DISTRICT),
#ifdef BREAK_LAYOUT
      .picture = screen::pic::text(20)},
#else
      .picture = screen::pic::text(19)},
#endif
     {.kind = CheckKind::kRequired}},
    {{.kind = FieldKind::kEntry, .row = 5, .col = 14, .var = screen::text_var(store::DIS.DISTRICT),
      .picture = screen::pic::text(5)},
     {}},
};

// Field 2 ends on column 32 of the 32 (33 broken).
constexpr forms::FormLayout kLayout{
    .rows = 6, .cols = 32, .row = 1, .col = 1, .attr = 0x1F, .file = &store::DIST,
    .message_col = 2, .fields = kFields,
};
static_assert(screen::keeps_rules<forms::well_formed(forms::FormScreen<kLayout>::form)>);

}  // namespace
