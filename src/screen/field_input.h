// Internal to field input: what running one field gives back to accept(),
// and the field kinds that accept() runs, one file each (choice.cpp,
// list.cpp, entry.cpp; a hidden field needs no running).
#pragma once

#include "screen/keys.h"
#include "screen/state.h"

namespace screen::input {

// How input left a field: completed, or backed out to the field before;
// `key` is the key that did it.
struct Outcome {
  enum Kind { kComplete, kBack } kind;
  int key;
};

inline Outcome complete(int key) { return {Outcome::kComplete, key}; }
inline Outcome back(int key) { return {Outcome::kBack, key}; }

inline bool printable(int k) { return (k >= 32 && k <= 126) || (k >= 128 && k <= 255); }
inline bool is_help(int k) { return k == key::kF1 || k == key::kShiftF1; }
inline int upper(int c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

// Each runs field n of the window until input leaves it; `arrival` is the
// key that brought input there.
Outcome run_choice(Window::Impl& w, int n, int arrival);
Outcome run_list(Window::Impl& w, int n, int arrival);
Outcome run_entry(Window::Impl& w, int n);

}  // namespace screen::input
