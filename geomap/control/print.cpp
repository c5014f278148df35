// Printing of the map control on the printer of the process: the rendered
// view (PrintIt, CopyToOpenPrinter with a scale factor) or a window of the
// map rendered at the printer's scale (CopyToOpenPrinter with a
// percentage), and the size a window takes on paper.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "geomap/calibration/pixelround.h"
#include "geomap/control/erevuv.h"
#include "geomap/render/sizedrect.h"
#include "platform/controls/printer.h"

namespace Zop_geomap {

using Zop_platform::Printer;
using Zop_platform::TPrinter;
using Zop_platform::TRect;

namespace {

// A scale of 1.0 prints a pixel as large as a screen of this many pixels
// per inch shows it.
constexpr double ScreenPixelsPerInch = 96.0;

// Printer pixels per pixel at scale factor `scaleF`; 0 when the factor is
// not positive and finite.
double PrinterPixelsPerPixel(const TPrinter& printer, double scaleF) {
  if (!(scaleF > 0.0) || !std::isfinite(scaleF)) return 0.0;
  return scaleF * printer.PixelsPerInch() / ScreenPixelsPerInch;
}

double ScaleFactorOfPercent(int32_t scale) { return scale / 100.0; }

// Round(length * factor), at least 0.
int32_t PrintedLength(int64_t length, double factor) {
  if (length <= 0 || !(factor > 0.0)) return 0;
  return RoundToPixelSaturated(static_cast<double>(length) * factor);
}

}  // namespace

TPrinter& DEreVuv::OpenPrinter() const {
  TPrinter& printer = Printer();
  if (!printer.Printing()) throw EZOPGeoMapError::ForComponent(Name(), "printer is not open");
  return printer;
}

void DEreVuv::PrintIt(double ScaleF) {
  TPrinter& printer = Printer();
  if (printer.Printing()) throw EZOPGeoMapError::ForComponent(Name(), "printer is busy");
  double scaleF = ScaleF;
  if (!(scaleF > 0.0) || !std::isfinite(scaleF)) {
    // Fit: the largest size that keeps the view's shape.
    const double fit = std::min(static_cast<double>(printer.PageWidth()) / std::max(Width(), 1),
                                static_cast<double>(printer.PageHeight()) / std::max(Height(), 1));
    scaleF = fit * ScreenPixelsPerInch / printer.PixelsPerInch();
  }
  const double factor = PrinterPixelsPerPixel(printer, scaleF);
  // Centred; a print larger than the page shows its middle.
  int32_t x = static_cast<int32_t>((int64_t{printer.PageWidth()} - PrintedLength(Width(), factor)) / 2);
  int32_t y = static_cast<int32_t>((int64_t{printer.PageHeight()} - PrintedLength(Height(), factor)) / 2);
  printer.BeginDoc();
  try {
    CopyToOpenPrinter(x, y, scaleF);
  } catch (...) {
    printer.Abort();
    throw;
  }
  printer.EndDoc();
}

void DEreVuv::CopyToOpenPrinter(int32_t& x, int32_t& y, double ScaleF) {
  TPrinter& printer = OpenPrinter();
  const double factor = PrinterPixelsPerPixel(printer, ScaleF);
  const int32_t width = PrintedLength(Width(), factor);
  const int32_t height = PrintedLength(Height(), factor);
  if (width <= 0 || height <= 0) return;
  const TRect dest = SizedRect(x, y, width, height);
  DrawRenderedView(printer.Canvas(), dest);
  x = dest.Right;
  y = dest.Bottom;
}

void DEreVuv::CopyToOpenPrinter(const TRect& MapWindow, int32_t Scale, int32_t PosHoriz, int32_t PosVert) {
  TPrinter& printer = OpenPrinter();
  int32_t width = 0, height = 0;
  CalcExtentsOfPrint(MapWindow, Scale, width, height);
  if (width <= 0 || height <= 0) return;
  const double factor = PrinterPixelsPerPixel(printer, ScaleFactorOfPercent(Scale));
  CopyToBMP(printer.Canvas().Bitmap(), TPoint{MapWindow.Left, MapWindow.Top}, factor, PosHoriz, PosVert, width,
            height);
}

void DEreVuv::CopyToOpenPrinter(TPoint TopLeft, int32_t Scale, int32_t PosHoriz, int32_t PosVert, int32_t Width,
                                int32_t Height) {
  TPrinter& printer = OpenPrinter();
  const double factor = PrinterPixelsPerPixel(printer, ScaleFactorOfPercent(Scale));
  CopyToBMP(printer.Canvas().Bitmap(), TopLeft, factor, PosHoriz, PosVert, Width, Height);
}

void DEreVuv::CalcExtentsOfPrint(const TRect& MapWindow, int32_t Scale, int32_t& Width, int32_t& Height) const {
  const double factor = PrinterPixelsPerPixel(Printer(), ScaleFactorOfPercent(Scale));
  Width = PrintedLength(int64_t{MapWindow.Right} - MapWindow.Left, factor);
  Height = PrintedLength(int64_t{MapWindow.Bottom} - MapWindow.Top, factor);
}

}  // namespace Zop_geomap
