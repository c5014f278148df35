// Demo step: the platform canvas draws shapes, pens, text, rotated
// captions, stretched copies and frames into one picture, saved as a PNG.
#include <cmath>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "platform/graphics/canvas.h"
#include "platform/imagefiles/png.h"
#include "support/drawing/drawframe.h"
#include "tools/zopgeo/command.h"

namespace zopgeo_tool {
namespace {

using namespace Zop_platform;
using Zop_zopbase::DrawFrame;

// The canvas size in pixels. RunDemo fills and frames the whole of it.
constexpr int32_t kWidth = 720, kHeight = 520;

// Sets a bold navy 10-point font and a clear brush, then draws the heading. Every section calls it
// first, and each section's own font settings replace it afterwards.
void Heading(TCanvas& c, int32_t x, int32_t y, const std::string& text) {
  c.Font().SetName("DejaVu Sans");
  c.Font().SetSize(10);
  c.Font().SetStyle({fsBold});
  c.Font().SetColor(clNavy);
  c.Brush().SetStyle(bsClear);
  c.TextOut(x, y, text);
}

void Shapes(TCanvas& c) {
  Heading(c, 20, 44, "Shapes");
  c.Pen().SetColor(clBlack);
  c.Brush().SetColor(clYellow);
  c.Rectangle(20, 70, 90, 120);
  c.Brush().SetColor(clAqua);
  c.Ellipse(100, 70, 170, 120);
  // From here the brush is clear, so the red ellipse is drawn as an outline only.
  c.Brush().SetStyle(bsClear);
  c.Pen().SetColor(clRed);
  c.Ellipse(180, 70, 230, 120);  // outline only
  c.Brush().SetColor(clLime);
  c.Pen().SetColor(clGreen);
  std::vector<TPoint> star;
  for (int k = 0; k < 10; ++k) {
    // The ten vertices alternate between radius 28 and radius 12, 36 degrees apart, starting at
    // -90 degrees. So k = 0 gives the top point (270, 69), because y grows downwards.
    const double a = k * 3.14159265358979 / 5 - 3.14159265358979 / 2, r = k % 2 ? 12 : 28;
    star.push_back(Point(270 + static_cast<int32_t>(std::lround(r * std::cos(a))),
                         97 + static_cast<int32_t>(std::lround(r * std::sin(a)))));
  }
  c.Polygon(star);
}

void Pens(TCanvas& c) {
  Heading(c, 20, 140, "Pens");
  const struct { TPenStyle style; const char* name; } styles[] = {
      {psSolid, "solid"}, {psDash, "dash"}, {psDot, "dot"}, {psDashDot, "dash dot"}, {psDashDotDot, "dash dot dot"}};
  int32_t y = 170;
  // Each section sets the font itself; the Heading font is never inherited.
  c.Font().SetName("MS Sans Serif");  // not installed here: the system sans font stands in
  c.Font().SetSize(8);
  c.Font().SetStyle({});
  c.Font().SetColor(clBlack);
  for (const auto& s : styles) {
    c.Pen().SetStyle(s.style);
    c.Pen().SetColor(clBlue);
    c.MoveTo(20, y);
    c.LineTo(200, y);
    // Subtracting half the text height centres each label vertically on its line.
    c.TextOut(210, y - c.TextHeight(s.name) / 2, s.name);
    y += 16;
  }
  c.Pen().SetStyle(psSolid);
  // Two solid lines, 3 and 7 pixels wide, each sloping 10 pixels down and placed 20 pixels apart.
  for (int32_t w : {3, 7}) {
    c.Pen().SetWidth(w);
    c.Pen().SetColor(clMaroon);
    c.MoveTo(20, y + 4);
    c.LineTo(200, y + 14);
    y += 20;
  }
  // The width is reset to 1 so the dotted xor rectangle and later drawing use thin pens.
  c.Pen().SetWidth(1);
  // A rubber band: an exclusive-or rectangle over the shapes above; drawn
  // twice it would vanish.
  c.Pen().SetMode(pmXor);
  c.Pen().SetColor(clWhite);
  c.Pen().SetStyle(psDot);
  c.Brush().SetStyle(bsClear);
  // The rectangle overlaps the shapes row (y 70 to 120), so the xor effect shows against filled
  // shapes.
  c.Rectangle(60, 60, 250, 130);
  // The mode and style are restored so later sections draw normally.
  c.Pen().SetMode(pmCopy);
  c.Pen().SetStyle(psSolid);
}

void Texts(TCanvas& c) {
  Heading(c, 330, 44, "Text");
  const struct { const char* face; int32_t size; TFontStyles style; TColor color; } fonts[] = {
      {"DejaVu Sans", 9, {}, clBlack},
      {"DejaVu Serif", 12, {fsItalic}, clMaroon},
      {"DejaVu Sans", 12, {fsBold, fsUnderline}, clGreen},
      {"DejaVu Sans Mono", 11, {fsStrikeOut}, clPurple},
  };
  int32_t y = 70;
  for (const auto& f : fonts) {
    c.Font().SetName(f.face);
    c.Font().SetSize(f.size);
    c.Font().SetStyle(f.style);
    c.Font().SetColor(f.color);
    c.Brush().SetStyle(bsClear);
    c.TextOut(330, y, std::string(f.face) + " " + std::to_string(f.size) + " pt");
    // Line spacing is the current font's height for "Ag", which has both an ascender and a
    // descender, plus 4 pixels. Larger fonts therefore get more room.
    y += c.TextHeight("Ag") + 4;
  }
  c.Font().SetName("DejaVu Sans");
  c.Font().SetSize(10);
  c.Font().SetStyle({});
  c.Font().SetColor(clBlack);
  c.Brush().SetColor(clYellow);  // opaque background
  c.TextOut(330, y + 4, "Opaque caption: Grüße, 25 °C, 12 €");
}

// Captions round a landmark, rotated through the font's logical description
// as the landmark layer does it.
void RotatedCaptions(TCanvas& c) {
  Heading(c, 330, 210, "Rotated captions");
  const int32_t x = 470, y = 345;
  c.Pen().SetColor(clRed);
  c.MoveTo(x - 6, y);
  c.LineTo(x + 7, y);
  c.MoveTo(x, y - 6);
  c.LineTo(x, y + 7);
  c.Font().SetName("DejaVu Sans");
  c.Font().SetStyle({});
  c.Font().SetColor(clNavy);
  c.Brush().SetStyle(bsClear);
  for (int32_t direction = 0; direction < 360; direction += 45) {
    // The size is reset each round so the logical font read back is unrotated; the handle left
    // from the previous round is turned.
    c.Font().SetSize(9);  // a plain font again, then turned
    TLogFont lf;
    GetObject(c.Font().Handle(), lf);
    // Escapement and orientation are in tenths of a degree, so 45 degrees becomes 450.
    lf.lfEscapement = lf.lfOrientation = direction * 10;
    lf.lfQuality = ANTIALIASED_QUALITY;
    c.Font().SetHandle(CreateFontIndirect(lf));
    // The two leading spaces keep the text clear of the red cross at the anchor.
    const std::string text = "  caption " + std::to_string(direction) + "°";
    const int32_t h = c.TextHeight(text) / 2;
    // Example: at 0 degrees the text starts at (x, y - h), half its height above the anchor. At 90
    // degrees it starts at (x - h, y).
    const double phi = direction * 3.14159265358979 / 180;
    // Vertically centred on the anchor, in the caption's own frame.
    c.TextOut(x + static_cast<int32_t>(std::lround(-h * std::sin(phi))),
              y + static_cast<int32_t>(std::lround(-h * std::cos(phi))), text);
  }
}

void Stretching(TCanvas& c) {
  Heading(c, 20, 300, "Stretching");
  TBitmap tile(24, 24);
  for (int32_t j = 0; j < 24; ++j)
    for (int32_t i = 0; i < 24; ++i)
      tile.ScanLine(j)[i] = ((i / 3 + j / 3) % 2) ? RGB(static_cast<uint8_t>(i * 10), 40, static_cast<uint8_t>(240 - j * 10)) : clWhite;
  // An unscaled 24 x 24 copy, for comparison with the stretched ones.
  c.Draw(20, 330, tile);
  c.SetStretchBltMode(COLORONCOLOR);
  c.StretchDraw(Rect(60, 330, 156, 426), tile);  // 4 x, nearest pixel
  c.SetStretchBltMode(HALFTONE);
  // A 12 x 12 target rectangle, half the tile's size.
  c.StretchDraw(Rect(170, 330, 182, 342), tile);  // 1/2, averaged
  c.StretchDraw(Rect(170, 350, 266, 446), tile);  // 4 x, averaged
  c.Font().SetName("DejaVu Sans");
  c.Font().SetSize(7);
  c.Font().SetStyle({});
  c.Font().SetColor(clBlack);
  c.Brush().SetStyle(bsClear);
  c.TextOut(60, 430, "COLORONCOLOR x4");
  c.TextOut(170, 448, "HALFTONE x4, x1/2");
}

void Frames(TCanvas& c) {
  Heading(c, 20, 470, "Frames");
  const char* names[] = {"none", "lowered", "raised", "embossed", "engraved", "simple", "double"};
  c.Font().SetName("DejaVu Sans");
  c.Font().SetSize(7);
  c.Font().SetStyle({});
  c.Font().SetColor(clBlack);
  // Covers every frame style from 0 up to fsDouble. names needs one entry per style, seven here.
  for (int s = 0; s <= Zop_zopbase::fsDouble; ++s) {
    const int32_t x = 90 + s * 88, y = 462;
    DrawFrame(c, static_cast<Zop_zopbase::TFrameStyle>(s), x, y, x + 80, y + 36, clWhite, clSilver, clGray, clBlack, clNavy);
    c.Brush().SetStyle(bsClear);
    // Each frame is 80 pixels wide, so x + 40 is its centre and the label is centred on it.
    c.TextOut(x + 40 - c.TextWidth(names[s]) / 2, y + 12, names[s]);
  }
}

int RunDemo(const std::string& workDir) {
  TBitmap bmp(kWidth, kHeight);
  TCanvas& c = bmp.Canvas();
  c.Brush().SetColor(clBtnFace);
  c.FillRect(Rect(0, 0, kWidth, kHeight));
  c.Font().SetName("DejaVu Sans");
  c.Font().SetSize(14);
  c.Font().SetStyle({fsBold});
  c.Brush().SetStyle(bsClear);
  c.TextOut(20, 10, "Canvas of the platform layer");
  Shapes(c);
  Pens(c);
  Texts(c);
  RotatedCaptions(c);
  Stretching(c);
  Frames(c);
  // The outer frame is drawn last so nothing covers it. It ends at kWidth - 1 and kHeight - 1 to
  // stay inside the bitmap.
  DrawFrame(c, Zop_zopbase::fsLowered, 0, 0, kWidth - 1, kHeight - 1, clWhite, clSilver, clGray, clBlack, clBlack);

  const std::string file = (std::filesystem::path(workDir) / "canvas.png").string();
  SaveBitmapToPng(bmp, file);
  std::cout << "drew shapes, pens, text, rotated captions, stretched copies and frames on a " << kWidth << " x "
            << kHeight << " canvas\nwrote " << file << "\n";
  return 0;
}

// Registers RunDemo under its title with the demo list.
const ZopDemoRegistration demo{{200, "Platform canvas: shapes, text, rotated captions, stretching", RunDemo}};

}  // namespace
}  // namespace zopgeo_tool
