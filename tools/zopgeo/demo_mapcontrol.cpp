// Demo step: a map control without a window. It is given an
// equirectangular calibration and a stand-in map image (a bitmap from
// memory, marking a town), answers which position lies under a few of its
// pixels at a zoomed and panned view, finds the pixel of the town, and
// writes its view as a PNG. Then it prints the map image and the view on a
// page written as a PNG file.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

#include "geomap/geomap.h"
#include "platform/controls/printer.h"
#include "platform/graphics/canvas.h"
#include "platform/imagefiles/png.h"
#include "tools/zopgeo/command.h"

namespace zopgeo_tool {
namespace {

using namespace Zop_geomap;
using Zop_platform::TBitmap;
using Zop_platform::TCanvas;
using Zop_platform::TPoint;
using Zop_platform::TPrinter;

// A 1000 x 800 map of Austria: 49.0°N at the top row, 46.4°N at the bottom,
// 9.5°E at the left column, 17.2°E at the right.
constexpr int32_t kMapWidth = 1000, kMapHeight = 800;
constexpr double kLatTop = 49.0, kLatBottom = 46.4, kLonLeft = 9.5, kLonRight = 17.2;

TCalibData AustriaPoints() {
  TCalibData data;
  data.Caption = "Austria (equirectangular)";
  const int32_t xs[] = {50, 950, 50, 950}, ys[] = {40, 40, 760, 760};
  for (int i = 0; i < 4; ++i) {
    TCalQuad& q = data.CalQuads[++data.NumCalQuads];
    q.MapX = xs[i];
    q.MapY = ys[i];
    q.Latitude = kLatTop + (kLatBottom - kLatTop) * ys[i] / kMapHeight;
    q.Longitude = kLonLeft + (kLonRight - kLonLeft) * xs[i] / kMapWidth;
  }
  return data;
}

void PrintPixel(const DEreVuv& map, TPoint control) {
  const TPoint image = map.ControlToMapImage(control);
  bool validLat = false, validLon = false;
  const double lat = map.CalcLatitude(image, validLat), lon = map.CalcLongitude(image, validLon);
  std::printf("  control pixel %4d,%4d -> map-image pixel %4d,%4d -> ", control.X, control.Y, image.X, image.Y);
  if (validLat && validLon)
    std::printf("%.5f N, %.5f E\n", lat, lon);
  else
    std::printf("no position\n");
}

// A stand-in map image: pale land, a line every 100 pixels, and a red
// square round the pixel (x, y).
void DrawStandInImage(TBitmap& image, int32_t x, int32_t y) {
  TCanvas& c = image.Canvas();
  c.Brush().SetColor(0xD8F0E8);
  c.FillRect(Zop_platform::Rect(0, 0, image.Width(), image.Height()));
  c.Pen().SetColor(0x808080);
  for (int32_t i = 0; i <= image.Width(); i += 100) {
    c.MoveTo(i, 0);
    c.LineTo(i, image.Height());
  }
  for (int32_t j = 0; j <= image.Height(); j += 100) {
    c.MoveTo(0, j);
    c.LineTo(image.Width(), j);
  }
  c.Brush().SetColor(0x0000FF);
  c.FillRect(Zop_platform::Rect(x - 6, y - 6, x + 7, y + 7));
}

// One A4 page at 100 dpi: the whole map image at 75 % centred at the top,
// the control's view at screen size below it.
void PrintMapAndView(DEreVuv& map, const std::string& workDir) {
  TPrinter& printer = Zop_platform::Printer();
  printer.SetPaperSize(210, 297, 100);
  printer.SetOutputFileName((std::filesystem::path(workDir) / "mapcontrol-print-%d.png").string());
  const Zop_platform::TRect whole = Zop_platform::Rect(0, 0, map.MapBitmap().Width(), map.MapBitmap().Height());
  int32_t w = 0, h = 0;
  map.CalcExtentsOfPrint(whole, 75, w, h);
  const int32_t margin = 50;
  printer.BeginDoc();
  map.CopyToOpenPrinter(whole, 75, (printer.PageWidth() - w) / 2, margin);
  int32_t x = margin, y = margin + h + margin;
  map.CopyToOpenPrinter(x, y, 1.0);
  printer.EndDoc();
  std::printf("printed on a %dx%d page at %d dpi: the map image at 75 %% (%dx%d pixels) and the view "
              "(%dx%d pixels, ending at %d,%d) in %s\n",
              printer.PageWidth(), printer.PageHeight(), printer.PixelsPerInch(), w, h, x - margin,
              y - (2 * margin + h), x, y, printer.PageFileName(1).c_str());
  printer.SetOutputFileName("");
}

int RunDemo(const std::string& workDir) {
  DEreVuv map(nullptr);
  map.SetName("GeoMap1");
  const double viennaLat = 48.2082, viennaLon = 16.3738;
  int32_t x = 0, y = 0;
  bool viennaOnMap = false;
  {
    const TPaintBatch batch(map);  // one paint after all settings
    map.SetCalibData(AustriaPoints());
    map.SetCalibModel(cmEquiRect);
    viennaOnMap = map.CalcPixelCoords(viennaLat, viennaLon, x, y);
    TBitmap image(kMapWidth, kMapHeight);
    DrawStandInImage(image, x, y);
    map.SetMapBitMap(image);
    map.RecalcCalibration();  // the corners and resolution of this image
    map.SetMagnification(0.5);
    map.SetTopLeft({200, 100});
  }

  const TCalibData& d = map.CalibData();
  std::printf("%s, %d calibration points, model equirectangular\n", map.Caption().c_str(), d.NumCalQuads);
  std::printf("  corners: top-left %.4f N %.4f E, bottom-right %.4f N %.4f E; %.1f m per pixel\n",
              d.Corners[gcoTopLeft].Latit, d.Corners[gcoTopLeft].Longit, d.Corners[gcoBottomRight].Latit,
              d.Corners[gcoBottomRight].Longit, d.Resolution);
  std::printf("view %dx%d at magnification %.2f, top-left map-image pixel %d,%d:\n", map.Width(), map.Height(),
              map.Magnification(), map.TopLeft().X, map.TopLeft().Y);
  for (TPoint p : {TPoint{0, 0}, TPoint{250, 200}, TPoint{499, 399}}) PrintPixel(map, p);

  if (viennaOnMap) {
    const TPoint c = map.MapImageToControl({x, y});
    std::printf("  Vienna %.4f N, %.4f E -> map-image pixel %d,%d -> control pixel %d,%d (inside the map: %s)\n",
                viennaLat, viennaLon, x, y, c.X, c.Y, map.IsPositionWithinMap(viennaLat, viennaLon) ? "yes" : "no");
  }

  const std::string png = (std::filesystem::path(workDir) / "mapcontrol-view.png").string();
  Zop_platform::SaveBitmapToPng(map.Surface(), png);
  std::cout << "the view is in " << png << "\n";

  PrintMapAndView(map, workDir);
  return 0;
}

const ZopDemoRegistration demo{{500, "Map control: a calibrated view without a window", RunDemo}};

}  // namespace
}  // namespace zopgeo_tool
