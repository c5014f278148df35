// GeoPackage geometry BLOBs: the "GP" header with the SRS id and the
// envelope [minx, maxx, miny, maxy], followed by the geometry in ISO
// well-known binary. x is the longitude, y the latitude.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "geodb/records.h"
#include "interop/db/featuregeometry.h"

namespace Zop_interop {

// The envelope of points; empty when there are none.
struct TEnvelope {
  double MinX = 0, MaxX = 0, MinY = 0, MaxY = 0;
  bool Empty = true;
  void Add(double x, double y);
  void Add(const TEnvelope& e);
};

// Appends the GeoPackage BLOB of a geometry made of `count` points, little
// endian, with its envelope (none, and the empty flag, for no points). A
// polygon is one ring: the points and then the first point again. A point
// takes points[0]. Single types only (Point, LineString, Polygon). Returns
// the envelope.
TEnvelope AppendGpkgGeometry(std::string& out, int32_t srsId, TGeometryType type,
                             const Zop_geodb::TSCoords* points, size_t count);
// The same for a geometry of parts; each ring is closed by its first point.
// A single type with more than one part (or polygon) is written as its
// multi form.
TEnvelope AppendGpkgGeometry(std::string& out, int32_t srsId, const TFeatureGeometry& geometry);

// A geometry read back: its type and parts (rings without their closing
// point, holes marked; Z and M values are dropped).
struct TDecodedGeometry : TFeatureGeometry {
  int32_t SrsId = 0;
};

// Reads a GeoPackage geometry BLOB of a point, a line string, a polygon or
// their multi forms, in either byte order, with or without Z and M. False
// with `error` set for anything else (a collection, a curve), a ring that
// does not close, or a damaged BLOB; coordinates beyond the
// single-precision range or not finite count as damage.
bool DecodeGpkgGeometry(const uint8_t* data, size_t size, TDecodedGeometry& geometry, std::string& error);

}  // namespace Zop_interop
