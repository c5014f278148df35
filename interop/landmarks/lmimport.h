// Landmarks read from point data of other programs: the points of a GeoJSON
// FeatureCollection (Point and MultiPoint features) and the waypoints of a
// GPX file (<wpt>), in the form lmexchange.h writes them and in the forms
// GIS programs and GPS receivers write.
//
// Each point becomes a landmark built from a template (symbol, colours,
// caption font); from the point it takes:
//  - position and altitude (GeoJSON: the third coordinate; GPX: <ele>);
//  - the caption from the caption field (GeoJSON: the property "caption",
//    or "name" where a feature has no "caption"; GPX: <name>), cut to 80
//    bytes of the code page;
//  - the class from the class field (GeoJSON: "class"; GPX: none), a whole
//    number 0..255 (a number, or a text holding one);
//  - the identifier ("identifier"; GPX: <cmt>), the symbol by its name
//    ("symbol"; GPX: <sym>, when it names one of ours), the user tag
//    ("user_tag") and the time ("time"; GPX: <time>), as written by
//    WriteLandMarksGeoJson and WriteLandMarksGpx.
// Features of other geometries are left out and counted; properties that
// go into no field are named (GeoJSON).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "geomap/landmarks/landmarkrecords.h"
#include "support/zopbase.h"

namespace Zop_interop {

// Input that cannot be read as landmarks: one line naming the file and the
// place ("feature 12", "waypoint 3").
class ELandMarkImportError : public Zop_zopbase::EZOPError {
 public:
  using Zop_zopbase::EZOPError::EZOPError;
};

struct TLandMarkImportOptions {
  std::string CaptionField;  // GeoJSON property or GPX element; empty: as above
  std::string ClassField;    // likewise; empty: "class" (GeoJSON), none (GPX)
};

struct TLandMarkImport {
  std::vector<Zop_geomap::TLandMark> LandMarks;
  int32_t LeftOut = 0;  // features that are no points
  std::vector<std::string> UnusedProperties;
};

// `text` is the file's content, `what` names it in messages. Raises
// ELandMarkImportError for input that is no GeoJSON (GPX), a position or a
// class that is no number, a class outside 0..255.
TLandMarkImport ReadLandMarksGeoJson(std::string_view text, const std::string& what,
                                     const TLandMarkImportOptions& options, const Zop_geomap::TLandMark& style);
TLandMarkImport ReadLandMarksGpx(std::string_view text, const std::string& what,
                                 const TLandMarkImportOptions& options, const Zop_geomap::TLandMark& style);

}  // namespace Zop_interop
