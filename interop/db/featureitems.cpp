// Features split into items on the way in, items gathered into features on
// the way out.
#include "interop/db/featureitems.h"

#include <algorithm>
#include <unordered_map>

namespace Zop_interop {

using namespace Zop_geodb;

namespace {

// Marked noreturn so a path may end with it as with a throw.
[[noreturn]] void Fail(const std::string& what) { throw EZOPExchangeError(what); }

// What an item is as a part of a feature.
enum class TShape { Town, Ring, Line, Alone };

bool RecordWrittenClosed(const TgdbData& r) { return WrittenClosed(r.ItemKind, r.Closed); }

// Alone items are never linked into a feature of several items: BLOBs and outlines too short to be
// a ring, for example.
TShape ShapeOf(const TgdbData& r) {
  if (r.ItemKind == gitTown) return TShape::Town;
  if (!IsPolygonKind(r.ItemKind)) return TShape::Alone;
  if (!RecordWrittenClosed(r)) return TShape::Line;
  // An outline of fewer than three points is no ring of a polygon.
  return r.NumPoints >= 3 ? TShape::Ring : TShape::Alone;
}

// Used for a feature of one item; a BLOB travels as a Polygon.
TGeometryType SingleTypeOf(const TgdbData& r) {
  if (r.ItemKind == gitTown) return TGeometryType::Point;
  if (r.ItemKind == gitBLOB || RecordWrittenClosed(r)) return TGeometryType::Polygon;
  return TGeometryType::LineString;
}

// A ring group starts as Polygon; the export makes it MultiPolygon when AssignHoles finds more
// than one outer ring.
TGeometryType LinkedTypeOf(TShape shape) {
  switch (shape) {
    case TShape::Town: return TGeometryType::MultiPoint;
    case TShape::Line: return TGeometryType::MultiLineString;
    default: return TGeometryType::Polygon;
  }
}

}  // namespace

// Every geometry that is not puntal becomes a border.
TgdbItem KindOfGeometry(TGeometryType type) { return IsPuntal(type) ? gitTown : gitBorder; }

void AppendFeatureItems(const TExchangeItem& fields, TFeatureGeometry&& g, const std::vector<int64_t>& itemIds,
                        int32_t feature, const std::string& where, std::vector<TExchangeItem>& items) {
  const TgdbItem kind = fields.Kind;
  if (kind == gitTown && !IsPuntal(g.Type))
    Fail(where + " is a town, whose geometry must be a Point or a MultiPoint, not a " + GeometryTypeName(g.Type));
  if (IsPolygonKind(kind) && IsPuntal(g.Type))
    Fail(where + " is a " + KindTableName(kind) + ", a line or a polygon, not a " + GeometryTypeName(g.Type));
  if (IsPolygonal(g.Type))
    if (const std::string at = HoleOutsideItsPolygon(g); !at.empty())
      Fail(where + ", " + at + ": the hole lies outside its polygon");
  if (kind == gitTown && (g.Parts.empty() || g.Parts[0].Points.empty())) Fail(where + " is a town without a position");
  // An empty geometry still gives one item, with no points. A town cannot reach here empty, having
  // failed above.
  const size_t n = std::max<size_t>(1, g.Parts.size());
  if (!itemIds.empty()) {
    if (itemIds.size() != n)
      Fail(where + ": item_ids names " + std::to_string(itemIds.size()) + " items, the geometry makes " +
           std::to_string(n));
    for (size_t i = 0; i < n; ++i)
      if (itemIds[i] < 1 || itemIds[i] > INT32_MAX || (i > 0 && itemIds[i] <= itemIds[i - 1]))
        Fail(where + ": item_ids must be rising ItemIds (1 .. 2147483647)");
  }
  for (size_t i = 0; i < n; ++i) {
    TExchangeItem it = fields;
    // Without item_ids the first item keeps the feature's ItemId and the others get 0, so they are
    // numbered after the items with given identities.
    it.ItemId = !itemIds.empty() ? static_cast<int32_t>(itemIds[i]) : i == 0 ? fields.ItemId : 0;
    // Only a feature of several items gets a number, so a single item keeps its own user tag.
    it.Feature = n > 1 ? feature : 0;
    if (i < g.Parts.size()) {
      TgdbPolygon& points = g.Parts[i].Points;
      if (kind == gitTown) {
        if (points.empty()) Fail(where + ", point " + std::to_string(i + 1) + " is empty");
        it.LatLow = it.LatHigh = points[0].Latit;
        it.LongLow = it.LongHigh = points[0].Longit;
      } else {
        it.Points = std::move(points);
      }
    }
    items.push_back(std::move(it));
  }
}

std::vector<TFeaturePlan> PlanFeatures(const TGeoDB& db) {
  // Two passes: the first reads every record and notes the heads, so the second can link an item
  // to a head stored after it.
  const int32_t n = db.NumEntries();
  std::vector<TgdbData> records(static_cast<size_t>(n));
  // The heads of linked items: their user tag is their own ItemId.
  std::unordered_map<int32_t, int32_t> heads;  // ItemId -> entry
  for (int32_t e = 1; e <= n; ++e) {
    const TgdbData& r = records[static_cast<size_t>(e - 1)] = db.GetSumdata(e);
    if (r.ItemKind < gitUndefined && ShapeOf(r) != TShape::Alone && r.Tag == r.ItemId) heads.emplace(r.ItemId, e);
  }
  std::vector<TFeaturePlan> plans;
  std::unordered_map<int32_t, size_t> planOfHead;  // head entry -> plan
  for (int32_t e = 1; e <= n; ++e) {
    const TgdbData& r = records[static_cast<size_t>(e - 1)];
    if (r.ItemKind >= gitUndefined) continue;
    const TShape shape = ShapeOf(r);
    int32_t head = 0;
    if (shape != TShape::Alone) {
      // An item joins a head only when its Tag names a head of the same kind and shape at or below
      // its own ItemId. A head matches itself and so lands in its own plan.
      if (const auto h = heads.find(r.Tag); h != heads.end() && r.Tag <= r.ItemId) {
        const TgdbData& hr = records[static_cast<size_t>(h->second - 1)];
        if (hr.ItemKind == r.ItemKind && ShapeOf(hr) == shape) head = h->second;
      }
    }
    if (head == 0) {
      plans.push_back({{e}, SingleTypeOf(r)});
      continue;
    }
    // A linked group gets one plan, placed where its first entry was met.
    const auto [at, added] = planOfHead.emplace(head, plans.size());
    if (added) plans.push_back({{}, LinkedTypeOf(shape)});
    plans[at->second].Entries.push_back(e);
  }
  for (TFeaturePlan& p : plans) {
    // A head that no item joined becomes a single feature again, a LineString rather than a
    // MultiLineString.
    if (p.Entries.size() == 1) {
      p.Type = SingleTypeOf(records[static_cast<size_t>(p.Entries[0] - 1)]);
      continue;
    }
    // Linked entries go in ItemId order, the order AssignHoles needs.
    std::sort(p.Entries.begin(), p.Entries.end(), [&records](int32_t a, int32_t b) {
      return records[static_cast<size_t>(a - 1)].ItemId < records[static_cast<size_t>(b - 1)].ItemId;
    });
  }
  return plans;
}

TExportResult ForEachExportedFeature(TGeoDB& db, const std::vector<TFeaturePlan>& plan,
                                     const std::function<void(const TExportFeature&)>& take,
                                     const TExchangeProgress& progress) {
  TExportResult result;
  // Progress counts entries, not features.
  TPercentReporter reporter(progress, db.NumEntries());
  int64_t done = 0;
  TExportFeature f;
  for (const TFeaturePlan& p : plan) {
    f.Items.clear();
    f.Geometry = TFeatureGeometry{};
    f.Geometry.Type = p.Type;
    f.Items.reserve(p.Entries.size());
    for (const int32_t e : p.Entries) {
      f.Items.push_back(ReadItem(db, e));
      TExchangeItem& it = f.Items.back();
      ++result.Written.PerKind[it.Kind];
      reporter.Report(++done);
      // A BLOB is counted but adds no geometry part.
      if (it.Kind == gitBLOB) continue;
      TGeometryPart part;
      if (it.Kind == gitTown) part.Points.push_back(TSCoords{it.LatLow, it.LongLow});
      else part.Points = std::move(it.Points);
      // An item without points is the empty geometry of its type.
      if (!part.Points.empty() || f.Linked()) f.Geometry.Parts.push_back(std::move(part));
    }
    if (f.Linked() && f.Geometry.Type == TGeometryType::Polygon) f.Geometry.Type = AssignHoles(f.Geometry.Parts);
    take(f);
  }
  // Undefined entries are in no plan, so the entries not written are reported as skipped.
  result.SkippedUndefined = db.NumEntries() - result.Written.Total();
  reporter.Report(db.NumEntries());
  return result;
}

}  // namespace Zop_interop
