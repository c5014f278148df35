// Captions in every script, compared pixel for pixel with a golden image:
// Cyrillic, Greek, Arabic (joined, right to left), Hebrew with digits,
// Devanagari, CJK and a caption that mixes directions. The letters the
// caption font lacks come from the faces fontconfig finds for them.
// ZOP_UPDATE_GOLDEN=1 rewrites the image (look at it before committing).
#include <filesystem>
#include <string>

#include "render_scenes.h"
#include "tests/common/codepage_scope.h"
#include "tests/common/golden.h"

using namespace map_test;

namespace {

using CaptionScriptsTest = MapTest;

TCalibData AffinePoints() { return calib_test::GridPoints(calib_test::AffineMap(), 3, 3); }

TEST_F(CaptionScriptsTest, EveryScriptDrawsWithRealGlyphs) {
  zop_test::CodePageScope utf8(Zop_platform::TCodePage::cpUtf8);
  const std::string captions[] = {
      "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0 \xC2\xB7 \xD0\x9A\xD0\xB8\xD1\x97\xD0\xB2",  // Moskva, Kyiv
      "\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1 \xC2\xB7 \xCE\x98\xCE\xB5\xCF\x83\xCF\x83\xCE\xB1\xCE\xBB\xCE\xBF"
      "\xCE\xBD\xCE\xAF\xCE\xBA\xCE\xB7",                                                           // Athina, Thessaloniki
      "\xD8\xA7\xD9\x84\xD9\x82\xD8\xA7\xD9\x87\xD8\xB1\xD8\xA9",                                  // al-Qahira
      "\xD7\x99\xD7\xA8\xD7\x95\xD7\xA9\xD7\x9C\xD7\x99\xD7\x9D 2024",                            // Yerushalayim 2024
      "\xE0\xA4\xA8\xE0\xA4\x88 \xE0\xA4\xA6\xE0\xA4\xBF\xE0\xA4\xB2\xE0\xA5\x8D\xE0\xA4\xB2\xE0\xA5\x80",  // Nai Dilli
      "\xE6\x9D\xB1\xE4\xBA\xAC \xC2\xB7 \xE5\x8C\x97\xE4\xBA\xAC",                                // Tokyo, Beijing
      "Wien / \xD7\xAA\xD7\x9C \xD7\x90\xD7\x91\xD7\x99\xD7\x91 / \xD9\x85\xD8\xB5\xD8\xB1",      // Wien / Tel Aviv / Misr
  };
  ProbeMap m;
  PlainScene(m, 300, 290, 0.25, 1200, 1160);
  Calibrate(m, cmEquiRect, AffinePoints());
  for (size_t i = 0; i < std::size(captions); ++i) {
    double lat = 0, lon = 0;
    calib_test::AffineMap().ToGeo(60, 80 + 160 * static_cast<double>(i), lat, lon);
    TLandMark lm = LandMarkAt(lat, lon, lmPlus, 0x0000C0, 2);
    lm.Caption.Text = captions[i];
    ASSERT_EQ(lm.Caption.Text.Str(), captions[i]) << "held whole under UTF-8";
    lm.Caption.Size = 13;
    lm.Caption.Transparent = true;
    lm.Caption.FGColor = 0x400000;
    lm.Caption.dx = 8;
    lm.Caption.dy = 0;
    lm.Caption.HAlignment = Zop_platform::taLeftJustify;
    lm.Caption.VAlignment = Zop_zopbase::vaCenter;
    PutLandMark(m, lm);
  }
  Show(m);
  EXPECT_TRUE(zop_test::MatchesGolden(m.Canvas().Bitmap(), std::filesystem::path(ZOP_TEST_DIR) / "golden",
                                      "captions-scripts"));
}

}  // namespace
