// The landmarks grouped by where they lie in latitude and longitude, for
// counting those inside a view's quadrilateral without testing each: a
// cell whose box lies surely inside adds the number of its landmarks of
// visible classes, one surely outside adds none, and only the landmarks of
// cells on an edge are tested one by one, with TMapQuadrilateral::Contains
// (in vector form, to the bit). The count is so the same to the landmark;
// a box is sure only where rounding cannot tell otherwise (ClassifyBoxes).
// Internal to the render unit (the landmark layer).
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
  // The visibility the counts are for (Build keeps the last one set).
  const TClassVisibility& Visibility() const { return FVisible; }

  // The number of landmarks of visible classes (as last set) for which
  // quad.Contains is true.
  int64_t CountInside(const TMapQuadrilateral& quad);

  // Cells of about this many landmarks, in square blocks of BlockSide x
  // BlockSide cells: the blocks are classified first, and the cells of a
  // block only when it lies on an edge.
  static constexpr size_t LandMarksPerCell = 32;
  static constexpr size_t BlockSide = 8, CellsPerBlock = BlockSide * BlockSide;

 private:
  // Boxes in latitude and longitude of runs of landmarks; those of no
  // landmark are NaN, never decided.
  struct TBoxes {
    std::vector<double> latLo, latHi, lonLo, lonHi;
    void Assign(size_t count);
    // The box of the landmarks from .. to - 1 as box `box`.
    void Enclose(size_t box, const double* lat, const double* lon, uint32_t from, uint32_t to);
    // ClassifyBoxes of the boxes from .. from + count - 1 to status[from ..].
    void Classify(const TMapQuadrilateral& quad, size_t from, size_t count, int8_t* status) const;
  };

  // Cell c holds the landmarks FStart[c] .. FStart[c + 1] - 1 of the cell
  // order; block b the cells b * CellsPerBlock on; FStart[FCells] on, the
  // landmarks apart.
  size_t FBlocks = 0, FCells = 0;
  std::vector<uint32_t> FStart;
  TBoxes FCellBoxes, FBlockBoxes;  // the block boxes rounded up to whole vectors
  // The landmarks in cell order (within a cell, in list order).
  std::vector<double> FLat, FLon;
  std::vector<uint8_t> FClass;
  std::vector<uint32_t> FShown, FBlockShown;  // landmarks of visible classes
  std::vector<uint64_t> FShownBits;           // bits, in cell order: of a visible class
  TClassVisibility FVisible{};
  std::vector<int8_t> FCellStatus, FBlockStatus;  // kept between calls
};

}  // namespace Zop_geomap
