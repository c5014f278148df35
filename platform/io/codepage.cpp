/*
 * Converts text between UTF-8 and the single-byte Windows code pages 1250 to 1258. Decoding maps
 * each upper-half byte through the page's High table. Encoding searches a per-page reverse table
 * that is sorted once, and falls back to a letter plus a combining mark for windows-1258. A
 * leading ASCII run is copied unchanged in both directions. The process-wide system page is read
 * from ZOPGEO_CODEPAGE on first use, and characters that could not be converted are tallied per
 * thread.
 */
#include "platform/io/codepage.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/io/asciirun.h"

namespace Zop_platform {
namespace {

#include "platform/io/codepagetables.inc"

// Stands for each malformed byte when text in the UTF-8 page is passed on as UTF-8.
constexpr char32_t kReplacement = 0xFFFD;

struct TPageTables {
  const char32_t* High;         // code points of 0x80..0xFF, 0 where undefined
  const unsigned char* Lower;   // lower-case byte of every byte
};

// Any other page, cpUtf8 included, gets the windows-1252 tables, so callers that treat UTF-8
// differently must check for it first.
TPageTables Tables(TCodePage page) {
  switch (page) {
    case TCodePage::cp1250: return {kHigh1250, kLower1250};
    case TCodePage::cp1251: return {kHigh1251, kLower1251};
    case TCodePage::cp1253: return {kHigh1253, kLower1253};
    case TCodePage::cp1254: return {kHigh1254, kLower1254};
    case TCodePage::cp1255: return {kHigh1255, kLower1255};
    case TCodePage::cp1256: return {kHigh1256, kLower1256};
    case TCodePage::cp1257: return {kHigh1257, kLower1257};
    case TCodePage::cp1258: return {kHigh1258, kLower1258};
    default: return {kHigh1252, kLower1252};
  }
}

char32_t ByteToCodePoint(unsigned char b, const TPageTables& t) {
  if (b < 0x80) return b;
  const char32_t cp = t.High[b - 0x80];
  // A byte whose entry is 0 keeps its own value as its code point, so 0x81 becomes U+0081 in that
  // case and encodes back to 0x81.
  return cp != 0 ? cp : char32_t(b);  // undefined: the C1 control of the same value
}

// The page's upper half sorted by code point, for encoding.
class TReverseTable {
 public:
  explicit TReverseTable(const TPageTables& t) {
    // All 128 upper bytes are paired, so undefined bytes also encode back to themselves.
    for (int b = 0x80; b < 0x100; ++b) FPairs[static_cast<size_t>(b - 0x80)] = {ByteToCodePoint(static_cast<unsigned char>(b), t), static_cast<unsigned char>(b)};
    std::sort(FPairs.begin(), FPairs.end());
  }
  // 0 when the page cannot hold the character.
  int Find(char32_t cp) const {
    const auto it = std::lower_bound(FPairs.begin(), FPairs.end(), std::pair<char32_t, unsigned char>{cp, 0});
    // 0 can mean "not found" because every stored byte is at least 0x80; callers handle code
    // points below 0x80 before looking anything up.
    return it != FPairs.end() && it->first == cp ? it->second : 0;
  }

 private:
  std::array<std::pair<char32_t, unsigned char>, 128> FPairs{};
};

const TReverseTable& Reverse(TCodePage page) {
  // Built once on first use; the order must match the index page - 1250 below.
  static const TReverseTable tables[] = {
      TReverseTable(Tables(TCodePage::cp1250)), TReverseTable(Tables(TCodePage::cp1251)),
      TReverseTable(Tables(TCodePage::cp1252)), TReverseTable(Tables(TCodePage::cp1253)),
      TReverseTable(Tables(TCodePage::cp1254)), TReverseTable(Tables(TCodePage::cp1255)),
      TReverseTable(Tables(TCodePage::cp1256)), TReverseTable(Tables(TCodePage::cp1257)),
      TReverseTable(Tables(TCodePage::cp1258))};
  const int i = static_cast<int>(page) - 1250;
  // Pages outside 1250..1258 use index 2, windows-1252, matching the fallback in Tables.
  return tables[i >= 0 && i <= 8 ? i : 2];
}

// Windows-1258 writes most Vietnamese letters as a letter and a combining
// mark; nullptr for a character without such a form.
const TComposed* Composed1258(char32_t cp) {
  const auto* end = kComposed1258 + std::size(kComposed1258);
  // The lower_bound requires kComposed1258 to be sorted by CodePoint.
  const auto* it = std::lower_bound(kComposed1258, end, cp,
                                    [](const TComposed& c, char32_t v) { return c.CodePoint < v; });
  return it != end && it->CodePoint == cp ? it : nullptr;
}


// The UTF-8 character at s[i]: its code point and length, or length 0 for a
// malformed byte. An overlong form ("\xC0\xAF" for '/') is malformed:
// accepting it would let text slip characters such as '/' and '.' past
// checks made on the UTF-8 bytes; so are surrogates and values past U+10FFFF.
std::pair<char32_t, int> DecodeUtf8(std::string_view s, size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  // A lead byte of the form 0xxxxxxx gives length 1, 110xxxxx gives 2, 1110xxxx gives 3 and
  // 11110xxx gives 4. A continuation byte or 0xF8..0xFF in lead position gives 0, as does a
  // sequence cut off by the end of the text.
  const int len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
  if (len == 0 || i + static_cast<size_t>(len) > s.size()) return {0, 0};
  char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
  for (int k = 1; k < len; ++k) {
    const auto c = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
    if ((c & 0xC0) != 0x80) return {0, 0};
    cp = (cp << 6) | (c & 0x3F);
  }
  static constexpr char32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
  // For "\xC0\xAF", the lead contributes 0 and the continuation 0x2F, so cp is 0x2F, below
  // kLeast[2] = 0x80, and the pair is rejected. Leads 0xF5..0xF7 pass the length test but exceed
  // U+10FFFF here.
  if (cp < kLeast[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {0, 0};
  return {cp, len};
}

}  // namespace

size_t AsciiPrefix(std::string_view s) {
  // Eight bytes at a time: most texts are ASCII throughout.
  constexpr uint64_t kHighBits = 0x8080808080808080u;
  size_t i = 0;
  // memcpy reads the eight bytes without any alignment or aliasing requirement. The first word
  // with a high bit set stops the loop, and the byte loop below finds the exact byte within it.
  for (uint64_t word; i + 8 <= s.size(); i += 8) {
    std::memcpy(&word, s.data() + i, 8);
    if (word & kHighBits) break;
  }
  while (i < s.size() && static_cast<unsigned char>(s[i]) < 0x80) ++i;
  return i;
}

namespace {

TCodePage InitialCodePage() {
  const char* env = std::getenv("ZOPGEO_CODEPAGE");
  // An unrecognised name is ignored and windows-1252 is used.
  if (env != nullptr && *env != '\0')
    if (const auto page = CodePageByName(env)) return *page;
  return TCodePage::cp1252;
}

TCodePage& SystemPage() {
  // Initialised on the first call; SetSystemCodePage assigns to this same object.
  static TCodePage page = InitialCodePage();
  return page;
}

// Each thread sees only the losses of its own conversions.
thread_local TTextLosses tLosses;

}  // namespace

// U+00E9 becomes 0xC0|3 = 0xC3 and 0x80|0x29 = 0xA9.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

TCodePage SystemCodePage() { return SystemPage(); }

void SetSystemCodePage(TCodePage page) { SystemPage() = page; }

std::optional<TCodePage> CodePageByName(std::string_view name) {
  std::string n;
  for (char c : name) n += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
  if (n == "utf-8" || n == "utf8" || n == "65001" || n == "cp65001") return TCodePage::cpUtf8;
  // The empty prefix accepts a bare number. "Windows-1251" is lowered to "windows-1251", leaving
  // digits "1251", which gives cp1251; "cp1259" is refused.
  for (std::string_view prefix : {"windows-", "cp", ""}) {
    if (n.rfind(prefix, 0) != 0) continue;
    const std::string digits = n.substr(prefix.size());
    if (digits.size() == 4 && digits.rfind("125", 0) == 0 && digits[3] >= '0' && digits[3] <= '8')
      return static_cast<TCodePage>(1250 + (digits[3] - '0'));
  }
  return std::nullopt;
}

std::string CodePageName(TCodePage page) {
  return page == TCodePage::cpUtf8 ? "UTF-8" : "windows-" + std::to_string(static_cast<int>(page));
}

std::string XmlDeclaration(TCodePage page) {
  return "<?xml version=\"1.0\" encoding=\"" + CodePageName(page) + "\"?>";
}

std::string Utf8ToCodePage(std::string_view s, TCodePage page, int32_t* lost) {
  int32_t missing = 0;
  std::string out;
  out.reserve(s.size());
  const size_t ascii = AsciiPrefix(s);
  out.append(s.data(), ascii);
  const TReverseTable* reverse = page == TCodePage::cpUtf8 ? nullptr : &Reverse(page);
  for (size_t i = ascii; i < s.size();) {
    const auto [cp, len] = DecodeUtf8(s, i);
    // Each malformed byte is one loss and advances one byte, so decoding resumes at the next byte.
    if (len == 0) {
      out += '?';
      ++missing;
      ++i;
      continue;
    }
    if (reverse == nullptr) {
      out.append(s.data() + i, static_cast<size_t>(len));
    } else if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (const int b = reverse->Find(cp); b != 0) {
      out += static_cast<char>(b);
    } else if (const TComposed* c = page == TCodePage::cp1258 ? Composed1258(cp) : nullptr) {
      out += static_cast<char>(c->Letter);
      out += static_cast<char>(c->Mark);
    } else {
      out += '?';
      ++missing;
    }
    i += static_cast<size_t>(len);
  }
  // Adds to *lost rather than setting it, so a caller can total several texts.
  if (lost != nullptr) *lost += missing;
  return out;
}

std::string CodePageToUtf8(std::string_view s, TCodePage page) {
  const size_t ascii = AsciiPrefix(s);
  std::string out(s.substr(0, ascii));
  if (ascii == s.size()) return out;
  out.reserve(s.size() + s.size() / 4);
  // UTF-8 input is checked rather than copied blindly: a malformed byte becomes U+FFFD, three
  // bytes of output.
  if (page == TCodePage::cpUtf8) {
    for (size_t i = ascii; i < s.size();) {
      const auto [cp, len] = DecodeUtf8(s, i);
      if (len == 0) {
        AppendUtf8(out, kReplacement);
        ++i;
      } else {
        out.append(s.data() + i, static_cast<size_t>(len));
        i += static_cast<size_t>(len);
      }
    }
    return out;
  }
  const TPageTables t = Tables(page);
  // Every byte maps to some code point, so this direction never loses a character.
  for (size_t i = ascii; i < s.size(); ++i) AppendUtf8(out, ByteToCodePoint(static_cast<unsigned char>(s[i]), t));
  return out;
}

bool CodePageHolds(std::string_view utf8, TCodePage page) {
  int32_t lost = 0;
  // The whole text is converted only to count losses; the result is discarded.
  Utf8ToCodePage(utf8, page, &lost);
  return lost == 0;
}

std::string Utf8ToCodePageLogged(std::string_view utf8, TCodePage page) {
  int32_t lost = 0;
  std::string out = Utf8ToCodePage(utf8, page, &lost);
  // Texts counts texts with at least one loss, not characters, and only the first such text is
  // kept as an example.
  if (lost > 0 && tLosses.Texts++ == 0) tLosses.FirstExample = std::string(utf8);
  return out;
}

std::string Utf8ToSystem(std::string_view utf8) { return Utf8ToCodePageLogged(utf8, SystemCodePage()); }

std::string SystemToUtf8(std::string_view bytes) { return CodePageToUtf8(bytes, SystemCodePage()); }

std::string Utf8ToCp1252(std::string_view utf8) { return Utf8ToCodePage(utf8, TCodePage::cp1252); }

std::string Cp1252ToUtf8(std::string_view cp1252) { return CodePageToUtf8(cp1252, TCodePage::cp1252); }

unsigned char LowerCaseByte(unsigned char c, TCodePage page) {
  // In UTF-8 only A-Z is lowered; the bytes of multibyte characters stay unchanged.
  if (page == TCodePage::cpUtf8) return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c;
  return Tables(page).Lower[c];
}

// Returns a byte count of at most maxBytes that never splits a character. The early return
// guarantees that utf8[cut] lies inside the text.
size_t Utf8CutPoint(std::string_view utf8, size_t maxBytes) {
  if (utf8.size() <= maxBytes) return utf8.size();
  size_t cut = maxBytes;
  // Back over continuation bytes to the start of the character that the cut
  // would split (a character has at most three).
  for (int k = 0; k < 3 && cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80; ++k) --cut;
  return cut;
}

const TTextLosses& TextLosses() { return tLosses; }

// Clears only the calling thread's count.
void ResetTextLosses() { tLosses = TTextLosses{}; }

}  // namespace Zop_platform
