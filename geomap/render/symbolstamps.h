// Landmark symbols drawn once and then copied. A map shows thousands of
// landmarks, most of them with one or a few symbols; each distinct symbol
// is drawn onto a scratch bitmap and kept as the runs of pixels it set,
// which are copied wherever it appears again: the same pixels, without the
// line stepping of each of its lines.
//
// A stamp is the drawing itself, so it holds exactly when the drawing does
// not depend on where it is made. It is kept only for the symbols built of
// lines and rectangles (their pixels follow from integer steps relative to
// the centre) and only for a pen one pixel wide, solid and copying; where
// the bitmap's edge cuts the symbol, its lines keep the pixels inside, and
// the stamp is cut the same way. Anything else, and a symbol whose two
// trial drawings on different backgrounds and from different canvas states
// disagree, is drawn by DrawLandMarkSymbolOnCanvas.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "geomap/landmarks/landmarkrecords.h"
#include "geomap/render/stampkernels.h"
#include "geomap/render/tilekernels.h"
#include "platform/graphics/canvas.h"

namespace Zop_geomap {

class TSymbolStamps {
 public:
  // Draws `symbol` centred on (x, y) as DrawLandMarkSymbolOnCanvas does,
  // and leaves the canvas's pen colour, brush and pen position as it would.
  void Draw(Zop_platform::TCanvas& canvas, int32_t x, int32_t y, const TSymbolProperties& symbol);

  // Draws symbols[p.Symbol] centred on each place p in order, each on top
  // of those before, and leaves the canvas as drawing them in turn leaves
  // it - when every one of them has a stamp; false, with nothing drawn,
  // otherwise. A place whose Symbol lies outside the table is refused with
  // std::out_of_range. Each distinct symbol is looked up once per call.
  bool DrawAll(Zop_platform::TCanvas& canvas, std::span<const TSymbolProperties> symbols,
               std::span<const TPlacedSymbol> places);

  // The number of symbols kept (a stamp or the finding that none serves).
  size_t Count() const { return FStamps.size(); }

 private:
  // Pixels dx .. dx + length - 1 of row dy (relative to the centre) take
  // colours [first, first + length) of the stamp.
  struct TRun {
    int32_t dy, dx, length, first;
  };
  struct TStamp {
    TSymbolProperties symbol;
    bool usable = false;  // false: the symbol is always drawn
    std::vector<TRun> runs;
    std::vector<Zop_platform::TColor> colors;
    // The runs again as chunks of sixteen pixels, for laying many symbols.
    std::vector<stamp_kernels::TStampChunk> chunks;
    std::vector<uint32_t> rowStart;  // TStampShape::RowStart
    int32_t left = 0, right = 0, top = 0, bottom = 0;  // the offsets the chunks' lanes span
    // The runs again as numbers into the colour table in tile columns, for
    // laying a crowd of symbols; made on first use there.
    enum class TTileForm : uint8_t { NotTried, Made, Refused } tileForm = TTileForm::NotTried;
    std::vector<uint8_t> tileColumns;
    stamp_kernels::TTileStamp tiles;
    // The canvas after the symbol: the pen colour and position (relative to
    // the centre) when the symbol set them, and the brush likewise.
    bool setsPenColor = false, setsPenPos = false, setsBrush = false;
    Zop_platform::TColor penColor = 0, brushColor = 0;
    Zop_platform::TBrushStyle brushStyle = Zop_platform::bsSolid;
    Zop_platform::TPoint penPos{0, 0};
  };

  // Gives `stamp` its tile form unless done before; false when it has none
  // (the colour table is full, or the tile forms would take too much memory).
  bool MakeTileForm(TStamp& stamp);
  // Lays the places through the tile plane; false, with nothing drawn,
  // when a symbol has no tile form or the bitmap is too large for a plane.
  bool DrawAllByTiles(Zop_platform::TBitmap& bitmap, std::span<const TPlacedSymbol> places);
  // Lays the places band by band, straight as pixels.
  void DrawAllByBands(Zop_platform::TBitmap& bitmap, std::span<const TPlacedSymbol> places);

  // The stamp of `symbol`, made on first use; null when the canvas's pen
  // does not allow stamps or no more symbols are kept.
  TStamp* StampOf(const Zop_platform::TCanvas& canvas, const TSymbolProperties& symbol);
  static TStamp Make(const TSymbolProperties& symbol);
  // Whether the stamp may stand for the drawing centred on (x, y).
  static bool Placeable(const TStamp& stamp, int32_t x, int32_t y);
  // The canvas as the symbol of `stamp` centred on (x, y) leaves it.
  static void LeaveCanvas(Zop_platform::TCanvas& canvas, const TStamp& stamp, int32_t x, int32_t y);

  std::vector<TStamp> FStamps;  // reserved once: the stamps never move
  size_t FLast = 0;             // the stamp used last: landmarks in a row mostly share one
  // Scratch of DrawAll, kept between calls: the stamp and the shape of each
  // symbol of the table, once looked up.
  std::vector<TStamp*> FStampOfSymbol;
  std::vector<uint8_t> FUsed;  // whether a place names each symbol of the table
  std::vector<stamp_kernels::TStampShape> FShapes;
  std::vector<std::vector<int64_t>> FOffsets;  // TStampShape::Offsets of each symbol
  // and the places sorted into bands of rows (TBands).
  std::vector<uint32_t> FBandOrder, FBandStart;
  // The colours of the tile forms; number 0 stands for a pixel not set.
  std::vector<Zop_platform::TColor> FPalette{0};
  size_t FTileFormBytes = 0;  // all tile forms together
  std::vector<stamp_kernels::TTileStamp> FTileStamps;  // the tile form of each symbol of the table
  // The tile plane, all zeros between calls (aligned to a cache line
  // within the storage).
  std::vector<uint8_t> FPlaneStorage;
  uint8_t* FPlane = nullptr;
  size_t FPlaneBytes = 0;
};

}  // namespace Zop_geomap
