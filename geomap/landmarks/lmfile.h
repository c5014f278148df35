// The landmark file: a section of the library's XML dialect that opens with
// a "gmlandmarks" line carrying the signature and an identifier, holds one
// empty "landmark" element per landmark with every field of the record as
// an attribute, and ends with "</gmlandmarks>". A file may hold other
// sections too (calibrations, symbol tables, further landmark sets); a
// section is found by its tag and identifier.
//
// A sample (header written):
//   <?xml version="1.0"?>
//
//   <!-- DEreVuv Landmarks / Zop Component Suite -->
//   <gmlandmarks sig="ZURIDudid" vers="1.0" id="peaks">
//   <landmark lat="47.074999999999996" long="12.694000000000001" alti="3798" class="3" usertag="0"
//     element="Triangle" colorfg="000000FF" ... captext="Gro&#223;glockner" ... capfst="1000"/>
//   </gmlandmarks>
// (each landmark on one line in the file).
//
// Number formats, so that every record reads back equal: latitude,
// longitude and altitude with 17 significant digits and a full stop (the
// shortest text that gives the same double back is not needed: 17 digits
// always do); colours as 8 hexadecimal digits; the time as yyyymmddHHMMSS
// (whole seconds). Text values (identifier, caption, font name) are written
// with the characters that would end the value, the tag or the line
// replaced by character references: & by &amp;, " by &quot;, < by &lt;,
// > by &gt;, CR by &#13;, LF by &#10; and tab by &#9;. The reader takes
// back these and any numeric reference &#N; or &#xH; (as a Unicode code
// point); an "&" that starts none of them stays as it is, so older files
// with a bare "&" read unchanged.
//
// File text is 8-bit text in the system code page with CR LF line ends;
// the XML declaration says which, and a file read in says its own (see
// TTextFile). Strings pass the interface as UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "geomap/landmarks/attrscan.h"
#include "geomap/landmarks/landmarklist.h"
#include "geomap/landmarks/landmarkrecords.h"

namespace Zop_platform {
class TTextFile;
}

namespace Zop_geomap {

// ---- Pieces --------------------------------------------------------------

// The integer of an attribute value, saturated to the int32 range.
int32_t ScanInt32Value(std::string_view value);

// Texts in attributes are written with EncodeAttributeText and read with
// DecodeAttributeText (attrscan.h), like the symbol file's names.
// A landmark from the attribute text of a "landmark" tag: every field from
// its attribute or from the value a missing attribute gives (nothing from a
// template). Out-of-range alignment ordinals become 0 (left, top); an
// unknown symbol name gives lmCross; integers saturate at the int32 range
// and the class keeps the low 8 bits of the value.
TLandMark LandMarkFromAttributes(std::string_view attributes);

// The same landmark by the general attribute scan alone. LandMarkFromAttributes
// takes a line in the writer's form in one pass and any other through this
// scan; both give the same landmark, which the tests hold them to.
TLandMark LandMarkFromScannedAttributes(std::string_view attributes);

// The "<landmark .../>" line of a landmark, all attributes in the order of
// the table of attributes.
std::string LandMarkLine(const TLandMark& LandMark);

// ---- Reading -------------------------------------------------------------------

// Reads the landmark section `dataID` from a text file open for reading,
// from its position. A line is a section header when it holds
// "<gmlandmarks" and the signature "zuridudid" (any case); it matches when
// `dataID` is empty or equals its id attribute, both trimmed of blanks and
// compared without regard to case. Without a match the result is false and
// `list` is unchanged. With a match the list is emptied (storage 1000,
// highlight 0), then every "landmark" tag up to "</gmlandmarks>" (or
// "</geomap>", or the end of the file) is appended without asking the
// list's OnAction. The result is true.
//
// Read errors raise EInOutError; storage that cannot be had leaves
// std::bad_alloc (or std::length_error) with the list holding the
// landmarks appended before (they are appended a thousand at a time).
bool ReadLandMarksFromOpenXMLFile(Zop_platform::TTextFile& file, const std::string& dataID, TLandMarkList& list);

// Opens `fileName` (the name as given) and reads it as above. False, with
// `list` unchanged, when the file cannot be opened.
bool LoadLandMarksFromFile(const std::string& fileName, const std::string& dataID, TLandMarkList& list);

// ---- Writing ---------------------------------------------------------------------

// Writes the landmarks 1..NumLandMarks of `list` as one section into a text
// file open for writing: the XML header line when `header` is true, an
// empty line, a comment, the section header with `dataID` (escaped), one
// landmark line each, and the closing tag.
void WriteLandMarksToOpenXMLFile(Zop_platform::TTextFile& file, bool header, const std::string& dataID,
                                 const TLandMarkList& list);

// Creates or replaces `fileName` with the XML header and the section. The
// old file is replaced only after a complete write, so a failure (raised
// as EInOutError) leaves it whole.
void SaveLandMarksToFile(const std::string& fileName, const std::string& dataID, const TLandMarkList& list);

}  // namespace Zop_geomap
