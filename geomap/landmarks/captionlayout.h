// Captions placed so that none collides with another: each landmark's
// caption tries a few positions around its symbol, its own offset first,
// and takes the first one that covers no caption placed before it and no
// other landmark's drawn symbol. Landmarks are taken in order of
// importance, which comes from their class (a table the caller may set),
// ties in list order; a caption that finds no place is left out.
//
// The layout works on plain boxes and knows nothing of canvases or fonts.
// Its anchors are given in a frame that a pan only shifts (map-image
// pixels times the magnification, unrounded), so the layout of a scene
// depends on the zoom and not on the pan: while the map pans, every
// caption keeps its position next to its symbol. The view decides only
// which of the placed captions are drawn (those wholly inside it).
//
// Rounding a shifted anchor to a pixel moves it by at most half a pixel,
// so two boxes of the frame drawn at their pixels may come one pixel
// closer than they were; boxes are kept at least Clearance apart, which
// is never less than one pixel, so that drawn boxes never touch.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace Zop_geomap {

// A box of pixels x0 <= x < x1, y0 <= y < y1, relative to an anchor or in
// a picture; empty when x0 >= x1 or y0 >= y1.
struct TLayoutBox {
  int32_t X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
  bool Empty() const { return X0 >= X1 || Y0 >= Y1; }
  bool operator==(const TLayoutBox&) const = default;
};

// The box `b` (relative to an anchor) at the anchor (x, y); saturates to
// the 32-bit range.
TLayoutBox BoxAt(const TLayoutBox& b, int64_t x, int64_t y);
// Whether two boxes share a pixel (empty boxes share none).
bool BoxesIntersect(const TLayoutBox& a, const TLayoutBox& b);
// Whether `inner` is not empty and lies wholly inside `outer`.
bool BoxInside(const TLayoutBox& inner, const TLayoutBox& outer);

// How the landmark layer places captions: where each landmark's own
// offset puts it, over whatever lies there (the default), or decluttered.
enum TCaptionLayoutMode : uint8_t { clmOwnOffset = 0, clmDeclutter = 1 };

// The importance of each class, as a rank: 0 the most important. The
// default ranks class 0 first, then 1, 2 and so on up to 255.
using TClassImportance = std::array<uint8_t, 256>;
TClassImportance DefaultClassImportance();
// The ranks of a table of classes named from the most important down; the
// classes it does not name follow in ascending order, and a class named
// twice counts where it is named first.
TClassImportance ClassImportanceOfOrder(std::span<const uint8_t> order);
// The classes from the most important down (the inverse of the ranks).
std::vector<uint8_t> ClassOrderOfImportance(const TClassImportance& importance);

// The positions a caption tries, in this order: its own offset, right of
// the symbol (centred across), upper right, lower right, left, upper
// left, lower left, above (centred along), below.
inline constexpr int CaptionCandidates = 9;
inline constexpr int8_t NoCandidate = -1;
// The space between a symbol and a caption placed beside it, pixels.
inline constexpr int32_t CandidateSpacing = 2;

// The box of candidate k (0 .. CaptionCandidates - 1) of a caption whose
// box at its own offset is `own`, beside the symbol box `symbol` (both
// relative to the anchor; an empty symbol counts as the anchor's pixel).
TLayoutBox CandidateBox(const TLayoutBox& own, const TLayoutBox& symbol, int k);

// One landmark of the scene.
struct TCaptionSite {
  double X = 0.0, Y = 0.0;  // the anchor in the layout's frame (see above)
  TLayoutBox Symbol;        // the symbol's pixels, relative to the anchor; empty: none drawn
  TLayoutBox Caption;       // the caption at its own offset, relative to the anchor; empty: no caption
  uint8_t Class = 0;
};

struct TCaptionLayoutOptions {
  TClassImportance Importance = DefaultClassImportance();
  // True: every landmark shows its symbol, and captions keep clear of all
  // of them. False: a landmark is shown only with its caption (or when it
  // has none), and only where no caption placed before covers its symbol.
  bool UncaptionedSymbols = true;
  // The least space between two captions and between a caption and
  // another landmark's symbol, pixels; values below 1 count as 1.
  int32_t Clearance = 1;
};

// What the layout gives each landmark.
struct TCaptionPlacement {
  int8_t Candidate = NoCandidate;  // the position of its caption, or NoCandidate
  bool Shown = false;              // whether its symbol is drawn
};

// The layout, with its scratch kept from one call to the next.
class TCaptionLayouter {
 public:
  // The placement of each site, in the order of `sites` (list order).
  // The same sites and options always give the same placements.
  void Layout(std::span<const TCaptionSite> sites, const TCaptionLayoutOptions& options,
              std::vector<TCaptionPlacement>& placements);

 private:
  // The boxes placed so far, by cells of a uniform grid over the frame: a
  // box is entered in every cell it reaches; each cell is a chain of
  // entries through Next.
  struct TEntry {
    double X0, Y0, X1, Y1;
    uint32_t Owner;
    bool Caption;  // else a symbol
    int32_t Next;
  };
  void StartGrid(std::span<const TCaptionSite> sites);
  void Insert(double x0, double y0, double x1, double y1, uint32_t owner, bool caption);
  // Whether a box placed so far (a caption only, when `captionsOnly`),
  // other than those of `owner`, comes closer than `clearance` to the box.
  bool Blocked(double x0, double y0, double x1, double y1, double clearance, uint32_t owner,
               bool captionsOnly) const;
  void CellRange(double lo, double hi, double origin, int64_t cells, int64_t& first, int64_t& last) const;

  double FOriginX = 0, FOriginY = 0, FCell = 1;
  int64_t FCellsX = 1, FCellsY = 1;
  std::vector<int32_t> FHeads;
  std::vector<TEntry> FEntries;
  std::vector<uint32_t> FOrder, FStart;

  // Where every symbol shows, the pixels of the frame that some symbol
  // surely covers, counted: a summed-area table over the whole pixels
  // inside the symbols' boxes. A box whose whole pixels hold a covered
  // one (beyond those of its own symbol) surely meets a symbol, which
  // spares the grid the test where towns crowd; the grid decides the rest.
  void StartCover(std::span<const TCaptionSite> sites);
  bool SurelyOnSymbol(double x0, double y0, double x1, double y1, const TCaptionSite& own) const;
  // The count over the whole pixels of [x0, x1) x [y0, y1), clipped.
  int64_t CoverSum(double x0, double y0, double x1, double y1) const;
  int64_t FCoverX = 0, FCoverY = 0, FCoverW = 0, FCoverH = 0;  // the table's pixels (empty: none)
  std::vector<int32_t> FCover;  // (FCoverW + 1) x (FCoverH + 1)
  // Frames of more pixels than this get no table.
  static constexpr int64_t MaxCoverPixels = int64_t{1} << 22;
};

// How a landmark layer lays out its captions (the map control's
// properties LMCaptionLayout, LMClassOrder and LMUncaptionedSymbols).
struct TCaptionLayoutSettings {
  TCaptionLayoutMode Mode = clmOwnOffset;
  TClassImportance Importance = DefaultClassImportance();
  bool UncaptionedSymbols = true;
  bool operator==(const TCaptionLayoutSettings&) const = default;
};

// A caption a render drew: its landmark (1-based) and the box of its text
// in the pixels of the picture rendered.
struct TPlacedCaption {
  int32_t LandMark = 0;
  TLayoutBox Box;
};

}  // namespace Zop_geomap
