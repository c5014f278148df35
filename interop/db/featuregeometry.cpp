// Feature geometries: their types, rings inside rings, holes found again.
#include "interop/db/featuregeometry.h"

#include <algorithm>

#include "platform/io/ascii.h"

namespace Zop_interop {

using Zop_geodb::TgdbPolygon;
using Zop_geodb::TSCoords;

namespace {

// Indexed by type code less one, since the codes start at Point = 1.
constexpr const char* kTypeNames[] = {"Point", "LineString", "Polygon", "MultiPoint", "MultiLineString",
                                      "MultiPolygon"};

struct TBox {
  // The box starts inverted, so the first point sets every bound.
  float South = 90, North = -90, West = 180, East = -180;
};

TBox BoxOf(const TgdbPolygon& ring) {
  TBox b;
  for (const TSCoords& p : ring) {
    b.South = std::min(b.South, p.Latit);
    b.North = std::max(b.North, p.Latit);
    b.West = std::min(b.West, p.Longit);
    b.East = std::max(b.East, p.Longit);
  }
  return b;
}

bool BoxWithin(const TBox& inner, const TBox& outer) {
  return inner.South >= outer.South && inner.North <= outer.North && inner.West >= outer.West &&
         inner.East <= outer.East;
}

}  // namespace

const char* GeometryTypeName(TGeometryType type) { return kTypeNames[static_cast<int>(type) - 1]; }

std::optional<TGeometryType> GeometryTypeFromName(std::string_view name, bool anyCase) {
  for (int i = 0; i < 6; ++i) {
    const std::string_view t = kTypeNames[i];
    if (anyCase ? Zop_platform::SameTextAscii(t, name) : t == name) return static_cast<TGeometryType>(i + 1);
  }
  return std::nullopt;
}

bool IsPuntal(TGeometryType type) { return type == TGeometryType::Point || type == TGeometryType::MultiPoint; }
bool IsLineal(TGeometryType type) {
  return type == TGeometryType::LineString || type == TGeometryType::MultiLineString;
}
bool IsPolygonal(TGeometryType type) {
  return type == TGeometryType::Polygon || type == TGeometryType::MultiPolygon;
}

// Relies on each multi code being its single code plus 3: MultiPolygon 6 gives Polygon 3.
TGeometryType SingleType(TGeometryType type) {
  return static_cast<int>(type) > 3 ? static_cast<TGeometryType>(static_cast<int>(type) - 3) : type;
}
TGeometryType MultiType(TGeometryType type) {
  return static_cast<int>(type) <= 3 ? static_cast<TGeometryType>(static_cast<int>(type) + 3) : type;
}

size_t TFeatureGeometry::PolygonCount() const {
  return static_cast<size_t>(std::count_if(Parts.begin(), Parts.end(), [](const TGeometryPart& p) { return !p.Hole; }));
}

// Even-odd test: each edge crossing the eastward ray from p flips inside. j starts at the last
// point, so the edge back to the first one is included, because rings are held without their
// closing point.
int RingSide(const TgdbPolygon& ring, const TSCoords& p) {
  // Crossings of a ray to the east; every product is of float differences,
  // exact in double for coordinates of degrees.
  const double x = p.Longit, y = p.Latit;
  bool inside = false;
  const size_t n = ring.size();
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const double xi = ring[i].Longit, yi = ring[i].Latit, xj = ring[j].Longit, yj = ring[j].Latit;
    const double cross = (xj - xi) * (y - yi) - (yj - yi) * (x - xi);
    // A zero cross product with p inside the edge's box puts p on that edge, a corner included,
    // and decides at once.
    if (cross == 0 && std::min(xi, xj) <= x && x <= std::max(xi, xj) && std::min(yi, yj) <= y &&
        y <= std::max(yi, yj))
      return 0;
    // Half-open test: a vertex exactly at p's latitude counts for only one of its two edges, so a
    // ray through a corner is not counted twice.
    if ((yi > y) != (yj > y)) {
      // The edge crosses the ray's latitude; it is east of p when p lies on
      // the edge's left going up, or its right going down.
      if ((cross > 0) == (yj > yi)) inside = !inside;
    }
  }
  return inside ? 1 : -1;
}

bool RingInside(const TgdbPolygon& inner, const TgdbPolygon& outer) {
  // The box test rejects cheaply first; after that the first point not on the outer edge decides.
  if (outer.size() < 3 || !BoxWithin(BoxOf(inner), BoxOf(outer))) return false;
  for (const TSCoords& p : inner)
    if (const int side = RingSide(outer, p); side != 0) return side > 0;
  return true;
}

std::string HoleOutsideItsPolygon(const TFeatureGeometry& g) {
  // ring resets to 1 at each outer ring, so holes are numbered from 2 within their polygon. A hole
  // met before any outer ring counts as outside.
  size_t polygon = 0, ring = 0;
  const TGeometryPart* outer = nullptr;
  for (const TGeometryPart& part : g.Parts) {
    if (!part.Hole) {
      outer = &part;
      ++polygon;
      ring = 1;
      continue;
    }
    ++ring;
    if (!outer || !RingInside(part.Points, outer->Points))
      return (g.Type == TGeometryType::MultiPolygon ? "polygon " + std::to_string(polygon) + ", " : std::string()) +
             "ring " + std::to_string(ring);
  }
  return {};
}

TGeometryType AssignHoles(std::vector<TGeometryPart>& rings) {
  // outer is the latest outer ring. A ring inside it is a hole unless it also lies inside one of
  // the holes between them. For country, lake and island, the island lies inside the lake, so it
  // becomes a second outer ring and the result is MultiPolygon.
  size_t outer = SIZE_MAX, outers = 0;
  for (size_t i = 0; i < rings.size(); ++i) {
    bool hole = false;
    if (outer != SIZE_MAX && RingInside(rings[i].Points, rings[outer].Points)) {
      hole = true;
      for (size_t h = outer + 1; h < i && hole; ++h)
        if (RingInside(rings[i].Points, rings[h].Points)) hole = false;
    }
    rings[i].Hole = hole;
    if (!hole) {
      outer = i;
      ++outers;
    }
  }
  return outers > 1 ? TGeometryType::MultiPolygon : TGeometryType::Polygon;
}

// A ring of one point keeps it, that point being both of its ends.
bool TakeClosedRing(TgdbPolygon& ring) {
  if (ring.empty()) return false;
  const TSCoords& a = ring.front();
  const TSCoords& b = ring.back();
  if (a.Latit != b.Latit || a.Longit != b.Longit) return false;
  if (ring.size() > 1) ring.pop_back();
  return true;
}

}  // namespace Zop_interop
