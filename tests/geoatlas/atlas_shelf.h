// Shelves of maps for the atlas tests: three generated maps of the same
// region at different resolutions, written into a test's own directory.
#pragma once

#include <string>

#include "tests/common/tempdir.h"
#include "geoatlas/geoatlas.h"
#include "geomap/calibration/calfile.h"

namespace atlas_test {

using Zop_geoatlas::TGeoAtlas;

// Coarse, medium and fine maps around (46, 10), each 1000 x 800 pixels, so
// that their resolutions fall with their extents. A file name in capitals
// shows that files are opened by the name as given.
struct ThreeMaps {
  zop_test::TempDir dir;
  std::string coarse = dir.File("Coarse.xml");
  std::string medium = dir.File("Medium.xml");
  std::string fine = dir.File("fine.xml");

  ThreeMaps() {
    Zop_geomap::DEreVuv writer(nullptr);
    writer.SetSuppressPaint(true);
    writer.CreateAndLoadEmptyMap(coarse, 40, 0, 52, 20, 2, 4, 1000, 800, nullptr);
    writer.CreateAndLoadEmptyMap(medium, 44, 6, 48, 14, 1, 2, 1000, 800, nullptr);
    writer.CreateAndLoadEmptyMap(fine, 45.5, 9, 46.5, 11, 0.25, 0.5, 1000, 800, nullptr);
  }

  void RegisterAll(TGeoAtlas& atlas) const {
    for (const std::string& f : {coarse, medium, fine})
      if (!atlas.RegisterMap(f)) throw std::runtime_error("cannot register " + f);
  }
};

// A calibration file without image: only its resolution and extent count.
inline void WriteCalibration(const std::string& file, double resolution, double lat0, double lon0, double lat1,
                             double lon1, const std::string& caption = "") {
  Zop_geomap::TCalibData data;
  data.Caption = caption;
  data.Resolution = resolution;
  data.Corners = {{{lat1, lon0}, {lat0, lon0}, {lat0, lon1}, {lat1, lon1}}};
  Zop_geomap::SaveCalDataToXMLFile(file, "map", data, Zop_geomap::cmEquiRect);
}

}  // namespace atlas_test
