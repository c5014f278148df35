// Taking apart and formatting the texts of the library's XML-dialect files
// (calibration, landmark and symbol files): attribute lookup, attribute
// texts that survive any character, number scanners, a line reader for
// streams, and number/Boolean formatting.
//
// Plain functions without state. Positions are 1-based character indices
// into a string; a position below 1 counts as 1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Zop_platform {
class TStream;
}

namespace Zop_geomap {

// x as text in a field of |w| characters (right-aligned with blanks; a
// longer text is not cut). With d >= 0: fixed-point with exactly d decimals
// and a full stop whatever the locale. With d < 0: scientific notation in a
// field of |w| + 2 characters, "-1.2345E+05" style, |w| - 5 (at least 1,
// at most 60) decimals in the mantissa and a two-digit exponent; an exponent that needs
// three or four digits fills the text with "*". When w is negative, leading
// blanks become "0" and a minus sign after them moves to the front
// (-3, -6, 1 gives "-003.0"). NaN and infinities give "nan", "inf", "-inf";
// more than 60 decimals count as 60.
std::string RealToFixedStr(double x, int32_t w, int32_t d);

// "FALSE"/"TRUE" (style 0 and any style outside 1..7), "F"/"T" (1),
// ".F."/".T." (2), "0"/"1" (3), "0"/"-1" (4), "00"/"FF" (5), "NO"/"YES" (6),
// "BAD"/"GOOD" (7).
std::string BoolToKeyword(bool b, int32_t style);

// Position of the n-th occurrence of `sub` in `s` at or after `start`;
// occurrences do not overlap. 0 when there are fewer than n, when n < 1, or
// when `sub` is empty. ignoreCase compares in ASCII lower case.
int32_t NthPosOf(std::string_view sub, std::string_view s, int32_t start, int32_t n, bool ignoreCase);

// `s` without leading and trailing blanks (code 32 only).
std::string TrimBlanks(std::string_view s);

// Reads the next line of 8-bit text (the system code page) from the stream's
// position, byte by byte, and returns it as UTF-8 without its line end.
// Line-end style: 0 ends after LF, 1 after CR, 2 after CR or LF, 3 after a
// CR that follows an LF, 4 after an LF that follows a CR; other values count
// as 0. When a line end was found, up to two trailing CR/LF characters are
// removed. eof becomes true when the stream ended before a line end; the
// line read so far is then returned unchanged.
std::string ReadLineFromStream(Zop_platform::TStream& stream, bool& eof, int32_t style);

// Reads the next name=value pair of an attribute text from `pos`.
// Status: 4 when pos is beyond the end (nothing read); otherwise 0 for a
// pair (also one cut off by the end of the text), 1 for a double quote in a
// name, 2 for a second "=" before the value, 3 for "=" inside an unquoted
// value. Values in double quotes may hold blanks and "="; unquoted values
// end at a blank or a double quote. The name is trimmed of blanks; `pos`
// is left just after the last character read.
int32_t NextAttribute(std::string_view text, int32_t& pos, std::string& name, std::string& value);
// The same, the name and the value as views into `text`.
int32_t NextAttribute(std::string_view text, int32_t& pos, std::string_view& name, std::string_view& value);

// Value of the attribute `name` (compared in ASCII lower case, value case
// kept) in an attribute text; empty when it is absent or the text is
// malformed before it.
std::string AttributeValue(std::string_view text, std::string_view name);

// The value of attribute `name` in the opening line of a section
// ("<geomap ... id="x" ...>"): the text between the double quote after
// `name="` and the next double quote, trimmed of blanks. The name is
// compared in ASCII lower case and must start the line or follow a blank
// or tab, so that "id" is not found inside another attribute's name.
// Absent (or without its closing quote): nullopt.
std::optional<std::string> HeaderLineAttribute(std::string_view line, std::string_view name);

// Reads a decimal integer at `pos`: blanks skipped (never beyond the last
// character), one "+" or "-", then digits as long as they follow; `pos` is
// left on the first character that is not a digit (or just past the end).
// No digits give 0; an empty text or a position beyond the end gives 0 and
// leaves `pos` alone. Too many digits wrap around modulo 2^32.
int32_t ScanInteger(std::string_view s, int32_t& pos);

// Reads a real number at `pos` with a state machine:
//   state      separator  digit  other
//   1 start        4        3    blank: 1; "+"/"-": 2; else fail
//   2 sign         4        3    fail
//   3 integer      4        3    "E": 6 if allowExp, else end; else end
//   4 separator  fail       5    "E": 6 if allowExp, else end; else end
//   5 fraction   fail       5    "E": 6 if allowExp, else end; else end
//   6 "E"        fail       8    "+"/"-": 7; blank or "E": fail; else end
//   7 exp. sign  fail       8    blank, "+", "-", "E": fail; else end
//   8 exponent    end       8    end
// Characters are compared upper-cased; past the end of the text a "Z" is
// read. The decimal separator is "." in mode 1, "," in mode 2 and either in
// mode 3 (other modes count as 1). Exponent digits beyond a value of 4200
// are dropped. After the end state the number is converted independently
// of the locale (an exponent letter without digits is ignored); a failure
// gives 0. Results beyond the double range are clamped to +-uc_MaxDouble.
// `pos` is left on the character that ended (or failed) the number.
double ScanReal(std::string_view s, bool allowExp, int32_t mode, int32_t& pos);

// Attribute texts of all three files.
//
// A text as an attribute value that keeps the line whole and reads back
// unchanged: "&", the double quote, "<" and ">" become &amp; &quot; &lt;
// &gt;, and the control characters (codes 0..31 and 127: tab, CR, LF ...)
// decimal references such as &#9; &#13; &#10;. Everything else is written
// as it is.
std::string EncodeAttributeText(std::string_view text);

// The same written to `out`, which has room for kMaxEncodedCharSize bytes
// per byte of `text`; the end of what was written.
inline constexpr size_t kMaxEncodedCharSize = 6;  // "&#127;"
char* EncodeAttributeTextTo(std::string_view text, char* out);

// The inverse of EncodeAttributeText: the five named references (&amp;
// &quot; &lt; &gt; &apos;) and numeric ones (&#10; &#x0A;) of characters
// 0..0x10FFFF (surrogates excluded) become their characters, in UTF-8.
// Any other "&" is kept as it is, so that texts written before encoding
// read back as they were written.
std::string DecodeAttributeText(std::string_view text);

}  // namespace Zop_geomap
