// A short string: a length byte followed by up to N bytes of text in the
// system code page, as records with a file layout hold names: N characters
// of a Windows page, or under UTF-8 as many whole characters as fit in N
// bytes. The object is exactly N + 1 bytes, so it can sit inside a packed
// record.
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
  // From UTF-8 text: converted to the system code page (a text that loses
  // letters is logged, see TextLosses), cut to N bytes.
  ShortString(std::string_view utf8) { Assign(utf8); }  // NOLINT: implicit like a string
  ShortString(const char* utf8) { Assign(utf8 ? std::string_view(utf8) : std::string_view()); }  // NOLINT
  ShortString(const std::string& utf8) { Assign(utf8); }  // NOLINT

  ShortString& operator=(std::string_view utf8) { Assign(utf8); return *this; }
  ShortString& operator=(const char* utf8) { Assign(utf8 ? std::string_view(utf8) : std::string_view()); return *this; }
  ShortString& operator=(const std::string& utf8) { Assign(utf8); return *this; }

  void Assign(std::string_view utf8) { AssignRaw(Utf8ToSystem(utf8)); }
  // Raw bytes of the system code page, cut to N, under UTF-8 never inside a
  // character; the unused tail is zeroed so that written records are
  // byte-for-byte reproducible.
  void AssignRaw(std::string_view bytes) {
    const size_t n = SystemCodePage() == TCodePage::cpUtf8 ? Utf8CutPoint(bytes, N)
                                                            : std::min<size_t>(bytes.size(), N);
    if (n > 0) std::memcpy(Chars, bytes.data(), n);  // an empty view may have no data at all
    std::memset(Chars + n, 0, N - n);
    Length = static_cast<uint8_t>(n);
  }

  int Len() const { return std::min<int>(Length, N); }  // a foreign length byte never reads past the end
  std::string_view Raw() const { return std::string_view(Chars, static_cast<size_t>(Len())); }
  std::string Str() const { return SystemToUtf8(Raw()); }  // as UTF-8
  operator std::string() const { return Str(); }  // NOLINT
  bool Empty() const { return Len() == 0; }

  friend bool operator==(const ShortString& a, const ShortString& b) { return a.Raw() == b.Raw(); }
  friend bool operator!=(const ShortString& a, const ShortString& b) { return !(a == b); }
};

}  // namespace Zop_platform
