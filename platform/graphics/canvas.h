// TCanvas: the drawing surface of a TBitmap, with its pen, brush and font.
//
// Pixel rules (every primitive is aliased and pixel-exact):
// - LineTo paints from the pen position towards the target and leaves the
//   target pixel unpainted, so a closed polyline paints every vertex once.
// - Rectangle, Ellipse and FillRect cover Left..Right-1 by Top..Bottom-1:
//   the right and bottom edges are outside the shape.
// - Everything is clipped to the bitmap; coordinates may lie anywhere in the
//   32-bit range.
// - The pen mode applies to lines, outlines and shape fills; FillRect, text
//   and block copies ignore it.
// - Dashed and dotted styles apply to one-pixel pens (wider pens draw solid);
//   the dash pattern runs on across consecutive LineTo calls and restarts at
//   MoveTo and at every shape (round an ellipse it follows the rows).
// - A one-pixel pen paints each pixel of a shape's outline once, so an
//   exclusive-or shape drawn twice leaves the surface as it was. Wider pens
//   draw a band of their width centred on the outline (lines get round
//   ends); the bands of a polygon's sides overlap at its corners.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/geometry.h"

namespace Zop_platform {

// ---------------------------------------------------------------- pen

enum TPenStyle : uint8_t { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };

// How a pen (and a shape's fill) combines with the pixel below: D is the
// pixel, P the pen colour.
enum TPenMode : uint8_t {
  pmBlack,    // 0
  pmWhite,    // $FFFFFF
  pmNop,      // D
  pmNot,      // not D
  pmCopy,     // P
  pmNotCopy,  // not P
  pmMerge,    // P or D
  pmMask,     // P and D
  pmXor,      // P xor D
  pmNotXor,   // not (P xor D)
};

class TPen {
 public:
  TColor Color() const { return FColor; }
  void SetColor(TColor c) { FColor = c & 0xFFFFFF; }
  // Widths below 1 count as 1.
  int32_t Width() const { return FWidth; }
  void SetWidth(int32_t w) { FWidth = w < 1 ? 1 : w; }
  TPenStyle Style() const { return FStyle; }
  void SetStyle(TPenStyle s) { FStyle = s; }
  TPenMode Mode() const { return FMode; }
  void SetMode(TPenMode m) { FMode = m; }

 private:
  TColor FColor = clBlack;
  int32_t FWidth = 1;
  TPenStyle FStyle = psSolid;
  TPenMode FMode = pmCopy;
};

// ---------------------------------------------------------------- brush

enum TBrushStyle : uint8_t { bsSolid, bsClear };

class TBrush {
 public:
  TColor Color() const { return FColor; }
  // Setting the colour makes a cleared brush solid again.
  void SetColor(TColor c) {
    FColor = c & 0xFFFFFF;
    FStyle = bsSolid;
  }
  TBrushStyle Style() const { return FStyle; }
  void SetStyle(TBrushStyle s) { FStyle = s; }

 private:
  TColor FColor = clWhite;
  TBrushStyle FStyle = bsSolid;
};

// ---------------------------------------------------------------- font

enum TFontStyle : uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };

// A set of font styles held in one byte: bit n is the style of ordinal n.
class TFontStyles {
 public:
  constexpr TFontStyles() = default;
  constexpr TFontStyles(std::initializer_list<TFontStyle> styles) {
    for (TFontStyle s : styles) Include(s);
  }
  static constexpr TFontStyles FromByte(uint8_t bits) {
    TFontStyles r;
    r.FBits = static_cast<uint8_t>(bits & 0x0F);
    return r;
  }
  constexpr uint8_t ToByte() const { return FBits; }
  constexpr bool Contains(TFontStyle s) const { return (FBits >> s) & 1u; }
  constexpr bool Empty() const { return FBits == 0; }
  constexpr TFontStyles& Include(TFontStyle s) {
    FBits = static_cast<uint8_t>(FBits | (1u << s));
    return *this;
  }
  constexpr TFontStyles& Exclude(TFontStyle s) {
    FBits = static_cast<uint8_t>(FBits & ~(1u << s));
    return *this;
  }
  friend constexpr bool operator==(TFontStyles, TFontStyles) = default;

 private:
  uint8_t FBits = 0;
};
static_assert(sizeof(TFontStyles) == 1, "a font style set is one byte in records");

// Logical description of a font, as GetObject delivers it and
// CreateFontIndirect takes it.
struct TLogFont {
  int32_t lfHeight = 0;        // < 0: character (em) height in pixels; > 0: cell height; 0: default
  int32_t lfWidth = 0;         // ignored: glyphs keep their proportions
  int32_t lfEscapement = 0;    // direction of the baseline, tenths of a degree counter-clockwise
  int32_t lfOrientation = 0;   // glyph rotation; glyphs follow the escapement
  int32_t lfWeight = 400;      // 700 and above is bold
  uint8_t lfItalic = 0;
  uint8_t lfUnderline = 0;
  uint8_t lfStrikeOut = 0;
  uint8_t lfCharSet = 1;       // DEFAULT_CHARSET
  uint8_t lfOutPrecision = 0;
  uint8_t lfClipPrecision = 0;
  uint8_t lfQuality = 0;       // 3 (NONANTIALIASED_QUALITY) draws aliased glyphs; others smooth
  uint8_t lfPitchAndFamily = 0;
  std::string lfFaceName;      // UTF-8
};

constexpr int32_t FW_NORMAL = 400, FW_BOLD = 700;
constexpr uint8_t DEFAULT_CHARSET = 1, OUT_DEFAULT_PRECIS = 0, CLIP_DEFAULT_PRECIS = 0,
                  DEFAULT_QUALITY = 0, NONANTIALIASED_QUALITY = 3, ANTIALIASED_QUALITY = 4;

// A font handle: an immutable logical description.
using HFONT = std::shared_ptr<const TLogFont>;
HFONT CreateFontIndirect(const TLogFont& logFont);
// Copies the description of `font` into `logFont`; false for an empty handle.
bool GetObject(const HFONT& font, TLogFont& logFont);

// The font of a canvas. Size is in points at 96 pixels per inch; Height is
// the character height in pixels, negative as in the logical description.
// The escapement belongs to the font's handle: assigning a handle (SetHandle)
// or SetEscapement rotates the text, and setting the name, size, height or
// style makes a plain, unrotated font again, so that a caption written after
// a rotated one comes out level unless it is rotated itself.
class TFont {
 public:
  static constexpr int32_t PixelsPerInch = 96;

  const std::string& Name() const { return FName; }
  void SetName(const std::string& name);
  int32_t Size() const;
  void SetSize(int32_t points);
  int32_t Height() const { return FHeight; }
  void SetHeight(int32_t pixels);
  TFontStyles Style() const { return FStyle; }
  void SetStyle(TFontStyles s);
  TColor Color() const { return FColor; }
  void SetColor(TColor c) { FColor = c & 0xFFFFFF; }
  int32_t Escapement() const { return FEscapement; }
  void SetEscapement(int32_t tenthsOfDegree);
  uint8_t Quality() const { return FQuality; }
  void SetQuality(uint8_t q) { FQuality = q; }

  HFONT Handle() const;
  // Takes name, height, style, escapement and quality from the handle; an
  // empty handle is ignored.
  void SetHandle(const HFONT& font);

 private:
  std::string FName = "MS Sans Serif";
  int32_t FHeight = -11;  // 8 points
  TFontStyles FStyle;
  TColor FColor = clBlack;
  int32_t FEscapement = 0;
  uint8_t FQuality = DEFAULT_QUALITY;
};

// ---------------------------------------------------------------- copying

// Raster operations of block copies (canvas CopyMode, StretchBlt).
constexpr uint32_t SRCCOPY = 0x00CC0020, SRCPAINT = 0x00EE0086, SRCAND = 0x008800C6,
                   SRCINVERT = 0x00660046, NOTSRCCOPY = 0x00330008, DSTINVERT = 0x00550009,
                   BLACKNESS = 0x00000042, WHITENESS = 0x00FF0062;
constexpr uint32_t cmSrcCopy = SRCCOPY, cmSrcPaint = SRCPAINT, cmSrcAnd = SRCAND,
                   cmSrcInvert = SRCINVERT, cmNotSrcCopy = NOTSRCCOPY, cmDstInvert = DSTINVERT,
                   cmBlackness = BLACKNESS, cmWhiteness = WHITENESS;

// Stretch modes: COLORONCOLOR takes for each destination pixel the source
// pixel under its centre; HALFTONE gives each destination pixel the average
// of the source area it covers (a box filter, both when shrinking and when
// enlarging).
constexpr int32_t BLACKONWHITE = 1, WHITEONBLACK = 2, COLORONCOLOR = 3, HALFTONE = 4;

// ---------------------------------------------------------------- canvas

class TCanvas;
using HDC = TCanvas*;

class TCanvas {
 public:
  // A canvas draws on `bitmap`, which must outlive it (TBitmap owns one).
  explicit TCanvas(TBitmap& bitmap);
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  TBitmap& Bitmap() { return *FBitmap; }
  const TBitmap& Bitmap() const { return *FBitmap; }
  HDC Handle() { return this; }

  TPen& Pen() { return FPen; }
  const TPen& Pen() const { return FPen; }
  TBrush& Brush() { return FBrush; }
  const TBrush& Brush() const { return FBrush; }
  TFont& Font() { return FFont; }
  const TFont& Font() const { return FFont; }
  uint32_t CopyMode() const { return FCopyMode; }
  void SetCopyMode(uint32_t rop) { FCopyMode = rop; }

  // Lines.
  TPoint PenPos() const { return FPenPos; }
  void SetPenPos(TPoint p) { MoveTo(p.X, p.Y); }
  void MoveTo(int32_t x, int32_t y);
  void LineTo(int32_t x, int32_t y);
  // Lines through the points in turn (the last point unpainted); the pen
  // position is left as it was.
  void Polyline(const std::vector<TPoint>& points);

  // Shapes: outlined with the pen, filled with the brush (unless clear).
  // With a clear pen the brush fills the whole box Left..Right-1.
  void Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
  void Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  void Ellipse(const TRect& r) { Ellipse(r.Left, r.Top, r.Right, r.Bottom); }
  // Filled by the even-odd rule (pixel centres inside), then outlined as a
  // closed polyline.
  void Polygon(const std::vector<TPoint>& points);
  // Fills with the brush colour (nothing with a clear brush); no pen.
  void FillRect(const TRect& r);
  // A one-pixel outline in the brush colour.
  void FrameRect(const TRect& r);

  // Pixels outside the bitmap read as $FFFFFFFF and ignore writes.
  TColor Pixels(int32_t x, int32_t y) const;
  void SetPixels(int32_t x, int32_t y, TColor c);

  // Text (UTF-8). (x, y) is the top-left corner of the text's cell in its
  // own frame, which the font's escapement turns counter-clockwise about
  // that corner. The cell is filled with the brush colour unless the brush
  // is clear. The pen position moves to (x + TextWidth(text), y).
  void TextOut(int32_t x, int32_t y, const std::string& text);
  int32_t TextWidth(const std::string& text);
  int32_t TextHeight(const std::string& text);
  TPoint TextExtent(const std::string& text);

  // Block copies with CopyMode. CopyRect stretches when the sizes differ
  // (stretch mode of this canvas); a rectangle with Right < Left or
  // Bottom < Top mirrors, covering Right..Left-1. Draw copies a bitmap 1:1.
  void CopyRect(const TRect& dest, TCanvas& source, const TRect& src);
  void Draw(int32_t x, int32_t y, const TBitmap& source);
  void StretchDraw(const TRect& dest, const TBitmap& source);

  int32_t StretchBltMode() const { return FStretchMode; }
  // Returns the previous mode; values other than HALFTONE count as
  // COLORONCOLOR.
  int32_t SetStretchBltMode(int32_t mode);

 private:
  friend struct CanvasAccess;
  TBitmap* FBitmap;
  TPen FPen;
  TBrush FBrush;
  TFont FFont;
  TPoint FPenPos;
  uint32_t FCopyMode = cmSrcCopy;
  int32_t FStretchMode = COLORONCOLOR;
  int32_t FDashPhase = 0;  // position in the dash pattern of the current path
};

// The device calls, on canvas handles.
int32_t SetStretchBltMode(HDC dc, int32_t mode);
int32_t GetStretchBltMode(HDC dc);
// Copies the source rectangle (xs, ys, ws, hs) into the destination
// rectangle (xd, yd, wd, hd), stretching by the destination's stretch mode.
// A negative width or height mirrors (the rectangle then runs from x + w to
// x - 1, likewise in y). Source pixels outside the source
// bitmap are not copied: the destination keeps its pixels there. Returns
// false for an empty handle or an unknown raster operation.
bool StretchBlt(HDC dest, int32_t xd, int32_t yd, int32_t wd, int32_t hd, HDC source, int32_t xs,
                int32_t ys, int32_t ws, int32_t hs, uint32_t rop);
bool BitBlt(HDC dest, int32_t xd, int32_t yd, int32_t w, int32_t h, HDC source, int32_t xs,
            int32_t ys, uint32_t rop);
// StretchBlt for a view that shows a picture at positions rather than a
// picture resized whole: the centre of the first destination pixel lies on
// the centre of the first source pixel, and each further destination pixel
// moves ws / wd source pixels on (hs / hd down). HALFTONE then averages
// the source area of a destination pixel's size centred there, so that at
// twice the size every other destination pixel falls between two source
// pixels and takes their mean. COLORONCOLOR picks as StretchBlt does (a
// pick cannot fall between two pixels).
bool StretchBltCentred(HDC dest, int32_t xd, int32_t yd, int32_t wd, int32_t hd, HDC source, int32_t xs,
                       int32_t ys, int32_t ws, int32_t hs, uint32_t rop);

}  // namespace Zop_platform
