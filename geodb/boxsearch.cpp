#include "geodb/boxsearch.h"

#include <algorithm>
#include <cmath>

namespace Zop_geodb {

namespace {

struct TBox {
  float LatLow, LatHigh, LongLow, LongHigh;
};

bool Finite(const TBox& r) {
  return std::isfinite(r.LatLow) && std::isfinite(r.LatHigh) && std::isfinite(r.LongLow) &&
         std::isfinite(r.LongHigh);
}

bool Meets(const TgdbData& r, double south, double west, double north, double east) {
  return r.LatLow <= north && r.LatHigh >= south && r.LongLow <= east && r.LongHigh >= west;
}

constexpr int32_t kItemsPerTile = 16;

}  // namespace

int32_t TGdbBoxGrid::Row(double lat) const {
  const double r = std::floor((lat - FLatMin) / FTileLat);
  return static_cast<int32_t>(std::clamp(r, 0.0, static_cast<double>(FRows - 1)));
}

int32_t TGdbBoxGrid::Column(double lon) const {
  const double c = std::floor((lon - FLongMin) / FTileLong);
  return static_cast<int32_t>(std::clamp(c, 0.0, static_cast<double>(FColumns - 1)));
}

void TGdbBoxGrid::Build(const std::span<const TIxLLRec> (&coordIndexes)[4], int32_t count) {
  FRecnos.clear();
  FLarge.clear();
  // The boxes by record number, gathered from the indexes; a record that
  // an index does not name keeps a NaN bound and meets nothing.
  std::vector<TBox> boxes(static_cast<size_t>(count), TBox{NAN, NAN, NAN, NAN});
  for (int k = 0; k < 4; ++k) {
    for (const TIxLLRec& e : coordIndexes[k]) {
      if (e.index < 0 || e.index >= count) continue;
      TBox& box = boxes[static_cast<size_t>(e.index)];
      (k == 0 ? box.LatLow : k == 1 ? box.LatHigh : k == 2 ? box.LongLow : box.LongHigh) = e.LLValue;
    }
  }
  // The extent of the corners of the finite boxes.
  double latMin = INFINITY, latMax = -INFINITY, longMin = INFINITY, longMax = -INFINITY;
  for (int32_t i = 0; i < count; ++i) {
    const TBox& r = boxes[static_cast<size_t>(i)];
    if (!Finite(r)) continue;
    latMin = std::min<double>(latMin, r.LatLow), latMax = std::max<double>(latMax, r.LatLow);
    longMin = std::min<double>(longMin, r.LongLow), longMax = std::max<double>(longMax, r.LongLow);
  }
  if (!(latMin <= latMax)) latMin = latMax = longMin = longMax = 0;
  // Square tiles in degrees as far as the extent allows, about
  // kItemsPerTile items each when the corners spread evenly.
  const double height = std::max(latMax - latMin, 1e-6), width = std::max(longMax - longMin, 1e-6);
  const double tiles = std::max(1.0, static_cast<double>(count) / kItemsPerTile);
  const double side = std::sqrt(height * width / tiles);
  // At most `tiles` tiles, however narrow the extent.
  FRows = static_cast<int32_t>(std::clamp(std::ceil(height / side), 1.0, tiles));
  FColumns = static_cast<int32_t>(std::clamp(std::floor(tiles / FRows), 1.0, tiles));
  FLatMin = latMin, FLongMin = longMin;
  FTileLat = height / FRows, FTileLong = width / FColumns;

  // Counting sort of the small items by tile; the record numbers within a
  // tile stay ascending.
  const size_t tileCount = static_cast<size_t>(FRows) * static_cast<size_t>(FColumns);
  FTileStart.assign(tileCount + 1, 0);
  std::vector<uint32_t> tileOf(static_cast<size_t>(count));
  constexpr uint32_t kLarge = UINT32_MAX;
  for (int32_t i = 0; i < count; ++i) {
    const TBox& r = boxes[static_cast<size_t>(i)];
    const bool small = Finite(r) && static_cast<double>(r.LatHigh) - r.LatLow <= FTileLat &&
                       static_cast<double>(r.LongHigh) - r.LongLow <= FTileLong;
    if (!small) {
      tileOf[static_cast<size_t>(i)] = kLarge;
      FLarge.push_back(i);
      continue;
    }
    const uint32_t t = static_cast<uint32_t>(Row(r.LatLow)) * static_cast<uint32_t>(FColumns) +
                       static_cast<uint32_t>(Column(r.LongLow));
    tileOf[static_cast<size_t>(i)] = t;
    ++FTileStart[t + 1];
  }
  for (size_t t = 0; t < tileCount; ++t) FTileStart[t + 1] += FTileStart[t];
  FRecnos.resize(FTileStart[tileCount]);
  std::vector<uint32_t> next(FTileStart.begin(), FTileStart.end() - 1);
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t t = tileOf[static_cast<size_t>(i)];
    if (t != kLarge) FRecnos[next[t]++] = i;
  }
  FRecnos.shrink_to_fit();
  FLarge.shrink_to_fit();
}

void TGdbBoxGrid::Query(double south, double west, double north, double east, const TgdbData* records,
                        std::vector<int32_t>& recnos) const {
  recnos.clear();
  if (!(south <= north) || !(west <= east)) return;  // also a NaN bound
  for (int32_t i : FLarge)
    if (Meets(records[i], south, west, north, east)) recnos.push_back(i);
  if (FRows > 0 && !FRecnos.empty()) {
    const int32_t r0 = Row(south - FTileLat), r1 = Row(north);
    const int32_t c0 = Column(west - FTileLong), c1 = Column(east);
    for (int32_t row = r0; row <= r1; ++row) {
      const size_t first = static_cast<size_t>(row) * static_cast<size_t>(FColumns);
      // The tiles of one row are consecutive: one run of record numbers.
      for (uint32_t k = FTileStart[first + static_cast<size_t>(c0)]; k < FTileStart[first + static_cast<size_t>(c1) + 1]; ++k) {
        const int32_t i = FRecnos[k];
        if (Meets(records[i], south, west, north, east)) recnos.push_back(i);
      }
    }
  }
  std::sort(recnos.begin(), recnos.end());
}

size_t TGdbBoxGrid::MemoryBytes() const {
  return FTileStart.capacity() * sizeof(uint32_t) + (FRecnos.capacity() + FLarge.capacity()) * sizeof(int32_t);
}

}  // namespace Zop_geodb
