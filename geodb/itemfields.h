// What every add and replace of TGeoDB hands to its one storing routine:
// the fields the caller gives for any kind of item, and the content of the
// item's block in the data file.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "geodb/records.h"

namespace Zop_geodb {

// The caller's fields of an item, in the order the typed Add and Replace
// calls list them after the name. The box is stored as given only for kinds
// without a polygon; a polygon's box is computed from its points.
struct TGdbItemFields {
  TgdbName Name;
  TgdbItem ItemKind = gitUndefined;
  double Date = 0;
  int32_t StateFlag = 0;
  float LatLow = 0;
  float LatHigh = 0;
  float LongLow = 0;
  float LongHigh = 0;
  float Altitude = 0;
  uint8_t ClassNumber = 0;
  int32_t UserTag = 0;
};

// Towns and undefined items: nothing goes to the data file.
struct TGdbNoBlock {};

// The points of a polygon kind, read in place, and whether the line closes.
struct TGdbPolygonBlock {
  const TgdbPolygon& Points;
  bool Closed = false;
};

// A BLOB of Size bytes at Data, behind its meta block.
struct TGdbMemoryBlob {
  const TMetaInfo& Meta;
  const void* Data = nullptr;
  int32_t Size = 0;
};

// A BLOB copied from the file Path. The meta block names the file too, but
// cut to 127 bytes and in the system code page, so it may no longer reach it:
// the file is read through Path as the caller gave it.
struct TGdbFileBlob {
  TMetaInfo Meta;
  std::string Path;

  TGdbFileBlob(const TMetaInfo& MInfo, const std::string& FileName) : Meta(MInfo), Path(FileName) {
    Meta.FilePath = FileName;
  }
};

struct TGdbPayload {
  std::variant<TGdbNoBlock, TGdbPolygonBlock, TGdbMemoryBlob, TGdbFileBlob> Block;
};

}  // namespace Zop_geodb
