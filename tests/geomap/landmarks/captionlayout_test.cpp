// The decluttered caption layout on random dense and clustered scenes,
// checked against a brute-force reading of its rules: drawn captions never
// meet each other nor another drawn symbol, every drawn caption lies in the
// view, no caption is left out where only less important ones stand in its
// way, and a pan keeps every caption at its position.
#include "geomap/landmarks/captionlayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "geomap/landmarks/landmarkboxes.h"

using namespace Zop_geomap;

namespace {

// A scene in map-image pixels, shown at magnification Mag: the layout's
// frame is the map pixel times Mag, the drawn anchor that of a view whose
// top-left map pixel is (left, top), rounded as the control rounds.
struct Scene {
  double Mag = 1.0;
  std::vector<double> MapX, MapY;
  std::vector<TCaptionSite> Sites;

  void Add(double mx, double my, int32_t width, int32_t height, uint8_t cls, int32_t symbolSize = 3) {
    MapX.push_back(mx);
    MapY.push_back(my);
    TCaptionSite s;
    s.X = mx * Mag;
    s.Y = my * Mag;
    s.Symbol = {-symbolSize - 1, -symbolSize - 1, symbolSize + 2, symbolSize + 2};
    // The caption's own offset: right of the symbol, centred across.
    if (width > 0) s.Caption = {symbolSize + 3, -height / 2, symbolSize + 3 + width, height - height / 2};
    s.Class = cls;
    Sites.push_back(s);
  }
  int64_t AnchorX(size_t i, int32_t left) const { return std::lrint((MapX[i] - left) * Mag); }
  int64_t AnchorY(size_t i, int32_t top) const { return std::lrint((MapY[i] - top) * Mag); }
};

Scene RandomScene(uint32_t seed, size_t n, bool clustered, double mag, double extent) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(0.0, extent);
  std::uniform_int_distribution<int32_t> width(0, 90), cls(0, 5);
  std::normal_distribution<double> spread(0.0, extent / 25);
  std::vector<std::pair<double, double>> centres;
  for (int k = 0; k < 12; ++k) centres.emplace_back(u(rng), u(rng) * 0.8);
  Scene s;
  s.Mag = mag;
  for (size_t i = 0; i < n; ++i) {
    double x = u(rng), y = u(rng) * 0.8;
    if (clustered) {
      const auto& c = centres[i % centres.size()];
      x = c.first + spread(rng);
      y = c.second + spread(rng);
    }
    const int32_t w = width(rng);
    s.Add(x, y, w < 10 ? 0 : w, 13, static_cast<uint8_t>(cls(rng)));
  }
  return s;
}

struct Drawn {
  size_t Site;
  TLayoutBox Box;
};

// The captions a view draws: those whose box at the drawn anchor lies in
// the view.
std::vector<Drawn> DrawnCaptions(const Scene& s, const std::vector<TCaptionPlacement>& p, int32_t left, int32_t top,
                                 const TLayoutBox& view) {
  std::vector<Drawn> drawn;
  for (size_t i = 0; i < p.size(); ++i) {
    if (p[i].Candidate == NoCandidate) continue;
    const TLayoutBox rel = CandidateBox(s.Sites[i].Caption, s.Sites[i].Symbol, p[i].Candidate);
    const TLayoutBox box = BoxAt(rel, s.AnchorX(i, left), s.AnchorY(i, top));
    if (BoxInside(box, view)) drawn.push_back({i, box});
  }
  return drawn;
}

// No two drawn captions share a pixel, and no drawn caption covers the
// symbol of another landmark shown in the view.
void ExpectNoCollisions(const Scene& s, const std::vector<TCaptionPlacement>& p, int32_t left, int32_t top,
                        const TLayoutBox& view) {
  const std::vector<Drawn> drawn = DrawnCaptions(s, p, left, top, view);
  for (size_t a = 0; a < drawn.size(); ++a) {
    EXPECT_TRUE(BoxInside(drawn[a].Box, view));
    for (size_t b = a + 1; b < drawn.size(); ++b)
      ASSERT_FALSE(BoxesIntersect(drawn[a].Box, drawn[b].Box))
          << "captions of " << drawn[a].Site << " and " << drawn[b].Site << " at " << left << "," << top;
  }
  for (size_t i = 0; i < p.size(); ++i) {
    if (!p[i].Shown) continue;
    const TLayoutBox sym = BoxAt(s.Sites[i].Symbol, s.AnchorX(i, left), s.AnchorY(i, top));
    for (const Drawn& d : drawn)
      if (d.Site != i) {
        ASSERT_FALSE(BoxesIntersect(d.Box, sym)) << "caption of " << d.Site << " on symbol " << i;
      }
  }
}

// In the frame, every candidate of a caption left out meets a box of a
// landmark that comes first: a placed caption of one at least as important
// (earlier in the list on a tie), or a shown symbol; where uncaptioned
// symbols are hidden, a landmark left out may also have its symbol under
// such a caption.
void ExpectImportanceRespected(const Scene& s, const std::vector<TCaptionPlacement>& p,
                               const TCaptionLayoutOptions& o) {
  const auto frame = [&](size_t i, const TLayoutBox& b) {
    return std::array<double, 4>{s.Sites[i].X + b.X0, s.Sites[i].Y + b.Y0, s.Sites[i].X + b.X1, s.Sites[i].Y + b.Y1};
  };
  const auto meet = [](const std::array<double, 4>& a, const std::array<double, 4>& b) {
    return a[0] < b[2] + 1 && b[0] < a[2] + 1 && a[1] < b[3] + 1 && b[1] < a[3] + 1;
  };
  const auto before = [&](size_t j, size_t i) {
    const uint8_t rj = o.Importance[s.Sites[j].Class], ri = o.Importance[s.Sites[i].Class];
    return rj < ri || (rj == ri && j < i);
  };
  const auto blockedByEarlierCaption = [&](size_t i, const std::array<double, 4>& box) {
    for (size_t j = 0; j < p.size(); ++j)
      if (j != i && p[j].Candidate != NoCandidate && before(j, i) &&
          meet(box, frame(j, CandidateBox(s.Sites[j].Caption, s.Sites[j].Symbol, p[j].Candidate))))
        return true;
    return false;
  };
  size_t leftOut = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    if (s.Sites[i].Caption.Empty() || p[i].Candidate != NoCandidate) continue;
    ++leftOut;
    if (!o.UncaptionedSymbols && blockedByEarlierCaption(i, frame(i, s.Sites[i].Symbol))) continue;
    for (int k = 0; k < CaptionCandidates; ++k) {
      const auto box = frame(i, CandidateBox(s.Sites[i].Caption, s.Sites[i].Symbol, k));
      bool blocked = blockedByEarlierCaption(i, box);
      for (size_t j = 0; j < p.size() && !blocked; ++j)
        blocked = j != i && p[j].Shown && (o.UncaptionedSymbols || before(j, i)) && meet(box, frame(j, s.Sites[j].Symbol));
      ASSERT_TRUE(blocked) << "landmark " << i << " left out, candidate " << k << " was free";
    }
  }
  EXPECT_GT(leftOut, 0u) << "the scene is not dense enough to test anything";
}

struct SceneCase {
  const char* name;
  bool clustered;
  double mag;
  bool uncaptionedSymbols;
};
void PrintTo(const SceneCase& c, std::ostream* os) { *os << c.name; }

class DenseScenes : public ::testing::TestWithParam<SceneCase> {};

TEST_P(DenseScenes, CollisionFreeImportantFirstAndSteadyUnderPan) {
  const SceneCase c = GetParam();
  const Scene s = RandomScene(20261213, 1500, c.clustered, c.mag, 900.0 / c.mag);
  TCaptionLayoutOptions o;
  o.UncaptionedSymbols = c.uncaptionedSymbols;
  o.Importance = ClassImportanceOfOrder(std::vector<uint8_t>{3, 1});
  TCaptionLayouter layouter;
  std::vector<TCaptionPlacement> p;
  layouter.Layout(s.Sites, o, p);
  ExpectImportanceRespected(s, p, o);

  const TLayoutBox view{0, 0, 500, 400};
  size_t steady = 0;
  std::vector<Drawn> last;
  for (int step = 0; step < 6; ++step) {
    // Pans by whole map pixels: the anchors move by a rounded, uneven
    // number of view pixels at fractional magnifications.
    const int32_t left = step * 37, top = step * 23;
    ExpectNoCollisions(s, p, left, top, view);
    std::vector<Drawn> now = DrawnCaptions(s, p, left, top, view);
    // The layout itself is that of the scene: a caption seen in two
    // views sits at the same candidate, the same pixels from its anchor.
    for (const Drawn& d : now)
      for (const Drawn& l : last)
        if (l.Site == d.Site) {
          ++steady;
          EXPECT_EQ(d.Box.X0 - s.AnchorX(d.Site, left), l.Box.X0 - s.AnchorX(l.Site, left - 37));
        }
    last = std::move(now);
  }
  EXPECT_GT(steady, 20u);

  // The same scene again gives the same layout.
  std::vector<TCaptionPlacement> again;
  TCaptionLayouter().Layout(s.Sites, o, again);
  for (size_t i = 0; i < p.size(); ++i) {
    ASSERT_EQ(p[i].Candidate, again[i].Candidate) << i;
    ASSERT_EQ(p[i].Shown, again[i].Shown) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Layout, DenseScenes,
                         ::testing::Values(SceneCase{"uniform", false, 1.0, true},
                                           SceneCase{"clustered", true, 1.0, true},
                                           SceneCase{"uniform_fractional_zoom", false, 0.37, true},
                                           SceneCase{"clustered_fractional_zoom", true, 2.71, true},
                                           SceneCase{"uniform_captioned_only", false, 1.0, false},
                                           SceneCase{"clustered_captioned_only", true, 0.61, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CaptionLayout, TheMoreImportantClassTakesTheOwnOffsetWhateverTheListOrder) {
  Scene s;
  s.Add(100, 100, 60, 13, 7);
  s.Add(100, 108, 60, 13, 2);  // the captions at their own offsets overlap
  std::vector<TCaptionPlacement> p;
  TCaptionLayoutOptions o;
  TCaptionLayouter().Layout(s.Sites, o, p);
  EXPECT_EQ(p[1].Candidate, 0);
  EXPECT_GT(p[0].Candidate, 0);
  // With class 7 made the more important, the roles turn.
  o.Importance = ClassImportanceOfOrder(std::vector<uint8_t>{7});
  TCaptionLayouter().Layout(s.Sites, o, p);
  EXPECT_EQ(p[0].Candidate, 0);
  EXPECT_GT(p[1].Candidate, 0);
}

TEST(CaptionLayout, TiesGoToListOrderAndEveryCandidateIsTriedInItsTurn) {
  // Ten captions of one class on one anchor: each takes a later candidate
  // than the one before it in the list, and the last finds none but keeps
  // its symbol.
  Scene s;
  for (int i = 0; i < CaptionCandidates + 1; ++i) s.Add(200, 200, 40, 13, 0, 0);
  std::vector<TCaptionPlacement> p;
  TCaptionLayouter().Layout(s.Sites, {}, p);
  EXPECT_EQ(p[0].Candidate, 0);
  int8_t last = 0;
  for (size_t i = 1; i < p.size(); ++i) {
    EXPECT_TRUE(p[i].Shown);
    if (p[i].Candidate == NoCandidate) continue;
    EXPECT_GT(p[i].Candidate, last) << i;
    last = p[i].Candidate;
  }
  EXPECT_EQ(p.back().Candidate, NoCandidate);
}

TEST(CaptionLayout, HiddenUncaptionedSymbolsGoWithTheirCaptions) {
  Scene s;
  s.Add(300, 300, 80, 13, 0);  // takes its own offset
  s.Add(330, 300, 80, 13, 1);  // under the first caption: away altogether
  s.Add(300, 300, 0, 0, 2);    // no caption, its symbol on the first one's: shown
  TCaptionLayoutOptions o;
  o.UncaptionedSymbols = false;
  std::vector<TCaptionPlacement> p;
  TCaptionLayouter().Layout(s.Sites, o, p);
  EXPECT_EQ(p[0].Candidate, 0);
  EXPECT_TRUE(p[0].Shown);
  EXPECT_EQ(p[1].Candidate, NoCandidate);
  EXPECT_FALSE(p[1].Shown);
  EXPECT_TRUE(p[2].Shown);
  // With every symbol shown the second keeps its symbol and finds a place
  // clear of the first's caption and both symbols.
  o.UncaptionedSymbols = true;
  TCaptionLayouter().Layout(s.Sites, o, p);
  EXPECT_TRUE(p[1].Shown);
  EXPECT_NE(p[1].Candidate, NoCandidate);
}

TEST(CaptionLayout, CandidatesKeepTheirSizeAndClearTheirSymbol) {
  const TLayoutBox own{5, -20, 65, -7};
  for (const TLayoutBox sym : {TLayoutBox{-4, -4, 5, 5}, TLayoutBox{}, TLayoutBox{-2, -30, 3, 3}}) {
    for (int k = 1; k < CaptionCandidates; ++k) {
      const TLayoutBox b = CandidateBox(own, sym, k);
      EXPECT_EQ(b.X1 - b.X0, own.X1 - own.X0) << k;
      EXPECT_EQ(b.Y1 - b.Y0, own.Y1 - own.Y0) << k;
      EXPECT_FALSE(BoxesIntersect(b, sym.Empty() ? TLayoutBox{0, 0, 1, 1} : sym)) << k;
    }
    EXPECT_EQ(CandidateBox(own, sym, 0), own);
  }
}

TEST(CaptionLayout, ClassOrderTables) {
  const TClassImportance d = DefaultClassImportance();
  for (size_t c = 0; c < d.size(); ++c) EXPECT_EQ(d[c], c);
  const TClassImportance r = ClassImportanceOfOrder(std::vector<uint8_t>{9, 4, 9, 0});
  EXPECT_EQ(r[9], 0);
  EXPECT_EQ(r[4], 1);
  EXPECT_EQ(r[0], 2);
  EXPECT_EQ(r[1], 3);
  EXPECT_EQ(r[255], 255);
  const std::vector<uint8_t> order = ClassOrderOfImportance(r);
  EXPECT_EQ(order[0], 9);
  EXPECT_EQ(order[1], 4);
  EXPECT_EQ(order[2], 0);
  EXPECT_EQ(order[3], 1);
  EXPECT_EQ(ClassImportanceOfOrder(order), r);
}

TEST(CaptionLayout, NonFiniteAnchorsAreLeftOut) {
  Scene s;
  s.Add(10, 10, 30, 13, 0);
  s.Sites[0].X = std::nan("");
  s.Add(10, 10, 30, 13, 0);
  std::vector<TCaptionPlacement> p;
  TCaptionLayouter().Layout(s.Sites, {}, p);
  EXPECT_FALSE(p[0].Shown);
  EXPECT_EQ(p[0].Candidate, NoCandidate);
  EXPECT_EQ(p[1].Candidate, 0);
}

}  // namespace
