// A database with every exportable kind and the awkward cases of each, and
// a comparison of two databases item by item (by ItemId).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geodb/geodb.h"
#include "tests/common/tempdir.h"

namespace exchange_test {

using namespace Zop_geodb;

inline std::vector<uint8_t> Pattern(size_t n) {
  std::vector<uint8_t> bytes(n);
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
  return bytes;
}

// Entries, in order: towns (one with a name of 59 characters and
// Windows-1252 letters), a lake, open and closed borders, cities with two
// points and none, a river, a road of one point, a route that repeats its
// first point, BLOBs of 40000 bytes and of none (with a box the wrong way
// round); a deleted town leaves a gap in the ItemIds.
inline void BuildSampleDatabase(const std::string& name) {
  TGeoDB db;
  db.SetDBName(name);
  db.SetDescription("Alpine items, \"quoted\" & more");
  db.SetRevision(7);
  const TgdbPolygon lake = {{46.758f, 7.62f}, {46.69f, 7.72f}, {46.66f, 7.82f}, {46.68f, 7.87f}, {46.72f, 7.76f}};
  db.AddTown("Bern", 45413.123456789, 3, TSCoords{46.948f, 7.4474f}, 540.5f, 1, -5);
  db.AddTown("gap", 0, 0, TSCoords{1, 2}, 0, 0, 0);
  db.AddTown("Zürich – Genève € \"Quote\" \\ back, 59 characters exactly..", 45413, 0,
             TSCoords{-33.8688f, -151.2093f}, -12.25f, 255, 2147483647);
  db.AddLake("Thunersee", lake, 45414.5, 0, 0, 0, 0, 0, 558, 2, 0);
  db.AddBorder("Open border", {{47.5f, 7.5f}, {47.6f, 7.7f}, {47.55f, 8.0f}}, false, 1.0, 0, 0, 0, 0, 0, 0, 3, 1);
  db.AddBorder("Closed border", lake, true, 2.0, 0, 0, 0, 0, 0, 0, 3, 2);
  db.AddCity("Tiny", {{10.0f, 20.0f}, {10.5f, 20.5f}}, true, 3.0, 0, 0, 0, 0, 0, 0, 4, 3);
  db.AddCity("", {}, false, 4.0, -1, 0, 0, 0, 0, 0, 0, 0);
  db.AddRiver("Aare", {{46.9f, 7.4f}, {46.95f, 7.45f}, {47.0f, 7.6f}}, 5.0, 0, 0, 0, 0, 0, 0, 0, 0);
  db.AddRoad("A1", {{47.0f, 8.0f}}, 6.0, 0, 0, 0, 0, 0, 0, 0, 0);
  db.AddRoute("Loop", {{1.0f, 1.0f}, {2.0f, 1.0f}, {2.0f, 2.0f}, {1.0f, 1.0f}}, 7.0, 0, 0, 0, 0, 0, 0, 0, 0);
  TMetaInfo meta;
  meta.Keywords = "notes, text";
  meta.Caption = "About <this> & that";
  meta.FilePath = "C:\\data\\notes.txt";
  meta.Descriptor = "text/plain";
  meta.Comment = "line one\nline two";
  const auto content = Pattern(40000);
  db.AddBLOB(TgdbName("notes.txt"), 45000.25, 9, 46.6f, 47.6f, 7.4f, 8.6f, 100, 5, 6, meta, content.data(),
             static_cast<int32_t>(content.size()));
  db.AddBLOB(TgdbName("empty"), 45001, 0, 10, 5, 30, 20, 0, 0, 0, TMetaInfo{}, nullptr, 0);
  db.DeleteData(db.SearchForItemID(2));
}

inline void ExpectSameMeta(const TMetaInfo& a, const TMetaInfo& b) {
  EXPECT_EQ(a.Keywords, b.Keywords);
  EXPECT_EQ(a.Caption, b.Caption);
  EXPECT_EQ(a.FilePath, b.FilePath);
  EXPECT_EQ(a.Descriptor, b.Descriptor);
  EXPECT_EQ(a.Comment, b.Comment);
}

// Every item of `from` is in `to` under the same ItemId with the same
// fields, points and BLOB content; both hold the same number of items.
inline void ExpectSameItems(const std::string& fromName, const std::string& toName) {
  TGeoDB from, to;
  // Read-only: a test may hold `from` open for reading meanwhile.
  from.SetReadOnly(true);
  to.SetReadOnly(true);
  from.SetDBName(fromName);
  to.SetDBName(toName);
  ASSERT_EQ(to.NumEntries(), from.NumEntries());
  EXPECT_EQ(to.Description(), from.Description());
  EXPECT_EQ(to.Revision(), from.Revision());
  for (int32_t e = 1; e <= from.NumEntries(); ++e) {
    const TgdbData a = from.GetSumdata(e);
    const int32_t f = to.SearchForItemID(a.ItemId);
    ASSERT_GT(f, 0) << "ItemId " << a.ItemId;
    const TgdbData b = to.GetSumdata(f);
    SCOPED_TRACE("ItemId " + std::to_string(a.ItemId) + " " + a.Name.Str());
    EXPECT_EQ(b.Name, a.Name);
    EXPECT_EQ(b.ItemKind, a.ItemKind);
    EXPECT_EQ(b.Altitude, a.Altitude);
    EXPECT_EQ(b.ClassFlag, a.ClassFlag);
    EXPECT_EQ(b.Tag, a.Tag);
    EXPECT_EQ(b.Date, a.Date);
    EXPECT_EQ(b.StateFlag, a.StateFlag);
    EXPECT_EQ(b.LatLow, a.LatLow);
    EXPECT_EQ(b.LatHigh, a.LatHigh);
    EXPECT_EQ(b.LongLow, a.LongLow);
    EXPECT_EQ(b.LongHigh, a.LongHigh);
    EXPECT_EQ(b.NumPoints, a.NumPoints);
    if (IsPolygonKind(a.ItemKind)) {
      EXPECT_EQ(b.Closed, a.Closed);
      TgdbPolygon pa, pb;
      ASSERT_TRUE(from.RetrievePolygon(e, pa));
      ASSERT_TRUE(to.RetrievePolygon(f, pb));
      ASSERT_EQ(pb.size(), pa.size());
      for (size_t i = 0; i < pa.size(); ++i) {
        EXPECT_EQ(pb[i].Latit, pa[i].Latit);
        EXPECT_EQ(pb[i].Longit, pa[i].Longit);
      }
    }
    if (a.ItemKind == gitBLOB) {
      TMetaInfo ma, mb;
      std::vector<uint8_t> ca(static_cast<size_t>(a.Size)), cb(static_cast<size_t>(b.Size));
      ASSERT_TRUE(from.RetrieveBLOB(e, ma, ca.data(), a.Size));
      ASSERT_TRUE(to.RetrieveBLOB(f, mb, cb.data(), b.Size));
      ExpectSameMeta(ma, mb);
      EXPECT_EQ(ca, cb);
    }
  }
}

}  // namespace exchange_test
