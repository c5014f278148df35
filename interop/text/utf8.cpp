// UTF-8 sequences.
#include "interop/text/utf8.h"

#include "platform/io/codepage.h"

namespace Zop_interop {

// The length of the valid UTF-8 sequence at `at`, or 0 for a continuation byte, an overlong lead
// (C0, C1), F5 to FF, truncation or a bad continuation byte; `at` must be below text.size().
size_t Utf8SequenceLength(std::string_view text, size_t at) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[at + k]); };
  const unsigned char c = byte(0);
  if (c < 0x80) return 1;
  size_t n = 0;
  unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    if (c == 0xE0) lo = 0xA0;  // overlong
    if (c == 0xED) hi = 0x9F;  // surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    if (c == 0xF0) lo = 0x90;  // overlong
    if (c == 0xF4) hi = 0x8F;  // above U+10FFFF
  } else {
    return 0;
  }
  // Truncation is checked before any continuation byte is read.
  if (at + n > text.size()) return 0;
  if (byte(1) < lo || byte(1) > hi) return 0;
  for (size_t k = 2; k < n; ++k)
    if (byte(k) < 0x80 || byte(k) > 0xBF) return 0;
  return n;
}

void AppendUtf8(std::string& out, uint32_t cp) { Zop_platform::AppendUtf8(out, static_cast<char32_t>(cp)); }

}  // namespace Zop_interop
