// Landmark symbols drawn on a canvas: the map control draws every landmark
// it shows with this, and applications may call it themselves (to show a
// symbol of the repository in a list, for instance).
#pragma once

#include <cstdint>

#include "geomap/landmarks/landmarkrecords.h"
#include "platform/graphics/canvas.h"

namespace Zop_geomap {

// Draws the symbol `Element` centred on pixel (X, Y): `Size` is its
// half-size, `Direction` its orientation in degrees clockwise from
// screen-up (triangle and arrows), `Length` an arrow's shaft. Opaque
// symbols outline in `ColorFG` and fill or halo in `ColorBG`; transparent
// ones draw the outline only. lmUserDef draws nothing (the application
// draws it itself); a kind outside the enumeration draws a small fixed plus
// in `ColorFG`.
//
// The pen colour, the brush colour and (for a transparent circle) the
// brush style are left as the symbol set them; pen width, style and mode
// are the caller's. Coordinates far outside the canvas are clipped, never
// wrapped.
void DrawLandMarkSymbolOnCanvas(Zop_platform::TCanvas& Canvas, int32_t X, int32_t Y, TLandMarkElement Element,
                                TColor ColorFG, TColor ColorBG, int32_t Size, int32_t Direction, int32_t Length,
                                bool Transparent);

// The same for the symbol of a landmark or of a repository entry.
inline void DrawLandMarkSymbolOnCanvas(Zop_platform::TCanvas& Canvas, int32_t X, int32_t Y,
                                       const TSymbolProperties& Symbol) {
  DrawLandMarkSymbolOnCanvas(Canvas, X, Y, Symbol.Kind, Symbol.FGColor, Symbol.BGColor, Symbol.Size,
                             Symbol.Direction, Symbol.Length, Symbol.Transparent);
}

}  // namespace Zop_geomap
