// Records of the geographic database and their byte layout on disk.
//
// Every record here is held in memory exactly as it is stored in its file
// (little-endian, the offsets checked below), so that a record file is read
// and written by copying bytes. Short strings are a length byte followed by
// their bytes in the system code page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/io/shortstring.h"

namespace Zop_geodb {

// Kind of an item; stored as one byte holding its ordinal.
enum TgdbItem : uint8_t {
  gitBorder,     // polygon, Closed as given
  gitTown,       // a single location, no block
  gitCity,       // polygon, Closed as given
  gitLake,       // polygon, always closed
  gitRiver,      // polygon, always open
  gitRoad,       // polygon, always open
  gitRoute,      // polygon, always open
  gitBLOB,       // meta information block followed by the payload
  gitUndefined,  // no block
};

inline constexpr int GDB_ITEMKINDCOUNT = 9;

// Display name of each kind, indexed by TgdbItem.
inline constexpr const char* GDB_ITEMNAMES[GDB_ITEMKINDCOUNT] = {
    "Border", "Town", "City", "Lake", "River", "Road", "Route", "BLOB", "Undefined"};

// The six kinds whose block in the data file is a polygon.
constexpr bool IsPolygonKind(TgdbItem kind) {
  return kind == gitBorder || kind == gitCity || kind == gitLake || kind == gitRiver ||
         kind == gitRoad || kind == gitRoute;
}

// A point: decimal degrees, north and east positive.
struct TSCoords {
  float Latit = 0;
  float Longit = 0;
};
static_assert(sizeof(TSCoords) == 8);
static_assert(offsetof(TSCoords, Latit) == 0 && offsetof(TSCoords, Longit) == 4);

// The points of a polygon item in the order they were given.
using TgdbPolygon = std::vector<TSCoords>;

// Entry of a coordinate index (1 to 4). In memory and on disk `index` is the
// zero-based record number; the accessors hand it out one-based.
struct TIxLLRec {
  float LLValue = 0;
  int32_t index = 0;
};
static_assert(sizeof(TIxLLRec) == 8);
static_assert(offsetof(TIxLLRec, LLValue) == 0 && offsetof(TIxLLRec, index) == 4);

// Entry of the ItemId index (0).
struct TIxItemIDRec {
  int32_t ItemID = 0;
  int32_t index = 0;
};
static_assert(sizeof(TIxItemIDRec) == 8);
static_assert(offsetof(TIxItemIDRec, ItemID) == 0 && offsetof(TIxItemIDRec, index) == 4);

using TIxLLRecArray = std::vector<TIxLLRec>;
using TIxItemIDRecArray = std::vector<TIxItemIDRec>;

// Item name: at most 59 characters.
using TgdbName = Zop_platform::ShortString<59>;
static_assert(sizeof(TgdbName) == 60);

// The five texts of a BLOB's meta information, in the order of TMetaInfo.
enum TMetaItem : uint8_t { miKwd, miCaption, miFilePath, miDescriptor, miComment };

// Meta information of a BLOB: the 1024 bytes in front of its payload.
struct TMetaInfo {
  Zop_platform::ShortString<255> Keywords;
  Zop_platform::ShortString<127> Caption;
  Zop_platform::ShortString<127> FilePath;  // set by the file-based BLOB operations
  Zop_platform::ShortString<255> Descriptor;
  Zop_platform::ShortString<255> Comment;
};
static_assert(sizeof(TMetaInfo) == 1024);
static_assert(offsetof(TMetaInfo, Keywords) == 0 && offsetof(TMetaInfo, Caption) == 256 &&
              offsetof(TMetaInfo, FilePath) == 384 && offsetof(TMetaInfo, Descriptor) == 512 &&
              offsetof(TMetaInfo, Comment) == 768);

// One item: a 120-byte record of the record file.
struct TgdbData {
  int32_t ItemId = 0;          // unique, assigned on add, kept on replace
  TgdbName Name;               // unused name bytes are blanks (20h)
  float Altitude = 0;
  uint8_t ClassFlag = 0;       // the caller's class number
  uint8_t Padding69[3] = {};   // no meaning; written as zero
  int32_t Tag = 0;             // the caller's user tag
  int32_t BlobOffset = -1;     // byte offset of the block in the data file; -1: none
  double Date = 0;             // TDateTime
  int32_t StateFlag = 0;       // the caller's; never interpreted
  float LatLow = 0;            // bounding box, degrees
  float LatHigh = 0;
  float LongLow = 0;
  float LongHigh = 0;
  TgdbItem ItemKind = gitUndefined;
  uint8_t Padding109[3] = {};
  union {
    int32_t NumPoints = 0;     // polygon kinds: number of points
    int32_t Size;              // BLOB: payload bytes, the meta block not counted
  };
  bool Closed = false;         // polygon kinds: closed outline or open line
  uint8_t Padding117[3] = {};
};
static_assert(sizeof(TgdbData) == 120);
static_assert(offsetof(TgdbData, ItemId) == 0 && offsetof(TgdbData, Name) == 4 &&
              offsetof(TgdbData, Altitude) == 64 && offsetof(TgdbData, ClassFlag) == 68 &&
              offsetof(TgdbData, Tag) == 72 && offsetof(TgdbData, BlobOffset) == 76 &&
              offsetof(TgdbData, Date) == 80 && offsetof(TgdbData, StateFlag) == 88 &&
              offsetof(TgdbData, LatLow) == 92 && offsetof(TgdbData, LatHigh) == 96 &&
              offsetof(TgdbData, LongLow) == 100 && offsetof(TgdbData, LongHigh) == 104 &&
              offsetof(TgdbData, ItemKind) == 108 && offsetof(TgdbData, NumPoints) == 112 &&
              offsetof(TgdbData, Size) == 112 && offsetof(TgdbData, Closed) == 116);
static_assert(sizeof(bool) == 1, "Closed is one byte on disk");

// The header of a database: the first 260 bytes of the data file.
struct TgdbSystemData {
  int32_t HighestID = 0;   // last ItemId handed out
  int32_t DBVersion = 4;   // format version
  Zop_platform::ShortString<63> Description;  // the setter stores at most 60 characters
  int32_t Revision = 0;    // set by the application
  uint8_t Reserved[184] = {};  // zero in a new database; kept as read
};
static_assert(sizeof(TgdbSystemData) == 260);
static_assert(offsetof(TgdbSystemData, HighestID) == 0 && offsetof(TgdbSystemData, DBVersion) == 4 &&
              offsetof(TgdbSystemData, Description) == 8 && offsetof(TgdbSystemData, Revision) == 72 &&
              offsetof(TgdbSystemData, Reserved) == 76);

// A position for applications; no operation of the database uses it.
struct TPositionData {
  double Latit = 0;
  double Longit = 0;
  double Height = 0;
};
static_assert(sizeof(TPositionData) == 24);

// Sizes of the pieces of the files.
inline constexpr int32_t GDB_RECORDSIZE = sizeof(TgdbData);
inline constexpr int32_t GDB_SYSTEMDATASIZE = sizeof(TgdbSystemData);
inline constexpr int32_t GDB_METAINFOSIZE = sizeof(TMetaInfo);
inline constexpr int32_t GDB_INDEXENTRYSIZE = 8;
inline constexpr int32_t GDB_POINTSIZE = sizeof(TSCoords);
// The data file is addressed by 32-bit offsets and sizes.
inline constexpr int64_t GDB_MAXDATAFILESIZE = INT32_MAX;

}  // namespace Zop_geodb
