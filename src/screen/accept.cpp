// Field input: accept() and the four kinds of field it visits.
//
// Input moves from field to field until one ends it:
//  - a hidden field completes at once, reporting the key that brought input
//    to it (0 right after the screen opened);
//  - a choice field completes on Enter (and on Down or Tab past its end),
//    and backs out on Esc, Up above its top and Shift+Tab before its first
//    item;
//  - an entry field completes on Enter and Down, and backs out on Up and on
//    Esc when its text is unchanged;
//  - a list field completes on the keys the table acts on, and backs out on
//    Esc and on Shift+Tab or Left on its top row;
//  - an alerted key ends input in any field at once.
// Backing out moves to the field before (or the field the FieldDef names in
// `back`) with that key as the key that brought input there; backing into a
// hidden field therefore completes it, which is how Esc leaves a screen.
//
// The field kinds run in their own files (choice.cpp, list.cpp, entry.cpp);
// a hidden field is run here.
#include <algorithm>

#include "screen/backend.h"
#include "screen/field_input.h"
#include "screen/screen_def.h"
#include "screen/services.h"
#include "screen/state.h"
#include "screen/window.h"

namespace screen {

namespace {

using input::complete;
using input::Outcome;

// Runs one field; `arrival` is the key that brought input to it.
Outcome run_field(Window::Impl& w, int n, int arrival) {
  switch (w.field(n).kind) {
    case FieldKind::kHidden:
      return complete(arrival);
    case FieldKind::kChoice:
      return input::run_choice(w, n, arrival);
    case FieldKind::kEntry:
      return input::run_entry(w, n);
    case FieldKind::kList:
      return input::run_list(w, n, arrival);
  }
  return complete(arrival);
}

}  // namespace

int Window::accept() {
  Impl& w = *impl_;
  const int count = w.field_count();
  if (count == 0) return 0;
  int f = std::clamp(w.next, 1, count);
  int arrival = state().last_key;
  const long keys_before = state().keys_read;
  for (;;) {
    w.active = f;
    Outcome o = run_field(w, f, arrival);
    w.active = 0;
    if (o.kind == Outcome::kBack) {
      const FieldDef& def = w.field(f);
      int to = def.back > 0 ? std::min(def.back, count) : f - 1;
      if (to >= 1 && to != f) {
        f = to;
        arrival = o.key;
        continue;
      }
      beep();  // nothing to back into: the field goes on
      arrival = o.key;
      continue;
    }
    state().last_key = o.key;
    w.keys_taken = static_cast<int>(state().keys_read - keys_before);
    w.completed = f;
    w.next = std::min(f + 1, count);
    return f;
  }
}

}  // namespace screen
