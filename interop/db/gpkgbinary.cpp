// GeoPackage geometry BLOBs.
#include "interop/db/gpkgbinary.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace Zop_interop {

using Zop_geodb::TSCoords;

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

void TEnvelope::Add(const TEnvelope& e) {
  if (e.Empty) return;
  Add(e.MinX, e.MinY);
  Add(e.MaxX, e.MaxY);
}

namespace {

static_assert(std::numeric_limits<double>::is_iec559);

template <typename T>
void Put(std::string& out, T v) {  // the host is little endian, as the BLOB is written
  char bytes[sizeof(T)];
  std::memcpy(bytes, &v, sizeof(T));
  out.append(bytes, sizeof(T));
}

void PutPoint(std::string& out, const TSCoords& p) {
  Put<double>(out, p.Longit);
  Put<double>(out, p.Latit);
}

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

TEnvelope AppendGpkgGeometry(std::string& out, int32_t srsId, TGeometryType type, const TSCoords* points,
                             size_t count) {
  TEnvelope env;
  for (size_t i = 0; i < count; ++i) env.Add(points[i].Longit, points[i].Latit);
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
  out += '\x01';
  Put<uint32_t>(out, static_cast<uint32_t>(type));
  switch (type) {
    case TGeometryType::Point:
      if (count == 0) {  // the empty point of well-known binary
        Put<double>(out, std::numeric_limits<double>::quiet_NaN());
        Put<double>(out, std::numeric_limits<double>::quiet_NaN());
      } else {
        PutPoint(out, points[0]);
      }
      break;
    case TGeometryType::LineString:
      Put<uint32_t>(out, static_cast<uint32_t>(count));
      for (size_t i = 0; i < count; ++i) PutPoint(out, points[i]);
      break;
    case TGeometryType::Polygon:
      Put<uint32_t>(out, count == 0 ? 0 : 1);
      if (count > 0) {
        Put<uint32_t>(out, static_cast<uint32_t>(count + 1));
        for (size_t i = 0; i < count; ++i) PutPoint(out, points[i]);
        PutPoint(out, points[0]);
      }
      break;
  }
  return env;
}

bool DecodeGpkgGeometry(const uint8_t* data, size_t size, TDecodedGeometry& g, std::string& error) {
  ByteReader r(data, size);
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
  if (flags & 0x20) {
    error = "extended GeoPackage geometry types are not read";
    return false;
  }
  g.SrsId = r.Get<int32_t>(!(flags & 1));
  static constexpr size_t kEnvelopeSize[8] = {0, 32, 48, 48, 64, SIZE_MAX, SIZE_MAX, SIZE_MAX};
  const size_t envelope = kEnvelopeSize[(flags >> 1) & 7];
  if (envelope == SIZE_MAX || !r.Has(envelope)) {
    error = "damaged GeoPackage geometry header";
    return false;
  }
  r.Skip(envelope);
  if (!r.Has(5)) {
    error = "geometry BLOB ends before its well-known binary";
    return false;
  }
  const uint8_t order = r.Byte();
  if (order > 1) {
    error = "well-known binary with an unknown byte order";
    return false;
  }
  const bool big = order == 0;
  const uint32_t code = r.Get<uint32_t>(big);
  // ISO codes: 1..3, +1000 with Z, +2000 with M, +3000 with both.
  const uint32_t base = code % 1000, dims = code / 1000;
  if (base < 1 || base > 3 || dims > 3) {
    error = "geometry type " + std::to_string(code) + " is not read (only points, line strings and polygons)";
    return false;
  }
  g.Type = static_cast<TGeometryType>(base);
  const size_t extra = dims == 0 ? 0 : dims == 3 ? 16 : 8;
  const size_t pointSize = 16 + extra;
  const auto readPoints = [&](uint32_t n) {
    if (r.Left() / pointSize < n) {
      error = "geometry BLOB ends inside its points";
      return false;
    }
    g.Points.clear();
    g.Points.reserve(n);
    for (uint32_t i = 0; i < n; ++i) {
      const double x = r.Get<double>(big), y = r.Get<double>(big);
      r.Skip(extra);
      constexpr double kFloatMax = std::numeric_limits<float>::max();
      if (!(std::fabs(x) <= kFloatMax && std::fabs(y) <= kFloatMax)) {
        error = "coordinate is no finite single-precision number";
        return false;
      }
      g.Points.push_back(TSCoords{static_cast<float>(y), static_cast<float>(x)});
    }
    return true;
  };
  if (g.Type == TGeometryType::Point) {
    if (!r.Has(pointSize)) {
      error = "geometry BLOB ends inside its point";
      return false;
    }
    return readPoints(1);
  }
  if (!r.Has(4)) {
    error = "geometry BLOB ends before its point count";
    return false;
  }
  uint32_t n = r.Get<uint32_t>(big);
  if (g.Type == TGeometryType::LineString) return readPoints(n);
  if (n == 0) {
    g.Points.clear();
    return true;
  }
  if (n > 1) {
    error = "polygon with holes (only one ring is read)";
    return false;
  }
  if (!r.Has(4)) {
    error = "geometry BLOB ends before its ring";
    return false;
  }
  n = r.Get<uint32_t>(big);
  if (!readPoints(n)) return false;
  const auto& p = g.Points;
  if (p.size() >= 2 && p.front().Latit == p.back().Latit && p.front().Longit == p.back().Longit)
    g.Points.pop_back();  // the closing point
  return true;
}

}  // namespace Zop_interop
