// The symbol file: a table of named landmark symbols as one section
// "lmsymbols" of the library's XML dialect, one empty element a line:
//
//   <?xml version="1.0"?>
//
//   <!-- DEreVuv Landmark Repository / Zop Component Suite -->
//   <lmsymbols sig="ZURIDudid" vers="1.0" id="Palette">
//   <symbol element="Cross" name="Summit" category="2" colorfg="00000000" colorbg="000000FF" size="8" transp="FALSE" dir="90" leng="40" />
//   </lmsymbols>
//
// Names and the identifier are written with &amp; &quot; &lt; &gt; and
// character references for control characters, so that every name reads back
// whole and no name can break its line or forge another attribute.
//
// Nothing here needs the repository component: the reader gives a vector
// of symbols, and TSymbolRepository takes it over.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "geomap/landmarks/landmarkrecords.h"

namespace Zop_platform {
class TTextFile;
}

namespace Zop_geomap {

// The section tag of symbol tables.
inline constexpr std::string_view SymbolSectionTag = "lmsymbols";

// The comment line of the symbol file.
inline constexpr std::string_view SymbolFileComment = "<!-- DEreVuv Landmark Repository / Zop Component Suite -->";

// The symbol used wherever no stored symbol applies: a black cross of
// half-size 8 on red ($0000FF), opaque, direction 90, arrow length 40, no
// name, category 0.
TSymbol DefaultSymbolRecord();

// The element line of one symbol, without its line end:
//   <symbol element="KIND" name="NAME" category="N" colorfg="HEX8" colorbg="HEX8" size="N" transp="TRUE|FALSE" dir="N" leng="N" />
std::string SymbolElementLine(const TSymbol& symbol);

// The symbol an element's attribute text describes. Missing numbers give
// 0, a missing name the empty name, an unknown or missing kind lmCross.
// Integers saturate at the 32-bit range; the size and the length are held
// to 0..MaxSymbolExtent and -MaxSymbolExtent..MaxSymbolExtent pixels. The
// name keeps the 43 characters a symbol name holds.
TSymbol SymbolFromAttributes(std::string_view attributes);

// Writes a section holding symbols[0..count-1] into a text file open for
// writing: the XML header line when `header` is true, an empty line, the
// comment, the header line with `dataID`, one element line per symbol and
// the closing tag, each line ending in CR LF.
void WriteSymbolsToOpenXMLFile(Zop_platform::TTextFile& file, bool header, const std::string& dataID,
                               const TSymbol* symbols, int32_t count);

// Reads, from the file's position, the section whose identifier equals
// `dataID` without regard to case and to surrounding blanks (an empty
// `dataID` takes the first section). True when it was found; `symbols`
// then holds its symbol elements in order. Reading ends at the section's
// closing tag, at a "/geomap" tag or at the end of the file, so that a
// file of several sections gives only the one asked for. False, with
// `symbols` untouched, when no such section exists.
bool ReadSymbolsFromOpenXMLFile(Zop_platform::TTextFile& file, const std::string& dataID,
                                std::vector<TSymbol>& symbols);

}  // namespace Zop_geomap
