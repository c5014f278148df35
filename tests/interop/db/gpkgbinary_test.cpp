// GeoPackage geometry BLOBs: what we write, what other writers may write
// (big endian, Z and M values), and damaged BLOBs refused without a crash.
#include <gtest/gtest.h>

#include <cstring>

#include "interop/db/gpkgbinary.h"

using namespace Zop_interop;
using Zop_geodb::TSCoords;

namespace {

template <typename T>
void PutBig(std::string& out, T v) {
  char b[sizeof(T)];
  std::memcpy(b, &v, sizeof(T));
  for (size_t i = sizeof(T); i-- > 0;) out += b[i];
}

const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

TEST(GpkgBinary, WritesHeaderEnvelopeAndClosedRing) {
  const TSCoords ring[3] = {{1.5f, 10.25f}, {2.5f, 11.0f}, {3.0f, 9.5f}};
  std::string blob;
  const TEnvelope env = AppendGpkgGeometry(blob, 4326, TGeometryType::Polygon, ring, 3);
  EXPECT_EQ(env.MinX, 9.5);
  EXPECT_EQ(env.MaxX, 11.0);
  EXPECT_EQ(env.MinY, 1.5);
  EXPECT_EQ(env.MaxY, 3.0);
  // "GP", version 0, flags 3 (little endian, envelope xy), SRS id, 4
  // doubles, then WKB: order 1, type 3, 1 ring of 4 points.
  ASSERT_EQ(blob.size(), 8u + 32 + 1 + 4 + 4 + 4 + 4 * 16);
  EXPECT_EQ(blob.substr(0, 4), std::string("GP\0\x03", 4));
  double minx = 0;
  std::memcpy(&minx, blob.data() + 8, 8);
  EXPECT_EQ(minx, 9.5);
  TDecodedGeometry g;
  std::string error;
  ASSERT_TRUE(DecodeGpkgGeometry(Bytes(blob), blob.size(), g, error)) << error;
  EXPECT_EQ(g.Type, TGeometryType::Polygon);
  EXPECT_EQ(g.SrsId, 4326);
  ASSERT_EQ(g.Parts.size(), 1u);
  ASSERT_EQ(g.Parts[0].Points.size(), 3u);  // the closing point dropped again
  EXPECT_EQ(g.Parts[0].Points[2].Latit, 3.0f);
  EXPECT_EQ(g.Parts[0].Points[2].Longit, 9.5f);

  std::string empty;
  EXPECT_TRUE(AppendGpkgGeometry(empty, 4326, TGeometryType::LineString, nullptr, 0).Empty);
  EXPECT_EQ(empty.substr(0, 4), std::string("GP\0\x11", 4));  // empty flag, no envelope
  ASSERT_TRUE(DecodeGpkgGeometry(Bytes(empty), empty.size(), g, error));
  EXPECT_EQ(g.Type, TGeometryType::LineString);
  EXPECT_TRUE(g.Parts.empty());
}

TEST(GpkgBinary, ReadsBigEndianWithZAndM) {
  // A big-endian header (flags 0: no envelope) and a big-endian line
  // string ZM (3002) of two points.
  std::string blob("GP\0\0", 4);
  PutBig<int32_t>(blob, 4326);
  blob += '\0';
  PutBig<uint32_t>(blob, 3002);
  PutBig<uint32_t>(blob, 2);
  for (double v : {7.0, 46.0, 500.0, 1.0, 8.0, 47.0, 600.0, 2.0}) PutBig<double>(blob, v);
  TDecodedGeometry g;
  std::string error;
  ASSERT_TRUE(DecodeGpkgGeometry(Bytes(blob), blob.size(), g, error)) << error;
  EXPECT_EQ(g.SrsId, 4326);
  ASSERT_EQ(g.Parts.size(), 1u);
  ASSERT_EQ(g.Parts[0].Points.size(), 2u);
  EXPECT_EQ(g.Parts[0].Points[1].Latit, 47.0f);
  EXPECT_EQ(g.Parts[0].Points[1].Longit, 8.0f);
}

// A multipolygon of a square with a hole and a triangle, written and read
// back: the same polygons, rings, holes and points; a single polygon of two
// outer rings goes out in its multi form.
TEST(GpkgBinary, MultiPolygonsWithHolesGoAndComeBack) {
  TFeatureGeometry g;
  g.Type = TGeometryType::MultiPolygon;
  g.Parts = {{{{0, 0}, {0, 10}, {10, 10}, {10, 0}}, false},
             {{{2, 2}, {4, 2}, {4, 4}}, true},
             {{{20, 20}, {20, 30}, {30, 25}}, false}};
  std::string blob;
  const TEnvelope env = AppendGpkgGeometry(blob, 4326, g);
  EXPECT_EQ(env.MaxX, 30);
  TDecodedGeometry back;
  std::string error;
  ASSERT_TRUE(DecodeGpkgGeometry(Bytes(blob), blob.size(), back, error)) << error;
  EXPECT_EQ(back.Type, TGeometryType::MultiPolygon);
  ASSERT_EQ(back.Parts.size(), 3u);
  EXPECT_EQ(back.PolygonCount(), 2u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(back.Parts[i].Hole, g.Parts[i].Hole) << i;
    ASSERT_EQ(back.Parts[i].Points.size(), g.Parts[i].Points.size()) << i;
    EXPECT_EQ(back.Parts[i].Points.back().Longit, g.Parts[i].Points.back().Longit) << i;
  }
  g.Type = TGeometryType::Polygon;
  blob.clear();
  AppendGpkgGeometry(blob, 4326, g);
  ASSERT_TRUE(DecodeGpkgGeometry(Bytes(blob), blob.size(), back, error)) << error;
  EXPECT_EQ(back.Type, TGeometryType::MultiPolygon);

  TFeatureGeometry lines;
  lines.Type = TGeometryType::MultiLineString;
  lines.Parts = {{{{1, 1}, {2, 2}}, false}, {{{3, 3}, {4, 4}, {5, 5}}, false}};
  blob.clear();
  AppendGpkgGeometry(blob, 4326, lines);
  ASSERT_TRUE(DecodeGpkgGeometry(Bytes(blob), blob.size(), back, error)) << error;
  EXPECT_EQ(back.Type, TGeometryType::MultiLineString);
  ASSERT_EQ(back.Parts.size(), 2u);
  EXPECT_EQ(back.Parts[1].Points.size(), 3u);
}

TEST(GpkgBinary, RefusesARingThatDoesNotClose) {
  // A polygon of one ring of four points whose last is not its first.
  std::string blob("GP\0\x01", 4);
  blob += std::string("\xE6\x10\0\0", 4);
  blob += '\x01';
  blob += std::string("\x03\0\0\0\x01\0\0\0\x04\0\0\0", 12);
  for (double v : {0.0, 0.0, 1.0, 0.0, 1.0, 1.0, 0.0, 1.0}) blob.append(reinterpret_cast<const char*>(&v), 8);
  TDecodedGeometry g;
  std::string error;
  EXPECT_FALSE(DecodeGpkgGeometry(Bytes(blob), blob.size(), g, error));
  EXPECT_EQ(error, "ring 1 does not close (its last point is not its first)");
}

TEST(GpkgBinary, RefusesOtherTypesAndDamage) {
  std::string multi("GP\0\x01", 4);
  multi += std::string("\xE6\x10\0\0", 4);
  multi += '\x01';
  multi += std::string("\x07\0\0\0", 4);  // GeometryCollection
  multi += std::string(4, '\0');
  TDecodedGeometry g;
  std::string error;
  EXPECT_FALSE(DecodeGpkgGeometry(Bytes(multi), multi.size(), g, error));
  EXPECT_NE(error.find("geometry type 7 is not read"), std::string::npos) << error;

  // Every cut of a sound BLOB is refused, and so is every single flipped
  // byte that makes it unreadable; none reads outside the BLOB (checked by
  // the sanitizers of the CI build).
  const TSCoords line[4] = {{1, 2}, {3, 4}, {5, 6}, {7, 8}};
  std::string blob;
  AppendGpkgGeometry(blob, 4326, TGeometryType::LineString, line, 4);
  for (size_t n = 0; n < blob.size(); ++n) {
    const std::string cut = blob.substr(0, n);
    EXPECT_FALSE(DecodeGpkgGeometry(Bytes(cut), cut.size(), g, error)) << n;
  }
  for (size_t i = 0; i < blob.size(); ++i) {
    std::string flipped = blob;
    flipped[i] = static_cast<char>(~flipped[i]);
    DecodeGpkgGeometry(Bytes(flipped), flipped.size(), g, error);  // any result, but no crash
  }
  std::string nan;
  const TSCoords p{0, 0};
  AppendGpkgGeometry(nan, 4326, TGeometryType::Point, &p, 1);
  std::memset(&nan[nan.size() - 8], 0xFF, 8);
  EXPECT_FALSE(DecodeGpkgGeometry(Bytes(nan), nan.size(), g, error));
  EXPECT_EQ(error, "coordinate is no finite single-precision number");
}

}  // namespace
