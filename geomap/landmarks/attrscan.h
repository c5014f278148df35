// Reading and writing the values of the landmark and symbol files: finding
// a section's header line, checked number attributes and symbol kinds by
// name. Their texts are encoded as all attribute texts are (tagscan.h).
//
// Both files hold one empty element a line, `<symbol a="..." b="..." />` or
// `<landmark .../>`, after a header line such as
//   <lmsymbols sig="ZURIDudid" vers="1.0" id="Palette">
// The attribute values are checked here, so that no file can give a record
// a value its users cannot take: integers are read in 64 bits and saturate
// at the 32-bit range instead of wrapping, ordinals outside their
// enumeration become 0, and symbol sizes and arrow lengths are held to
// MaxSymbolExtent pixels, so that size="2147483647" cannot make a symbol
// walk a line of 2^31 pixels.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "geomap/calibration/tagscan.h"  // EncodeAttributeText, DecodeAttributeText
#include "geomap/landmarks/landmarkrecords.h"

namespace Zop_platform {
class TTextFile;
}

namespace Zop_geomap {

// The largest symbol half-size and arrow length a file may give, in pixels:
// far beyond any screen, far below any overflow.
inline constexpr int32_t MaxSymbolExtent = 32767;

// ---- Section header lines ---------------------------------------------------

// The identifier of a section header line for the section tag `tag`
// ("lmsymbols", "gmlandmarks"): a line that holds, in any letter case,
// "<" + tag and the signature "zuridudid". The identifier is the value of
// its id attribute, decoded (DecodeAttributeText) and trimmed of blanks,
// with its case kept; empty when the line has no id attribute. False when
// the line is no header of that section.
bool SectionHeaderIdentifier(std::string_view line, std::string_view tag, std::string& identifier);

// Reads `file` line by line from its position up to the header line of
// section `tag` whose identifier equals `dataID` without regard to letter
// case and to blanks around either; an empty (or all-blank) `dataID` takes
// the first header. False when the file ends first. The tag reader goes on
// after the header line.
bool FindSectionHeader(Zop_platform::TTextFile& file, std::string_view tag, const std::string& dataID);

// The header line of a section as the writers write it:
//   <TAG sig="ZURIDudid" vers="1.0" id="ID">
// with the identifier encoded by EncodeAttributeText.
std::string SectionHeaderLine(std::string_view tag, std::string_view dataID);

// ---- Checked attribute values -------------------------------------------------
//
// Each looks the attribute `name` up in an attribute text (AttributeValue:
// names without regard to case) and scans its value from the first
// character. A missing attribute reads as an empty value.

// A decimal integer as ScanInteger reads it (blanks, one sign, digits),
// accumulated in 64 bits and saturated at the int64_t range.
int64_t ScanInteger64(std::string_view s, int32_t& pos);

// The integer, saturated at the int32_t range; 0 when missing.
int32_t IntAttribute(std::string_view attributes, std::string_view name);

// The integer, held to lo..hi.
int32_t ClampedIntAttribute(std::string_view attributes, std::string_view name, int32_t lo, int32_t hi);

// An ordinal of an enumeration of `count` values: the integer when it lies
// in 0..count-1, else 0.
int32_t OrdinalAttribute(std::string_view attributes, std::string_view name, int32_t count);

// A hexadecimal colour (ScanHex: an optional "$" or "0x", the low 32 bits).
TColor HexAttribute(std::string_view attributes, std::string_view name);

// True when the value contains "true" in any letter case ("TRUE", "untrue").
bool TrueAttribute(std::string_view attributes, std::string_view name);

// The text, decoded by DecodeAttributeText.
std::string TextAttribute(std::string_view attributes, std::string_view name);

// The symbol kind named by the value of `element`: a display name of
// LMTypeNames in any letter case; lmCross for any other or a missing name.
TLandMarkElement ElementAttribute(std::string_view attributes);

}  // namespace Zop_geomap
