// TPrinter: a printer without a device. A document is a sequence of pages;
// each page is a white bitmap of the paper's size in printer pixels, drawn
// on through Canvas(). A finished page goes to the printer's outputs:
//
//   - OnPage, when assigned, receives the page bitmap and its number;
//   - OutputFileName, when not empty, names the PNG file each page is
//     written to: every "%d" in it becomes the page number ("page-%d.png"
//     gives page-1.png, page-2.png, ...); a name without "%d" takes the
//     first page as it is and the later ones with "-<n>" before the
//     extension (map.png, map-2.png, ...). See PageFileName.
//
// A page is finished by NewPage (which then starts the next one) and by
// EndDoc; Abort drops the page in progress without delivering it.
//
// The paper: A4 portrait at 300 dots per inch (2480 x 3508 pixels) until
// SetPaperSize or SetPageSize chooses another. The paper cannot change
// while a document is open.
//
// Printer() is the one printer of the process, the one the map control
// prints on; further TPrinter objects are independent printers.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"

namespace Zop_platform {

// A printer used out of order: a second BeginDoc, a page operation
// without an open document, a paper change while printing, a paper size
// that is not positive.
class EPrinter : public std::runtime_error {
 public:
  explicit EPrinter(const std::string& message) : std::runtime_error(message) {}
};

class TPrinter;

// A finished page: the page bitmap (valid during the call only) and its
// number, counted from 1 in each document.
using TPrinterPageEvent = std::function<void(TPrinter& Sender, const TBitmap& Page, int32_t PageNumber)>;

class TPrinter {
 public:
  static constexpr double DefaultPaperWidthMm = 210.0;   // A4
  static constexpr double DefaultPaperHeightMm = 297.0;  // A4
  static constexpr int32_t DefaultPixelsPerInch = 300;

  TPrinter();
  ~TPrinter();
  TPrinter(const TPrinter&) = delete;
  TPrinter& operator=(const TPrinter&) = delete;

  // ---- Paper ----------------------------------------------------------------

  // Paper of widthMm x heightMm millimetres at pixelsPerInch dots per inch:
  // the page has Round(mm / 25.4 * dpi) pixels each way (at least 1).
  void SetPaperSize(double widthMm, double heightMm, int32_t pixelsPerInch);
  // The page size in pixels and the resolution directly.
  void SetPageSize(int32_t widthPx, int32_t heightPx, int32_t pixelsPerInch);
  int32_t PageWidth() const { return FPageWidth; }
  int32_t PageHeight() const { return FPageHeight; }
  // Printer pixels per inch, the same both ways.
  int32_t PixelsPerInch() const { return FPixelsPerInch; }

  // ---- Outputs --------------------------------------------------------------

  // Receives every finished page (see above).
  TPrinterPageEvent OnPage;
  // PNG file name pattern of the finished pages; empty (the default): no
  // files.
  const std::string& OutputFileName() const { return FOutputFileName; }
  void SetOutputFileName(const std::string& pattern) { FOutputFileName = pattern; }
  // The file page `pageNumber` is written to under the current pattern
  // (empty when there is no pattern).
  std::string PageFileName(int32_t pageNumber) const;

  // ---- Documents ------------------------------------------------------------

  // Opens a document and starts page 1 (white). EPrinter when a document
  // is open already.
  void BeginDoc();
  // Delivers the current page and starts the next one (white). EPrinter
  // without an open document. When the delivery fails, the exception
  // passes on and the page stays the current one.
  void NewPage();
  // Delivers the current page and closes the document. EPrinter without an
  // open document. The document is closed also when a delivery fails (an
  // EInOutError of the PNG file, or an exception of OnPage, passes on).
  void EndDoc();
  // Closes the document without delivering the current page; nothing
  // without an open document.
  void Abort();

  // A document is open.
  bool Printing() const { return FPage != nullptr; }
  // The last document ended by Abort (reset by BeginDoc).
  bool Aborted() const { return FAborted; }
  // Number of the current page (1 for the first); 0 without a document.
  int32_t PageNumber() const { return FPage ? FPageNumber : 0; }
  // Pages delivered since the last BeginDoc.
  int32_t PagesPrinted() const { return FPagesPrinted; }

  // The canvas of the current page. EPrinter without an open document.
  TCanvas& Canvas();

 private:
  void RequirePrinting(const char* operation) const;
  void RequireIdle(const char* operation) const;
  void StartPage();
  void DeliverPage(const TBitmap& page);

  int32_t FPageWidth = 0;
  int32_t FPageHeight = 0;
  int32_t FPixelsPerInch = DefaultPixelsPerInch;
  std::string FOutputFileName;
  std::unique_ptr<TBitmap> FPage;  // the page in progress; null: no document
  int32_t FPageNumber = 0;
  int32_t FPagesPrinted = 0;
  bool FAborted = false;
};

// The printer of the process.
TPrinter& Printer();

}  // namespace Zop_platform
