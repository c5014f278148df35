// The geometries of GeoJSON features and GeoPackage rows, and how they map
// to database items, which each hold one point list.
//
// A feature becomes one item per part or ring, all of one kind:
//  - a Point is one town, a MultiPoint one town per point;
//  - a LineString is one open line, a MultiLineString one open line per
//    line string;
//  - a Polygon is one closed outline per ring, its outer ring first, then
//    its holes in order; a MultiPolygon the rings of each polygon in turn.
// The items of a feature of more than one item get rising ItemIds in that
// order, and each carries in its user tag (Tag) the ItemId of the first of
// them: that shared key links them (the feature's own user tag is not
// kept). A feature that becomes one item keeps its user tag.
//
// On the way out the items linked by one key rebuild the feature (towns a
// MultiPoint, open lines a MultiLineString, closed outlines a Polygon or a
// MultiPolygon). The rings are taken in ItemId order; a ring is a hole of
// the last outer ring before it when it lies inside that ring and inside
// none of its holes met so far, and starts a new polygon otherwise (so an
// island in a lake of a country is a polygon of its own, as it was).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "geodb/records.h"

namespace Zop_interop {

// The codes of well-known binary.
enum class TGeometryType : uint8_t { Point = 1, LineString, Polygon, MultiPoint, MultiLineString, MultiPolygon };

// The name GeoJSON gives a type ("MultiPolygon"); GeoPackage's is the same
// in capitals.
const char* GeometryTypeName(TGeometryType type);
// The type of a GeoJSON name (exact case) or a GeoPackage name (any case).
std::optional<TGeometryType> GeometryTypeFromName(std::string_view name, bool anyCase);

bool IsPuntal(TGeometryType type);
bool IsLineal(TGeometryType type);
bool IsPolygonal(TGeometryType type);
// The single form of a type (MultiPolygon -> Polygon) and the multi form.
TGeometryType SingleType(TGeometryType type);
TGeometryType MultiType(TGeometryType type);

// One point, one line string, or one ring of a polygon (without its closing
// point).
struct TGeometryPart {
  Zop_geodb::TgdbPolygon Points;
  bool Hole = false;  // a ring after the outer ring of its polygon
};

// A feature's geometry: its parts in order (a polygon's rings: the outer
// ring, then its holes; a MultiPolygon's polygons one after the other).
// An empty geometry has no parts.
struct TFeatureGeometry {
  TGeometryType Type = TGeometryType::Point;
  std::vector<TGeometryPart> Parts;
  size_t PolygonCount() const;  // outer rings
};

// Where a point lies with respect to a ring: -1 outside, 0 on its edge,
// 1 inside.
int RingSide(const Zop_geodb::TgdbPolygon& ring, const Zop_geodb::TSCoords& p);

// Whether `inner` lies inside `outer`: its box within the outer ring's box,
// and its first point that is not on the outer ring's edge inside (a ring
// whose points all lie on the edge counts as inside).
bool RingInside(const Zop_geodb::TgdbPolygon& inner, const Zop_geodb::TgdbPolygon& outer);

// Every hole lies inside its outer ring; otherwise the place of the first
// that does not ("polygon 2, ring 3"), empty when all do.
std::string HoleOutsideItsPolygon(const TFeatureGeometry& geometry);

// Marks the rings of closed outlines, given in order, as outer rings and
// holes (see the top of this file) and returns the polygonal type: Polygon
// for one outer ring, MultiPolygon for more.
TGeometryType AssignHoles(std::vector<TGeometryPart>& rings);

// Drops a ring's closing point; false when the ring does not close (its
// last point differs from its first, or it has no point).
bool TakeClosedRing(Zop_geodb::TgdbPolygon& ring);

}  // namespace Zop_interop
