// Stamps of landmark symbols.
#include "geomap/landmarks/symbolstamps.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "geomap/landmarks/symbols.h"

namespace Zop_geomap {

using Zop_platform::TBitmap;
using Zop_platform::TCanvas;
using Zop_platform::TColor;
using Zop_platform::TPoint;

namespace {

// Symbols larger than this are drawn each time: rare, and their scratch
// bitmap would cost more than it saves.
constexpr int64_t MaxStampReach = 64;
// Stamps kept at most; a map with more distinct symbols draws the rest.
constexpr size_t MaxStamps = 256;

// The kinds drawn only with lines and rectangles, for the given transparency.
bool DrawnByLinesAndRectangles(const TSymbolProperties& symbol) {
  switch (symbol.Kind) {
    case lmPlus:
    case lmSquare:
    case lmCrossBox:
    case lmCross:
      return true;
    case lmTriangle:
    case lmArrowFrom:
    case lmArrowTo:
    case lmSpade:
      return symbol.Transparent;  // opaque ones fill a polygon
    default:
      return false;  // circles, user-defined and unknown kinds
  }
}

// Whether the canvas's pen draws the same pixels wherever it draws.
bool PenKeepsItsPixels(const TCanvas& canvas) {
  const Zop_platform::TPen& pen = canvas.Pen();
  return pen.Width() <= 1 && (pen.Style() == Zop_platform::psSolid || pen.Style() == Zop_platform::psInsideFrame) &&
         pen.Mode() == Zop_platform::pmCopy;
}

// One trial drawing: the symbol centred on a scratch bitmap filled with
// `background`, started from the given canvas state.
struct TTrial {
  TBitmap bitmap;
  TColor penColor, brushColor;
  Zop_platform::TBrushStyle brushStyle;
  TPoint penPos;

  TTrial(const TSymbolProperties& symbol, int32_t reach, TColor background, TColor pen, TColor brush,
         Zop_platform::TBrushStyle style, TPoint pos)
      : bitmap(2 * reach + 1, 2 * reach + 1) {
    for (int32_t y = 0; y < bitmap.Height(); ++y) std::fill_n(bitmap.ScanLine(y), bitmap.Width(), background);
    TCanvas canvas(bitmap);
    canvas.Pen().SetColor(pen);
    canvas.Brush().SetColor(brush);
    canvas.Brush().SetStyle(style);
    canvas.MoveTo(pos.X, pos.Y);
    DrawLandMarkSymbolOnCanvas(canvas, reach, reach, symbol);
    penColor = canvas.Pen().Color();
    brushColor = canvas.Brush().Color();
    brushStyle = canvas.Brush().Style();
    penPos = canvas.PenPos();
  }
};

// Copies n pixels. The runs of a symbol are short (a halo's is five
// pixels): four at a time, the last four overlapping the ones before,
// instead of a call of memmove for each.
inline void CopyRun(const TColor* from, TColor* to, int32_t n) {
  if (n < 4) {
    for (int32_t i = 0; i < n; ++i) to[i] = from[i];
    return;
  }
  TColor block[4];
  for (int32_t i = 0; i + 4 < n; i += 4) {
    std::memcpy(block, from + i, sizeof block);
    std::memcpy(to + i, block, sizeof block);
  }
  std::memcpy(block, from + n - 4, sizeof block);
  std::memcpy(to + n - 4, block, sizeof block);
}

}  // namespace

TSymbolStamps::TStamp TSymbolStamps::Make(const TSymbolProperties& symbol) {
  TStamp stamp;
  stamp.symbol = symbol;
  // Every line of these kinds ends within Size + Length + 2 of the centre;
  // one more pixel of margin shows whether anything reached the edge.
  const int64_t reach = std::abs(int64_t{symbol.Size}) + std::abs(int64_t{symbol.Length}) + 3;
  if (!DrawnByLinesAndRectangles(symbol) || reach > MaxStampReach) return stamp;
  const auto r = static_cast<int32_t>(reach);
  // Two trials that differ in everything the symbol might leave as it
  // found it: background, pen colour, brush and pen position.
  const TTrial a(symbol, r, 0x000000, 0x000000, 0x000000, Zop_platform::bsClear, {0, 0});
  const TTrial b(symbol, r, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, Zop_platform::bsSolid, {1, 2});
  for (int32_t y = 0; y < a.bitmap.Height(); ++y) {
    const TColor* rowA = a.bitmap.ScanLine(y);
    const TColor* rowB = b.bitmap.ScanLine(y);
    for (int32_t x = 0; x < a.bitmap.Width();) {
      const bool untouched = rowA[x] == 0x000000 && rowB[x] == 0xFFFFFF;
      if (untouched) {
        ++x;
        continue;
      }
      // A pixel that depends on the background or the starting state, or
      // one at the edge (the drawing may have been cut): no stamp.
      if (rowA[x] != rowB[x] || x == 0 || y == 0 || x == a.bitmap.Width() - 1 || y == a.bitmap.Height() - 1)
        return stamp;
      TRun run{y - r, x - r, 0, static_cast<int32_t>(stamp.colors.size())};
      for (; x < a.bitmap.Width() && rowA[x] == rowB[x] && !(rowA[x] == 0x000000 && rowB[x] == 0xFFFFFF); ++x) {
        stamp.colors.push_back(rowA[x]);
        ++run.length;
      }
      stamp.runs.push_back(run);
    }
  }
  // The rows as bit masks, for drawing from the last symbol to the first;
  // a 64-bit word read from the byte of a row's first pixel holds 57 of them.
  stamp.inRows = true;
  for (size_t i = 0; i < stamp.runs.size();) {
    const TRun& head = stamp.runs[i];
    TRow row{head.dy, head.dx, 0, static_cast<int32_t>(stamp.rowColors.size())};
    for (; i < stamp.runs.size() && stamp.runs[i].dy == head.dy; ++i) {
      const TRun& run = stamp.runs[i];
      const int32_t offset = run.dx - head.dx;
      if (offset + run.length > 57) {
        stamp.rows.clear();
        stamp.inRows = false;
        break;
      }
      stamp.rowColors.resize(static_cast<size_t>(row.first + offset + run.length), 0);
      for (int32_t j = 0; j < run.length; ++j) {
        row.mask |= uint64_t{1} << (offset + j);
        stamp.rowColors[static_cast<size_t>(row.first + offset + j)] = stamp.colors[static_cast<size_t>(run.first + j)];
      }
    }
    if (!stamp.inRows) break;
    stamp.rows.push_back(row);
    stamp.left = std::min(stamp.left, row.dx);
    stamp.right = std::max(stamp.right, row.dx + 63 - std::countl_zero(row.mask));
    stamp.top = std::min(stamp.top, row.dy);
    stamp.bottom = std::max(stamp.bottom, row.dy);
  }
  // The state left behind: set by the symbol when both trials end alike,
  // kept from before when each ends as it began; anything else is refused.
  const auto settles = [](auto endA, auto endB, auto startA, auto startB, bool& sets) {
    sets = endA == endB;
    return sets || (endA == startA && endB == startB);
  };
  const TPoint posA{a.penPos.X - r, a.penPos.Y - r}, posB{b.penPos.X - r, b.penPos.Y - r};
  bool brushColorSet = false, brushStyleSet = false;
  if (!settles(a.penColor, b.penColor, TColor{0x000000}, TColor{0xFFFFFF}, stamp.setsPenColor) ||
      !settles(posA, posB, TPoint{-r, -r}, TPoint{1 - r, 2 - r}, stamp.setsPenPos) ||
      !settles(a.brushColor, b.brushColor, TColor{0x000000}, TColor{0xFFFFFF}, brushColorSet) ||
      !settles(a.brushStyle, b.brushStyle, Zop_platform::bsClear, Zop_platform::bsSolid, brushStyleSet) ||
      brushColorSet != brushStyleSet)
    return stamp;
  stamp.setsBrush = brushColorSet;
  stamp.penColor = a.penColor;
  stamp.penPos = posA;
  stamp.brushColor = a.brushColor;
  stamp.brushStyle = a.brushStyle;
  stamp.usable = true;
  return stamp;
}

const TSymbolStamps::TStamp* TSymbolStamps::StampOf(const TCanvas& canvas, const TSymbolProperties& symbol) {
  if (!PenKeepsItsPixels(canvas)) return nullptr;
  if (FLast < FStamps.size() && FStamps[FLast].symbol == symbol) return &FStamps[FLast];
  for (size_t i = 0; i < FStamps.size(); ++i)
    if (FStamps[i].symbol == symbol) return &FStamps[FLast = i];
  if (FStamps.size() == MaxStamps) return nullptr;
  if (FStamps.empty()) FStamps.reserve(MaxStamps);
  FStamps.push_back(Make(symbol));
  return &FStamps[FLast = FStamps.size() - 1];
}

bool TSymbolStamps::Placeable(const TStamp& stamp, int32_t x, int32_t y) {
  // Far from the ends of the coordinate range, where no position of the
  // drawing saturates; lines and rectangles cut by the bitmap's edge keep
  // the pixels they have inside it, so the stamp is cut there likewise.
  constexpr int32_t Far = 1 << 28;
  return stamp.usable && x > -Far && x < Far && y > -Far && y < Far;
}

void TSymbolStamps::LeaveCanvas(TCanvas& canvas, const TStamp& stamp, int32_t x, int32_t y) {
  if (stamp.setsPenColor) canvas.Pen().SetColor(stamp.penColor);
  if (stamp.setsPenPos) canvas.MoveTo(x + stamp.penPos.X, y + stamp.penPos.Y);
  if (stamp.setsBrush) {
    canvas.Brush().SetColor(stamp.brushColor);
    canvas.Brush().SetStyle(stamp.brushStyle);
  }
}

void TSymbolStamps::Draw(TCanvas& canvas, int32_t x, int32_t y, const TSymbolProperties& symbol) {
  TBitmap& bitmap = canvas.Bitmap();
  const TStamp* stamp = StampOf(canvas, symbol);
  if (stamp == nullptr || !Placeable(*stamp, x, y)) {
    DrawLandMarkSymbolOnCanvas(canvas, x, y, symbol);
    return;
  }
  const int64_t w = bitmap.Width(), h = bitmap.Height();
  const TColor* colors = stamp->colors.data();
  for (const TRun& run : stamp->runs) {
    const int64_t py = int64_t{y} + run.dy;
    if (py < 0 || py >= h) continue;
    int64_t left = int64_t{x} + run.dx, skip = 0;
    if (left < 0) skip = -left, left = 0;
    const int64_t length = std::min<int64_t>(run.length - skip, w - left);
    if (length > 0)
      CopyRun(colors + run.first + skip, bitmap.ScanLine(static_cast<int32_t>(py)) + left, static_cast<int32_t>(length));
  }
  LeaveCanvas(canvas, *stamp, x, y);
}

bool TSymbolStamps::DrawAll(TCanvas& canvas, const std::vector<TPlacedSymbol>& symbols) {
  TBitmap& bitmap = canvas.Bitmap();
  FOrder.clear();
  for (const TPlacedSymbol& placed : symbols) {
    const TStamp* stamp = StampOf(canvas, *placed.Symbol);
    if (stamp == nullptr || !stamp->inRows || !Placeable(*stamp, placed.X, placed.Y)) return false;
    FOrder.push_back(stamp);
  }
  if (symbols.empty()) return true;
  const int64_t w = bitmap.Width(), h = bitmap.Height();
  // Eight spare bytes at the end of each row: the bits of a row of a stamp
  // are read and written as one 64-bit word from the byte of its first bit.
  const size_t coverStride = (static_cast<size_t>(w) + 7) / 8 + 8;
  FCover.assign(coverStride * static_cast<size_t>(h), 0);
  // A row's fresh pixels: those of `mask` that the cover word at coverAt,
  // read from bit `shift`, does not hold yet; they are marked and written.
  const auto layRow = [](uint8_t* coverAt, unsigned shift, uint64_t mask, TColor* pixels, const TColor* colors) {
    uint64_t cover = 0;
    std::memcpy(&cover, coverAt, sizeof cover);
    uint64_t fresh = mask & ~(cover >> shift);
    if (fresh == 0) return;
    cover |= mask << shift;
    std::memcpy(coverAt, &cover, sizeof cover);
    for (; fresh != 0; fresh &= fresh - 1) {
      const int i = std::countr_zero(fresh);
      pixels[i] = colors[i];
    }
  };
  for (size_t k = symbols.size(); k-- > 0;) {
    const TStamp& stamp = *FOrder[k];
    const int64_t x = symbols[k].X, y = symbols[k].Y;
    if (x + stamp.left >= 0 && x + stamp.right < w && y + stamp.top >= 0 && y + stamp.bottom < h) {
      // Wholly inside: no row is cut.
      uint8_t* coverCentre = FCover.data() + static_cast<size_t>(y) * coverStride;
      TColor* pixelCentre = bitmap.ScanLine(static_cast<int32_t>(y));
      const TColor* colors = stamp.rowColors.data();
      for (const TRow& row : stamp.rows) {
        const auto bit = static_cast<size_t>(x + row.dx);
        layRow(coverCentre + row.dy * static_cast<ptrdiff_t>(coverStride) + bit / 8, bit % 8, row.mask,
               pixelCentre + row.dy * w + static_cast<ptrdiff_t>(bit), colors + row.first);
      }
      continue;
    }
    for (const TRow& row : stamp.rows) {
      const int64_t py = y + row.dy;
      if (py < 0 || py >= h) continue;
      // The row's pixels cut to the bitmap.
      int64_t left = x + row.dx;
      uint64_t mask = row.mask;
      const TColor* rowColors = stamp.rowColors.data() + row.first;
      if (left < 0) {
        if (left <= -64) continue;
        mask >>= -left;
        rowColors -= left;
        left = 0;
      }
      if (w - left < 64) mask &= w - left <= 0 ? 0 : (uint64_t{1} << (w - left)) - 1;
      const auto bit = static_cast<size_t>(left);
      layRow(FCover.data() + static_cast<size_t>(py) * coverStride + bit / 8, bit % 8, mask,
             bitmap.ScanLine(static_cast<int32_t>(py)) + bit, rowColors);
    }
  }
  // The canvas as drawing in order leaves it: each part of its state from
  // the last symbol that sets it.
  bool penColor = false, penPos = false, brush = false;
  for (size_t k = symbols.size(); k-- > 0 && !(penColor && penPos && brush);) {
    const TStamp& stamp = *FOrder[k];
    if (!penColor && stamp.setsPenColor) canvas.Pen().SetColor(stamp.penColor), penColor = true;
    if (!penPos && stamp.setsPenPos)
      canvas.MoveTo(symbols[k].X + stamp.penPos.X, symbols[k].Y + stamp.penPos.Y), penPos = true;
    if (!brush && stamp.setsBrush) {
      canvas.Brush().SetColor(stamp.brushColor);
      canvas.Brush().SetStyle(stamp.brushStyle);
      brush = true;
    }
  }
  return true;
}

}  // namespace Zop_geomap
