// The landmark records: a georeferenced point drawn as a small symbol with
// an optional caption, the look of the symbol and of the caption, and the
// entries of the symbol repository. All are values, copied whole.
//
// Positions are decimal degrees. Identifiers, captions and symbol names are
// short strings in the system code page (assigned from UTF-8, cut to their
// capacity).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/graphics/alignment.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/io/shortstring.h"
#include "support/zopbase.h"

namespace Zop_geomap {

using Zop_platform::TColor;

// Symbol shapes.
enum TLandMarkElement : uint8_t {
  lmPlus = 0,
  lmSquare = 1,
  lmTriangle = 2,
  lmCircle = 3,
  lmArrowFrom = 4,
  lmArrowTo = 5,
  lmCrossBox = 6,
  lmSpade = 7,
  lmCross = 8,
  lmUserDef = 9
};
inline constexpr int LandMarkElementCount = 10;

// Display names of the symbol shapes, indexed by TLandMarkElement; the
// symbol file writes them, and the landmark and symbol readers accept them.
inline constexpr std::array<std::string_view, LandMarkElementCount> LMTypeNames = {
    "Plus", "Square", "Triangle", "Circle", "ArrowFrom", "ArrowTo", "CrossBox", "Spade", "Cross", "User-Defined"};

// What is done to the landmark list.
enum TLandMarkAction : uint8_t { lmaAdd = 0, lmaRemove = 1 };

using TLMIdentifier = Zop_platform::ShortString<15>;  // free identifier of a landmark
using TLMText = Zop_platform::ShortString<80>;        // caption text
using TSymbolName = Zop_platform::ShortString<43>;    // name of a repository symbol

// How a symbol looks.
struct TSymbolProperties {
  TLandMarkElement Kind = lmPlus;
  int32_t Size = 0;          // half-size in pixels, centre to edge
  TColor FGColor = 0;        // outline and line colour
  TColor BGColor = 0;        // fill and halo colour
  bool Transparent = false;  // outline only: no fill, no halo
  int32_t Direction = 0;     // degrees clockwise from screen-up (triangle, arrows)
  int32_t Length = 0;        // shaft of an arrow, pixels
  friend bool operator==(const TSymbolProperties&, const TSymbolProperties&) = default;
};

// How a caption looks.
struct TLMTextProperties {
  TLMText Text;                               // empty: no caption
  int32_t Size = 0;                           // font size, points
  std::string FontName;                       // font face name (UTF-8)
  Zop_platform::TFontStyles FontStyles;
  TColor FGColor = 0;                         // text colour
  TColor BGColor = 0;                         // text background colour
  bool Transparent = false;                   // no text background
  int32_t dx = 0, dy = 0;                     // caption anchor relative to the landmark, pixels
  int32_t Direction = 0;                      // text angle, degrees counter-clockwise
  Zop_platform::TAlignment HAlignment = Zop_platform::taLeftJustify;  // horizontal alignment to the anchor
  Zop_zopbase::TVerticalAlignment VAlignment = Zop_zopbase::vaTop;    // vertical alignment to the anchor
  friend bool operator==(const TLMTextProperties&, const TLMTextProperties&) = default;
};

// A landmark.
struct TLandMark {
  double Latitude = 0.0;   // degrees
  double Longitude = 0.0;  // degrees
  double Altitude = 0.0;   // metres
  uint8_t ClassFlag = 0;   // class: selects visibility and class-filtered operations
  int32_t Tag = 0;         // free user value
  TSymbolProperties SymbolProps;
  TLMTextProperties Caption;
  TLMIdentifier Identifier;
  double Time = 0.0;  // TDateTime: days since 30 December 1899
  friend bool operator==(const TLandMark&, const TLandMark&) = default;
};

// An entry of the symbol repository.
struct TSymbol {
  TSymbolProperties Properties;
  TSymbolName Name;
  int32_t Category = 0;
  friend bool operator==(const TSymbol&, const TSymbol&) = default;
};

// The template a new map control starts with for new landmarks: a blue
// ($FF0000) cross of half-size 7 filled white, arrow length 10, with an
// empty 8-point "MS Sans Serif" caption, black on white but transparent,
// centred 8 pixels below the point and aligned by its top.
inline TLandMark InitialDefaultLandMark() {
  TLandMark lm;
  lm.SymbolProps = TSymbolProperties{lmCross, 7, 0xFF0000, 0xFFFFFF, false, 0, 10};
  TLMTextProperties& c = lm.Caption;
  c.Size = 8;
  c.FontName = "MS Sans Serif";
  c.FGColor = 0;
  c.BGColor = 0xFFFFFF;
  c.Transparent = true;
  c.dx = 0;
  c.dy = 8;
  c.Direction = 0;
  c.HAlignment = Zop_platform::taCenter;
  c.VAlignment = Zop_zopbase::vaTop;
  return lm;
}

}  // namespace Zop_geomap
