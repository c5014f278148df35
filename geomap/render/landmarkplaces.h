// Where the landmarks of a scene lie on its map image, kept from
// one paint to the next, and the choice of those a paint draws. With many
// landmarks, converting every position through the calibration and
// reading it from its large record cost more than the rest of a paint; the
// landmark layer reads these compact arrays instead (one per field, so the
// loops over all landmarks run in vector steps), and they are converted
// anew only when the list or the calibration changed. The per-landmark
// yes-or-no facts are bit sets, combined a word of 64 landmarks at a time:
// their decisions follow no pattern a processor could predict. A paint
// reads no more than it must: the count inside the view comes from a grid
// of the positions (TLandMarkGrid), and only the landmarks drawn are
// converted to anchors.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "geomap/calibration/calibration.h"
#include "geomap/render/landmarkgrid.h"
#include "geomap/render/renderview.h"
#include "geomap/landmarks/landmarklist.h"
#include "geomap/render/stampkernels.h"

namespace Zop_geomap {

// The thinning of one paint: the probability with which a landmark of a
// visible class is drawn (each takes one decision when it is below 1).
struct TLandMarkSample {
  double Ratio = 1.0;
};

// The latitudes and longitudes of the corners of `view` under `calib`: the
// quadrilateral whose landmarks the thinning counts.
TCornerArray ViewCorners(const TRenderView& view, const TMapCalibration& calib);

class TLandMarkPlaces {
 public:
  // The places of the entries 1..NumLandMarks of `list` under `calib`, in
  // list order. They are converted again when the revision of the list or
  // of the calibration differs from the last call.
  void Update(const TLandMarkList& list, const TMapCalibration& calib);

  // The distinct symbols of the list, in the order of their first use.
  const std::vector<TSymbolProperties>& Symbols() const { return FSymbols; }

  // The places as converted by the last Update, entry i (0-based) at map
  // pixel (PixelsX()[i], PixelsY()[i]) when Valid(i), with the symbol
  // Symbols()[SymbolIndices()[i]]; Generation() changes with each conversion.
  std::span<const int32_t> PixelsX() const { return FX; }
  std::span<const int32_t> PixelsY() const { return FY; }
  std::span<const uint8_t> Classes() const { return FClasses; }
  std::span<const uint32_t> SymbolIndices() const { return FSymbolOf; }
  bool Valid(size_t i) const { return ((FValid[i / 64] >> (i % 64)) & 1) != 0; }
  uint64_t Generation() const { return FGeneration; }

  // The thinning when more than `limit` landmarks are shown: limit / count
  // of the landmarks of visible classes that lie inside the quadrilateral
  // `view` (PositionInMap), when that count exceeds the limit.
  TLandMarkSample Sample(const TClassVisibility& visible, const TCornerArray& view, int32_t limit);

  // The landmarks to draw, in list order: of a visible class, kept by the
  // thinning, with a pixel whose anchor in `view` lies inside it
  // (1 <= x < Width, 1 <= y < Height). Each as its anchor (canvas pixel)
  // with its symbol (an index into Symbols()) in `placed`, and its index
  // (0-based) in `indices`; true when one of them has a caption. The
  // thinning takes one BRandom decision for each landmark of a visible
  // class, in list order, as the layer's rule has it.
  bool Choose(const TClassVisibility& visible, const TLandMarkSample& sample, const TRenderView& view,
              std::vector<TPlacedSymbol>& placed, std::vector<uint32_t>& indices);

 private:
  // The landmarks of visible classes, as bits; worked out again only when
  // the visibility or the places change.
  const std::vector<uint64_t>& VisibleBits(const TClassVisibility& visible);
  // The valid positions in the order of `pixels` (one coordinate of
  // them), as indices in `order` and values in `sorted`.
  void SortValid(const std::vector<int32_t>& pixels, std::vector<uint32_t>& order,
                 std::vector<int32_t>& sorted) const;
  // The anchors in `view` of the map pixels x0 .. x0 + spanX - 1 in
  // FAnchorX, of y0 .. y0 + spanY - 1 in FAnchorY.
  void AnchorTables(const TRenderView& view, int32_t x0, size_t spanX, int32_t y0, size_t spanY);
  // Beyond this many pixels of the view along an axis (at magnifications
  // far below 1 with landmarks spread far) each anchor is worked out alone.
  static constexpr size_t MaxAnchorTable = size_t{1} << 16;

  std::vector<int32_t> FX, FY;
  std::vector<double> FLatitudes, FLongitudes;  // degrees
  std::vector<uint8_t> FClasses;
  std::vector<uint32_t> FSymbolOf;
  std::vector<TSymbolProperties> FSymbols;
  std::vector<uint64_t> FValid;      // bits: the calibration converts the position to a pixel
  std::vector<uint64_t> FCaptioned;  // bits: the caption's text is not empty
  int32_t FXLo = 0, FXHi = -1, FYLo = 0, FYHi = -1;  // the pixels of the valid positions lie within
  TLandMarkGrid FGrid;
  std::vector<uint32_t> FByX, FByY;      // the valid positions by x, by y
  std::vector<int32_t> FSortedX, FSortedY;  // their x, their y in that order
  uint64_t FListRevision = 0, FCalibRevision = 0;  // what the places were converted from; 0: nothing yet
  uint64_t FGeneration = 0;  // moves with each conversion
  std::optional<TClassVisibility> FVisibleFor;  // the visibility FVisible holds
  std::vector<uint64_t> FVisible;
  size_t FVisibleCount = 0;  // bits set in FVisible
  // Kept between paints so that no paint allocates them anew.
  std::vector<uint64_t> FInside, FKept, FDecisions, FTableInside;
  std::vector<int32_t> FTableX, FTableY, FAnchorX, FAnchorY;
};

}  // namespace Zop_geomap
