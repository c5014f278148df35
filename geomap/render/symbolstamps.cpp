// Stamps of landmark symbols.
#include "geomap/render/symbolstamps.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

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
// The rows of a band of DrawAll: a band of a view a thousand pixels wide
// stays in the second-level cache, and most symbols lie within one band
// (each band a symbol reaches costs it a pass with less foreseeable jumps).
constexpr int32_t BandHeight = 64;
// The colour table of the tile forms: one-byte numbers, 0 for no colour.
constexpr size_t MaxTileColours = 256;
// The tile forms of all stamps together (the largest stamp's is 160 KiB),
// and the tile plane (a view of 4096 x 4096 pixels); beyond these the
// symbols are laid as pixels band by band.
constexpr size_t MaxTileFormBytes = size_t{8} << 20;
constexpr int64_t MaxPlaneBytes = int64_t{16} << 20;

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

[[noreturn]] __attribute__((noinline, cold)) void ThrowUnknownSymbol(uint32_t symbol, size_t count) {
  throw std::out_of_range("symbol stamps: a place names symbol " + std::to_string(symbol) + " of " +
                          std::to_string(count));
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
  // The runs of each row in chunks: each chunk starts at the first pixel
  // that no chunk before it holds and takes the set pixels of the sixteen
  // from there.
  using stamp_kernels::ChunkWidth;
  for (size_t i = 0; i < stamp.runs.size();) {
    const int32_t dy = stamp.runs[i].dy;
    stamp_kernels::TStampChunk* chunk = nullptr;
    for (; i < stamp.runs.size() && stamp.runs[i].dy == dy; ++i) {
      const TRun& run = stamp.runs[i];
      for (int32_t j = 0; j < run.length; ++j) {
        const int32_t dx = run.dx + j;
        if (chunk == nullptr || dx >= chunk->Dx + ChunkWidth) {
          chunk = &stamp.chunks.emplace_back();
          std::fill_n(chunk->Colors, ChunkWidth, TColor{0});
          std::fill_n(chunk->Mask, ChunkWidth, 0u);
          std::fill_n(chunk->MaskBits, ChunkWidth / 8, uint8_t{0});
          chunk->Dy = dy;
          chunk->Dx = dx;
        }
        chunk->Colors[dx - chunk->Dx] = stamp.colors[static_cast<size_t>(run.first + j)];
        chunk->Mask[dx - chunk->Dx] = ~0u;
        chunk->MaskBits[(dx - chunk->Dx) / 8] |= static_cast<uint8_t>(1u << ((dx - chunk->Dx) % 8));
      }
    }
  }
  for (size_t i = 0; i < stamp.chunks.size(); ++i) {
    const stamp_kernels::TStampChunk& chunk = stamp.chunks[i];
    stamp.left = i == 0 ? chunk.Dx : std::min(stamp.left, chunk.Dx);
    stamp.right = i == 0 ? chunk.Dx + ChunkWidth - 1 : std::max(stamp.right, chunk.Dx + ChunkWidth - 1);
    stamp.top = i == 0 ? chunk.Dy : std::min(stamp.top, chunk.Dy);
    stamp.bottom = i == 0 ? chunk.Dy : std::max(stamp.bottom, chunk.Dy);
  }
  // The chunks are in rows from the top; rows without one start where the
  // next row does.
  stamp.rowStart.assign(static_cast<size_t>(stamp.bottom - stamp.top) + 2, 0);
  for (size_t r = 0, i = 0; r < stamp.rowStart.size(); ++r) {
    for (; i < stamp.chunks.size() && stamp.chunks[i].Dy < stamp.top + static_cast<int32_t>(r); ++i) {}
    stamp.rowStart[r] = static_cast<uint32_t>(i);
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

TSymbolStamps::TStamp* TSymbolStamps::StampOf(const TCanvas& canvas, const TSymbolProperties& symbol) {
  if (!PenKeepsItsPixels(canvas)) return nullptr;
  if (FLast < FStamps.size() && FStamps[FLast].symbol == symbol) return &FStamps[FLast];
  for (size_t i = 0; i < FStamps.size(); ++i)
    if (FStamps[i].symbol == symbol) return &FStamps[FLast = i];
  if (FStamps.size() == MaxStamps) return nullptr;
  if (FStamps.empty()) FStamps.reserve(MaxStamps);
  FStamps.push_back(Make(symbol));
  return &FStamps[FLast = FStamps.size() - 1];
}

inline bool TSymbolStamps::Placeable(const TStamp& stamp, int32_t x, int32_t y) {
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

bool TSymbolStamps::MakeTileForm(TStamp& stamp) {
  using stamp_kernels::TileSide;
  if (stamp.tileForm != TStamp::TTileForm::NotTried) return stamp.tileForm == TStamp::TTileForm::Made;
  stamp.tileForm = TStamp::TTileForm::Refused;
  // The colour numbers first: all of them or none.
  std::vector<uint8_t> numbers(stamp.colors.size());
  std::vector<TColor> palette = FPalette;
  for (size_t i = 0; i < stamp.colors.size(); ++i) {
    auto at = std::find(palette.begin() + 1, palette.end(), stamp.colors[i]);
    if (at == palette.end()) {
      if (palette.size() == MaxTileColours) return false;
      palette.push_back(stamp.colors[i]);
      at = palette.end() - 1;
    }
    numbers[i] = static_cast<uint8_t>(at - palette.begin());
  }
  stamp_kernels::TTileStamp& tiles = stamp.tiles;
  int32_t right = 0, bottom = 0;
  for (size_t i = 0; i < stamp.runs.size(); ++i) {
    const TRun& run = stamp.runs[i];
    tiles.Left = i == 0 ? run.dx : std::min(tiles.Left, run.dx);
    right = i == 0 ? run.dx + run.length - 1 : std::max(right, run.dx + run.length - 1);
    tiles.Top = i == 0 ? run.dy : std::min(tiles.Top, run.dy);
    bottom = i == 0 ? run.dy : std::max(bottom, run.dy);
  }
  if (stamp.runs.empty()) {
    stamp.tileForm = TStamp::TTileForm::Made;  // nothing to lay
    return true;
  }
  const int32_t width = right - tiles.Left + 1, height = bottom - tiles.Top + 1;
  // Enough tiles for the symbol at any phase.
  tiles.Columns = static_cast<uint32_t>((width + 2 * TileSide - 2) / TileSide);
  tiles.Rows = static_cast<uint32_t>((height + 2 * TileSide - 2) / TileSide);
  tiles.PaddedRows = TileSide * tiles.Rows + stamp_kernels::TilePadAbove;
  const size_t columnBytes = size_t{tiles.PaddedRows} * TileSide;
  const size_t bytes = TileSide * tiles.Columns * columnBytes;
  if (FTileFormBytes + bytes > MaxTileFormBytes) return false;
  stamp.tileColumns.assign(bytes, 0);
  for (int32_t p = 0; p < TileSide; ++p) {
    uint8_t* phase = stamp.tileColumns.data() + static_cast<size_t>(p) * tiles.Columns * columnBytes;
    for (const TRun& run : stamp.runs)
      for (int32_t j = 0; j < run.length; ++j) {
        const int32_t column = run.dx + j - tiles.Left + p;
        const int32_t row = run.dy - tiles.Top + stamp_kernels::TilePadAbove;
        phase[static_cast<size_t>(column / TileSide) * columnBytes + static_cast<size_t>(row) * TileSide +
              static_cast<size_t>(column % TileSide)] = numbers[static_cast<size_t>(run.first + j)];
      }
  }
  tiles.Data = stamp.tileColumns.data();
  FPalette = std::move(palette);
  FTileFormBytes += bytes;
  stamp.tileForm = TStamp::TTileForm::Made;
  return true;
}

bool TSymbolStamps::DrawAllByTiles(TBitmap& bitmap, std::span<const TPlacedSymbol> places) {
  using stamp_kernels::TileSide;
  const int64_t w = bitmap.Width(), h = bitmap.Height();
  const int64_t across = (w + TileSide - 1) / TileSide, down = (h + TileSide - 1) / TileSide;
  const int64_t bytes = across * down * stamp_kernels::TileBytes;
  if (w <= 0 || h <= 0 || bytes > MaxPlaneBytes) return false;
  FTileStamps.resize(FStampOfSymbol.size());
  uint64_t tilesPerPlace = 0;
  for (size_t s = 0; s < FStampOfSymbol.size(); ++s) {
    if (FStampOfSymbol[s] == nullptr) continue;
    if (!MakeTileForm(*FStampOfSymbol[s])) return false;
    FTileStamps[s] = FStampOfSymbol[s]->tiles;
    tilesPerPlace = std::max<uint64_t>(tilesPerPlace, uint64_t{FTileStamps[s].Columns} * FTileStamps[s].Rows);
  }
  // The pass over the plane pays only when the symbols cover it about once
  // or more; fewer are laid as pixels at once.
  if (places.size() * tilesPerPlace < static_cast<uint64_t>(across * down)) return false;
  if (static_cast<size_t>(bytes) > FPlaneBytes) {
    // Zeros, as the plane is between calls.
    FPlaneStorage.assign(static_cast<size_t>(bytes) + stamp_kernels::TileBytes - 1, 0);
    const auto address = reinterpret_cast<uintptr_t>(FPlaneStorage.data());
    FPlane = FPlaneStorage.data() + (-address & (stamp_kernels::TileBytes - 1));
    FPlaneBytes = static_cast<size_t>(bytes);
  }
  const auto tilesAcross = static_cast<int32_t>(across), tilesDown = static_cast<int32_t>(down);
  stamp_kernels::LayTiles(places.data(), places.size(), FTileStamps.data(), FPlane, tilesAcross, tilesDown);
  stamp_kernels::PaintTiles(FPlane, tilesAcross, tilesDown, FPalette.data(), FPalette.size(), bitmap.Bits(),
                            static_cast<int32_t>(w), static_cast<int32_t>(h));
  return true;
}

void TSymbolStamps::DrawAllByBands(TBitmap& bitmap, std::span<const TPlacedSymbol> places) {
  const int64_t w = bitmap.Width(), h = bitmap.Height();
  FShapes.resize(FStampOfSymbol.size());
  FOffsets.resize(FStampOfSymbol.size());
  for (size_t s = 0; s < FStampOfSymbol.size(); ++s) {
    const TStamp* stamp = FStampOfSymbol[s];
    if (stamp == nullptr) continue;
    std::vector<int64_t>& offsets = FOffsets[s];
    offsets.clear();
    for (const stamp_kernels::TStampChunk& chunk : stamp->chunks) offsets.push_back(chunk.Dy * w + chunk.Dx);
    FShapes[s] = {stamp->chunks.data(), stamp->rowStart.data(), offsets.data(),
                  static_cast<uint32_t>(stamp->chunks.size()), stamp->left, stamp->right, stamp->top, stamp->bottom};
  }
  // Each place in every band its stamp reaches inside the bitmap: counted,
  // then listed in order.
  const size_t bands = static_cast<size_t>((std::max<int64_t>(h, 0) + BandHeight - 1) / BandHeight);
  FBandStart.assign(bands + 1, 0);
  const auto bandsOf = [&](const TPlacedSymbol& placed, int64_t& first, int64_t& last) {
    const stamp_kernels::TStampShape& shape = FShapes[placed.Symbol];
    const int64_t top = std::max<int64_t>(placed.Y + int64_t{shape.Top}, 0);
    const int64_t bottom = std::min<int64_t>(placed.Y + int64_t{shape.Bottom}, h - 1);
    const bool shown = shape.Count > 0 && top <= bottom && placed.X + int64_t{shape.Right} >= 0 &&
                       placed.X + int64_t{shape.Left} < w;
    first = top / BandHeight;
    last = shown ? bottom / BandHeight : first - 1;
  };
  int64_t first = 0, last = 0;
  for (const TPlacedSymbol& placed : places) {
    bandsOf(placed, first, last);
    for (int64_t b = first; b <= last; ++b) ++FBandStart[static_cast<size_t>(b) + 1];
  }
  for (size_t b = 0; b < bands; ++b) FBandStart[b + 1] += FBandStart[b];
  FBandOrder.resize(FBandStart[bands]);
  for (size_t k = 0; k < places.size(); ++k) {
    bandsOf(places[k], first, last);
    for (int64_t b = first; b <= last; ++b) FBandOrder[FBandStart[static_cast<size_t>(b)]++] = static_cast<uint32_t>(k);
  }
  // Each start moved on to the next band's: shifted back.
  for (size_t b = bands; b > 0; --b) FBandStart[b] = FBandStart[b - 1];
  FBandStart[0] = 0;
  stamp_kernels::LayStamps(places.data(), {FBandOrder.data(), FBandStart.data(), bands, BandHeight}, FShapes.data(),
                           bitmap.Bits(), static_cast<int32_t>(w), static_cast<int32_t>(h));
}

bool TSymbolStamps::DrawAll(TCanvas& canvas, std::span<const TSymbolProperties> symbols,
                            std::span<const TPlacedSymbol> places) {
  // The symbols named and the extremes of the places in one pass; then each
  // symbol's stamp once.
  FUsed.assign(symbols.size(), 0);
  int32_t minX = 0, maxX = 0, minY = 0, maxY = 0;
  for (size_t k = 0; k < places.size(); ++k) {
    const TPlacedSymbol& placed = places[k];
    if (placed.Symbol >= symbols.size()) ThrowUnknownSymbol(placed.Symbol, symbols.size());
    FUsed[placed.Symbol] = 1;
    minX = k == 0 ? placed.X : std::min(minX, placed.X);
    maxX = k == 0 ? placed.X : std::max(maxX, placed.X);
    minY = k == 0 ? placed.Y : std::min(minY, placed.Y);
    maxY = k == 0 ? placed.Y : std::max(maxY, placed.Y);
  }
  FStampOfSymbol.assign(symbols.size(), nullptr);
  for (size_t s = 0; s < symbols.size(); ++s) {
    if (FUsed[s] == 0) continue;
    TStamp* stamp = FStampOfSymbol[s] = StampOf(canvas, symbols[s]);
    if (stamp == nullptr || !Placeable(*stamp, minX, minY) || !Placeable(*stamp, maxX, maxY)) return false;
  }
  if (places.empty()) return true;
  TBitmap& bitmap = canvas.Bitmap();
  if (!DrawAllByTiles(bitmap, places)) DrawAllByBands(bitmap, places);
  // The canvas as drawing in order leaves it: each part of its state from
  // the last symbol that sets it. A part no symbol sets is not looked for.
  bool penColor = true, penPos = true, brush = true;
  for (const TStamp* stamp : FStampOfSymbol)
    if (stamp != nullptr) {
      penColor = penColor && !stamp->setsPenColor;
      penPos = penPos && !stamp->setsPenPos;
      brush = brush && !stamp->setsBrush;
    }
  for (size_t k = places.size(); k-- > 0 && !(penColor && penPos && brush);) {
    const TStamp& stamp = *FStampOfSymbol[places[k].Symbol];
    if (!penColor && stamp.setsPenColor) canvas.Pen().SetColor(stamp.penColor), penColor = true;
    if (!penPos && stamp.setsPenPos)
      canvas.MoveTo(places[k].X + stamp.penPos.X, places[k].Y + stamp.penPos.Y), penPos = true;
    if (!brush && stamp.setsBrush) {
      canvas.Brush().SetColor(stamp.brushColor);
      canvas.Brush().SetStyle(stamp.brushStyle);
      brush = true;
    }
  }
  return true;
}

}  // namespace Zop_geomap
