// The map control's landmark files: loading replaces the list and paints,
// a file of every symbol kind rendered against a golden image, and
// attribute values at the int32 limits drawn in bounded time.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "geomap/landmarks/lmfile.h"
#include "render_scenes.h"
#include "tests/common/golden.h"
#include "tests/common/tempdir.h"

using namespace map_test;

namespace {

const std::filesystem::path GoldenDir = std::filesystem::path(ZOP_TEST_DIR) / "golden";

class LandMarkFilesTest : public MapTest {
 protected:
  zop_test::TempDir dir;

  // Wraps the body in an XML header and a gmlandmarks root whose id is "set", with CRLF line ends
  // written in binary mode, and returns the file's full path in the temporary directory.
  std::string Write(const std::string& body, const std::string& name = "Marks.xml") {
    const std::string path = dir.File(name);
    std::ofstream(path, std::ios::binary)
        << "<?xml version=\"1.0\"?>\r\n<gmlandmarks sig=\"ZURIDudid\" vers=\"1.0\" id=\"set\">\r\n"
        << body << "</gmlandmarks>\r\n";
    return path;
  }
};

TEST_F(LandMarkFilesTest, LoadingReplacesTheListClearsTheHighlightAndPaints) {
  ProbeMap m;
  m.AddLandMark(1, 1, 0);
  m.AddLandMark(2, 2, 0);
  m.AddLandMark(3, 3, 0);
  m.SetHighLightLandMark(3);
  int asked = 0;
  m.OnLandMarkAction = [&](Zop_platform::TObject*, bool&, TLandMarkAction, const TLandMark&) { ++asked; };
  const std::string path = Write("<landmark lat=\"10\" long=\"20\"/>\r\n");

  const int paints = m.Paints;
  // A file that does not exist fails the load and leaves the paint count untouched.
  EXPECT_FALSE(m.LoadLandMarks(dir.File("absent.xml"), ""));
  EXPECT_EQ(m.Paints, paints);
  // An id other than "set" fails the load and leaves the three landmarks and the highlight on
  // landmark 3 in place.
  EXPECT_FALSE(m.LoadLandMarks(path, "other"));
  EXPECT_EQ(m.NumLandMarks(), 3);
  EXPECT_EQ(m.HighLightLandMark(), 3);

  // " SET " still matches "set", so the id comparison ignores the surrounding spaces and letter
  // case; the load replaces the whole list, clears the highlight to 0 and raises no
  // OnLandMarkAction.
  EXPECT_TRUE(m.LoadLandMarks(path, " SET "));
  EXPECT_GT(m.Paints, paints);
  EXPECT_EQ(asked, 0) << "loading asks no veto";
  ASSERT_EQ(m.NumLandMarks(), 1);
  EXPECT_EQ(m.HighLightLandMark(), 0);
  EXPECT_EQ(m.GetLandMarkData(1).Longitude, 20.0);

  // The saved file's name has a space and an upper-case extension, and it is read back with the id
  // "AGAIN" after being saved as "again", so the round trip must give equal landmark data.
  const std::string saved = dir.File("Saved Marks.XML");
  m.SaveLandmarks(saved, "again");
  ProbeMap other;
  EXPECT_TRUE(other.LoadLandMarks(saved, "AGAIN"));
  EXPECT_EQ(other.GetLandMarkData(1), m.GetLandMarkData(1));
}

// One landmark of every symbol kind in two rows, opaque above and
// transparent below, turned by 30 degrees, with the kind as caption.
TEST_F(LandMarkFilesTest, AFileOfEverySymbolKindMatchesTheGoldenImage) {
  std::string body;
  for (int row = 0; row < 2; ++row)
    for (int k = 0; k < LandMarkElementCount; ++k) {
      double lat = 0, lon = 0;
      // Map pixels run 95 apart from x = 70, with the opaque row at y = 250 and the transparent
      // row at y = 600, and AffineMap turns each pixel into the latitude and longitude written to
      // the file.
      calib_test::AffineMap().ToGeo(70 + 95 * k, 250 + 350 * row, lat, lon);
      body += "<landmark lat=\"" + std::to_string(lat) + "\" long=\"" + std::to_string(lon) + "\" element=\"" +
              std::string(LMTypeNames[static_cast<size_t>(k)]) +
              "\" colorfg=\"00800000\" colorbg=\"0000E0FF\" size=\"6\" dir=\"30\" leng=\"9\" transp=\"" +
              (row == 1 ? "true" : "false") + "\" captext=\"" + std::to_string(k) +
              "\" capsize=\"7\" capfgcol=\"00000000\" captransp=\"TRUE\" capdy=\"9\" caphal=\"2\"/>\r\n";
    }
  ProbeMap m;
  PlainScene(m, 250, 200, 0.25);
  Calibrate(m, cmEquiRect, calib_test::GridPoints(calib_test::AffineMap(), 3, 3));
  ASSERT_TRUE(m.LoadLandMarks(Write(body), "set"));
  ASSERT_EQ(m.NumLandMarks(), 2 * LandMarkElementCount);
  Show(m);
  // The rendered view is compared with the stored image named "landmark-file-every-symbol" in
  // GoldenDir.
  EXPECT_TRUE(zop_test::MatchesGolden(m.Canvas().Bitmap(), GoldenDir, "landmark-file-every-symbol"));
}

TEST_F(LandMarkFilesTest, SizesAndLengthsAtTheInt32LimitsDrawInBoundedTime) {
  ProbeMap m;
  PlainScene(m, 120, 100, 0.25);
  Calibrate(m, cmEquiRect, calib_test::GridPoints(calib_test::AffineMap(), 3, 3));
  double lat = 0, lon = 0;
  calib_test::AffineMap().ToGeo(200, 200, lat, lon);
  std::string body;
  // Nine kinds times three values, each used as both size and leng: the int32 maximum, the int32
  // minimum and 99999999999, which lies beyond int32; all 27 landmarks sit at map pixel (200,
  // 200).
  for (const char* kind : {"Plus", "Square", "Triangle", "Circle", "ArrowFrom", "ArrowTo", "CrossBox", "Spade", "Cross"})
    for (const char* size : {"2147483647", "-2147483648", "99999999999"})
      body += "<landmark lat=\"" + std::to_string(lat) + "\" long=\"" + std::to_string(lon) + "\" element=\"" + kind +
              "\" size=\"" + size + "\" leng=\"" + size + "\" dir=\"45\"/>\r\n";
  ASSERT_TRUE(m.LoadLandMarks(Write(body), ""));
  const auto start = std::chrono::steady_clock::now();
  Show(m);
  // Only the time of the paint is checked, not what it draws.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

}  // namespace
