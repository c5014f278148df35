// A pixel limit for map images sized to the machine, for programs that
// show large scans (the command-line tool and the Qt widgets use it; the
// map control itself keeps MaxMapImagePixels unless told otherwise).
#pragma once

#include <cstdint>

namespace Zop_geomap {

// A quarter of physical memory at 4 bytes a pixel, so that a map, its
// image pyramid and a view fit with room to spare; never below
// MaxMapImagePixels and never above what one bitmap can hold (2^28
// pixels). MaxMapImagePixels when the system does not tell its memory.
int64_t MachineSizedMapPixelLimit();

}  // namespace Zop_geomap
