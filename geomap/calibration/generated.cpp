// Generated empty maps: the checked request, the graticule with its
// labels, the calibration record and the two files of the file form.
#include "geomap/calibration/generated.h"

#include <algorithm>
#include <cmath>

#include "geomap/calibration/calfile.h"
#include "geomap/calibration/calibration.h"
#include "geomap/calibration/pixelround.h"
#include "geomap/calibration/geomaperror.h"
#include "platform/graphics/canvas.h"
#include "platform/io/atomicfile.h"
#include "support/filesys.h"
#include "support/math1.h"

namespace Zop_geomap {

namespace {

// Requested widths and heights below this are raised to it by NormaliseGeneratedMap, not refused.
constexpr int32_t kMinGeneratedSize = 100;
constexpr int32_t kDottedFrame = 26;  // the dotted frame, pixels inside the edges
constexpr int32_t kLabelInset = 36;   // parallel labels, pixels from the image edges
constexpr int32_t kLabelBand = 24;    // meridian labels end (above) or start (below) this far from the edges

// The first graticule value at or below `low` (toward zero) and the number
// of lines from it while the value stays below `high`. Values are index ×
// step, so a tiny step still advances; Count is -1 when there would be
// more than MaxGeneratedGraticuleLines lines.
struct TGraticuleRun {
  double First = 0;  // index of the first line, as a whole number
  int64_t Count = 0;
};

// Example: low −7.5, high 12, step 5 gives First = trunc(−1.5) = −1 and lines = ceil(2.4 + 1) = 4;
// the loops keep all four, since 10 < 12 and 15 is not, so the values are −5, 0, 5, 10.
TGraticuleRun GraticuleRun(double low, double high, double step) {
  TGraticuleRun run;
  run.First = std::trunc(low / step);
  const double lines = std::ceil(high / step - run.First);
  // A step so small that high / step overflows gives an infinite count, which is refused here as
  // too many lines.
  if (!std::isfinite(lines) || lines > static_cast<double>(MaxGeneratedGraticuleLines)) {
    run.Count = -1;
    return run;
  }
  // A high below the first value gives a negative count, taken as no lines.
  run.Count = lines <= 0 ? 0 : static_cast<int64_t>(lines);
  // The division may land one line off either way; settle by the rule
  // "value < high".
  while (run.Count > 0 && (run.First + static_cast<double>(run.Count - 1)) * step >= high) --run.Count;
  // The bound on Count stops this loop at one past the maximum, which the next line turns into −1.
  while (run.Count <= MaxGeneratedGraticuleLines && (run.First + static_cast<double>(run.Count)) * step < high)
    ++run.Count;
  if (run.Count > MaxGeneratedGraticuleLines) run.Count = -1;
  return run;
}

// The sign goes into the suffix and the number is printed as a magnitude; zero takes the positive
// suffix.
std::string Label(double value, Zop_zopbase::TDegreeFormat format, const char* negative, const char* positive) {
  std::string label(" ");
  label += Zop_math1::DegreeToStr(std::abs(value), format, 0);
  label += value < 0 ? negative : positive;
  return label;
}

// Marked noreturn so that each check in NormaliseGeneratedMap can call it and rely on not falling
// through.
[[noreturn]] void Refuse(const std::string& componentName, const std::string& text) {
  throw EZOPGeoMapError::ForComponent(componentName, text);
}

}  // namespace

// Examples: 2 gives whole degrees, 0.5 degrees and minutes, 0.05 degrees, minutes and seconds.
Zop_zopbase::TDegreeFormat GraticuleLabelFormat(double spacing) {
  if (spacing > 0.06) return spacing == std::trunc(spacing) ? Zop_zopbase::dfDegrees : Zop_zopbase::dfDegreesMinutes;
  return Zop_zopbase::dfDegreesMinutesSeconds;
}

// An empty vector when the run is refused (Count −1), because the loop then never runs.
std::vector<double> GraticuleValues(double low, double high, double step) {
  const TGraticuleRun run = GraticuleRun(low, high, step);
  std::vector<double> values;
  for (int64_t i = 0; i < run.Count; ++i) values.push_back((run.First + static_cast<double>(i)) * step);
  return values;
}

std::string PixelLimitMessage(const std::string& componentName, int64_t width, int64_t height, int64_t limit) {
  std::string text("Cannot use map image, maximum of ");
  text += std::to_string(limit);
  text += " pixels exceeded (size of map is ";
  text += std::to_string(width);
  text += " x ";
  text += std::to_string(height);
  text += ")";
  return EZOPGeoMapError::ComponentMessage(componentName, text);
}

TGeneratedMapParams NormaliseGeneratedMap(double latLow, double longLow, double latHigh, double longHigh,
                                          double dLat, double dLong, int32_t wid, int32_t hgt,
                                          const std::string& componentName, int64_t maxPixels) {
  // Checked before the bounds are ordered, so every later comparison and difference sees finite
  // numbers only.
  for (double v : {latLow, longLow, latHigh, longHigh, dLat, dLong})
    if (!std::isfinite(v)) Refuse(componentName, "generated map: bounds and spacings must be finite numbers");
  TGeneratedMapParams p;
  // Bounds given in either order are accepted and swapped here.
  p.LatLow = std::min(latLow, latHigh);
  p.LatHigh = std::max(latLow, latHigh);
  p.LongLow = std::min(longLow, longHigh);
  p.LongHigh = std::max(longLow, longHigh);
  // A zero or negative spacing is replaced by 1 rather than refused.
  p.dLat = dLat <= 0 ? 1.0 : dLat;
  p.dLong = dLong <= 0 ? 1.0 : dLong;
  p.Wid = std::max(wid, kMinGeneratedSize);
  p.Hgt = std::max(hgt, kMinGeneratedSize);
  // A zero extent would make the drawing divide by zero when it scales values to pixels.
  if (p.LatHigh == p.LatLow || p.LongHigh == p.LongLow)
    Refuse(componentName, "generated map: the rectangle has zero height or width");
  // Two finite bounds can still have an infinite difference, e.g. −1e308 and 1e308.
  if (!std::isfinite(p.LatHigh - p.LatLow) || !std::isfinite(p.LongHigh - p.LongLow))
    Refuse(componentName, "generated map: the rectangle is too large");
  // Done after the spacings are defaulted and the bounds ordered, with the same run the drawing
  // uses later.
  if (GraticuleRun(p.LatLow, p.LatHigh, p.dLat).Count < 0 || GraticuleRun(p.LongLow, p.LongHigh, p.dLong).Count < 0)
    Refuse(componentName, std::string("generated map: graticule spacing too fine (more than ") +
                              std::to_string(MaxGeneratedGraticuleLines) + " lines)");
  // The product is taken in 64 bits, so two large 32-bit sizes cannot wrap round.
  if (static_cast<int64_t>(p.Wid) * p.Hgt > maxPixels)
    throw EZOPGeoMapError(PixelLimitMessage(componentName, p.Wid, p.Hgt, maxPixels));
  return p;
}

void DrawGeneratedGraticule(Zop_platform::TCanvas& canvas, const TGeneratedMapParams& p) {
  const int32_t w = canvas.Bitmap().Width(), h = canvas.Bitmap().Height();
  const auto frame = [&canvas, w, h](int32_t inset) {
    canvas.MoveTo(inset, inset);
    canvas.LineTo(w - inset, inset);
    canvas.LineTo(w - inset, h - inset);
    canvas.LineTo(inset, h - inset);
    canvas.LineTo(inset, inset);
  };
  constexpr int32_t m = GeneratedMapMargin;
  // The solid frame is drawn before the pen style changes, with the pen the canvas already has;
  // the dotted frame and the dashed silver lines follow.
  frame(m);
  canvas.Pen().SetStyle(Zop_platform::psDot);
  frame(kDottedFrame);
  canvas.Pen().SetStyle(Zop_platform::psDash);
  canvas.Pen().SetColor(Zop_platform::clSilver);

  const Zop_zopbase::TDegreeFormat latFormat = GraticuleLabelFormat(p.dLat);
  for (const double lat : GraticuleValues(p.LatLow, p.LatHigh, p.dLat)) {
    // Rows count downward, so LatLow maps to Hgt − m and LatHigh to m; both fall on the frame and
    // the next line skips them.
    const int32_t y =
        p.Hgt - RoundToPixelSaturated((lat - p.LatLow) / (p.LatHigh - p.LatLow) * (p.Hgt - 2 * m)) - m;
    if (y <= m || y >= p.Hgt - m) continue;
    canvas.MoveTo(m, y);
    canvas.LineTo(w - m, y);
    const std::string label = Label(lat, latFormat, " S ", " N ");
    const int32_t tw = canvas.TextWidth(label), th = canvas.TextHeight(label);
    // One label on each side, vertically centred on its line, kLabelInset from the left and right
    // edges.
    canvas.TextOut(kLabelInset, y - th / 2, label);
    canvas.TextOut(p.Wid - tw - kLabelInset, y - th / 2, label);
  }

  const Zop_zopbase::TDegreeFormat longFormat = GraticuleLabelFormat(p.dLong);
  for (const double lon : GraticuleValues(p.LongLow, p.LongHigh, p.dLong)) {
    // Columns grow with longitude: LongLow maps to m and LongHigh to Wid − m, both skipped as
    // lying on the frame.
    const int32_t x = RoundToPixelSaturated((lon - p.LongLow) / (p.LongHigh - p.LongLow) * (p.Wid - 2 * m)) + m;
    if (x <= m || x >= p.Wid - m) continue;
    canvas.MoveTo(x, m);
    canvas.LineTo(x, h - m);
    const std::string label = Label(lon, longFormat, " W ", " E ");
    const int32_t tw = canvas.TextWidth(label), th = canvas.TextHeight(label);
    // Centred on the line, once in the band above the top frame and once below the bottom one.
    canvas.TextOut(x - tw / 2, kLabelBand - th, label);
    canvas.TextOut(x - tw / 2, p.Hgt - kLabelBand, label);
  }
}

// Nine points on a 3 × 3 grid (entries 1 to 9), rows i at the low, middle and high latitude,
// columns j at the low, middle and high longitude; with the frame drawn they sit on the solid
// frame, otherwise on the image edges.
TCalibData GeneratedMapCalibration(const TGeneratedMapParams& p, bool frameDrawn, const std::string& mapFName) {
  TCalibData d;
  d.MapFName = mapFName;
  d.Caption = GeneratedMapCaption;
  d.Ellipsoid = Zop_geobasics::gelWGS84;
  d.Resolution = 0;
  d.Corners[gcoTopLeft] = {p.LatHigh, p.LongLow};
  d.Corners[gcoBottomLeft] = {p.LatLow, p.LongLow};
  d.Corners[gcoBottomRight] = {p.LatLow, p.LongHigh};
  d.Corners[gcoTopRight] = {p.LatHigh, p.LongHigh};
  constexpr int32_t m = GeneratedMapMargin;
  for (int32_t i = 1; i <= 3; ++i) {
    for (int32_t j = 1; j <= 3; ++j) {
      TCalQuad& q = d.CalQuads[(i - 1) * 3 + j];
      q.Latitude = p.LatLow + (i - 1) * (p.LatHigh - p.LatLow) / 2;
      q.Longitude = p.LongLow + (j - 1) * (p.LongHigh - p.LongLow) / 2;
      if (frameDrawn) {
        // nearbyint rounds halves to the even neighbour under the default rounding mode.
        q.MapX = static_cast<int32_t>(std::nearbyint((p.Wid - 2.0 * m) * (j - 1) / 2 + m));
        // For i = 1 (LatLow) this is Hgt − m, the bottom edge of the frame; i = 3 gives m.
        q.MapY = static_cast<int32_t>(std::nearbyint(p.Hgt - m - (p.Hgt - 2.0 * m) * (i - 1) / 2));
      } else {
        q.MapX = static_cast<int32_t>(std::nearbyint(p.Wid * (j - 1) / 2.0));
        q.MapY = static_cast<int32_t>(std::nearbyint(p.Hgt - p.Hgt * (i - 1) / 2.0));
      }
    }
  }
  // Nine points, more than the six unknowns of the biquadratic model these files are saved with.
  d.NumCalQuads = 9;
  return d;
}

std::unique_ptr<Zop_platform::TBitmap> CreateGeneratedMapBitmap(
    const TGeneratedMapParams& p, bool drawGraticule, Zop_platform::TPixelFormat pixelFormat,
    const std::function<void(Zop_platform::TCanvas&)>& drawMapData) {
  auto bitmap = std::make_unique<Zop_platform::TBitmap>();
  bitmap->SetPixelFormat(pixelFormat);
  bitmap->SetSize(p.Wid, p.Hgt);
  // The graticule goes down first, so anything drawMapData paints lies over it.
  if (drawGraticule) DrawGeneratedGraticule(bitmap->Canvas(), p);
  // An empty function leaves only the graticule.
  if (drawMapData) drawMapData(bitmap->Canvas());
  return bitmap;
}

// Whatever extension fName has is replaced, so both files share its stem.
std::string GeneratedMapCalFileName(const std::string& fName) { return Zop_filesys::StripExtension(fName) + ".xml"; }

std::string GeneratedMapImageFileName(const std::string& fName) { return Zop_filesys::StripExtension(fName) + ".bmp"; }

std::string WriteGeneratedMapFiles(const std::string& fName, const TGeneratedMapParams& p,
                                   const std::function<void(Zop_platform::TCanvas&)>& drawMapData) {
  const std::string calName = GeneratedMapCalFileName(fName), imageName = GeneratedMapImageFileName(fName);
  {
    const std::unique_ptr<Zop_platform::TBitmap> bitmap =
        CreateGeneratedMapBitmap(p, true, Zop_platform::pf4bit, drawMapData);
    // The image is saved into the temporary name the callback receives, and ReplaceFileAtomically
    // puts it in place under imageName.
    Zop_platform::ReplaceFileAtomically(imageName, [&bitmap](const std::string& temp) { bitmap->SaveToFile(temp); });
  }
  // The corners and the resolution of the image as the map control will
  // fit it after loading, so that an atlas can choose the map.
  TMapCalibration calib;
  calib.SetMapImageSize(p.Wid, p.Hgt);
  // The calibration records the image name as built from fName, with the frame drawn, matching the
  // image written just before.
  calib.SetCalibData(GeneratedMapCalibration(p, true, imageName));
  calib.SetCalibModel(cmBiquadraticPn);
  // Written after the image, with the same biquadratic model set on calib.
  SaveCalDataToXMLFile(calName, GeneratedMapDataID, calib.CalibData(), cmBiquadraticPn);
  return calName;
}

}  // namespace Zop_geomap
