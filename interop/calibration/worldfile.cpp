#include "interop/calibration/worldfile.h"

#include <array>
#include <cmath>
#include <vector>

#include "interop/text/exchangetext.h"
#include "geomap/calibration/calibration.h"
#include "geomap/calibration/geomaperror.h"
#include "platform/io/ascii.h"
#include "platform/io/fileutil.h"

namespace Zop_interop {

using namespace Zop_geomap;

namespace {

// X and Y of an affine map as X = x0 + xu·u + xv·v, Y = y0 + yu·u + yv·v
// in map-image coordinates (corner convention).
struct TAffine {
  double x0 = 0, xu = 0, xv = 0, y0 = 0, yu = 0, yv = 0;
};

struct TSample {
  int32_t U, V;
  double X, Y;
};

// X and Y the model gives at pixel position (u, v): longitude and latitude,
// or easting and northing of the UTM model.
TSample SampleModel(const TMapCalibration& cal, int32_t u, int32_t v) {
  if (cal.CalibModel() == cmUTM) {
    const TEquRectPars& p = cal.EquRectPLSP();
    return {u, v, p[2][1] + p[2][2] * u + p[2][3] * v, p[1][1] + p[1][2] * u + p[1][3] * v};
  }
  bool validLat = false, validLon = false;
  const double lat = cal.CalcLatitude(u, v, validLat), lon = cal.CalcLongitude(u, v, validLon);
  if (!validLat || !validLon || !std::isfinite(lat) || !std::isfinite(lon))
    throw EZOPGeoMapError("the calibration gives no position at pixel " + std::to_string(u) + "," + std::to_string(v));
  return {u, v, lon, lat};
}

std::vector<TSample> SampleGrid(const TMapCalibration& cal) {
  std::vector<TSample> samples;
  const int32_t w = cal.MapImgWidth(), h = cal.MapImgHeight();
  for (int32_t j = 0; j <= WorldFileGridSteps; ++j)
    for (int32_t i = 0; i <= WorldFileGridSteps; ++i)
      samples.push_back(SampleModel(cal, static_cast<int32_t>(int64_t{w} * i / WorldFileGridSteps),
                                    static_cast<int32_t>(int64_t{h} * j / WorldFileGridSteps)));
  return samples;
}

// Solves the 3 × 3 system m·x = r by Gaussian elimination with pivoting;
// false when it is singular.
bool Solve3(std::array<std::array<double, 3>, 3> m, std::array<double, 3> r, std::array<double, 3>& x) {
  for (int c = 0; c < 3; ++c) {
    int pivot = c;
    for (int k = c + 1; k < 3; ++k)
      if (std::fabs(m[k][c]) > std::fabs(m[pivot][c])) pivot = k;
    if (!(std::fabs(m[pivot][c]) > 1e-300)) return false;
    std::swap(m[c], m[pivot]);
    std::swap(r[c], r[pivot]);
    for (int k = c + 1; k < 3; ++k) {
      const double f = m[k][c] / m[c][c];
      for (int j = c; j < 3; ++j) m[k][j] -= f * m[c][j];
      r[k] -= f * r[c];
    }
  }
  for (int c = 2; c >= 0; --c) {
    double s = r[c];
    for (int j = c + 1; j < 3; ++j) s -= m[c][j] * x[j];
    x[c] = s / m[c][c];
  }
  return true;
}

// The least-squares affine map through the samples. The pixel positions
// are taken about their mean, which keeps the normal equations well
// conditioned for images of any size.
TAffine FitAffine(const std::vector<TSample>& samples) {
  double mu = 0, mv = 0;
  for (const TSample& s : samples) mu += s.U, mv += s.V;
  mu /= samples.size(), mv /= samples.size();
  std::array<std::array<double, 3>, 3> n{};
  std::array<double, 3> rx{}, ry{};
  for (const TSample& s : samples) {
    const std::array<double, 3> row = {1.0, s.U - mu, s.V - mv};
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) n[i][j] += row[i] * row[j];
      rx[i] += row[i] * s.X;
      ry[i] += row[i] * s.Y;
    }
  }
  std::array<double, 3> cx{}, cy{};
  if (!Solve3(n, rx, cx) || !Solve3(n, ry, cy))
    throw EZOPGeoMapError("the map image is too small for an affine approximation");
  return {cx[0] - cx[1] * mu - cx[2] * mv, cx[1], cx[2], cy[0] - cy[1] * mu - cy[2] * mv, cy[1], cy[2]};
}

}  // namespace

TWorldFileFit FitWorldFile(const TMapCalibration& cal) {
  if (cal.CalibModel() == cmUndefined) throw EZOPGeoMapError("the map is not calibrated");
  if (cal.MapImgWidth() < 1 || cal.MapImgHeight() < 1)
    throw EZOPGeoMapError("the size of the map image is unknown");
  TWorldFileFit fit;
  fit.SRS = CalibrationSRS(cal);
  const std::vector<TSample> samples = SampleGrid(cal);
  TAffine a;
  std::array<double, 6> gt{};
  fit.Exact = ExactGeoTransform(cal, gt);
  if (fit.Exact) {
    a = {gt[0], gt[1], gt[2], gt[3], gt[4], gt[5]};
  } else {
    a = FitAffine(samples);
  }
  const double det = a.xu * a.yv - a.xv * a.yu;
  if (!(std::fabs(det) > 0) || !std::isfinite(det))
    throw EZOPGeoMapError("the calibration maps the image onto a line, which no world file describes");

  // A residual is the pixel distance by which the world file misplaces the
  // model's position of a grid pixel: the position difference taken back
  // through the inverse of the affine map.
  for (const TSample& s : samples) {
    const double dx = a.x0 + a.xu * s.U + a.xv * s.V - s.X, dy = a.y0 + a.yu * s.U + a.yv * s.V - s.Y;
    const double du = (a.yv * dx - a.xv * dy) / det, dv = (a.xu * dy - a.yu * dx) / det;
    const double r = std::hypot(du, dv);
    if (r > fit.MaxResidual) {
      fit.MaxResidual = r;
      fit.WorstX = s.U;
      fit.WorstY = s.V;
    }
  }
  // The world file names the centre of the top-left pixel, (0.5, 0.5).
  fit.World = {a.xu, a.yu, a.xv, a.yv, a.x0 + 0.5 * (a.xu + a.xv), a.y0 + 0.5 * (a.yu + a.yv)};
  return fit;
}

bool ExactGeoTransform(const TMapCalibration& cal, std::array<double, 6>& gt) {
  if (cal.CalibModel() != cmEquiRect && cal.CalibModel() != cmUTM) return false;
  // Row 1 of the pixel -> position parameters is the latitude (northing),
  // row 2 the longitude (easting).
  const TEquRectPars& p = cal.EquRectPLSP();
  gt = {p[2][1], p[2][2], p[2][3], p[1][1], p[1][2], p[1][3]};
  return true;
}

std::string PrjFileNameFor(const std::string& worldFile) { return Zop_platform::ChangeFileExt(worldFile, ".prj"); }

void SavePrjFile(const std::string& fileName, const TCalibSRS& srs) { WriteWholeFile(fileName, SRSWkt(srs) + "\n"); }

std::string AuxFileNameFor(const std::string& imageFile) { return imageFile + ".aux.xml"; }

std::string GdalSrsElement(const TCalibSRS& srs) {
  // The WKT names latitude before longitude; X and Y are longitude and
  // latitude, hence the axis mapping 2,1.
  return "<SRS dataAxisToSRSAxisMapping=\"" + std::string(srs.UTM ? "1,2" : "2,1") + "\">" + XMLEscaped(SRSWkt(srs)) +
         "</SRS>";
}

void SaveAuxSrsFile(const std::string& fileName, const TCalibSRS& srs) {
  WriteWholeFile(fileName, "<PAMDataset>\n  " + GdalSrsElement(srs) + "\n</PAMDataset>\n");
}

std::string WorldFileText(const TWorldFile& world) {
  std::string text;
  for (const double v : {world.A, world.D, world.B, world.E, world.C, world.F}) text += ExactNumber(v) + "\n";
  return text;
}

void SaveWorldFile(const std::string& fileName, const TWorldFile& world) {
  WriteWholeFile(fileName, WorldFileText(world));
}

std::string WorldFileNameFor(const std::string& imageFile) {
  const std::string ext = Zop_platform::LowerCaseAscii(Zop_platform::ExtractFileExt(imageFile));
  const char* world = ".wld";
  if (ext == ".jpg" || ext == ".jpeg") world = ".jgw";
  else if (ext == ".bmp") world = ".bpw";
  else if (ext == ".png") world = ".pgw";
  else if (ext == ".tif" || ext == ".tiff") world = ".tfw";
  else if (ext == ".gif") world = ".gfw";
  return Zop_platform::ChangeFileExt(imageFile, world);
}

}  // namespace Zop_interop
