// Fit sets for the exact least-squares oracle (check_exact_fits.py): large
// scans, UTM sheets in both hemispheres, minimum and large point counts,
// half-pixel noise. The test fits every model and writes the points and the
// fitted parameters, in full precision, to the file named by
// ZOP_FIT_DUMP; the script solves the same problems in rational arithmetic
// and compares. Run alone it checks only that every fit was made.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>

#include "synthetic_maps.h"

using namespace calib_test;

namespace {

constexpr double kA1MetresPerPixel = 25000 * 0.0254 / 300;  // 1:25000 at 300 dpi

// Half-pixel noise and random pixel positions from a fixed seed.
class TNoise {
 public:
  explicit TNoise(uint64_t seed) : FEngine(seed) {}
  double Uniform(double lo, double hi) { return lo + (hi - lo) * std::ldexp(static_cast<double>(FEngine() >> 11), -53); }
  int32_t Pixel(int32_t size) { return static_cast<int32_t>(Uniform(0, size)); }

 private:
  std::mt19937_64 FEngine;
};

// A Lambert conformal conic sheet on a sphere, centred on (lat0, lon0),
// with the scale of an A1 scan of a 1:25000 map. Southern sheets mirror the
// northern one, so the apex lies beyond the South Pole.
TSyntheticMap LambertSheet(double lat0, double lon0, int32_t width, int32_t height) {
  TSyntheticMap m;
  m.Width = width;
  m.Height = height;
  const double sign = lat0 < 0 ? -1.0 : 1.0, phi1 = (std::fabs(lat0) - 2) * kDeg, phi2 = (std::fabs(lat0) + 2) * kDeg;
  const double R = 6371000.0 / kA1MetresPerPixel;
  const double n = std::log(std::cos(phi1) / std::cos(phi2)) /
                   std::log(std::tan(kPi / 4 + phi2 / 2) / std::tan(kPi / 4 + phi1 / 2));
  const double F = std::cos(phi1) * std::pow(std::tan(kPi / 4 + phi1 / 2), n) / n;
  const double rho0 = R * F / std::pow(std::tan(kPi / 4 + std::fabs(lat0) * kDeg / 2), n);
  const double cx = width / 2.0, cy = height / 2.0;
  m.ToGeo = [=](double x, double y, double& lat, double& lon) {
    const double dx = x - cx, dy = sign * (y - cy) + rho0;
    lat = sign * (2 * std::atan(std::pow(R * F / std::hypot(dx, dy), 1 / n)) - kPi / 2) / kDeg;
    lon = lon0 + sign * std::atan2(dx, dy) / n / kDeg;
  };
  m.ToPixel = [=](double lat, double lon, double& x, double& y) {
    const double r = R * F / std::pow(std::tan(kPi / 4 + sign * lat * kDeg / 2), n);
    const double theta = n * sign * (lon - lon0) * kDeg;
    x = cx + r * std::sin(theta);
    y = cy + sign * (r * std::cos(theta) - rho0);
  };
  return m;
}

// A UTM sheet: north up, turned by `turn` degrees, `metresPerPixel`, the
// top-left pixel at (northing, easting).
TSyntheticMap UTMSheet(double northing, double easting, double metresPerPixel, double turn, int32_t width,
                       int32_t height) {
  TSyntheticMap m;
  m.Width = width;
  m.Height = height;
  const double c = std::cos(turn * kDeg) * metresPerPixel, s = std::sin(turn * kDeg) * metresPerPixel;
  m.ToGeo = [=](double x, double y, double& n, double& e) {
    n = northing - c * y + s * x;
    e = easting + c * x + s * y;
  };
  return m;
}

// `count` points at random pixels of the sheet, their positions taken half
// a pixel off at most.
TCalibData NoisyPoints(const TSyntheticMap& map, int32_t count, TNoise& noise) {
  TCalibData data;
  for (int32_t i = 1; i <= count; ++i) {
    TCalQuad& q = data.CalQuads[i];
    q.MapX = noise.Pixel(map.Width);
    q.MapY = noise.Pixel(map.Height);
    map.ToGeo(q.MapX + noise.Uniform(-0.5, 0.5), q.MapY + noise.Uniform(-0.5, 0.5), q.Latitude, q.Longitude);
  }
  data.NumCalQuads = count;
  return data;
}

// Three parallels and three meridians across the sheet, each traced by
// `points` rounded pixels.
TCalibData TracedLines(const TSyntheticMap& map, int32_t points) {
  TCalibData data;
  double latTop = 0, latBottom = 0, lonLeft = 0, lonRight = 0, ignored = 0;
  map.ToGeo(map.Width / 2.0, 0, latTop, ignored);
  map.ToGeo(map.Width / 2.0, map.Height, latBottom, ignored);
  map.ToGeo(0, map.Height / 2.0, ignored, lonLeft);
  map.ToGeo(map.Width, map.Height / 2.0, ignored, lonRight);
  for (int kind = 0; kind < 2; ++kind) {
    for (int k = 1; k <= 3; ++k) {
      TCalibLine& line = data.CalLines[++data.NumCalLines];
      line.LineType = kind == 0 ? gtlParallel : gtlMeridian;
      line.LineValue = kind == 0 ? latBottom + (latTop - latBottom) * k / 4 : lonLeft + (lonRight - lonLeft) * k / 4;
      line.NumPoints = points;
      for (int p = 1; p <= points; ++p) {
        const double along = (p - 0.5) / points;
        double x = 0, y = 0;
        if (kind == 0)
          map.ToPixel(line.LineValue, lonLeft + (lonRight - lonLeft) * along, x, y);
        else
          map.ToPixel(latBottom + (latTop - latBottom) * along, line.LineValue, x, y);
        line.CalPoints[p] = {static_cast<int32_t>(std::lround(x)), static_cast<int32_t>(std::lround(y))};
      }
    }
  }
  return data;
}

class TDump {
 public:
  explicit TDump(const char* path) : FFile(std::fopen(path, "w"), &std::fclose) {}
  bool Open() const { return FFile != nullptr; }

  void Case(const std::string& name, const char* model, const TSyntheticMap& map) {
    std::fprintf(FFile.get(), "case %s %s %d %d\n", name.c_str(), model, map.Width, map.Height);
  }
  void Points(const TCalibData& data) {
    for (int32_t i = 1; i <= data.NumCalQuads; ++i) {
      const TCalQuad& q = data.CalQuads[i];
      std::fprintf(FFile.get(), "point %d %d %.17g %.17g\n", q.MapX, q.MapY, q.Latitude, q.Longitude);
    }
  }
  template <typename Rows>
  void Parameters(const char* tag, const Rows& rows) {
    for (const auto& row : rows.Items) {
      std::fprintf(FFile.get(), "%s", tag);
      for (double p : row.Items) std::fprintf(FFile.get(), " %.17g", p);
      std::fprintf(FFile.get(), "\n");
    }
  }
  void Values(const char* tag, const TConicPars& pars) {
    std::fprintf(FFile.get(), "%s", tag);
    for (double p : pars.Items) std::fprintf(FFile.get(), " %.17g", p);
    std::fprintf(FFile.get(), "\n");
  }
  void Lines(const TMapCalibration& cal) {
    const TCalibData& data = cal.CalibData();
    for (int32_t k = 1; k <= data.NumCalLines; ++k) {
      const TCalibLine& line = data.CalLines[k];
      std::fprintf(FFile.get(), "line %d %.17g %.17g %.17g %.17g", line.LineType == gtlParallel ? 1 : 0,
                   line.LineValue, cal.GratMat().GetVal(gmcA, k), cal.GratMat().GetVal(gmcB, k),
                   cal.GratMat().GetVal(gmcC, k));
      for (int32_t p = 1; p <= line.NumPoints; ++p)
        std::fprintf(FFile.get(), " %d %d", line.CalPoints[p].X, line.CalPoints[p].Y);
      std::fprintf(FFile.get(), "\n");
    }
  }

 private:
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> FFile;
};

TEST(ExactFitDump, FitsLargeScansAndUTMSheets) {
  const char* path = std::getenv("ZOP_FIT_DUMP");
  TDump dump(path != nullptr ? path : "/dev/null");
  ASSERT_TRUE(dump.Open()) << path;
  TNoise noise(20240601);

  // Scans of 9900 × 7000 pixels (A1 at 300 dpi) in both hemispheres.
  const TSyntheticMap sheets[] = {LambertSheet(50.2, 10.4, 9900, 7000), LambertSheet(-33.9, 151.1, 9900, 7000)};
  struct TModelFit {
    const char* Name;
    TCalibModel Model;
    int32_t MinimumPoints;
  };
  const TModelFit models[] = {{"biquadratic", cmBiquadraticPn, 6},
                              {"equirect", cmEquiRect, 3},
                              {"miller", cmMillerCylindrical, 3},
                              {"conic", cmConicConformal, 3}};
  int sheet = 0;
  for (const TSyntheticMap& map : sheets) {
    ++sheet;
    for (const TModelFit& m : models) {
      for (int32_t count : {m.MinimumPoints, 25, 150}) {
        TMapCalibration cal = Fitted(m.Model, NoisyPoints(map, count, noise), map.Width, map.Height);
        dump.Case("sheet" + std::to_string(sheet) + "-" + m.Name + "-" + std::to_string(count), m.Name, map);
        dump.Points(cal.CalibData());
        if (m.Model == cmBiquadraticPn) {
          EXPECT_NE(cal.CalParsPLSP(), TBiquadPars{});
          EXPECT_NE(cal.CalParsSPPL(), TBiquadPars{});
          dump.Parameters("plsp", cal.CalParsPLSP());
          dump.Parameters("sppl", cal.CalParsSPPL());
        } else if (m.Model == cmEquiRect) {
          EXPECT_NE(cal.EquRectPLSP(), TEquRectPars{});
          EXPECT_NE(cal.EquRectSPPL(), TEquRectPars{});
          dump.Parameters("plsp", cal.EquRectPLSP());
          dump.Parameters("sppl", cal.EquRectSPPL());
        } else if (m.Model == cmMillerCylindrical) {
          EXPECT_NE(cal.MillercylPar()[1][1], 0.0);
          EXPECT_NE(cal.MillercylPar()[2][1], 0.0);
          dump.Parameters("miller", cal.MillercylPar());
        } else {
          EXPECT_NE(cal.ConicPars()[3], 0.0);
          EXPECT_NE(cal.ConicPars()[5], 0.0);
          dump.Values("conic", cal.ConicPars());
        }
      }
    }
    for (int32_t points : {3, MaxCalLinePoints}) {
      TMapCalibration cal;
      cal.SetCalibData(TracedLines(map, points));
      ASSERT_TRUE(cal.RecalcGratMat());
      dump.Case("sheet" + std::to_string(sheet) + "-graticule-" + std::to_string(points), "graticule", map);
      dump.Lines(cal);
    }
  }

  // UTM sheets near the top of each hemisphere's northings, at 1:25000 and
  // 1:50000 scans, slightly turned.
  const TSyntheticMap utmSheets[] = {
      UTMSheet(5'580'000, 440'000, kA1MetresPerPixel, 0.3, 9900, 7000),
      UTMSheet(9'900'000, 310'000, kA1MetresPerPixel, -0.2, 9900, 7000),
      UTMSheet(9'890'000, 690'000, 2 * kA1MetresPerPixel, 0.0, 7000, 9900),
  };
  for (const TSyntheticMap& map : utmSheets) {
    ++sheet;
    for (int32_t count : {3, 25, 150}) {
      TMapCalibration cal;
      cal.SetCalibData(NoisyPoints(map, count, noise));
      cal.CalcEquiRectCalibration();
      EXPECT_NE(cal.EquRectPLSP(), TEquRectPars{});
      EXPECT_NE(cal.EquRectSPPL(), TEquRectPars{});
      dump.Case("utm" + std::to_string(sheet) + "-" + std::to_string(count), "utm", map);
      dump.Points(cal.CalibData());
      dump.Parameters("plsp", cal.EquRectPLSP());
      dump.Parameters("sppl", cal.EquRectSPPL());
    }
  }
}

}  // namespace
