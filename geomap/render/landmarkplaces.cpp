// The landmark positions kept between paints, and the choice of those drawn.
#include "geomap/render/landmarkplaces.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <limits>
#include <span>
#include <unordered_map>

#include "geomap/calibration/pixelround.h"
#include "geomap/render/placekernels.h"
#include "support/math1.h"

namespace Zop_geomap {

using place_kernels::BitWords;

namespace {

struct TSymbolHash {
  size_t operator()(const TSymbolProperties& s) const {
    size_t h = std::hash<int64_t>()(s.Kind);
    for (const int64_t v : {int64_t{s.Size}, int64_t{s.FGColor}, int64_t{s.BGColor}, int64_t{s.Transparent},
                            int64_t{s.Direction}, int64_t{s.Length}})
      h = h * 1000003u ^ std::hash<int64_t>()(v);
    return h;
  }
};

void SetBit(std::vector<uint64_t>& bits, size_t i, bool value) { bits[i / 64] |= uint64_t{value} << (i % 64); }

// The map-image pixels whose anchors in `view` lie in 1 <= v < size along
// one axis (v the view pixel of the anchor), as lo..hi (empty when lo > hi).
// The anchor rule - scale, round, saturate, shift by the origin, saturate -
// never falls as the map pixel rises, so they form one range, found by
// bisection with the rule itself.
struct TAxisRange {
  int64_t lo, hi;
};

TAxisRange AnchoredRange(const TRenderView& view, bool vertical) {
  const auto viewPixel = [&](int64_t m) {
    const double map = static_cast<double>(m);
    Zop_platform::TPoint p{0, 0};
    view.CanvasPixelOfMap(vertical ? 0.0 : map, vertical ? map : 0.0, p);
    return vertical ? int64_t{p.Y} + view.OriginY : int64_t{p.X} + view.OriginX;
  };
  // The least map pixel whose view pixel reaches `bound`; one past the
  // 32-bit range when none does.
  const auto least = [&](int64_t bound) {
    int64_t lo = std::numeric_limits<int32_t>::min(), hi = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    while (lo < hi) {
      const int64_t mid = lo + (hi - lo) / 2;
      if (viewPixel(mid) >= bound)
        hi = mid;
      else
        lo = mid + 1;
    }
    return lo;
  };
  return {least(1), least(vertical ? view.Height : view.Width) - 1};
}

}  // namespace

TCornerArray ViewCorners(const TRenderView& view, const TMapCalibration& calib) {
  // The view's corners in the order of TCorners: top left, bottom left,
  // bottom right, top right.
  const Zop_platform::TPoint viewCorners[4] = {{0, 0}, {0, view.Height}, {view.Width, view.Height}, {view.Width, 0}};
  TCornerArray corners{};
  for (size_t i = 0; i < 4; ++i) {
    const Zop_platform::TPoint p{SaturatedSum(RoundToPixelSaturated(viewCorners[i].X / view.Magnify), view.TopLeft.X),
                                 SaturatedSum(RoundToPixelSaturated(viewCorners[i].Y / view.Magnify), view.TopLeft.Y)};
    bool valid = false;
    corners[i].Latit = calib.CalcLatitude(p, valid);
    corners[i].Longit = calib.CalcLongitude(p, valid);
  }
  return corners;
}

void TLandMarkPlaces::Update(const TLandMarkList& list, const TMapCalibration& calib) {
  if (list.Revision() == FListRevision && calib.Revision() == FCalibRevision) return;
  const std::span<const TLandMark> storage = list.Entries();
  const size_t size = storage.size();
  FX.assign(size, 0);
  FY.assign(size, 0);
  FLatitudes.resize(size);
  FLongitudes.resize(size);
  FClasses.resize(size);
  FSymbolOf.resize(size);
  FSymbols.clear();
  FValid.assign(BitWords(size), 0);
  FCaptioned.assign(BitWords(size), 0);
  std::unordered_map<TSymbolProperties, uint32_t, TSymbolHash> ids;
  for (size_t i = 0; i < size; ++i) {
    const TLandMark& lm = storage[i];
    FLatitudes[i] = lm.Latitude;
    FLongitudes[i] = lm.Longitude;
    FClasses[i] = lm.ClassFlag;
    SetBit(FValid, i, calib.CalcPixelCoords(lm.Latitude, lm.Longitude, FX[i], FY[i]));
    SetBit(FCaptioned, i, !lm.Caption.Text.Empty());
    // Neighbours in a list mostly share their symbol.
    if (i > 0 && lm.SymbolProps == FSymbols[FSymbolOf[i - 1]]) {
      FSymbolOf[i] = FSymbolOf[i - 1];
      continue;
    }
    const auto [at, added] = ids.try_emplace(lm.SymbolProps, static_cast<uint32_t>(FSymbols.size()));
    if (added) FSymbols.push_back(lm.SymbolProps);
    FSymbolOf[i] = at->second;
  }
  FXLo = FYLo = std::numeric_limits<int32_t>::max();
  FXHi = FYHi = std::numeric_limits<int32_t>::min();
  for (size_t i = 0; i < size; ++i) {
    if (((FValid[i / 64] >> (i % 64)) & 1) == 0) continue;
    FXLo = std::min(FXLo, FX[i]);
    FXHi = std::max(FXHi, FX[i]);
    FYLo = std::min(FYLo, FY[i]);
    FYHi = std::max(FYHi, FY[i]);
  }
  FGrid.Build(FLatitudes.data(), FLongitudes.data(), FClasses.data(), size);
  SortValid(FX, FByX, FSortedX);
  SortValid(FY, FByY, FSortedY);
  FListRevision = list.Revision();
  FCalibRevision = calib.Revision();
  FVisibleFor.reset();
  ++FGeneration;
}

void TLandMarkPlaces::SortValid(const std::vector<int32_t>& pixels, std::vector<uint32_t>& order,
                                std::vector<int32_t>& sorted) const {
  // A sort by counting, linear in the count, where a comparison sort of
  // 100 000 positions took several times longer than the rest of the
  // conversion: in one pass over the span of the pixels when it is that of
  // a map image, else in two passes of 16 bits on the pixel with its sign
  // bit flipped (so that unsigned order is signed order).
  order.clear();
  std::vector<uint32_t> keys;
  uint32_t least = UINT32_MAX, most = 0;
  for (size_t i = 0; i < pixels.size(); ++i)
    if (((FValid[i / 64] >> (i % 64)) & 1) != 0) {
      order.push_back(static_cast<uint32_t>(i));
      keys.push_back(static_cast<uint32_t>(pixels[i]) ^ 0x80000000u);
      least = std::min(least, keys.back());
      most = std::max(most, keys.back());
    }
  std::vector<uint32_t> nextOrder(order.size()), nextKeys(keys.size()), start;
  // Each pass is stable: the landmarks of one pixel stay in list order.
  const auto pass = [&](uint32_t offset, unsigned shift, uint32_t buckets) {
    start.assign(size_t{buckets} + 1, 0u);
    for (const uint32_t key : keys) ++start[((key - offset) >> shift & (buckets - 1)) + 1];
    for (size_t b = 0; b < buckets; ++b) start[b + 1] += start[b];
    for (size_t k = 0; k < keys.size(); ++k) {
      const uint32_t at = start[(keys[k] - offset) >> shift & (buckets - 1)]++;
      nextOrder[at] = order[k];
      nextKeys[at] = keys[k];
    }
    order.swap(nextOrder);
    keys.swap(nextKeys);
  };
  constexpr uint32_t OnePassSpan = 1u << 16;
  if (!keys.empty() && most - least < OnePassSpan) {
    pass(least, 0, std::bit_ceil(most - least + 1));
  } else {
    pass(0, 0, 65536);
    pass(0, 16, 65536);
  }
  sorted.resize(keys.size());
  for (size_t k = 0; k < keys.size(); ++k) sorted[k] = static_cast<int32_t>(keys[k] ^ 0x80000000u);
}

const std::vector<uint64_t>& TLandMarkPlaces::VisibleBits(const TClassVisibility& visible) {
  if (FVisibleFor && *FVisibleFor == visible) return FVisible;
  const size_t n = FClasses.size();
  FVisible.assign(BitWords(n), 0);
  if (std::all_of(visible.begin(), visible.end(), [](bool v) { return v; })) {
    std::fill(FVisible.begin(), FVisible.end(), ~uint64_t{0});
    if (n % 64 != 0) FVisible.back() = (uint64_t{1} << (n % 64)) - 1;
  } else {
    for (size_t i = 0; i < n; ++i) SetBit(FVisible, i, visible[FClasses[i]]);
  }
  FVisibleCount = 0;
  for (const uint64_t word : FVisible) FVisibleCount += static_cast<size_t>(std::popcount(word));
  // After a change of the list the grid has just counted for this visibility.
  if (FGrid.Visibility() != visible) FGrid.SetVisibility(visible);
  FVisibleFor = visible;
  return FVisible;
}

void TLandMarkPlaces::AnchorTables(const TRenderView& view, int32_t x0, size_t spanX, int32_t y0, size_t spanY) {
  // The pixels x0.., y0.. side by side, the shorter axis repeating its last.
  const size_t span = std::max(spanX, spanY);
  FTableX.resize(span);
  FTableY.resize(span);
  for (size_t k = 0; k < span; ++k) {
    FTableX[k] = static_cast<int32_t>(x0 + static_cast<int64_t>(std::min(k, spanX - 1)));
    FTableY[k] = static_cast<int32_t>(y0 + static_cast<int64_t>(std::min(k, spanY - 1)));
  }
  FAnchorX.resize(span);
  FAnchorY.resize(span);
  FTableInside.resize(BitWords(span));
  place_kernels::ViewAnchors(view, FTableX.data(), FTableY.data(), span, FAnchorX.data(), FAnchorY.data(),
                             FTableInside.data());
}

TLandMarkSample TLandMarkPlaces::Sample(const TClassVisibility& visible, const TCornerArray& view, int32_t limit) {
  VisibleBits(visible);
  const int64_t inView = FGrid.CountInside(TMapQuadrilateral(view));
  TLandMarkSample sample;
  if (limit < inView) sample.Ratio = static_cast<double>(limit) / static_cast<double>(inView);
  return sample;
}

bool TLandMarkPlaces::Choose(const TClassVisibility& visible, const TLandMarkSample& sample, const TRenderView& view,
                             std::vector<TPlacedSymbol>& placed, std::vector<uint32_t>& indices) {
  const std::vector<uint64_t>& shown = VisibleBits(visible);
  const size_t words = shown.size();
  // The decisions of the thinning, drawn at once: the k-th goes to the k-th
  // landmark of a visible class, whether in the view or not. One word more
  // than they fill, for reading the last ones 64 at a time.
  const bool thinned = sample.Ratio < 1.0;
  if (thinned) {
    FDecisions.assign(BitWords(FVisibleCount) + 1, 0);
    Zop_math1::BRandomBits(sample.Ratio, FVisibleCount, FDecisions);
  }
  // The pixels both of the view and of some valid position, lo..hi per axis.
  const TAxisRange xs = AnchoredRange(view, false), ys = AnchoredRange(view, true);
  const int64_t x0 = std::max<int64_t>(xs.lo, FXLo), x1 = std::min<int64_t>(xs.hi, FXHi);
  const int64_t y0 = std::max<int64_t>(ys.lo, FYLo), y1 = std::min<int64_t>(ys.hi, FYHi);
  if (x0 > x1 || y0 > y1) {
    placed.clear();
    indices.clear();
    return false;
  }
  // The positions inside the view, unless all are. Where few lie beyond
  // its sides, those are dropped from the valid ones: they are the ends of
  // the orders by x and by y. Else all are tested, in one vector pass.
  const uint64_t* inside = nullptr;
  if (x0 != FXLo || x1 != FXHi || y0 != FYLo || y1 != FYHi) {
    const auto before = [](const std::vector<int32_t>& sorted, int64_t v) {
      return static_cast<size_t>(std::lower_bound(sorted.begin(), sorted.end(), v) - sorted.begin());
    };
    const size_t valid = FSortedX.size();
    const size_t left = before(FSortedX, x0), right = valid - before(FSortedX, x1 + 1);
    const size_t top = before(FSortedY, y0), bottom = valid - before(FSortedY, y1 + 1);
    if (left + right + top + bottom <= valid / 8) {
      FInside = FValid;
      const auto drop = [&](const std::vector<uint32_t>& order, size_t from, size_t to) {
        for (size_t k = from; k < to; ++k) FInside[order[k] / 64] &= ~(uint64_t{1} << (order[k] % 64));
      };
      drop(FByX, 0, left);
      drop(FByX, valid - right, valid);
      drop(FByY, 0, top);
      drop(FByY, valid - bottom, valid);
    } else {
      FInside.resize(words);
      place_kernels::InsideRectangle(FX.data(), FY.data(), FX.size(), static_cast<int32_t>(x0),
                                     static_cast<int32_t>(x1), static_cast<int32_t>(y0), static_cast<int32_t>(y1),
                                     FInside.data());
    }
    inside = FInside.data();
  }
  FKept.resize(words);
  const size_t count = place_kernels::KeepWords(shown.data(), thinned ? FDecisions.data() : nullptr, FValid.data(),
                                                inside, words, FKept.data());
  // Resized, not cleared first: every element is written below, and the
  // elements kept from the last paint need not be cleared.
  indices.resize(count);
  placed.resize(count);
  const auto spanX = static_cast<size_t>(x1 - x0 + 1), spanY = static_cast<size_t>(y1 - y0 + 1);
  // One pass over the kept landmarks in list order, with everything it
  // reads in locals: the stores could otherwise alias the members.
  uint64_t captioned = 0;
  const auto emit = [&](const auto& anchorOf) {
    uint32_t* index = indices.data();
    TPlacedSymbol* place = placed.data();
    const uint64_t *keptWords = FKept.data(), *captionWords = FCaptioned.data();
    const uint32_t* symbolOf = FSymbolOf.data();
    for (size_t w = 0; w < words; ++w) {
      uint64_t kept = keptWords[w];
      captioned |= kept & captionWords[w];
      for (; kept != 0; kept &= kept - 1) {
        const size_t i = w * 64 + static_cast<size_t>(std::countr_zero(kept));
        *index++ = static_cast<uint32_t>(i);
        const Zop_platform::TPoint p = anchorOf(i);
        *place++ = {p.X, p.Y, symbolOf[i]};
      }
    }
  };
  const int32_t *x = FX.data(), *y = FY.data();
  if (spanX <= MaxAnchorTable && spanY <= MaxAnchorTable) {
    AnchorTables(view, static_cast<int32_t>(x0), spanX, static_cast<int32_t>(y0), spanY);
    const int32_t *tableX = FAnchorX.data(), *tableY = FAnchorY.data();
    emit([&](size_t i) { return Zop_platform::TPoint{tableX[x[i] - x0], tableY[y[i] - y0]}; });
  } else {
    emit([&](size_t i) {
      Zop_platform::TPoint p;
      view.CanvasPixelOfMap(x[i], y[i], p);
      return p;
    });
  }
  return captioned != 0;
}

}  // namespace Zop_geomap
