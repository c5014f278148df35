// One operation of every area of the library, reached through the
// installed headers alone: the module headers and the support and platform
// headers an application includes. Each line names its area; the install
// test compares the whole output.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "geoatlas/geoatlas.h"
#include "geobasics/geobasics.h"
#include "geodb/geodb.h"
#include "geomap/geomap.h"
#include "interop/interop.h"
#include "platform/io/fileutil.h"
#include "support/math1.h"

namespace {

// A scratch directory, removed at the end.
struct Scratch {
  // Stays empty if mkdtemp fails, in which case main returns 1 before writing any file.
  std::filesystem::path path;
  Scratch() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zopgeo-areas-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so it needs the writable buffer that data() gives a
    // non-const string.
    if (::mkdtemp(pattern.data())) path = pattern;
  }
  ~Scratch() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path, ec);
  }
  std::string File(const char* name) const { return (path / name).string(); }
};

}  // namespace

int main() {
  const Scratch dir;
  if (dir.path.empty()) return 1;

  int32_t zone = 0;
  double easting = 0, northing = 0;
  // The zone is written through a reference parameter; easting and northing are filled too but not
  // printed.
  Zop_geobasics::LatLongToUTM(48.2082, 16.3738, Zop_geobasics::gelWGS84, zone, easting, northing);
  std::printf("geobasics: zone %d\n", zone);

  Zop_geodb::TGeoDB db;
  db.SetDBName(dir.File("towns"));
  db.AddTown("Wien", 0, 0, Zop_geodb::TSCoords{48.2f, 16.4f}, 171, 1, 0);
  std::printf("geodb: %d item\n", db.NumEntries());
  db.SetDBName("");

  // y = 1 + 2x through three points, by the calibration's solver.
  const double design[] = {1, 0, 1, 1, 1, 2}, rhs[] = {1, 3, 5};
  double solution[2] = {0, 0};
  bool dropped = false;
  Zop_geomap::TLeastSquaresSolver solver;
  // The design is three rows of two columns, row by row: (1,0), (1,1), (1,2). With right sides 1,
  // 3 and 5 the fit is exact, so the solution prints as 1.000 and 2.000.
  const bool solved = solver.SolveLeastSquares(design, 3, 2, rhs, solution, dropped);
  std::printf("geomap/calibration solver: %d %.3f %.3f\n", solved, solution[0], solution[1]);

  int32_t pos = 1;
  // pos is passed by reference and printed after the scan, so the output records where scanning
  // stopped, together with the value read.
  const double scanned = Zop_geomap::ScanReal("48.5,", false, 1, pos);
  std::printf("geomap/calibration tagscan: %s at %d, %s\n", Zop_geomap::RealToFixedStr(scanned, 1, 5).c_str(), pos,
              Zop_geomap::EncodeAttributeText("R&D").c_str());

  Zop_geomap::TCalibData cal;
  cal.Caption = "Wien \"Mitte\"";
  cal.Resolution = 10;
  cal.Corners = {{{48.3, 16.2}, {48.1, 16.2}, {48.1, 16.5}, {48.3, 16.5}}};
  const std::string calFile = dir.File("wien.xml");
  // The caption contains quotes, so reading the file back and printing the caption shows whether
  // it survived being written as XML.
  Zop_geomap::SaveCalDataToXMLFile(calFile, "wien", cal, Zop_geomap::cmEquiRect);
  Zop_geomap::TCalibData back;
  Zop_geomap::TCalibModel model = Zop_geomap::cmUndefined;
  Zop_geomap::ParseCalibData(calFile, "", back, model);
  std::printf("geomap/calibration file: %s\n", back.Caption.c_str());

  Zop_geomap::TLandMarkList peaks;
  peaks.AddLandMark(47.075, 12.694, 3798);
  const std::string lmFile = dir.File("peaks.xml");
  Zop_geomap::SaveLandMarksToFile(lmFile, "peaks", peaks);
  Zop_geomap::TLandMarkList read;
  // The file is saved under "peaks" and looked up as "PEAKS". The printed found flag, count and
  // altitude record the outcome.
  const bool found = Zop_geomap::LoadLandMarksFromFile(lmFile, "PEAKS", read);
  std::printf("geomap/landmarks file: %d %d %.0f\n", found, read.NumLandMarks(), read.GetLandMarkData(1).Altitude);

  Zop_geomap::DEreVuv map(nullptr);
  // Painting is turned off before loading because this control has no window to draw into.
  map.SetSuppressPaint(true);
  map.LoadCalDataFromXML(calFile, "wien");
  std::printf("geomap/control: %s\n", map.CalibData().Caption.c_str());

  Zop_geoatlas::TGeoAtlas atlas(nullptr);
  // Prints 0 when registration fails, and the number of registered maps when it succeeds.
  std::printf("geoatlas: %d registered\n", atlas.RegisterMap(calFile) ? atlas.NumRegMaps() : 0);

  std::printf("interop: %s\n", Zop_interop::WorldFileNameFor("wien.png").c_str());
  std::printf("support: %g\n", Zop_math1::Round125(340));
  std::printf("platform: %s\n", Zop_platform::ExtractFileName(calFile).c_str());
  return 0;
}
