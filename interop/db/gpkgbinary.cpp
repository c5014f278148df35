// GeoPackage geometry BLOBs.
#include "interop/db/gpkgbinary.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace Zop_interop {

using Zop_geodb::TSCoords;

// The first point sets every bound; after adding (3,5) and then (1,7), MinX is 1, MaxX 3, MinY 5
// and MaxY 7.
void TEnvelope::Add(double x, double y) {
  if (Empty) {
    MinX = MaxX = x;
    MinY = MaxY = y;
    Empty = false;
    return;
  }
  MinX = std::min(MinX, x);
  MaxX = std::max(MaxX, x);
  MinY = std::min(MinY, y);
  MaxY = std::max(MaxY, y);
}

// Merges two boxes by adding the two opposite corners of the other box; an empty box changes
// nothing.
void TEnvelope::Add(const TEnvelope& e) {
  if (e.Empty) return;
  Add(e.MinX, e.MinY);
  Add(e.MaxX, e.MaxY);
}

namespace {

// Guarantees that the raw bytes copied for a double are IEEE binary64, the form the BLOB stores.
static_assert(std::numeric_limits<double>::is_iec559);

template <typename T>
void Put(std::string& out, T v) {  // the host is little endian, as the BLOB is written
  // Copies the value's bytes in host order, with no conversion.
  char bytes[sizeof(T)];
  std::memcpy(bytes, &v, sizeof(T));
  out.append(bytes, sizeof(T));
}

// Longitude is written as x and latitude as y, each float widened to a double.
void PutPoint(std::string& out, const TSCoords& p) {
  Put<double>(out, p.Longit);
  Put<double>(out, p.Latit);
}

// Has and Left are the only bounds checks; Byte, Get and Skip trust that the caller has checked
// first.
class ByteReader {
 public:
  ByteReader(const uint8_t* p, size_t n) : p_(p), n_(n) {}
  bool Has(size_t k) const { return n_ - at_ >= k; }
  uint8_t Byte() { return p_[at_++]; }
  template <typename T>
  T Get(bool bigEndian) {
    uint8_t b[sizeof(T)];
    std::memcpy(b, p_ + at_, sizeof(T));
    at_ += sizeof(T);
    // Reversing the bytes turns big-endian data into host order on the little-endian host.
    if (bigEndian) std::reverse(b, b + sizeof(T));
    T v;
    std::memcpy(&v, b, sizeof(T));
    return v;
  }
  void Skip(size_t k) { at_ += k; }
  size_t Left() const { return n_ - at_; }

 private:
  const uint8_t* p_;
  size_t n_;
  size_t at_ = 0;
};

}  // namespace

namespace {

// Writes the 8-byte start: "GP", the version byte, the flags and the srs id, followed by the
// 32-byte envelope unless the envelope is empty.
void PutHeader(std::string& out, int32_t srsId, const TEnvelope& env) {
  out += "GP";
  out += '\0';  // version 1 of the format is written as 0
  // Flags: little endian (bit 0), envelope [minx, maxx, miny, maxy] (1 in
  // bits 1-3) or none and the empty flag (bit 4).
  out += static_cast<char>(env.Empty ? 0x11 : 0x03);
  Put<int32_t>(out, srsId);
  if (!env.Empty) {
    Put<double>(out, env.MinX);
    Put<double>(out, env.MaxX);
    Put<double>(out, env.MinY);
    Put<double>(out, env.MaxY);
  }
}

void PutType(std::string& out, TGeometryType type) {
  // Each type starts with the byte order 1 for little endian, then the enum's value as the type
  // code, which TWkbReader casts back the same way.
  out += '\x01';
  Put<uint32_t>(out, static_cast<uint32_t>(type));
}

void PutPointBody(std::string& out, const TSCoords* p) {
  if (p) {
    PutPoint(out, *p);
  } else {  // the empty point of well-known binary
    // Both axes are written as NaN when there is no point.
    Put<double>(out, std::numeric_limits<double>::quiet_NaN());
    Put<double>(out, std::numeric_limits<double>::quiet_NaN());
  }
}

void PutPoints(std::string& out, const TSCoords* p, size_t n, bool closeRing) {
  // The count includes the repeated first point, so a ring of 4 points is counted as 5, while an
  // empty list is counted as 0 with nothing repeated.
  Put<uint32_t>(out, static_cast<uint32_t>(n == 0 ? 0 : n + (closeRing ? 1 : 0)));
  for (size_t i = 0; i < n; ++i) PutPoint(out, p[i]);
  if (closeRing && n > 0) PutPoint(out, p[0]);
}

// The rings of one polygon: parts[first] and the holes after it.
size_t PutPolygonBody(std::string& out, const std::vector<TGeometryPart>& parts, size_t first) {
  // Returns the index just past the last hole, which is where the next polygon starts.
  size_t end = first + 1;
  while (end < parts.size() && parts[end].Hole) ++end;
  Put<uint32_t>(out, static_cast<uint32_t>(end - first));
  for (size_t r = first; r < end; ++r) PutPoints(out, parts[r].Points.data(), parts[r].Points.size(), true);
  return end;
}

}  // namespace

// Writes a single shape from raw points, with the envelope computed over all of them. A count of 0
// gives the NaN point, an empty line, or a polygon with 0 rings; multi types are refused.
TEnvelope AppendGpkgGeometry(std::string& out, int32_t srsId, TGeometryType type, const TSCoords* points,
                             size_t count) {
  TEnvelope env;
  for (size_t i = 0; i < count; ++i) env.Add(points[i].Longit, points[i].Latit);
  PutHeader(out, srsId, env);
  PutType(out, type);
  switch (type) {
    case TGeometryType::Point: PutPointBody(out, count == 0 ? nullptr : points); break;
    case TGeometryType::LineString: PutPoints(out, points, count, false); break;
    case TGeometryType::Polygon:
      Put<uint32_t>(out, count == 0 ? 0 : 1);
      if (count > 0) PutPoints(out, points, count, true);
      break;
    default: throw std::invalid_argument("a multi geometry is written from its parts");
  }
  return env;
}

TEnvelope AppendGpkgGeometry(std::string& out, int32_t srsId, const TFeatureGeometry& g) {
  TEnvelope env;
  for (const TGeometryPart& part : g.Parts)
    for (const TSCoords& p : part.Points) env.Add(p.Longit, p.Latit);
  PutHeader(out, srsId, env);
  TGeometryType type = g.Type;
  // A Polygon with more than one outline, or a non-polygon type with more than one part, is
  // written in its multi form: a Point with 3 parts becomes a MultiPoint.
  if ((type == TGeometryType::Polygon && g.PolygonCount() > 1) || (!IsPolygonal(type) && g.Parts.size() > 1))
    type = MultiType(type);
  PutType(out, type);
  // An empty part gives a null pointer, so it is written as the NaN point.
  const auto firstPoint = [](const TGeometryPart& part) { return part.Points.empty() ? nullptr : &part.Points[0]; };
  switch (type) {
    case TGeometryType::Point: PutPointBody(out, g.Parts.empty() ? nullptr : firstPoint(g.Parts[0])); break;
    case TGeometryType::LineString:
      if (g.Parts.empty()) Put<uint32_t>(out, 0);
      else PutPoints(out, g.Parts[0].Points.data(), g.Parts[0].Points.size(), false);
      break;
    case TGeometryType::Polygon:
      if (g.Parts.empty()) Put<uint32_t>(out, 0);
      else PutPolygonBody(out, g.Parts, 0);
      break;
    case TGeometryType::MultiPoint:
      Put<uint32_t>(out, static_cast<uint32_t>(g.Parts.size()));
      for (const TGeometryPart& part : g.Parts) {
        // Every member of a multi geometry carries its own byte order and type before its body.
        PutType(out, TGeometryType::Point);
        PutPointBody(out, firstPoint(part));
      }
      break;
    case TGeometryType::MultiLineString:
      Put<uint32_t>(out, static_cast<uint32_t>(g.Parts.size()));
      for (const TGeometryPart& part : g.Parts) {
        PutType(out, TGeometryType::LineString);
        PutPoints(out, part.Points.data(), part.Points.size(), false);
      }
      break;
    case TGeometryType::MultiPolygon:
      Put<uint32_t>(out, static_cast<uint32_t>(g.PolygonCount()));
      for (size_t r = 0; r < g.Parts.size();) {
        PutType(out, TGeometryType::Polygon);
        // PutPolygonBody returns the index past the holes it wrote, so each turn writes one
        // polygon.
        r = PutPolygonBody(out, g.Parts, r);
      }
      break;
  }
  return env;
}

namespace {

// Reads well-known binary into parts; `error` says what is wrong.
class TWkbReader {
 public:
  TWkbReader(ByteReader& r, std::string& error) : r_(r), error_(error) {}

  // Type codes 1 to 3 are single shapes; 4 to 6 are read as a count of members, each of which must
  // be the matching single type.
  bool Read(TFeatureGeometry& g) {
    uint32_t base = 0;
    if (!Header(base)) return false;
    g.Type = static_cast<TGeometryType>(base);
    g.Parts.clear();
    if (base <= 3) return Single(g.Type, g.Parts, true);
    uint32_t n = 0;
    if (!Count(n, "its parts")) return false;
    const TGeometryType single = SingleType(g.Type);
    for (uint32_t i = 0; i < n; ++i) {
      uint32_t sub = 0;
      if (!Header(sub)) return false;
      if (sub != static_cast<uint32_t>(single)) {
        error_ = std::string("a ") + GeometryTypeName(g.Type) + " holds a part of another type";
        return false;
      }
      if (!Single(single, g.Parts, false)) return false;
    }
    return true;
  }

 private:
  bool Header(uint32_t& base) {
    // 5 bytes are needed: the byte-order byte and the type code.
    if (!r_.Has(5)) {
      error_ = "geometry BLOB ends before its well-known binary";
      return false;
    }
    const uint8_t order = r_.Byte();
    if (order > 1) {
      error_ = "well-known binary with an unknown byte order";
      return false;
    }
    // Byte order 0 means big endian and 1 means little endian.
    big_ = order == 0;
    const uint32_t code = r_.Get<uint32_t>(big_);
    // ISO codes: 1..6, +1000 with Z, +2000 with M, +3000 with both.
    base = code % 1000;
    const uint32_t dims = code / 1000;
    if (base < 1 || base > 6 || dims > 3) {
      error_ = "geometry type " + std::to_string(code) +
               " is not read (only points, line strings, polygons and their multi forms)";
      return false;
    }
    // Z or M values are skipped for each point: code 1003 gives a polygon with Z and skips 8 bytes
    // per point, while 3001 gives a point with ZM and skips 16.
    extra_ = dims == 0 ? 0 : dims == 3 ? 16 : 8;
    return true;
  }

  bool Count(uint32_t& n, const char* what) {
    if (!r_.Has(4)) {
      error_ = std::string("geometry BLOB ends before the count of ") + what;
      return false;
    }
    n = r_.Get<uint32_t>(big_);
    return true;
  }

  bool Points(uint32_t n, Zop_geodb::TgdbPolygon& points) {
    const size_t pointSize = 16 + extra_;
    // Dividing, rather than multiplying n by pointSize, cannot overflow, and the check keeps every
    // later Get and Skip for these points within the data.
    if (r_.Left() / pointSize < n) {
      error_ = "geometry BLOB ends inside its points";
      return false;
    }
    points.clear();
    points.reserve(n);
    for (uint32_t i = 0; i < n; ++i) {
      const double x = r_.Get<double>(big_), y = r_.Get<double>(big_);
      r_.Skip(extra_);
      constexpr double kFloatMax = std::numeric_limits<float>::max();
      // The negated test also rejects NaN and infinities along with values beyond float range.
      if (!(std::fabs(x) <= kFloatMax && std::fabs(y) <= kFloatMax)) {
        error_ = "coordinate is no finite single-precision number";
        return false;
      }
      points.push_back(TSCoords{static_cast<float>(y), static_cast<float>(x)});
    }
    return true;
  }

  // Single reads one member. With `alone` set it is the whole geometry, so an empty line string
  // adds no part; inside a MultiLineString an empty line still adds an empty part.
  bool Single(TGeometryType type, std::vector<TGeometryPart>& parts, bool alone) {
    uint32_t n = 1;
    if (type == TGeometryType::Point) {
      if (!r_.Has(16 + extra_)) {
        error_ = "geometry BLOB ends inside its point";
        return false;
      }
      TGeometryPart part;
      if (!Points(1, part.Points)) return false;
      parts.push_back(std::move(part));
      return true;
    }
    if (!Count(n, type == TGeometryType::LineString ? "its points" : "its rings")) return false;
    if (type == TGeometryType::LineString) {
      if (n == 0 && alone) return true;  // the empty line string: no part
      TGeometryPart part;
      if (!Points(n, part.Points)) return false;
      parts.push_back(std::move(part));
      return true;
    }
    for (uint32_t ring = 0; ring < n; ++ring) {
      uint32_t m = 0;
      if (!Count(m, "a ring's points")) return false;
      TGeometryPart part;
      part.Hole = ring > 0;
      if (!Points(m, part.Points)) return false;
      if (!TakeClosedRing(part.Points)) {
        // polygon_ counts the polygons read so far, so a message about a multi polygon names its
        // place, such as "polygon 2, ring 1".
        error_ = (polygon_ > 0 || !alone ? "polygon " + std::to_string(polygon_ + 1) + ", " : std::string()) +
                 "ring " + std::to_string(ring + 1) + " does not close (its last point is not its first)";
        return false;
      }
      parts.push_back(std::move(part));
    }
    ++polygon_;
    return true;
  }

  ByteReader& r_;
  std::string& error_;
  bool big_ = false;
  size_t extra_ = 0;
  int polygon_ = 0;
};

}  // namespace

bool DecodeGpkgGeometry(const uint8_t* data, size_t size, TDecodedGeometry& g, std::string& error) {
  ByteReader r(data, size);
  // The 8 bytes checked here are the magic, the version, the flags and the srs id.
  if (!r.Has(8) || data[0] != 'G' || data[1] != 'P') {
    error = "geometry is no GeoPackage geometry BLOB";
    return false;
  }
  r.Skip(2);
  if (r.Byte() != 0) {
    error = "GeoPackage geometry BLOB of an unknown version";
    return false;
  }
  const uint8_t flags = r.Byte();
  // Flag bit 5 (0x20) marks an extended type.
  if (flags & 0x20) {
    error = "extended GeoPackage geometry types are not read";
    return false;
  }
  // Flag bit 0 set means the srs id is little endian.
  g.SrsId = r.Get<int32_t>(!(flags & 1));
  static constexpr size_t kEnvelopeSize[8] = {0, 32, 48, 48, 64, SIZE_MAX, SIZE_MAX, SIZE_MAX};
  // The envelope code is in bits 1 to 3, and codes 5 to 7 are invalid: flags 0x03 give (0x03 >> 1)
  // & 7 = 1, so 32 bytes are skipped. The envelope itself is never read.
  const size_t envelope = kEnvelopeSize[(flags >> 1) & 7];
  if (envelope == SIZE_MAX || !r.Has(envelope)) {
    error = "damaged GeoPackage geometry header";
    return false;
  }
  r.Skip(envelope);
  return TWkbReader(r, error).Read(g);
}

}  // namespace Zop_interop
