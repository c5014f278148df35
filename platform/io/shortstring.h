// A short string: a length byte followed by up to N single-byte characters
// in the system code page, as records with a file layout hold names. The
// object is exactly N + 1 bytes, so it can sit inside a packed record.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/io/codepage.h"

namespace Zop_platform {

template <int N>
struct ShortString {
  static_assert(N >= 1 && N <= 255, "a short string holds 1 to 255 characters");
  static constexpr int Capacity = N;

  uint8_t Length = 0;
  char Chars[N] = {};

  ShortString() = default;
  // From UTF-8 text: converted to Windows-1252, cut to N characters.
  ShortString(std::string_view utf8) { Assign(utf8); }  // NOLINT: implicit like a string
  ShortString(const char* utf8) { Assign(utf8 ? std::string_view(utf8) : std::string_view()); }  // NOLINT
  ShortString(const std::string& utf8) { Assign(utf8); }  // NOLINT

  ShortString& operator=(std::string_view utf8) { Assign(utf8); return *this; }
  ShortString& operator=(const char* utf8) { Assign(utf8 ? std::string_view(utf8) : std::string_view()); return *this; }
  ShortString& operator=(const std::string& utf8) { Assign(utf8); return *this; }

  void Assign(std::string_view utf8) { AssignRaw(Utf8ToCp1252(utf8)); }
  // Raw Windows-1252 bytes, cut to N; the unused tail is zeroed so that
  // written records are byte-for-byte reproducible.
  void AssignRaw(std::string_view cp1252) {
    const size_t n = std::min<size_t>(cp1252.size(), N);
    if (n > 0) std::memcpy(Chars, cp1252.data(), n);  // an empty view may have no data at all
    std::memset(Chars + n, 0, N - n);
    Length = static_cast<uint8_t>(n);
  }

  int Len() const { return std::min<int>(Length, N); }  // a foreign length byte never reads past the end
  std::string_view Raw() const { return std::string_view(Chars, static_cast<size_t>(Len())); }
  std::string Str() const { return Cp1252ToUtf8(Raw()); }  // as UTF-8
  operator std::string() const { return Str(); }  // NOLINT
  bool Empty() const { return Len() == 0; }

  friend bool operator==(const ShortString& a, const ShortString& b) { return a.Raw() == b.Raw(); }
  friend bool operator!=(const ShortString& a, const ShortString& b) { return !(a == b); }
};

}  // namespace Zop_platform
