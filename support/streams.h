// Reading and writing the library's XML-dialect files: a tag reader for
// 8-bit text files and streams, and a line writer for streams.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Zop_platform {
class TTextFile;
class TStream;
}  // namespace Zop_platform

namespace Zop_streams {

// Reads on from the current position to the next tag whose name is one of
// tags[0..highIx] and returns its index. `attributes` receives the text
// inside the start tag after its name, `content` the text from the end of
// the start tag up to the next "<" (the start of any following tag). When
// the input ends before such a tag, the result is highIx (by convention the
// list's last entry names no real tag, e.g. "invalidtag") and both texts
// are empty. The input is 8-bit text in the file's code page (a stream's is
// the system code page); both texts are returned as UTF-8. Reading stops just before the "<" that ends the content, so the
// next call starts with that tag.
//
// Tolerance:
// - Tag names are compared without regard to ASCII case; the name ends at a
//   blank, tab, line end, ">" or a "/" after its first character, so
//   "</geomap>", "<landmark/>" and "<LANDMARK lat=...>" are all recognised.
// - Tags not in the list are skipped with their content: the XML
//   declaration "<?xml ...?>", closing tags such as "</corners>", unknown
//   elements. Comments "<!-- ... -->" are skipped whole, also when they hold
//   "<" or ">".
// - Attribute text: leading and trailing blanks are removed, as is the "/"
//   of an empty element ("<symbol a="1" />" gives a="1"); tabs and line
//   ends inside a tag become blanks, so a tag may span lines. A ">" inside a
//   double-quoted value does not end the tag, except when nothing but blanks
//   follows it on its line: values never hold line ends, so such a ">"
//   closes a tag whose value held a stray double quote.
// - Content: line ends (CR and LF) are dropped, so content written over
//   several lines arrives as one text; everything else, blanks included, is
//   kept as it is.
int32_t ReadNextTagInTextFile(Zop_platform::TTextFile& file, const std::string_view* tags, int32_t highIx,
                              std::string& attributes, std::string& content);
int32_t ReadNextTagInTextFile(Zop_platform::TTextFile& file, const std::string* tags, int32_t highIx,
                              std::string& attributes, std::string& content);
int32_t ReadNextTagInTextFile(Zop_platform::TTextFile& file, const char* const* tags, int32_t highIx,
                              std::string& attributes, std::string& content);

// The same on a stream, from its position; the stream is left just before
// the "<" that ends the content (or at its end).
int32_t ReadNextTagInStream(Zop_platform::TStream& stream, const std::string_view* tags, int32_t highIx,
                            std::string& attributes, std::string& content);
int32_t ReadNextTagInStream(Zop_platform::TStream& stream, const std::string* tags, int32_t highIx,
                            std::string& attributes, std::string& content);
int32_t ReadNextTagInStream(Zop_platform::TStream& stream, const char* const* tags, int32_t highIx,
                            std::string& attributes, std::string& content);

// Writes `line` (UTF-8, stored in the system code page with "?" for what
// the page cannot hold, which is logged) and a CR LF line end at the
// stream's position.
void WriteLnStream(Zop_platform::TStream& stream, std::string_view line);

}  // namespace Zop_streams
