// The variables that fields show and edit: a blank-padded text or a number
// read and written through two functions. A Var points into its owner's
// storage (a record buffer or a shared variable) and owns nothing.
#pragma once

#include <cstdint>

namespace screen {

enum class VarType : std::uint8_t { kNone, kText, kNumber };

// A field's variable: a blank-padded text of `size` bytes, or a number read
// and written through two functions (packed decimal record fields).
struct Var {
  VarType type = VarType::kNone;
  void* p = nullptr;
  std::uint16_t size = 0;
  std::int64_t (*get_number)(const void*) = nullptr;
  void (*set_number)(void*, std::int64_t) = nullptr;
};

// A text variable: anything with `bytes` and a static `size()`
// (store::Text<N>).
template <class T>
constexpr Var text_var(T& t) {
  return Var{VarType::kText, t.bytes, static_cast<std::uint16_t>(T::size()), nullptr, nullptr};
}
// A number variable: anything with get() and set() (store::Packed<B, D>).
template <class T>
constexpr Var number_var(T& t) {
  return Var{VarType::kNumber, &t, static_cast<std::uint16_t>(T::size()),
             +[](const void* p) -> std::int64_t { return static_cast<const T*>(p)->get(); },
             +[](void* p, std::int64_t v) { static_cast<T*>(p)->set(v); }};
}

}  // namespace screen
