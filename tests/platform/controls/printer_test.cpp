// The printer: paper geometry, the document cycle, page delivery to the
// callback and to PNG files (read back), and use out of order.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/controls/printer.h"
#include "platform/imagefiles/png.h"
#include "platform/io/errors.h"
#include "tests/common/tempdir.h"

using namespace Zop_platform;

namespace {

// One delivered page: its number and the colour of two of its pixels.
struct Delivered {
  int32_t number;
  TColor topLeft;
  TColor marked;
  friend bool operator==(const Delivered&, const Delivered&) = default;
};

TEST(Printer, DefaultPaperIsA4At300Dpi) {
  TPrinter p;
  // A4 is 210 x 297 mm. At 300 dpi that is 210 / 25.4 * 300 = 2480.3, giving 2480, and 3507.9,
  // giving 3508, so sizes round to the nearest pixel.
  EXPECT_EQ(p.PageWidth(), 2480);
  EXPECT_EQ(p.PageHeight(), 3508);
  EXPECT_EQ(p.PixelsPerInch(), 300);
  EXPECT_FALSE(p.Printing());
  EXPECT_EQ(p.PageNumber(), 0);
  // Printer() hands back the same shared object on every call.
  EXPECT_EQ(&Printer(), &Printer());
}

TEST(Printer, PaperSizesBecomePixelsAtTheResolution) {
  TPrinter p;
  // 215.9 mm is 8.5 inches and 279.4 mm is 11 inches, so at 100 dpi the page is 850 x 1100.
  p.SetPaperSize(215.9, 279.4, 100);  // US letter
  EXPECT_EQ(p.PageWidth(), 850);
  EXPECT_EQ(p.PageHeight(), 1100);
  EXPECT_EQ(p.PixelsPerInch(), 100);
  // SetPageSize takes pixels directly, with no conversion from millimetres.
  p.SetPageSize(40, 30, 96);
  EXPECT_EQ(p.PageWidth(), 40);
  EXPECT_EQ(p.PageHeight(), 30);

  // Sizes that give no page are refused and leave the paper as it was.
  EXPECT_THROW(p.SetPaperSize(0.0, 297.0, 300), EPrinter);
  EXPECT_THROW(p.SetPaperSize(210.0, 297.0, 0), EPrinter);
  // 10^9 mm at 300 dpi would be about 1.2 * 10^10 pixels, past any int32 count.
  EXPECT_THROW(p.SetPaperSize(210.0, 1e9, 300), EPrinter);
  EXPECT_THROW(p.SetPageSize(0, 30, 96), EPrinter);
  EXPECT_THROW(p.SetPageSize(40, -1, 96), EPrinter);
  EXPECT_THROW(p.SetPageSize(40, 30, -96), EPrinter);
  // Every refusal above leaves the 40 x 30 page set earlier.
  EXPECT_EQ(p.PageWidth(), 40);
  EXPECT_EQ(p.PageHeight(), 30);
}

TEST(Printer, PagesStartWhiteAndReachTheCallbackInOrder) {
  TPrinter p;
  p.SetPageSize(40, 30, 96);
  std::vector<Delivered> pages;
  p.OnPage = [&](TPrinter& sender, const TBitmap& page, int32_t number) {
    EXPECT_EQ(&sender, &p);
    EXPECT_EQ(page.Width(), 40);
    EXPECT_EQ(page.Height(), 30);
    // ScanLine(5)[10] is row 5, column 10, the pixel that SetPixels(10, 5) marks.
    pages.push_back({number, page.ScanLine(0)[0], page.ScanLine(5)[10]});
  };

  p.BeginDoc();
  EXPECT_TRUE(p.Printing());
  // BeginDoc opens page 1 at once.
  EXPECT_EQ(p.PageNumber(), 1);
  p.Canvas().SetPixels(10, 5, clRed);
  // NewPage hands page 1, with its red mark, to OnPage before starting a clean page 2.
  p.NewPage();
  EXPECT_EQ(p.PageNumber(), 2);
  EXPECT_EQ(p.Canvas().Pixels(10, 5), clWhite) << "a new page starts white";
  p.Canvas().SetPixels(10, 5, clBlue);
  p.EndDoc();

  EXPECT_FALSE(p.Printing());
  EXPECT_FALSE(p.Aborted());
  EXPECT_EQ(p.PagesPrinted(), 2);
  // Each delivery keeps a white corner and shows only the mark drawn on its own page.
  EXPECT_EQ(pages, (std::vector<Delivered>{{1, clWhite, clRed}, {2, clWhite, clBlue}}));
}

TEST(Printer, AbortDropsThePageInProgress) {
  TPrinter p;
  p.SetPageSize(10, 10, 96);
  int delivered = 0;
  p.OnPage = [&](TPrinter&, const TBitmap&, int32_t) { ++delivered; };
  p.BeginDoc();
  p.NewPage();
  // Page 1 was delivered by NewPage; Abort drops page 2 without delivering it.
  p.Abort();
  EXPECT_FALSE(p.Printing());
  EXPECT_TRUE(p.Aborted());
  EXPECT_EQ(delivered, 1);
  EXPECT_EQ(p.PagesPrinted(), 1);
  p.Abort();  // nothing open: nothing happens
  // A new document clears Aborted and restarts the printed-page count.
  p.BeginDoc();
  EXPECT_FALSE(p.Aborted());
  EXPECT_EQ(p.PagesPrinted(), 0);
  // EndDoc delivers even an untouched page, which raises the count to 2.
  p.EndDoc();
  EXPECT_EQ(delivered, 2);
}

TEST(Printer, UseOutOfOrderIsRefused) {
  TPrinter p;
  p.SetPageSize(10, 10, 96);
  // Before BeginDoc there is no page, so page operations and Canvas throw.
  EXPECT_THROW(p.NewPage(), EPrinter);
  EXPECT_THROW(p.EndDoc(), EPrinter);
  EXPECT_THROW(p.Canvas(), EPrinter);
  p.BeginDoc();
  EXPECT_THROW(p.BeginDoc(), EPrinter);
  // Paper geometry is fixed while a document is open.
  EXPECT_THROW(p.SetPageSize(20, 20, 96), EPrinter);
  EXPECT_THROW(p.SetPaperSize(210, 297, 300), EPrinter);
  EXPECT_TRUE(p.Printing());
  p.EndDoc();
}

TEST(Printer, PageFileNamesNumberThePages) {
  TPrinter p;
  // With no output name set, the name for any page is empty.
  EXPECT_EQ(p.PageFileName(1), "");
  struct Case {
    const char* pattern;
    int32_t page;
    const char* name;
  };
  // A %d in the pattern is replaced by the page number wherever it appears. Without %d, page 1
  // uses the name as is, and later pages get "-N" before the extension of the file part. A dot in
  // a directory name, as in "out.d", is not taken for an extension.
  const Case cases[] = {
      {"page-%d.png", 1, "page-1.png"},       {"page-%d.png", 12, "page-12.png"},
      {"%d/p%d.png", 3, "3/p3.png"},          {"map.png", 1, "map.png"},
      {"map.png", 2, "map-2.png"},            {"out.d/map", 3, "out.d/map-3"},
      {"out/a.b.png", 2, "out/a.b-2.png"},
  };
  for (const Case& c : cases) {
    p.SetOutputFileName(c.pattern);
    EXPECT_EQ(p.PageFileName(c.page), c.name) << c.pattern << " page " << c.page;
  }
}

TEST(Printer, PagesAreWrittenAsPngFiles) {
  const zop_test::TempDir temp;
  const std::filesystem::path& dir = temp.Path();
  TPrinter p;
  p.SetPageSize(24, 16, 96);
  p.SetOutputFileName((dir / "page-%d.png").string());
  p.BeginDoc();
  p.Canvas().SetPixels(3, 4, clRed);
  p.NewPage();
  p.Canvas().SetPixels(20, 15, clBlue);
  p.EndDoc();

  TBitmap first, second;
  LoadBitmapFromPng(first, (dir / "page-1.png").string());
  LoadBitmapFromPng(second, (dir / "page-2.png").string());
  EXPECT_EQ(first.Width(), 24);
  EXPECT_EQ(first.Height(), 16);
  EXPECT_EQ(first.Canvas().Pixels(3, 4), clRed);
  EXPECT_EQ(first.Canvas().Pixels(20, 15), clWhite);
  EXPECT_EQ(second.Canvas().Pixels(3, 4), clWhite);
  EXPECT_EQ(second.Canvas().Pixels(20, 15), clBlue);
  // Only the two pages drawn were written.
  EXPECT_FALSE(std::filesystem::exists(dir / "page-3.png"));
}

TEST(Printer, AFailedFileStillClosesTheDocument) {
  const zop_test::TempDir temp;
  TPrinter p;
  p.SetPageSize(8, 8, 96);
  // The folders on this path do not exist, so writing a page there fails.
  p.SetOutputFileName((temp.Path() / "no-such-dir" / "x" / "page-%d.png").string());
  p.BeginDoc();
  // The failed write leaves page 1 current, still numbered 1.
  EXPECT_THROW(p.NewPage(), EInOutError);
  EXPECT_TRUE(p.Printing()) << "the page stays current";
  EXPECT_EQ(p.PageNumber(), 1);
  // EndDoc's write of the still-current page fails too, yet the document is closed, and no page
  // counts as printed.
  EXPECT_THROW(p.EndDoc(), EInOutError);
  EXPECT_FALSE(p.Printing());
  EXPECT_EQ(p.PagesPrinted(), 0);
}

}  // namespace
