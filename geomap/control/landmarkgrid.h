// The landmarks grouped by where they lie in latitude and longitude, for
// counting those inside a view's quadrilateral without testing each: a
// cell whose box lies surely inside (rounding included) adds the number of
// its landmarks of visible classes, one surely outside adds none, and only
// the landmarks of cells on an edge are tested one by one, with the very
// test a single landmark takes. The count is so the same to the landmark.
// Internal to the control unit.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "geomap/calibration/calibration.h"
#include "geomap/landmarks/landmarklist.h"

namespace Zop_geomap {

using TClassVisibility = std::array<bool, LMClassCount>;

class TLandMarkGrid {
 public:
  // Groups the n positions (lat[i], lon[i]) of classes classes[i]. Those
  // not finite go to a group of their own that is always tested.
  void Build(const double* lat, const double* lon, const uint8_t* classes, size_t n);

  // Counts, per cell, the landmarks of the classes `visible` shows.
  void SetVisibility(const TClassVisibility& visible);

  // The number of landmarks of visible classes (as last set) for which
  // quad.Contains is true.
  int64_t CountInside(const TMapQuadrilateral& quad);

  // Cells of about this many landmarks: fewer cells to classify against
  // more landmarks tested in the cells on an edge.
  static constexpr size_t LandMarksPerCell = 16;

 private:
  // Cell c holds the landmarks FStart[c] .. FStart[c + 1] - 1 of the cell
  // order; the last, FCells, those apart.
  size_t FCells = 0;
  std::vector<uint32_t> FStart;
  // The boxes of the cells, FCells rounded up to whole vectors; empty
  // cells have boxes of NaN, never decided (and never tested: empty).
  std::vector<double> FLatLo, FLatHi, FLonLo, FLonHi;
  // The landmarks in cell order (within a cell, in list order).
  std::vector<double> FLat, FLon;
  std::vector<uint8_t> FClass;
  std::vector<uint32_t> FShown;  // per cell: landmarks of visible classes
  TClassVisibility FVisible{};
  std::vector<int8_t> FStatus;   // kept between calls
};

}  // namespace Zop_geomap
