// Writing JSON strings and numbers, and base64.
#include <array>
#include <charconv>
#include <cmath>
#include <stdexcept>

#include "interop/text/json.h"
#include "interop/text/utf8.h"

namespace Zop_interop {
namespace {

constexpr char kHex[] = "0123456789abcdef";

template <typename T>
void AppendShortest(std::string& out, T value) {
  // Non-finite values are refused before to_chars because JSON has no text for them; 64 bytes are
  // more than any double, float or int64 needs.
  if (!std::isfinite(value)) throw std::invalid_argument("JSON has no number for NaN or infinity");
  std::array<char, 64> buf;
  const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), value);
  out.append(buf.data(), r.ptr);
}

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Base64Digit(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view utf8) {
  out += '"';
  size_t i = 0;
  while (i < utf8.size()) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    // Valid multibyte sequences are copied whole. Each byte that starts no valid sequence becomes
    // one U+FFFD and the scan goes on at the next byte, so 0xC3 followed by 'A' gives U+FFFD and
    // then A.
    if (c >= 0x80) {
      const size_t n = Utf8SequenceLength(utf8, i);
      if (n == 0) {
        out += "\xEF\xBF\xBD";  // U+FFFD for a byte that starts no valid sequence
        ++i;
      } else {
        out.append(utf8.substr(i, n));
        i += n;
      }
      continue;
    }
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 15];
        } else {
          out += static_cast<char>(c);
        }
    }
    ++i;
  }
  out += '"';
}

void AppendJsonNumber(std::string& out, double value) { AppendShortest(out, value); }
void AppendJsonNumber(std::string& out, float value) { AppendShortest(out, value); }
void AppendJsonInteger(std::string& out, int64_t value) { AppendShortest(out, value); }

std::string EncodeBase64(const uint8_t* data, size_t size) {
  std::string out;
  // Each started group of three bytes takes four characters, so 5 bytes reserve 8.
  out.reserve((size + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= size; i += 3) {
    const uint32_t v = uint32_t{data[i]} << 16 | uint32_t{data[i + 1]} << 8 | data[i + 2];
    for (int s = 18; s >= 0; s -= 6) out += kBase64[(v >> s) & 63];
  }
  // One or two leftover bytes fill the top of a 24-bit group: one byte gives two digits and "==",
  // two bytes give three digits and "=".
  if (const size_t rest = size - i; rest > 0) {
    const uint32_t v = uint32_t{data[i]} << 16 | (rest == 2 ? uint32_t{data[i + 1]} << 8 : 0);
    out += kBase64[(v >> 18) & 63];
    out += kBase64[(v >> 12) & 63];
    out += rest == 2 ? kBase64[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

bool DecodeBase64(std::string_view text, std::vector<uint8_t>& out) {
  if (text.size() % 4 != 0) return false;
  std::vector<uint8_t> bytes;
  bytes.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    // Only the last group may carry padding; an '=' anywhere else fails in Base64Digit.
    const int pad = last ? (text[i + 3] == '=') + (text[i + 2] == '=') : 0;
    if (pad == 1 && text[i + 2] == '=') return false;  // "x=y=" is no padding
    uint32_t v = 0;
    for (int k = 0; k < 4 - pad; ++k) {
      const int d = Base64Digit(text[i + static_cast<size_t>(k)]);
      if (d < 0) return false;
      v = v << 6 | static_cast<uint32_t>(d);
    }
    // The shift restores the 24-bit layout: "QQ==" gives 16 << 6 | 16 = 0x410, shifted by 12 to
    // 0x410000, which yields the byte 0x41.
    v <<= 6 * pad;
    // Bits below the last whole byte must be zero: one text per byte string.
    if ((pad == 1 && (v & 0xFF)) || (pad == 2 && (v & 0xFFFF))) return false;
    // Bytes are taken from the top: a full group gives three, pad 1 gives two and pad 2 gives one.
    bytes.push_back(static_cast<uint8_t>(v >> 16));
    if (pad < 2) bytes.push_back(static_cast<uint8_t>(v >> 8));
    if (pad < 1) bytes.push_back(static_cast<uint8_t>(v));
  }
  // out is assigned only on success, so a failed decode leaves it unchanged.
  out = std::move(bytes);
  return true;
}

}  // namespace Zop_interop
