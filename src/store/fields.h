// Field types of the record buffers: blank-padded text and packed decimal.
//
// Every record buffer is a plain struct of these types with alignment 1, so
// that a field sits at exactly its byte offset in the record and the whole
// buffer can be written to and read from a file as it stands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace store {

// Text of fixed width N, padded on the right with blanks. Holds code page 437
// bytes. Comparisons use the padded value.
template <std::size_t N>
struct Text {
  char bytes[N];

  static constexpr std::size_t size() { return N; }
  // Stores s, cut at N and padded with blanks.
  void set(std::string_view s) {
    std::size_t n = s.size() < N ? s.size() : N;
    std::memcpy(bytes, s.data(), n);
    std::memset(bytes + n, ' ', N - n);
  }
  Text& operator=(std::string_view s) {
    set(s);
    return *this;
  }
  // The padded value, all N bytes.
  std::string_view view() const { return std::string_view(bytes, N); }
  std::string str() const { return std::string(bytes, N); }
  // The value without trailing blanks.
  std::string trimmed() const {
    std::size_t n = N;
    while (n > 0 && bytes[n - 1] == ' ') --n;
    return std::string(bytes, n);
  }
  bool blank() const {
    for (char c : bytes)
      if (c != ' ') return false;
    return true;
  }
  void clear() { std::memset(bytes, ' ', N); }
  // Equal when the values are equal after padding the shorter with blanks;
  // letter case counts.
  bool operator==(std::string_view s) const {
    std::size_t n = s.size() > N ? s.size() : N;
    for (std::size_t i = 0; i < n; ++i) {
      char a = i < N ? bytes[i] : ' ';
      char b = i < s.size() ? s[i] : ' ';
      if (a != b) return false;
    }
    return true;
  }
  template <std::size_t M>
  bool operator==(const Text<M>& o) const {
    return *this == o.view();
  }
};

// Packed decimal integer of Digits digits in Bytes bytes, two digits a byte.
// Layout (big-endian nibbles): the first nibble is the sign (0 positive,
// 0xF negative), then the digits, most significant first. A value is kept to
// its number of digits: storing a wider number keeps its low Digits digits.
// A cleared field (all bytes zero) is the number 0.
template <std::size_t Bytes, unsigned Digits>
struct Packed {
  static_assert(Bytes * 2 >= Digits + 1, "no room for the sign");
  std::uint8_t bytes[Bytes];

  static constexpr std::size_t size() { return Bytes; }
  static constexpr unsigned digits() { return Digits; }

  std::int64_t get() const {
    std::int64_t v = 0;
    for (unsigned i = 1; i < Bytes * 2; ++i) {
      unsigned nib = (bytes[i / 2] >> ((i % 2) ? 0 : 4)) & 0xF;
      v = v * 10 + (nib > 9 ? 0 : nib);
    }
    return (bytes[0] >> 4) == 0xF ? -v : v;
  }
  void set(std::int64_t v) {
    bool negative = v < 0;
    std::uint64_t u = negative ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    std::memset(bytes, 0, Bytes);
    for (unsigned i = Bytes * 2 - 1; i >= 1; --i) {
      unsigned nib = 0;
      if (Bytes * 2 - i <= Digits) {
        nib = static_cast<unsigned>(u % 10);
        u /= 10;
      }
      bytes[i / 2] |= static_cast<std::uint8_t>(nib << ((i % 2) ? 0 : 4));
    }
    if (negative && get() != 0) bytes[0] |= 0xF0;
  }
  operator std::int64_t() const { return get(); }
  Packed& operator=(std::int64_t v) {
    set(v);
    return *this;
  }
  void clear() { std::memset(bytes, 0, Bytes); }
};

}  // namespace store
