// Compile-time checks of layouts written as data. A check gives a
// LayoutVerdict: empty when the layout keeps every rule, otherwise the first
// rule it breaks and the item that breaks it ("field 4 runs past the right
// edge of the window"). Written as
//
//   static_assert(screen::keeps_rules<well_formed(kTable)>);
//
// a broken layout stops the build with that text in the compiler's message,
// in the line "In instantiation of 'struct screen::LayoutCheck<...>'".
//
// This file also holds the screen's own check, that everything a ScreenDef
// draws lies inside its window, which the menu, form, table and selection
// checks build on.
#pragma once

#include <cstddef>
#include <string_view>

#include "screen/screen_def.h"
#include "screen/text_length.h"

namespace screen {

// True when `length` cells from `row`, `col` lie inside the window.
constexpr bool inside(const ScreenDef& s, int row, int col, int length) {
  return row >= 1 && row <= s.rows && col >= 1 && col + length - 1 <= s.cols;
}

// The verdict of a layout check. The text is public so that a verdict can be
// a template argument.
struct LayoutVerdict {
  static constexpr std::size_t kCapacity = 120;
  char text[kCapacity] = {};  // empty: every rule kept

  constexpr explicit operator bool() const { return text[0] == '\0'; }
  constexpr std::string_view rule() const { return std::string_view(text); }

  // Adds to the text, cut at the capacity.
  constexpr LayoutVerdict& add(std::string_view more) {
    std::size_t n = rule().size();
    for (char c : more)
      if (n + 1 < kCapacity) text[n++] = c;
    return *this;
  }
  constexpr LayoutVerdict& add(int number) {
    char digits[12] = {};
    int n = 0;
    const bool negative = number < 0;
    long v = negative ? -static_cast<long>(number) : number;
    do {
      digits[n++] = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v > 0);
    if (negative) add("-");
    while (n > 0) {
      const char c[2] = {digits[--n], '\0'};
      add(c);
    }
    return *this;
  }
};

// A rule broken by the layout as a whole ("the window has no help identifier").
constexpr LayoutVerdict broken(std::string_view rule) { return LayoutVerdict{}.add(rule); }
// A rule broken by one numbered item: "<what> <number> <rule>".
constexpr LayoutVerdict broken(std::string_view what, int number, std::string_view rule) {
  return LayoutVerdict{}.add(what).add(" ").add(number).add(" ").add(rule);
}

// Stops the build, naming the verdict, when the layout breaks a rule.
template <LayoutVerdict V>
struct LayoutCheck {
  static_assert(static_cast<bool>(V), "the layout breaks the rule named in LayoutCheck<...> above");
  static constexpr bool kept = true;
};
template <LayoutVerdict V>
inline constexpr bool keeps_rules = LayoutCheck<V>::kept;

// Why a rectangle of `rows` x `cols` cells at `row`, `col` does not lie inside
// the window; nullptr when it does.
constexpr const char* outside(const ScreenDef& s, int row, int col, int rows, int cols) {
  if (row < 1 || col < 1) return "starts above or left of the window";
  if (row + rows - 1 > s.rows) return "runs below the bottom edge of the window";
  if (col + cols - 1 > s.cols) return "runs past the right edge of the window";
  return nullptr;
}

// The cells a field covers: an entry field its picture's width, a list field
// its bar's width, a choice field's own cell its variable's width (one cell
// for none), a hidden field its one cell.
constexpr int field_width(const FieldDef& f) {
  switch (f.kind) {
    case FieldKind::kEntry:
      return f.picture.width;
    case FieldKind::kList:
      return f.width;
    case FieldKind::kChoice:
      return f.var.size > 0 ? f.var.size : 1;
    case FieldKind::kHidden:
      break;
  }
  return 1;
}

// The screen's own rules: every text, frame, rule, painted area, field and
// choice item lies inside the window (numbered from 1 in their tables), and
// a frame line left open for a title keeps its corners standing.
constexpr LayoutVerdict well_formed(const ScreenDef& s) {
  for (std::size_t i = 0; i < s.texts.size(); ++i) {
    const TextDef& t = s.texts[i];
    if (const char* why = outside(s, t.row, t.col, 1, text_length(t.text)))
      return broken("text", static_cast<int>(i + 1), why);
  }
  for (std::size_t i = 0; i < s.boxes.size(); ++i) {
    const BoxDef& b = s.boxes[i];
    const int n = static_cast<int>(i + 1);
    if (const char* why = outside(s, b.row, b.col, b.rows, b.cols)) return broken("box", n, why);
    if (b.gap_col != 0 && (b.gap_col <= b.col || b.gap_col + b.gap_len > b.col + b.cols - 1))
      return broken("box", n, "leaves no corner beside the gap in its top line");
    if (b.bottom_gap_col != 0 &&
        (b.bottom_gap_col <= b.col || b.bottom_gap_col + b.bottom_gap_len > b.col + b.cols - 1))
      return broken("box", n, "leaves no corner beside the gap in its bottom line");
  }
  for (std::size_t i = 0; i < s.rules.size(); ++i) {
    const RuleDef& r = s.rules[i];
    if (const char* why = outside(s, r.row, r.col, 1, r.len))
      return broken("rule", static_cast<int>(i + 1), why);
  }
  for (std::size_t i = 0; i < s.fills.size(); ++i) {
    const FillDef& f = s.fills[i];
    if (const char* why = outside(s, f.row, f.col, f.rows, f.cols))
      return broken("painted area", static_cast<int>(i + 1), why);
  }
  for (std::size_t i = 0; i < s.fields.size(); ++i) {
    const FieldDef& f = s.fields[i];
    const int n = static_cast<int>(i + 1);
    const int rows = f.kind == FieldKind::kList ? f.rows : 1;
    if (const char* why = outside(s, f.row, f.col, rows, field_width(f)))
      return broken("field", n, why);
    for (std::size_t j = 0; j < f.items.size(); ++j) {
      const ChoiceItem& item = f.items[j];
      if (const char* why = outside(s, item.row, item.col, 1, text_length(item.text)))
        return broken("item", static_cast<int>(j + 1), "of field ").add(n).add(" ").add(why);
    }
  }
  return {};
}

}  // namespace screen
