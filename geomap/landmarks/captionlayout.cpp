// The decluttered layout of landmark captions.
#include "geomap/landmarks/captionlayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Zop_geomap {

namespace {

// Clamps a 64-bit sum to the int32_t range, so a box moved far off stops at the edge instead of
// wrapping.
int32_t Saturate(int64_t v) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Floor division by 2, for centring boxes of negative coordinates alike.
int64_t Half(int64_t v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); }

// Cells of at least this size, a little more than a small symbol: where
// towns crowd, larger cells made each test wade through many boxes that
// lie near but do not meet (a world of 100 000 towns laid out in 60%
// of the time larger cells of 32 pixels took).
constexpr double MinCell = 8.0;
// No more cells than this many per site.
constexpr double CellsPerSite = 16.0;

}  // namespace

// Moves box b by (x, y): {-3, -3, 3, 3} at (10, 20) gives {7, 17, 13, 23}.
TLayoutBox BoxAt(const TLayoutBox& b, int64_t x, int64_t y) {
  return {Saturate(x + b.X0), Saturate(y + b.Y0), Saturate(x + b.X1), Saturate(y + b.Y1)};
}

bool BoxesIntersect(const TLayoutBox& a, const TLayoutBox& b) {
  // Edges are half-open: boxes that only touch, as a.X1 == b.X0, do not meet, and an empty box
  // meets nothing.
  return !a.Empty() && !b.Empty() && a.X0 < b.X1 && b.X0 < a.X1 && a.Y0 < b.Y1 && b.Y0 < a.Y1;
}

bool BoxInside(const TLayoutBox& inner, const TLayoutBox& outer) {
  return !inner.Empty() && inner.X0 >= outer.X0 && inner.Y0 >= outer.Y0 && inner.X1 <= outer.X1 &&
         inner.Y1 <= outer.Y1;
}

TClassImportance DefaultClassImportance() {
  // Each class's rank is its own number; Layout places lower ranks first.
  TClassImportance ranks{};
  for (size_t c = 0; c < ranks.size(); ++c) ranks[c] = static_cast<uint8_t>(c);
  return ranks;
}

// Classes in `order` take ranks by first appearance, repeats ignored, and the others follow by
// class number: {5, 2, 5} ranks class 5 as 0, class 2 as 1, class 0 as 2.
TClassImportance ClassImportanceOfOrder(std::span<const uint8_t> order) {
  TClassImportance ranks{};
  std::array<bool, 256> named{};
  size_t next = 0;
  for (const uint8_t c : order) {
    if (named[c]) continue;
    named[c] = true;
    ranks[c] = static_cast<uint8_t>(next++);
  }
  for (size_t c = 0; c < ranks.size(); ++c)
    if (!named[c]) ranks[c] = static_cast<uint8_t>(next++);
  return ranks;
}

std::vector<uint8_t> ClassOrderOfImportance(const TClassImportance& importance) {
  // Inverts a ranking, order[r] being the class of rank r; it expects each rank once, as the
  // functions above give.
  std::vector<uint8_t> order(importance.size());
  for (size_t c = 0; c < importance.size(); ++c) order[importance[c]] = static_cast<uint8_t>(c);
  return order;
}

TLayoutBox CandidateBox(const TLayoutBox& own, const TLayoutBox& symbol, int k) {
  // Candidate 0 is the caption box where the site puts it; the others keep its size and move it
  // round the symbol, an empty symbol standing as the pixel {0, 0, 1, 1}.
  if (k == 0) return own;
  const TLayoutBox s = symbol.Empty() ? TLayoutBox{0, 0, 1, 1} : symbol;
  const int64_t w = int64_t{own.X1} - own.X0, h = int64_t{own.Y1} - own.Y0;
  const int64_t midX = Half(int64_t{s.X0} + s.X1), midY = Half(int64_t{s.Y0} + s.Y1);
  const int64_t right = int64_t{s.X1} + CandidateSpacing, left = int64_t{s.X0} - CandidateSpacing - w;
  const int64_t above = int64_t{s.Y0} - CandidateSpacing - h, below = int64_t{s.Y1} + CandidateSpacing;
  int64_t x0 = 0, y0 = 0;
  switch (k) {
    // Candidates 1, 4, 7 and 8 lie right, left, above and below, CandidateSpacing away and
    // centred; 2, 3, 5 and 6 touch a corner with no spacing. Own {0, 0, 40, 10} beside symbol {-3,
    // -3, 3, 3} gives candidate 1 as {3 + CandidateSpacing, -5, 43 + CandidateSpacing, 5}.
    case 1: x0 = right, y0 = midY - Half(h); break;
    case 2: x0 = s.X1, y0 = int64_t{s.Y0} - h; break;
    case 3: x0 = s.X1, y0 = s.Y1; break;
    case 4: x0 = left, y0 = midY - Half(h); break;
    case 5: x0 = int64_t{s.X0} - w, y0 = int64_t{s.Y0} - h; break;
    case 6: x0 = int64_t{s.X0} - w, y0 = s.Y1; break;
    case 7: x0 = midX - Half(w), y0 = above; break;
    default: x0 = midX - Half(w), y0 = below; break;
  }
  return {Saturate(x0), Saturate(y0), Saturate(x0 + w), Saturate(y0 + h)};
}

void TCaptionLayouter::CellRange(double lo, double hi, double origin, int64_t cells, int64_t& first,
                                 int64_t& last) const {
  const auto cell = [&](double v) {
    // Clamping sends parts beyond the grid into its edge cells: with origin 0, cell 10 and 5
    // cells, -7 falls in cell 0 and 73 in cell 4.
    const double c = std::floor((v - origin) / FCell);
    return static_cast<int64_t>(std::clamp(c, 0.0, static_cast<double>(cells - 1)));
  };
  first = cell(lo);
  last = cell(hi);
}

void TCaptionLayouter::StartGrid(std::span<const TCaptionSite> sites) {
  double x0 = std::numeric_limits<double>::max(), y0 = x0;
  double x1 = std::numeric_limits<double>::lowest(), y1 = x1;
  size_t counted = 0;
  for (const TCaptionSite& s : sites) {
    if (!std::isfinite(s.X) || !std::isfinite(s.Y)) continue;
    x0 = std::min(x0, s.X), x1 = std::max(x1, s.X);
    y0 = std::min(y0, s.Y), y1 = std::max(y1, s.Y);
    ++counted;
  }
  // Without finite sites the grid is a single cell at the origin.
  if (counted == 0) x0 = y0 = x1 = y1 = 0.0;
  const double spanX = x1 - x0 + 1.0, spanY = y1 - y0 + 1.0;
  const double sites64 = static_cast<double>(std::max<size_t>(counted, 1));
  // A side of sqrt(area / sites) gives about one site per cell: 100 sites over a 1000-pixel square
  // make cells of about 100 pixels.
  FCell = std::max(MinCell, std::sqrt(spanX * spanY / sites64));
  // Far apart sites would ask for more cells than sites: larger cells then.
  FCell = std::max(FCell, std::sqrt(spanX * spanY / (CellsPerSite * sites64)));
  FCellsX = std::max<int64_t>(1, static_cast<int64_t>(std::ceil(spanX / FCell)));
  FCellsY = std::max<int64_t>(1, static_cast<int64_t>(std::ceil(spanY / FCell)));
  FOriginX = x0;
  FOriginY = y0;
  FHeads.assign(static_cast<size_t>(FCellsX * FCellsY), -1);
  FEntries.clear();
}

// The box goes into every cell it overlaps, each copy pushed at the front of that cell's list,
// linked by index through Next; Blocked may meet it more than once.
void TCaptionLayouter::Insert(double x0, double y0, double x1, double y1, uint32_t owner, bool caption) {
  int64_t cx0 = 0, cx1 = 0, cy0 = 0, cy1 = 0;
  CellRange(x0, x1, FOriginX, FCellsX, cx0, cx1);
  CellRange(y0, y1, FOriginY, FCellsY, cy0, cy1);
  for (int64_t cy = cy0; cy <= cy1; ++cy)
    for (int64_t cx = cx0; cx <= cx1; ++cx) {
      int32_t& head = FHeads[static_cast<size_t>(cy * FCellsX + cx)];
      FEntries.push_back({x0, y0, x1, y1, owner, caption, head});
      head = static_cast<int32_t>(FEntries.size() - 1);
    }
}

// Reports a box of another owner whose gap to this one is below `clearance`: with clearance 1,
// touching boxes block and a one-pixel gap does not; with captionsOnly symbols never block.
bool TCaptionLayouter::Blocked(double x0, double y0, double x1, double y1, double clearance, uint32_t owner,
                               bool captionsOnly) const {
  int64_t cx0 = 0, cx1 = 0, cy0 = 0, cy1 = 0;
  CellRange(x0 - clearance, x1 + clearance, FOriginX, FCellsX, cx0, cx1);
  CellRange(y0 - clearance, y1 + clearance, FOriginY, FCellsY, cy0, cy1);
  for (int64_t cy = cy0; cy <= cy1; ++cy)
    for (int64_t cx = cx0; cx <= cx1; ++cx)
      for (int32_t e = FHeads[static_cast<size_t>(cy * FCellsX + cx)]; e >= 0; e = FEntries[static_cast<size_t>(e)].Next) {
        const TEntry& b = FEntries[static_cast<size_t>(e)];
        if (b.Owner == owner || (captionsOnly && !b.Caption)) continue;
        if (x0 < b.X1 + clearance && b.X0 < x1 + clearance && y0 < b.Y1 + clearance && b.Y0 < y1 + clearance)
          return true;
      }
  return false;
}

// Builds a summed-area table of how many symbols cover each whole pixel; FCoverW stays 0, turning
// SurelyOnSymbol off, when there is no symbol or the area passes MaxCoverPixels, NaN included.
void TCaptionLayouter::StartCover(std::span<const TCaptionSite> sites) {
  FCoverW = FCoverH = 0;
  double x0 = std::numeric_limits<double>::max(), y0 = x0;
  double x1 = std::numeric_limits<double>::lowest(), y1 = x1;
  for (const TCaptionSite& s : sites) {
    if (!std::isfinite(s.X) || !std::isfinite(s.Y) || s.Symbol.Empty()) continue;
    x0 = std::min(x0, s.X + s.Symbol.X0), x1 = std::max(x1, s.X + s.Symbol.X1);
    y0 = std::min(y0, s.Y + s.Symbol.Y0), y1 = std::max(y1, s.Y + s.Symbol.Y1);
  }
  if (!(x0 < x1 && y0 < y1)) return;
  const double w = std::ceil(x1) - std::floor(x0), h = std::ceil(y1) - std::floor(y0);
  if (!(w * h <= static_cast<double>(MaxCoverPixels))) return;
  FCoverX = static_cast<int64_t>(std::floor(x0));
  FCoverY = static_cast<int64_t>(std::floor(y0));
  FCoverW = static_cast<int64_t>(w);
  FCoverH = static_cast<int64_t>(h);
  const auto stride = static_cast<size_t>(FCoverW + 1);
  FCover.assign(stride * static_cast<size_t>(FCoverH + 1), 0);
  // The whole pixels of each symbol as a rectangle of +1 by its corners,
  // summed twice: once to the coverage, once more to the table.
  for (const TCaptionSite& s : sites) {
    if (!std::isfinite(s.X) || !std::isfinite(s.Y) || s.Symbol.Empty()) continue;
    // Only whole pixels count: a symbol over x 2.5..6.2 covers pixels 3, 4 and 5.
    const int64_t px0 = static_cast<int64_t>(std::ceil(s.X + s.Symbol.X0)) - FCoverX;
    const int64_t px1 = static_cast<int64_t>(std::floor(s.X + s.Symbol.X1)) - FCoverX;
    const int64_t py0 = static_cast<int64_t>(std::ceil(s.Y + s.Symbol.Y0)) - FCoverY;
    const int64_t py1 = static_cast<int64_t>(std::floor(s.Y + s.Symbol.Y1)) - FCoverY;
    if (px0 >= px1 || py0 >= py1) continue;
    const auto at = [&](int64_t x, int64_t y) -> int32_t& {
      return FCover[static_cast<size_t>(y) * stride + static_cast<size_t>(x)];
    };
    // Summing the corner marks along rows and columns gives +1 on each covered pixel; marks at px1
    // = FCoverW still fit, so the shift below drops only an uncovered column and row.
    ++at(px0, py0), --at(px1, py0), --at(px0, py1), ++at(px1, py1);
  }
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t y = 0; y <= static_cast<size_t>(FCoverH); ++y)
      for (size_t x = 1; x < stride; ++x) FCover[y * stride + x] += FCover[y * stride + x - 1];
    for (size_t y = 1; y <= static_cast<size_t>(FCoverH); ++y)
      for (size_t x = 0; x < stride; ++x) FCover[y * stride + x] += FCover[(y - 1) * stride + x];
    if (pass == 0) {
      // Coverage of pixel (x, y) at (x, y): the table's entry (x + 1, y + 1)
      // is to hold the sum of the pixels before it, so shift by one.
      for (size_t y = static_cast<size_t>(FCoverH); y > 0; --y)
        for (size_t x = stride - 1; x > 0; --x) FCover[y * stride + x] = FCover[(y - 1) * stride + x - 1];
      for (size_t x = 0; x < stride; ++x) FCover[x] = 0;
      for (size_t y = 0; y <= static_cast<size_t>(FCoverH); ++y) FCover[y * stride] = 0;
    }
  }
}

// Sums the coverage of whole pixels inside the box, clipped to the table, from four corners; a
// pixel under two symbols counts twice.
int64_t TCaptionLayouter::CoverSum(double x0, double y0, double x1, double y1) const {
  const auto clip = [](double v, int64_t origin, int64_t size) {
    return std::clamp<double>(v - static_cast<double>(origin), 0.0, static_cast<double>(size));
  };
  const auto px0 = static_cast<size_t>(std::ceil(clip(x0, FCoverX, FCoverW)));
  const auto px1 = static_cast<size_t>(std::floor(clip(x1, FCoverX, FCoverW)));
  const auto py0 = static_cast<size_t>(std::ceil(clip(y0, FCoverY, FCoverH)));
  const auto py1 = static_cast<size_t>(std::floor(clip(y1, FCoverY, FCoverH)));
  if (px0 >= px1 || py0 >= py1) return 0;
  const auto stride = static_cast<size_t>(FCoverW + 1);
  return int64_t{FCover[py1 * stride + px1]} - FCover[py0 * stride + px1] - FCover[py1 * stride + px0] +
         FCover[py0 * stride + px0];
}

// True only when whole pixels of another symbol lie in the box: the total coverage there exceeds
// what the site's own symbol adds, counted with StartCover's rounding.
bool TCaptionLayouter::SurelyOnSymbol(double x0, double y0, double x1, double y1, const TCaptionSite& own) const {
  if (FCoverW == 0) return false;
  const int64_t all = CoverSum(x0, y0, x1, y1);
  if (all == 0) return false;
  // Its own symbol adds one to each of its whole pixels inside the box.
  int64_t mine = 0;
  if (!own.Symbol.Empty()) {
    const double w = std::floor(std::min(x1, own.X + own.Symbol.X1)) - std::ceil(std::max(x0, own.X + own.Symbol.X0));
    const double h = std::floor(std::min(y1, own.Y + own.Symbol.Y1)) - std::ceil(std::max(y0, own.Y + own.Symbol.Y0));
    if (w > 0 && h > 0) mine = static_cast<int64_t>(w) * static_cast<int64_t>(h);
  }
  return all > mine;
}

void TCaptionLayouter::Layout(std::span<const TCaptionSite> sites, const TCaptionLayoutOptions& options,
                              std::vector<TCaptionPlacement>& placements) {
  const size_t n = sites.size();
  placements.assign(n, TCaptionPlacement{});
  StartGrid(sites);
  // The sites by rank, each rank in list order (a stable counting sort).
  FStart.assign(257, 0);
  for (const TCaptionSite& s : sites) ++FStart[size_t{options.Importance[s.Class]} + 1];
  for (size_t r = 0; r < 256; ++r) FStart[r + 1] += FStart[r];
  FOrder.resize(n);
  for (size_t i = 0; i < n; ++i) FOrder[FStart[options.Importance[sites[i].Class]]++] = static_cast<uint32_t>(i);

  // At least 1, so touching boxes always block each other.
  const double clearance = std::max(1, options.Clearance);
  const auto finite = [](const TCaptionSite& s) { return std::isfinite(s.X) && std::isfinite(s.Y); };
  const auto enter = [&](const TCaptionSite& s, const TLayoutBox& b, uint32_t owner, bool caption) {
    Insert(s.X + b.X0, s.Y + b.Y0, s.X + b.X1, s.Y + b.Y1, owner, caption);
  };
  FCoverW = FCoverH = 0;
  if (options.UncaptionedSymbols) StartCover(sites);
  // Every finite site then shows, and all symbols enter the grid before any caption, so captions
  // avoid them all.
  if (options.UncaptionedSymbols)
    for (size_t i = 0; i < n; ++i) {
      if (!finite(sites[i])) continue;
      placements[i].Shown = true;
      if (!sites[i].Symbol.Empty()) enter(sites[i], sites[i].Symbol, static_cast<uint32_t>(i), false);
    }

  for (const uint32_t i : FOrder) {
    const TCaptionSite& s = sites[i];
    if (!finite(s)) continue;
    const TLayoutBox& sym = s.Symbol;
    // Where only captioned landmarks show, a symbol under a caption placed
    // before stays away with its caption.
    if (!options.UncaptionedSymbols && !sym.Empty() &&
        Blocked(s.X + sym.X0, s.Y + sym.Y0, s.X + sym.X1, s.Y + sym.Y1, clearance, i, true))
      continue;
    int8_t chosen = NoCandidate;
    if (!s.Caption.Empty()) {
      for (int k = 0; k < CaptionCandidates; ++k) {
        const TLayoutBox b = CandidateBox(s.Caption, sym, k);
        // The first candidate, 0 to 7, that lies surely on no other symbol and is not blocked
        // wins; the site's own boxes never count against it.
        if (b.Empty() || SurelyOnSymbol(s.X + b.X0, s.Y + b.Y0, s.X + b.X1, s.Y + b.Y1, s)) continue;
        if (!Blocked(s.X + b.X0, s.Y + b.Y0, s.X + b.X1, s.Y + b.Y1, clearance, i, false)) {
          chosen = static_cast<int8_t>(k);
          enter(s, b, i, true);
          break;
        }
      }
      // A caption with no free candidate hides its site, symbol too; a site without caption still
      // shows.
      if (chosen == NoCandidate && !options.UncaptionedSymbols) continue;
    }
    placements[i].Candidate = chosen;
    if (!options.UncaptionedSymbols) {
      placements[i].Shown = true;
      // Entered after the caption, so later captions avoid this symbol while later symbols may
      // overlap it.
      if (!sym.Empty()) enter(s, sym, i, false);
    }
  }
}

}  // namespace Zop_geomap
