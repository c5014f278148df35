// A grid over the bounding boxes of a database's items, for finding the
// items whose box meets a given box without a pass over all of them.
//
// The grid covers the south-west corners (LatLow, LongLow) of the items in
// about one tile per 16 items. An item no larger than a tile is filed under
// the tile of its corner; a query then looks at the tiles of its box grown
// by one tile to the south and west, which holds every such item that can
// meet it. Larger items (and boxes with a NaN or infinite bound, which
// meet nothing) are kept in a list of their own that every query checks.
// The grid names records by number only (4 bytes per item). It is built
// from the four coordinate indexes, which are in memory (16 bytes per item
// for the time of the building), and a query reads the boxes of the
// records in the tiles it looks at.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "geodb/records.h"

namespace Zop_geodb {

class TGdbBoxGrid {
 public:
  // Files `count` records by their boxes, given as the coordinate indexes
  // 1 to 4 (LatLow, LatHigh, LongLow, LongHigh), each naming every record
  // once.
  void Build(const std::span<const TIxLLRec> (&coordIndexes)[4], int32_t count);
  // The zero-based numbers of the records whose box meets the query box
  // (bounds included), in ascending order; `records` as built.
  void Query(double south, double west, double north, double east, const TgdbData* records,
             std::vector<int32_t>& recnos) const;
  // Bytes held, for the memory figures of the benchmark.
  size_t MemoryBytes() const;

 private:
  int32_t Row(double lat) const;
  int32_t Column(double lon) const;

  double FLatMin = 0, FLongMin = 0, FTileLat = 1, FTileLong = 1;
  int32_t FRows = 0, FColumns = 0;
  std::vector<uint32_t> FTileStart;  // FRows * FColumns + 1 offsets into FRecnos
  std::vector<int32_t> FRecnos;      // small items, by tile
  std::vector<int32_t> FLarge;       // items larger than a tile
};

}  // namespace Zop_geodb
