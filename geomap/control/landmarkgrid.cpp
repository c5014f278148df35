// The grid of landmark positions and the count of those inside a view.
#include "geomap/control/landmarkgrid.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geomap/control/placekernels.h"

namespace Zop_geomap {

namespace {

// Cells in whole vectors of the box kernel.
constexpr size_t BoxBlock = 8;
constexpr size_t MaxCellsPerAxis = 1024;

// The span of most of `values` (all but a few outliers at each end, which
// go to the outer cells): a far-off landmark does not stretch every cell.
struct TSpan {
  double lo = 0.0, hi = 0.0;
};

TSpan MostOf(std::vector<double> values) {
  if (values.empty()) return {};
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
  std::vector<double> lats, lons;
  for (size_t i = 0; i < n; ++i)
    if (std::isfinite(lat[i]) && std::isfinite(lon[i])) lats.push_back(lat[i]), lons.push_back(lon[i]);
  const TSpan latSpan = MostOf(lats), lonSpan = MostOf(lons);
  // Cells about square in degrees, LandMarksPerCell landmarks each on
  // average; a span of one value takes one band.
  const double cells = std::max(1.0, static_cast<double>(lats.size()) / LandMarksPerCell);
  const double height = latSpan.hi - latSpan.lo, width = lonSpan.hi - lonSpan.lo;
  const auto bands = [&](double along, double across) {
    if (!(along > 0 && std::isfinite(along))) return size_t{1};
    const double count = across > 0 && std::isfinite(across) ? std::sqrt(cells * along / across) : cells;
    return static_cast<size_t>(std::clamp(std::round(count), 1.0, static_cast<double>(MaxCellsPerAxis)));
  };
  const TBands rows(latSpan, bands(height, width)), cols(lonSpan, bands(width, height));
  FCells = rows.count * cols.count;

  // Counting sort by cell, stable: each cell keeps the list order.
  std::vector<uint32_t> cellOf(n);
  FStart.assign(FCells + 2, 0);
  for (size_t i = 0; i < n; ++i) {
    const bool finite = std::isfinite(lat[i]) && std::isfinite(lon[i]);
    cellOf[i] = static_cast<uint32_t>(finite ? rows.Of(lat[i]) * cols.count + cols.Of(lon[i]) : FCells);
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

  const size_t padded = (FCells + BoxBlock - 1) / BoxBlock * BoxBlock;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  FLatLo.assign(padded, nan);
  FLatHi.assign(padded, nan);
  FLonLo.assign(padded, nan);
  FLonHi.assign(padded, nan);
  for (size_t c = 0; c < FCells; ++c) {
    if (FStart[c] == FStart[c + 1]) continue;
    const auto [latLo, latHi] = std::minmax_element(FLat.begin() + FStart[c], FLat.begin() + FStart[c + 1]);
    const auto [lonLo, lonHi] = std::minmax_element(FLon.begin() + FStart[c], FLon.begin() + FStart[c + 1]);
    FLatLo[c] = *latLo;
    FLatHi[c] = *latHi;
    FLonLo[c] = *lonLo;
    FLonHi[c] = *lonHi;
  }
  FStatus.resize(padded);
  SetVisibility(FVisible);
}

void TLandMarkGrid::SetVisibility(const TClassVisibility& visible) {
  FVisible = visible;
  FShown.assign(FCells, 0);
  for (size_t c = 0; c < FCells; ++c)
    for (uint32_t j = FStart[c]; j < FStart[c + 1]; ++j) FShown[c] += FVisible[FClass[j]];
}

int64_t TLandMarkGrid::CountInside(const TMapQuadrilateral& quad) {
  place_kernels::ClassifyBoxes(quad, FLatLo.data(), FLatHi.data(), FLonLo.data(), FLonHi.data(), FStatus.size(),
                               FStatus.data());
  const auto tested = [&](uint32_t from, uint32_t to) {
    int64_t count = 0;
    for (uint32_t j = from; j < to; ++j) count += quad.Contains(FLat[j], FLon[j]) & FVisible[FClass[j]];
    return count;
  };
  int64_t count = tested(FStart[FCells], FStart[FCells + 1]);
  for (size_t c = 0; c < FCells; ++c) {
    if (FStatus[c] > 0)
      count += FShown[c];
    else if (FStatus[c] == 0)
      count += tested(FStart[c], FStart[c + 1]);
  }
  return count;
}

}  // namespace Zop_geomap
