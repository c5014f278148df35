// The loops over every landmark position that a paint runs, in vector form
// for the instruction sets of this processor family (chosen once at run
// time) and in plain form elsewhere. Internal to the render unit.
//
// Each gives one bit per position: bit i % 64 of word i / 64, the words
// covering ceil(n / 64) * 64 bits with the bits beyond n cleared.
#pragma once

#include <cstddef>
#include <cstdint>

#include "geomap/calibration/calibration.h"
#include "geomap/render/renderview.h"

namespace Zop_geomap::place_kernels {

// The number of words that hold n bits.
inline size_t BitWords(size_t n) { return (n + 63) / 64; }

// Whether (lat[i], lon[i]) lies inside `quad` (TMapQuadrilateral::Contains,
// to the bit).
void InsideQuadrilateral(const TMapQuadrilateral& quad, const double* lat, const double* lon, size_t n,
                         uint64_t* bits);

// The anchors of map-image pixels (x[i], y[i]) in `view`
// (TRenderView::CanvasPixelOfMap, to the bit), and whether each lies in
// 1 <= x < Width, 1 <= y < Height of the view.
void ViewAnchors(const TRenderView& view, const int32_t* x, const int32_t* y, size_t n, int32_t* anchorX,
                 int32_t* anchorY, uint64_t* inside);

// The number of i in from .. to - 1 for which (lat[i], lon[i]) lies
// inside `quad` (TMapQuadrilateral::Contains, to the bit) and bit i of
// `shown` is set.
size_t CountInsideShown(const TMapQuadrilateral& quad, const double* lat, const double* lon, const uint64_t* shown,
                        size_t from, size_t to);

// Whether each box (latLo[i]..latHi[i], lonLo[i]..lonHi[i]) lies surely
// inside `quad` (status[i] = 1: TMapQuadrilateral::Contains is true for
// every point of it, rounding included), surely outside (-1: false for
// every point) or neither (0; also for boxes with values not finite). n is
// a multiple of 8.
void ClassifyBoxes(const TMapQuadrilateral& quad, const double* latLo, const double* latHi, const double* lonLo,
                   const double* lonHi, size_t n, int8_t* status);

// Whether xLo <= x[i] <= xHi and yLo <= y[i] <= yHi (xLo <= xHi, yLo <= yHi).
void InsideRectangle(const int32_t* x, const int32_t* y, size_t n, int32_t xLo, int32_t xHi, int32_t yLo,
                     int32_t yHi, uint64_t* bits);

// The landmarks kept by a paint, a word at a time: those of `shown` whose
// decision is true (the k-th decision, bit k of `decisions`, going to the
// k-th landmark of `shown`; no thinning when `decisions` is null), of
// `valid` and `inside` (all, when null). Gives their number. `decisions`
// has a word beyond its last decision.
size_t KeepWords(const uint64_t* shown, const uint64_t* decisions, const uint64_t* valid, const uint64_t* inside,
                 size_t words, uint64_t* kept);

// The low bits of `value`, one after the other, on the set bits of `mask`
// from the lowest up (the others clear): the processor's deposit
// instruction where it has one.
uint64_t DepositBits(uint64_t value, uint64_t mask);
// The same, bit by bit.
uint64_t DepositBitsPlain(uint64_t value, uint64_t mask);

}  // namespace Zop_geomap::place_kernels
