// The landmark positions kept between paints, and the choice of those drawn.
#include "geomap/control/landmarkplaces.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <span>
#include <unordered_map>

#include "geomap/control/placekernels.h"
#include "support/math1.h"

namespace Zop_geomap {

using place_kernels::BitWords;

namespace {

// Combines Kind and the six other symbol fields one after another by multiply-and-xor, so symbols
// with equal values in these fields land in the same bucket of the id map in Update.
struct TSymbolHash {
  size_t operator()(const TSymbolProperties& s) const {
    size_t h = std::hash<int64_t>()(s.Kind);
    for (const int64_t v : {int64_t{s.Size}, int64_t{s.FGColor}, int64_t{s.BGColor}, int64_t{s.Transparent},
                            int64_t{s.Direction}, int64_t{s.Length}})
      h = h * 1000003u ^ std::hash<int64_t>()(v);
    return h;
  }
};

// Only ORs the bit in: a false value leaves a set bit set, so the words must start at zero, as
// Update and VisibleBits assign them.
void SetBit(std::vector<uint64_t>& bits, size_t i, bool value) { bits[i / 64] |= uint64_t{value} << (i % 64); }

// The 64 bits of `bits` from bit `at`, lowest first; `bits` has a word
// beyond the one that holds bit `at`.
uint64_t BitsFrom(const std::vector<uint64_t>& bits, size_t at) {
  // A shift of 64 is undefined in C++, so the next word is only mixed in when shift is nonzero; at
  // = 70 takes word 1 shifted right by 6, joined with word 2 shifted left by 58.
  const size_t shift = at % 64;
  const uint64_t low = bits[at / 64] >> shift;
  return shift == 0 ? low : low | bits[at / 64 + 1] << (64 - shift);
}

}  // namespace

void TLandMarkPlaces::Update(const TLandMarkList& list, const TMapCalibration& calib) {
  const int32_t n = list.FNumLandMarks;
  const TLandMark* storage = list.FLandMarks.data();
  // Nothing is converted again when count, storage address, revision and calibration all match the
  // last call; a new storage address catches a list whose landmarks moved in memory.
  if (n == FCount && storage == FStorage && list.Revision() == FRevision && FCalib && *FCalib == calib) return;
  // A negative count is treated as an empty list.
  const auto size = static_cast<size_t>(std::max(n, 0));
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
    // An unseen symbol gets the next id, FSymbols.size(), and is appended, so every id indexes
    // FSymbols.
    const auto [at, added] = ids.try_emplace(lm.SymbolProps, static_cast<uint32_t>(FSymbols.size()));
    if (added) FSymbols.push_back(lm.SymbolProps);
    FSymbolOf[i] = at->second;
  }
  FCount = n;
  FStorage = storage;
  FRevision = list.Revision();
  FCalib = calib;
  // New classes make the cached visibility bits stale, so VisibleBits must rebuild them.
  FVisibleFor.reset();
}

// The bits are rebuilt only when the visibility array differs from the cached one.
const std::vector<uint64_t>& TLandMarkPlaces::VisibleBits(const TClassVisibility& visible) {
  if (FVisibleFor && *FVisibleFor == visible) return FVisible;
  const size_t n = FClasses.size();
  FVisible.assign(BitWords(n), 0);
  if (std::all_of(visible.begin(), visible.end(), [](bool v) { return v; })) {
    std::fill(FVisible.begin(), FVisible.end(), ~uint64_t{0});
    // The bits past n in the last word stay zero, so popcounts never count them: n = 70 leaves 6
    // bits, 0x3F.
    if (n % 64 != 0) FVisible.back() = (uint64_t{1} << (n % 64)) - 1;
  } else {
    for (size_t i = 0; i < n; ++i) SetBit(FVisible, i, visible[FClasses[i]]);
  }
  FVisibleFor = visible;
  return FVisible;
}

TLandMarkSample TLandMarkPlaces::Sample(const TClassVisibility& visible, const TCornerArray& view, int32_t limit) {
  const std::vector<uint64_t>& shown = VisibleBits(visible);
  FInside.resize(shown.size());
  place_kernels::InsideQuadrilateral(TMapQuadrilateral(view), FLatitudes.data(), FLongitudes.data(),
                                     FLatitudes.size(), FInside.data());
  TLandMarkSample sample;
  int64_t inView = 0;
  for (size_t w = 0; w < shown.size(); ++w) inView += std::popcount(shown[w] & FInside[w]);
  // Ratio stays 1.0 unless the count exceeds the limit: with a limit of 1000 and 4000 visible
  // landmarks in the view it is 0.25. VisibleCount is left at 0.
  if (limit < inView) sample.Ratio = static_cast<double>(limit) / static_cast<double>(inView);
  return sample;
}

bool TLandMarkPlaces::Choose(const TClassVisibility& visible, const TLandMarkSample& sample, const TRenderView& view,
                             std::vector<TPlacedSymbol>& placed, std::vector<uint32_t>& indices) {
  const std::vector<uint64_t>& shown = VisibleBits(visible);
  const size_t words = shown.size();
  FInside.resize(words);
  FAnchorX.resize(FX.size());
  FAnchorY.resize(FY.size());
  place_kernels::ViewAnchors(view, FX.data(), FY.data(), FX.size(), FAnchorX.data(), FAnchorY.data(),
                             FInside.data());
  // The decisions of the thinning, drawn at once: the k-th goes to the k-th
  // landmark of a visible class, so each word of landmarks takes as many
  // decisions as it has visible ones, deposited on their bits. One word more
  // than they fill, for reading the last ones 64 at a time.
  const bool thinned = sample.Ratio < 1.0;
  if (thinned) {
    size_t count = 0;
    for (const uint64_t word : shown) count += static_cast<size_t>(std::popcount(word));
    // One word beyond the decisions drawn, so that BitsFrom may read the word after the one
    // holding the last decision.
    FDecisions.assign(BitWords(count) + 1, 0);
    Zop_math1::BRandomBits(sample.Ratio, count, FDecisions);
  }
  placed.clear();
  indices.clear();
  uint64_t captioned = 0;
  size_t decision = 0;
  for (size_t w = 0; w < words; ++w) {
    uint64_t kept = shown[w];
    if (thinned) {
      // Reads the decisions from the first not yet consumed; the cursor then moves by this word's
      // visible count, so the k-th decision goes to the k-th visible landmark.
      const uint64_t decisions = BitsFrom(FDecisions, decision);
      decision += static_cast<size_t>(std::popcount(kept));
      kept = place_kernels::DepositBits(decisions, kept);
    }
    // Besides the thinning, a landmark needs a pixel from the calibration and must lie inside the
    // view.
    kept &= FValid[w] & FInside[w];
    captioned |= kept & FCaptioned[w];
    // Clears the lowest set bit on each pass, so landmarks are placed lowest index first, in list
    // order.
    for (; kept != 0; kept &= kept - 1) {
      const size_t i = w * 64 + static_cast<size_t>(std::countr_zero(kept));
      placed.push_back({FAnchorX[i], FAnchorY[i], FSymbolOf[i]});
      indices.push_back(static_cast<uint32_t>(i));
    }
  }
  // Tells the caller whether any placed landmark has a caption.
  return captioned != 0;
}

}  // namespace Zop_geomap
