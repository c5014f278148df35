// The printer: pages as bitmaps, delivered to a callback and to PNG files.
#include "platform/controls/printer.h"

#include <cmath>
#include <string>

#include "platform/imagefiles/png.h"

namespace Zop_platform {

namespace {

// Converts the paper's millimetres to inches.
constexpr double MmPerInch = 25.4;
// Limits that keep a page allocatable (30000 x 30000 pixels at most).
constexpr int32_t MaxPageSide = 30000;
constexpr int32_t MaxPixelsPerInch = 10000;

constexpr TColor PaperColor = 0xFFFFFF;

int32_t PaperPixels(double mm, int32_t pixelsPerInch) {
  // For example, 210 mm at 300 dpi is 2480.3 pixels, which rounds to 2480.
  const double px = std::nearbyint(mm / MmPerInch * pixelsPerInch);
  // The negated test also rejects NaN, which fails every comparison.
  if (!(px >= 1.0 && px <= MaxPageSide))
    throw EPrinter("Paper size of " + std::to_string(mm) + " mm gives no page of 1 to " +
                   std::to_string(MaxPageSide) + " pixels");
  return static_cast<int32_t>(px);
}

}  // namespace

TPrinter::TPrinter() { SetPaperSize(DefaultPaperWidthMm, DefaultPaperHeightMm, DefaultPixelsPerInch); }

TPrinter::~TPrinter() = default;

void TPrinter::SetPaperSize(double widthMm, double heightMm, int32_t pixelsPerInch) {
  // Checked before any conversion, so an open document keeps its page size even when the new size
  // is valid.
  RequireIdle("change the paper");
  if (pixelsPerInch < 1 || pixelsPerInch > MaxPixelsPerInch)
    throw EPrinter("Printer resolution must be 1 to " + std::to_string(MaxPixelsPerInch) + " pixels per inch");
  SetPageSize(PaperPixels(widthMm, pixelsPerInch), PaperPixels(heightMm, pixelsPerInch), pixelsPerInch);
}

void TPrinter::SetPageSize(int32_t widthPx, int32_t heightPx, int32_t pixelsPerInch) {
  RequireIdle("change the paper");
  if (widthPx < 1 || widthPx > MaxPageSide || heightPx < 1 || heightPx > MaxPageSide)
    throw EPrinter("Page size must be 1 to " + std::to_string(MaxPageSide) + " pixels each way");
  if (pixelsPerInch < 1 || pixelsPerInch > MaxPixelsPerInch)
    throw EPrinter("Printer resolution must be 1 to " + std::to_string(MaxPixelsPerInch) + " pixels per inch");
  FPageWidth = widthPx;
  FPageHeight = heightPx;
  FPixelsPerInch = pixelsPerInch;
}

std::string TPrinter::PageFileName(int32_t pageNumber) const {
  if (FOutputFileName.empty()) return {};
  const std::string number = std::to_string(pageNumber);
  std::string name = FOutputFileName;
  bool replaced = false;
  // Each search resumes after the number just inserted. For "page-%d.png" and page 2, the result
  // is "page-2.png".
  for (size_t at = name.find("%d"); at != std::string::npos; at = name.find("%d", at + number.size())) {
    name.replace(at, 2, number);
    replaced = true;
  }
  // Without a placeholder, page 1 keeps the name unchanged.
  if (replaced || pageNumber == 1) return name;
  // No placeholder: later pages are numbered before the extension (a dot
  // after the last path separator), or at the end.
  const size_t slash = name.find_last_of('/');
  size_t dot = name.find_last_of('.');
  // A dot before the last slash belongs to a directory. For "dir.v/map" and page 3 the result is
  // "dir.v/map-3", and "map.png" gives "map-3.png".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) dot = name.size();
  return name.insert(dot, "-" + number);
}

void TPrinter::BeginDoc() {
  RequireIdle("begin a document");
  // The counters are reset only here, so they still describe the last document after EndDoc or
  // Abort.
  FAborted = false;
  FPagesPrinted = 0;
  FPageNumber = 1;
  StartPage();
}

void TPrinter::NewPage() {
  RequirePrinting("NewPage");
  // If the delivery throws, FPageNumber is not advanced and the current page is kept.
  DeliverPage(*FPage);
  if (!Printing()) return;  // OnPage aborted the document
  ++FPageNumber;
  StartPage();
}

void TPrinter::EndDoc() {
  RequirePrinting("EndDoc");
  // The document is closed whatever the delivery does.
  const std::unique_ptr<TBitmap> page = std::move(FPage);
  DeliverPage(*page);
}

void TPrinter::Abort() {
  if (!Printing()) return;
  // Dropping the bitmap is what closes the document. Nothing is delivered.
  FPage.reset();
  FAborted = true;
}

TCanvas& TPrinter::Canvas() {
  RequirePrinting("Canvas");
  return FPage->Canvas();
}

void TPrinter::RequirePrinting(const char* operation) const {
  if (!Printing()) throw EPrinter(std::string("Printer is not printing (") + operation + ")");
}

void TPrinter::RequireIdle(const char* operation) const {
  if (Printing()) throw EPrinter(std::string("Printing in progress: cannot ") + operation);
}

void TPrinter::StartPage() {
  // The bitmap is reused from one page to the next, so each page must be cleared to paper white
  // below.
  if (!FPage) FPage = std::make_unique<TBitmap>();
  FPage->SetPixelFormat(pf24bit);
  FPage->SetSize(FPageWidth, FPageHeight);
  TCanvas& canvas = FPage->Canvas();
  canvas.Brush().SetColor(PaperColor);
  canvas.FillRect(Rect(0, 0, FPageWidth, FPageHeight));
}

void TPrinter::DeliverPage(const TBitmap& page) {
  // The file is written before OnPage is called. If the save throws, OnPage is not called and the
  // page is not counted.
  const std::string file = PageFileName(FPageNumber);
  if (!file.empty()) SaveBitmapToPng(page, file);
  if (OnPage) OnPage(*this, page, FPageNumber);
  ++FPagesPrinted;
}

TPrinter& Printer() {
  // A function-local static, created on the first call.
  static TPrinter printer;
  return printer;
}

}  // namespace Zop_platform
