// The system's code page: the single-byte Windows pages 1250..1258 or
// UTF-8. Short strings and 8-bit text files hold its bytes; every other
// interface speaks UTF-8. It is Windows-1252 unless the environment variable
// ZOPGEO_CODEPAGE ("1250" ... "1258", "utf-8") or SetSystemCodePage chooses
// another, so files written before a choice existed read as they did.
//
// Nothing is lost without a word: a character the target page cannot hold
// becomes '?' and is counted. The counting conversions below return the
// count; the ones short strings and text files use add each text that lost
// letters to the thread's loss log (TextLosses), which a caller resets
// before a batch of work and reads before it writes anything.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Zop_platform {

enum class TCodePage : uint16_t {
  cp1250 = 1250,  // Central European
  cp1251 = 1251,  // Cyrillic
  cp1252 = 1252,  // Western European
  cp1253 = 1253,  // Greek
  cp1254 = 1254,  // Turkish
  cp1255 = 1255,  // Hebrew
  cp1256 = 1256,  // Arabic
  cp1257 = 1257,  // Baltic
  cp1258 = 1258,  // Vietnamese
  cpUtf8 = 65001,
};

inline constexpr TCodePage AllCodePages[] = {TCodePage::cp1250, TCodePage::cp1251, TCodePage::cp1252,
                                             TCodePage::cp1253, TCodePage::cp1254, TCodePage::cp1255,
                                             TCodePage::cp1256, TCodePage::cp1257, TCodePage::cp1258,
                                             TCodePage::cpUtf8};

// Appends the UTF-8 form of a code point (at most U+10FFFF, no surrogate).
void AppendUtf8(std::string& out, char32_t codePoint);

TCodePage SystemCodePage();
void SetSystemCodePage(TCodePage page);
// "1250".."1258", "cp1250", "windows-1250", "utf-8", "utf8", "65001", any
// letter case; nothing for other names.
std::optional<TCodePage> CodePageByName(std::string_view name);
// The name an XML declaration gives: "windows-1250" or "UTF-8".
std::string CodePageName(TCodePage page);
// `<?xml version="1.0" encoding="NAME"?>`
std::string XmlDeclaration(TCodePage page);

// UTF-8 -> the page. A character the page cannot hold, and each byte of a
// malformed UTF-8 sequence (a cut, stray or overlong one), becomes '?' and
// adds one to *lost. Windows-1258 writes a precomposed Vietnamese letter
// as its letter and combining mark, as the page does (reading gives that
// decomposed, canonically equal, form back).
std::string Utf8ToCodePage(std::string_view utf8, TCodePage page, int32_t* lost = nullptr);
// The page -> UTF-8. Bytes a Windows page leaves undefined map to the C1
// control of the same value (and back); under UTF-8 a malformed sequence
// gives U+FFFD for each of its bytes.
std::string CodePageToUtf8(std::string_view bytes, TCodePage page);
// Whether the page holds every character of the UTF-8 text.
bool CodePageHolds(std::string_view utf8, TCodePage page);

// Utf8ToCodePage that logs a text that lost letters.
std::string Utf8ToCodePageLogged(std::string_view utf8, TCodePage page);
// The same for the system code page; Utf8ToSystem logs a text that lost
// letters.
std::string Utf8ToSystem(std::string_view utf8);
std::string SystemToUtf8(std::string_view bytes);

// Windows-1252 alone, for what is defined in it whatever the choice.
std::string Utf8ToCp1252(std::string_view utf8);
std::string Cp1252ToUtf8(std::string_view cp1252);

// The lower-case byte of a byte of the page; under UTF-8 ASCII letters only.
unsigned char LowerCaseByte(unsigned char c, TCodePage page);

// The longest prefix of at most maxBytes bytes that does not cut a UTF-8
// character.
size_t Utf8CutPoint(std::string_view utf8, size_t maxBytes);

// Texts that lost letters in a conversion into the system code page since
// the last reset, and the first of them (as given, in UTF-8).
struct TTextLosses {
  int64_t Texts = 0;
  std::string FirstExample;
};
const TTextLosses& TextLosses();
void ResetTextLosses();

}  // namespace Zop_platform
