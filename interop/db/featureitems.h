// Features and the database items they become (featuregeometry.h says
// how): a feature read from a file split into items, and the items of a
// database gathered into features again.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "interop/db/exchangeitem.h"
#include "interop/db/featuregeometry.h"

namespace Zop_interop {

// Appends the items of one feature: `fields` gives the fields they share
// (kind, name, class, date, ...; ItemId the feature id or 0), `geometry`
// their points. `itemIds`, when not empty, are the ItemIds of the items in
// order (as an export wrote them); `feature` numbers the feature in its
// file. EZOPExchangeError naming `where` when the geometry does not suit
// the kind (a town is a point; a BLOB has no feature geometry here), a
// hole lies outside its polygon, or itemIds do not fit.
void AppendFeatureItems(const TExchangeItem& fields, TFeatureGeometry&& geometry,
                        const std::vector<int64_t>& itemIds, int32_t feature, const std::string& where,
                        std::vector<TExchangeItem>& items);

// The kind of a feature read from elsewhere, by its geometry: points are
// towns, everything else borders.
Zop_geodb::TgdbItem KindOfGeometry(TGeometryType type);

// One feature of a database on its way out.
struct TExportFeature {
  std::vector<TExchangeItem> Items;  // its items in ItemId order; Items[0] gives the fields
  TFeatureGeometry Geometry;         // not for a BLOB, whose box is its geometry
  bool Linked() const { return Items.size() > 1; }
};

// How a database's items group into features, from the records alone: the
// entries of each feature in ItemId order, and its geometry type (Polygon
// for linked rings, which may turn out MultiPolygon; the item's own shape
// for a single item: Point, LineString or Polygon).
struct TFeaturePlan {
  std::vector<int32_t> Entries;
  TGeometryType Type = TGeometryType::Point;
};
std::vector<TFeaturePlan> PlanFeatures(const Zop_geodb::TGeoDB& db);

// Reads the features of the plan in order and hands each to `take`;
// counts the items handed over and those of kind gitUndefined left out.
TExportResult ForEachExportedFeature(Zop_geodb::TGeoDB& db, const std::vector<TFeaturePlan>& plan,
                                     const std::function<void(const TExportFeature&)>& take,
                                     const TExchangeProgress& progress);

}  // namespace Zop_interop
