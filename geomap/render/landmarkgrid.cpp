// The grid of landmark positions and the count of those inside a view.
#include "geomap/render/landmarkgrid.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geomap/render/placekernels.h"

namespace Zop_geomap {

namespace {

// Boxes in whole vectors of the box kernel.
constexpr size_t BoxBlock = 8;
constexpr size_t MaxCellsPerAxis = 1024;
// Positions sampled for the grid's spans.
constexpr size_t SpanSample = 8192;

// The span of most of `values` (all but a few outliers at each end, which
// go to the outer cells): a far-off landmark does not stretch every cell.
struct TSpan {
  double lo = 0.0, hi = 0.0;
};

TSpan MostOf(const std::vector<double>& all) {
  if (all.empty()) return {};
  // From a sample of at most 4096 spread evenly over the list: the span
  // sizes the cells only, and need not be exact.
  const size_t step = (all.size() + 4095) / 4096;
  std::vector<double> values;
  for (size_t i = 0; i < all.size(); i += step) values.push_back(all[i]);
  const size_t last = values.size() - 1, skip = values.size() / 200;
  std::nth_element(values.begin(), values.begin() + static_cast<ptrdiff_t>(skip), values.end());
  const double lo = values[skip];
  std::nth_element(values.begin(), values.begin() + static_cast<ptrdiff_t>(last - skip), values.end());
  return {lo, values[last - skip]};
}

// Maps a coordinate to one of `count` bands over `span`; anything beyond
// goes to the outer bands.
struct TBands {
  TBands(TSpan span, size_t bands) : lo(span.lo), count(bands) {
    const double width = span.hi - span.lo;
    scale = width > 0 && std::isfinite(width) ? static_cast<double>(bands) / width : 0.0;
  }
  size_t Of(double v) const {
    const double at = (v - lo) * scale;
    // Also NaN (inf * 0) to the first band.
    if (!(at >= 0)) return 0;
    return at >= static_cast<double>(count - 1) ? count - 1 : static_cast<size_t>(at);
  }
  double lo, scale;
  size_t count;
};

}  // namespace

void TLandMarkGrid::Build(const double* lat, const double* lon, const uint8_t* classes, size_t n) {
  // The spans from a sample of the positions: they shape the cells only,
  // as a position beyond them goes to an outer cell.
  std::vector<double> lats, lons;
  size_t finite = 0;
  for (size_t i = 0; i < n; ++i) finite += std::isfinite(lat[i]) && std::isfinite(lon[i]);
  const size_t step = std::max<size_t>(1, n / SpanSample);
  for (size_t i = 0; i < n; i += step)
    if (std::isfinite(lat[i]) && std::isfinite(lon[i])) lats.push_back(lat[i]), lons.push_back(lon[i]);
  const TSpan latSpan = MostOf(lats), lonSpan = MostOf(lons);
  // Cells about square in degrees, LandMarksPerCell landmarks each on
  // average; a span of one value takes one band.
  const double cells = std::max(1.0, static_cast<double>(finite) / LandMarksPerCell);
  const double height = latSpan.hi - latSpan.lo, width = lonSpan.hi - lonSpan.lo;
  const auto bands = [&](double along, double across) {
    if (!(along > 0 && std::isfinite(along))) return size_t{1};
    const double count = across > 0 && std::isfinite(across) ? std::sqrt(cells * along / across) : cells;
    return static_cast<size_t>(std::clamp(std::round(count), 1.0, static_cast<double>(MaxCellsPerAxis)));
  };
  const TBands rows(latSpan, bands(height, width)), cols(lonSpan, bands(width, height));
  // Cells numbered block by block, so that a block's cells, and their
  // landmarks, follow one another.
  const size_t blockCols = (cols.count + BlockSide - 1) / BlockSide;
  FBlocks = (rows.count + BlockSide - 1) / BlockSide * blockCols;
  FCells = FBlocks * CellsPerBlock;
  const auto cellAt = [&](size_t row, size_t col) {
    const size_t block = row / BlockSide * blockCols + col / BlockSide;
    return block * CellsPerBlock + row % BlockSide * BlockSide + col % BlockSide;
  };

  // Counting sort by cell, stable: each cell keeps the list order.
  std::vector<uint32_t> cellOf(n);
  FStart.assign(FCells + 2, 0);
  for (size_t i = 0; i < n; ++i) {
    const bool finite = std::isfinite(lat[i]) && std::isfinite(lon[i]);
    cellOf[i] = static_cast<uint32_t>(finite ? cellAt(rows.Of(lat[i]), cols.Of(lon[i])) : FCells);
    ++FStart[cellOf[i] + 1];
  }
  for (size_t c = 0; c <= FCells; ++c) FStart[c + 1] += FStart[c];
  std::vector<uint32_t> next(FStart.begin(), FStart.end() - 1);
  FLat.resize(n);
  FLon.resize(n);
  FClass.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const uint32_t at = next[cellOf[i]]++;
    FLat[at] = lat[i];
    FLon[at] = lon[i];
    FClass[at] = classes[i];
  }

  // The boxes of the cells and of the blocks: the landmarks of a block
  // are those of its cells, one run.
  FCellBoxes.Assign(FCells);
  FBlockBoxes.Assign((FBlocks + BoxBlock - 1) / BoxBlock * BoxBlock);
  for (size_t c = 0; c < FCells; ++c) FCellBoxes.Enclose(c, FLat.data(), FLon.data(), FStart[c], FStart[c + 1]);
  // A block's box from its cells' (fmin and fmax pass over the NaN of
  // empty cells).
  for (size_t c = 0; c < FCells; ++c) {
    const size_t b = c / CellsPerBlock;
    FBlockBoxes.latLo[b] = std::fmin(FBlockBoxes.latLo[b], FCellBoxes.latLo[c]);
    FBlockBoxes.latHi[b] = std::fmax(FBlockBoxes.latHi[b], FCellBoxes.latHi[c]);
    FBlockBoxes.lonLo[b] = std::fmin(FBlockBoxes.lonLo[b], FCellBoxes.lonLo[c]);
    FBlockBoxes.lonHi[b] = std::fmax(FBlockBoxes.lonHi[b], FCellBoxes.lonHi[c]);
  }
  FCellStatus.resize(FCells);
  FBlockStatus.resize(FBlockBoxes.latLo.size());
  SetVisibility(FVisible);
}

void TLandMarkGrid::TBoxes::Assign(size_t count) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  latLo.assign(count, nan);
  latHi.assign(count, nan);
  lonLo.assign(count, nan);
  lonHi.assign(count, nan);
}

void TLandMarkGrid::TBoxes::Enclose(size_t box, const double* lat, const double* lon, uint32_t from, uint32_t to) {
  if (from == to) return;
  const auto [lat0, lat1] = std::minmax_element(lat + from, lat + to);
  const auto [lon0, lon1] = std::minmax_element(lon + from, lon + to);
  latLo[box] = *lat0;
  latHi[box] = *lat1;
  lonLo[box] = *lon0;
  lonHi[box] = *lon1;
}

void TLandMarkGrid::TBoxes::Classify(const TMapQuadrilateral& quad, size_t from, size_t count, int8_t* status) const {
  place_kernels::ClassifyBoxes(quad, latLo.data() + from, latHi.data() + from, lonLo.data() + from,
                               lonHi.data() + from, count, status + from);
}

void TLandMarkGrid::SetVisibility(const TClassVisibility& visible) {
  FVisible = visible;
  FShown.assign(FCells, 0);
  FBlockShown.assign(FBlocks, 0);
  // A word beyond the last, for reading bits in runs that straddle words.
  FShownBits.assign(place_kernels::BitWords(FClass.size()) + 1, 0);
  for (size_t j = 0; j < FClass.size(); ++j) FShownBits[j / 64] |= uint64_t{FVisible[FClass[j]]} << (j % 64);
  for (size_t c = 0; c < FCells; ++c) {
    for (uint32_t j = FStart[c]; j < FStart[c + 1]; ++j) FShown[c] += FVisible[FClass[j]];
    FBlockShown[c / CellsPerBlock] += FShown[c];
  }
}

int64_t TLandMarkGrid::CountInside(const TMapQuadrilateral& quad) {
  const auto tested = [&](uint32_t from, uint32_t to) {
    return static_cast<int64_t>(
        place_kernels::CountInsideShown(quad, FLat.data(), FLon.data(), FShownBits.data(), from, to));
  };
  int64_t count = tested(FStart[FCells], FStart[FCells + 1]);
  FBlockBoxes.Classify(quad, 0, FBlockStatus.size(), FBlockStatus.data());
  for (size_t b = 0; b < FBlocks; ++b) {
    const size_t first = b * CellsPerBlock;
    if (FBlockStatus[b] > 0) {
      count += FBlockShown[b];
    } else if (FBlockStatus[b] == 0 && FStart[first] != FStart[first + CellsPerBlock]) {
      FCellBoxes.Classify(quad, first, CellsPerBlock, FCellStatus.data());
      for (size_t c = first; c < first + CellsPerBlock; ++c) {
        if (FCellStatus[c] > 0)
          count += FShown[c];
        else if (FCellStatus[c] == 0)
          count += tested(FStart[c], FStart[c + 1]);
      }
    }
  }
  return count;
}

}  // namespace Zop_geomap
