// Map image files on the control: loading BMP, JPEG and PNG files made by
// ImageMagick, the pixel limit, saving with the calibration (read back by
// ImageMagick), renaming and resampling. Every refusal leaves the control
// exactly as it was and does not paint.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "geomap/calibration/generated.h"
#include "platform/imagefiles/jpeg.h"
#include "platform/io/errors.h"
#include "support/filesys.h"
#include "tests/common/tempdir.h"
#include "tests/geomap/control/imagemagick.h"
#include "tests/geomap/control/map_probe.h"

namespace map_test {
namespace {

using zop_test::TempDir;

// What a refusal must leave untouched.
struct TSnapshot {
  // Each field copies one observable the refusal tests compare: the file name, the image and
  // bitmap sizes, the view's top-left, the calibration, the paint count and the colour of pixel
  // (0, 0).
  std::string Name;
  int32_t Width, Height, BitmapWidth, BitmapHeight;
  Zop_platform::TPoint TopLeft;
  TCalibData Data;
  int Paints;
  Zop_platform::TColor Corner;

  // The corner colour is read only from a non-empty bitmap; an empty one records 0, so building a
  // snapshot of an unloaded control never reads a scan line.
  explicit TSnapshot(ProbeMap& m)
      : Name(m.MapImgFile()),
        Width(m.MapImgWidth()),
        Height(m.MapImgHeight()),
        BitmapWidth(m.MapBitmap().Width()),
        BitmapHeight(m.MapBitmap().Height()),
        TopLeft(m.TopLeft()),
        Data(m.CalibData()),
        Paints(m.Paints),
        Corner(m.MapBitmap().Empty() ? 0 : m.MapBitmap().ScanLine(0)[0]) {}
  void ExpectSame(ProbeMap& m) const {
    EXPECT_EQ(m.MapImgFile(), Name);
    EXPECT_EQ(m.MapImgWidth(), Width);
    EXPECT_EQ(m.MapImgHeight(), Height);
    EXPECT_EQ(m.MapBitmap().Width(), BitmapWidth);
    EXPECT_EQ(m.MapBitmap().Height(), BitmapHeight);
    EXPECT_EQ(m.TopLeft().X, TopLeft.X);
    EXPECT_EQ(m.TopLeft().Y, TopLeft.Y);
    EXPECT_EQ(m.CalibData(), Data);
    EXPECT_EQ(m.Paints, Paints);
    // The corner is compared only while a bitmap is present, matching the guard in the
    // constructor.
    if (!m.MapBitmap().Empty()) {
      EXPECT_EQ(m.MapBitmap().ScanLine(0)[0], Corner);
    }
  }
};

class MapImage : public MapTest {
 protected:
  void SetUp() override {
    // Every test here writes or identifies files with ImageMagick, so the whole fixture is
    // skipped, not failed, where it is absent.
    if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick (convert-im6.q16) is not installed";
    // Error messages begin with the component's name, so the expected texts below read "Component
    // \"GeoMap1\"".
    map.SetName("GeoMap1");
  }
  ProbeMap map;
  TempDir dir;
};

// A loaded 40 x 20 red|blue image: its size, its colours on both halves
// (JPEG within its loss), its name as given, the view at the top-left.
void ExpectTwoColourImage(ProbeMap& m, const std::string& name, int tolerance) {
  // Sizes are asserted first so the scan-line reads below stay inside the 40 x 20 image: (5, 10)
  // lies in the red left half and (35, 10) in the blue right half.
  ASSERT_EQ(m.MapImgWidth(), 40);
  ASSERT_EQ(m.MapImgHeight(), 20);
  EXPECT_EQ(m.MapImgFile(), name);
  EXPECT_EQ(m.TopLeft().X, 0);
  EXPECT_EQ(m.TopLeft().Y, 0);
  const Zop_platform::TColor left = m.MapBitmap().ScanLine(10)[5], right = m.MapBitmap().ScanLine(10)[35];
  EXPECT_NEAR(Zop_platform::GetRValue(left), 255, tolerance);
  EXPECT_NEAR(Zop_platform::GetBValue(left), 0, tolerance);
  EXPECT_NEAR(Zop_platform::GetRValue(right), 0, tolerance);
  EXPECT_NEAR(Zop_platform::GetBValue(right), 255, tolerance);
}

TEST_F(MapImage, LoadsFilesOfEveryTypeByExtensionWithoutRegardToCase) {
  struct TCase {
    const char* file;    // the name loaded (capitals kept)
    const char* source;  // how ImageMagick writes it
    int tolerance;
  };
  // Where the extension is in capitals or is bmp, the source carries an ImageMagick format prefix
  // so the writer picks the format explicitly; BMP3 is the older BMP layout. JPEG cases allow 24
  // levels of loss per channel.
  const TCase cases[] = {{"Map.png", "Map.png", 0},      {"Map.PNG", "PNG:Map.PNG", 0},
                         {"Map.jpg", "Map.jpg", 24},     {"Map.JPG", "JPEG:Map.JPG", 24},
                         {"Map.jpeg", "Map.jpeg", 24},   {"Map.bmp", "BMP3:Map.bmp", 0},
                         {"Map.Bmp", "BMP3:Map.Bmp", 0}, {"Maps/Vienna.png", "Maps/Vienna.png", 0}};
  // The last case loads from a subdirectory, which must exist before ImageMagick writes into it.
  std::filesystem::create_directories(dir.Path() / "Maps");
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string source = c.source;
    // A prefixed source is split at the colon and only the file part is put into the directory,
    // e.g. "BMP3:Map.bmp" becomes "BMP3:" followed by the full path of Map.bmp.
    const size_t colon = source.find(':');
    const std::string path = colon == std::string::npos ? dir.File(source)
                                                        : source.substr(0, colon + 1) + dir.File(source.substr(colon + 1));
    ASSERT_TRUE(MakeTwoColourImage(path, 40, 20));
    ProbeMap m;
    int loads = 0;
    // Only the ending stage is counted, so a load that reports several stages still counts once.
    m.OnDataLoading = [&](void*, Zop_platform::TProgressStage stage, uint8_t, const std::string&) {
      if (stage == Zop_platform::psEnding) ++loads;
    };
    // The name is given with its capitals; the control must choose the decoder from the extension
    // regardless of case and report the name unchanged.
    m.SetMapImgName(dir.File(c.file));
    ExpectTwoColourImage(m, dir.File(c.file), c.tolerance);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(m.Paints, 1);
  }
}

TEST_F(MapImage, MissingFileAndUnknownTypeLeaveAnEmptyMap) {
  ASSERT_TRUE(MakeTwoColourImage(dir.File("a.png"), 40, 20));
  ASSERT_TRUE(MakeTwoColourImage(dir.File("a.gif"), 40, 20));
  // Each case first reloads a.png so the control starts loaded; a.gif exists but has an unhandled
  // type, and A.PNG differs from the written a.png only in case.
  for (const char* name : {"missing.png", "a.gif", "A.PNG"}) {
    SCOPED_TRACE(name);
    map.SetMapImgName(dir.File("a.png"));
    const int paints = map.Paints;
    map.SetMapImgName(dir.File(name));
    EXPECT_EQ(map.MapImgFile(), "");
    EXPECT_EQ(map.MapImgWidth(), 0);
    EXPECT_EQ(map.MapImgHeight(), 0);
    // Unlike a damaged file, these cases do not throw: the map is emptied and painted exactly
    // once.
    EXPECT_EQ(map.Paints, paints + 1);
  }
}

TEST_F(MapImage, RequestHandlerReplacesTheFileButNotTheName) {
  ASSERT_TRUE(MakeTwoColourImage(dir.File("b.png"), 40, 20));
  // The handler receives the requested name by reference; a.png is never written, so a successful
  // load proves the substituted b.png was read while the reported name stays a.png.
  map.OnMapImageRequest = [&](Zop_platform::TObject* sender, std::string& name) {
    EXPECT_EQ(sender, &map);
    EXPECT_EQ(name, dir.File("a.png"));
    name = dir.File("b.png");
  };
  map.SetMapImgName(dir.File("a.png"));
  ExpectTwoColourImage(map, dir.File("a.png"), 0);
}

TEST_F(MapImage, DamagedFileRaisesAndChangesNothing) {
  ASSERT_TRUE(MakeTwoColourImage(dir.File("good.png"), 40, 20));
  map.SetMapImgName(dir.File("good.png"));
  // The view is moved off the origin so the snapshot can show that a failed load does not reset
  // it.
  map.SetTopLeft({3, 4});
  for (const char* name : {"bad.jpg", "bad.png", "bad.bmp"}) {
    SCOPED_TRACE(name);
    // The same non-image bytes are written under each extension, so each decoder meets garbage it
    // must reject.
    zop_test::WriteBytes(dir.File(name), "this is no image at all");
    const TSnapshot before(map);
    EXPECT_ANY_THROW(map.SetMapImgName(dir.File(name)));
    before.ExpectSame(map);
  }
}

TEST_F(MapImage, PixelLimitIsCheckedFirstAndLeavesEverythingAsItWas) {
  struct TCase {
    int32_t w, h;
    bool taken;
  };
  // The limit is on the product of the sides and is inclusive: 2000 x 1500 = 3000000 is taken,
  // 2001 x 1500 = 3001500 is refused, and a single row or column of 3000000 pixels is still taken.
  const TCase cases[] = {{2000, 1500, true}, {2001, 1500, false}, {1, 3000000, true}, {3000001, 1, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    ProbeMap m;
    m.SetName("GeoMap1");
    TwoColourMap(m);
    // A known name, view and calibration are set so the snapshot can show that a refused bitmap
    // keeps them all.
    m.FImage.SetName("old.bmp");
    m.SetTopLeft({7, 8});
    m.SetCalibData(EquiRectPoints());
    const TSnapshot before(m);
    TBitmap big(c.w, c.h);
    if (c.taken) {
      m.SetMapBitMap(big);
      // A bitmap handed over from memory has no file, and the control reports the name
      // "$unknown$".
      EXPECT_EQ(m.MapImgFile(), "$unknown$");
      EXPECT_EQ(m.MapImgWidth(), c.w);
      EXPECT_EQ(m.Paints, before.Paints + 1);
      continue;
    }
    try {
      m.SetMapBitMap(big);
      ADD_FAILURE() << "no error";
    } catch (const EZOPGeoMapError& e) {
      EXPECT_EQ(std::string(e.what()), "Component \"GeoMap1\": Cannot use map image, maximum of 3000000 pixels "
                                       "exceeded (size of map is " +
                                           std::to_string(c.w) + " x " + std::to_string(c.h) + ")");
    }
    before.ExpectSame(m);
  }
}

// The JPEG data with `bytes` inserted before the frame header (SOFn).
std::string BeforeJpegFrame(const std::string& jpeg, const std::string& bytes) {
  // Scanning starts after the two-byte start-of-image marker; each segment is 0xFF, a marker byte
  // and a big-endian length that counts its own two bytes, so a length of 16 at offset 2 moves the
  // scan to offset 20.
  size_t at = 2;
  // The walk stops at a frame header SOF0 to SOF2 (markers 0xC0..0xC2), at a byte that is not
  // 0xFF, or when fewer than four bytes remain; the bytes are inserted wherever it stops.
  while (at + 4 <= jpeg.size() && static_cast<uint8_t>(jpeg[at]) == 0xFF &&
         !(static_cast<uint8_t>(jpeg[at + 1]) >= 0xC0 && static_cast<uint8_t>(jpeg[at + 1]) <= 0xC2))
    at += 2 + (static_cast<uint8_t>(jpeg[at + 2]) << 8 | static_cast<uint8_t>(jpeg[at + 3]));
  return jpeg.substr(0, at) + bytes + jpeg.substr(at);
}

TEST_F(MapImage, FileOverThePixelLimitIsRefusedBeforeDecoding) {
  ASSERT_TRUE(MakeTwoColourImage(dir.File("small.png"), 40, 20));
  for (const char* name : {"big.png", "big.jpg", "big.bmp", "big.jpeg"}) {
    ASSERT_TRUE(MakeTwoColourImage(dir.File(name), 2001, 1500));
  }
  // Headers that declare a huge image over a few bytes of content.
  const std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\x01\x86\xa0\0\x01\x86\xa0\x08\x02\0\0\0", 29);
  zop_test::WriteBytes(dir.File("huge.png"), png + std::string(100, '\0'));
  // Sides of 3221225472 pixels, whose product exceeds 63 bits.
  const std::string wide("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\xc0\0\0\0\xc0\0\0\0\x08\x02\0\0\0", 29);
  zop_test::WriteBytes(dir.File("wide.png"), wide + std::string(100, '\0'));
  // A fill byte before the frame header, and stray bytes between segments,
  // which libjpeg skips.
  const std::string jpeg = zop_test::ReadBytes(dir.File("big.jpg"));
  zop_test::WriteBytes(dir.File("fill.jpg"), BeforeJpegFrame(jpeg, "\xFF"));
  zop_test::WriteBytes(dir.File("stray.jpg"), BeforeJpegFrame(jpeg, std::string("\0\x01\xFF\0", 4)));
  // A stray byte right after the start marker, before any segment, must not stop the header scan
  // from finding the frame size.
  zop_test::WriteBytes(dir.File("start.jpg"), jpeg.substr(0, 2) + "x" + jpeg.substr(2));
  std::string bmp("BM", 2);
  // The expected message reports this top-down height by its magnitude, 100000.
  bmp += std::string(12, '\0') + std::string("\x28\0\0\0\xa0\x86\x01\0\x60\x79\xfe\xff", 12);  // 100000 x -100000
  zop_test::WriteBytes(dir.File("huge.bmp"), bmp + std::string(100, '\0'));
  struct TCase {
    const char* name;
    const char* size;
  };
  const TCase cases[] = {{"big.png", "2001 x 1500"},     {"big.jpg", "2001 x 1500"},
                         {"big.bmp", "2001 x 1500"},     {"big.jpeg", "2001 x 1500"},
                         {"huge.png", "100000 x 100000"}, {"huge.bmp", "100000 x 100000"},
                         {"wide.png", "3221225472 x 3221225472"}, {"fill.jpg", "2001 x 1500"},
                         {"stray.jpg", "2001 x 1500"},     {"start.jpg", "2001 x 1500"}};
  // A small image is loaded first so each refusal is checked against a loaded control, not an
  // empty one.
  map.SetMapImgName(dir.File("small.png"));
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TSnapshot before(map);
    int loads = 0;
    // Every progress stage is counted here, not only the ending, so zero proves loading never
    // began.
    map.OnDataLoading = [&](void*, Zop_platform::TProgressStage, uint8_t, const std::string&) { ++loads; };
    try {
      map.SetMapImgName(dir.File(c.name));
      ADD_FAILURE() << "no error";
    } catch (const EZOPGeoMapError& e) {
      EXPECT_EQ(std::string(e.what()), std::string("Component \"GeoMap1\": Cannot use map image, maximum of 3000000 "
                                                   "pixels exceeded (size of map is ") +
                                           c.size + ")");
    }
    EXPECT_EQ(loads, 0);  // refused from the header, nothing decoded
    before.ExpectSame(map);
  }
}

// A 1000 x 800 image with the equirectangular points and one graticule
// line point.
void CalibratedImage(ProbeMap& m) {
  // The image is 1000 x 800 so halving gives exact even sides; the graticule point (301, 5) has
  // odd coordinates so halving lands on .5 and shows the rounding rule.
  m.SetMapBitMap(TBitmap(1000, 800));
  TCalibData data = EquiRectPoints();
  data.NumCalLines = 1;
  data.CalLines[1].NumPoints = 1;
  data.CalLines[1].CalPoints[1] = {301, 5};
  m.SetCalibData(data);
  m.SetCalibModel(cmEquiRect);
}

TEST_F(MapImage, ResizeScalesImageAndCalibrationPixels) {
  for (const bool byEdge : {false, true}) {
    SCOPED_TRACE(byEdge ? "longer edge 500" : "factor 0.5");
    ProbeMap m;
    CalibratedImage(m);
    m.SetTopLeft({10, 10});
    const int paints = m.Paints;
    if (byEdge)
      m.ResizeMap(500);
    else
      m.ResizeMap(0.5);
    EXPECT_EQ(m.MapImgWidth(), 500);
    EXPECT_EQ(m.MapImgHeight(), 400);
    EXPECT_EQ(m.MapBitmap().Width(), 500);
    // Resizing resets the view to the origin although it was at (10, 10).
    EXPECT_EQ(m.TopLeft().X, 0);
    EXPECT_EQ(m.Paints, paints + 1);
    const TCalibData& d = m.CalibData();
    EXPECT_EQ(d.CalQuads[2].MapX, 450);
    EXPECT_EQ(d.CalQuads[2].MapY, 50);
    // 301 x 0.5 = 150.5 and 5 x 0.5 = 2.5; both round to the even neighbour.
    EXPECT_EQ(d.CalLines[1].CalPoints[1].X, 150);  // 150.5 to even
    EXPECT_EQ(d.CalLines[1].CalPoints[1].Y, 2);    // 2.5 to even
    // The refit follows: the pixel of a position halves too.
    int32_t x = 0, y = 0;
    ASSERT_TRUE(m.CalcPixelCoords(49.6, 10.6, x, y));
    EXPECT_EQ(x, 200);
    EXPECT_EQ(y, 200);
  }
}

TEST_F(MapImage, ResizeRefusalsChangeNothing) {
  const double inf = std::numeric_limits<double>::infinity();
  // Zero, negative, infinite and NaN factors are refused; 1e-4 would give sides of 0.1 x 0.08
  // pixels; 2.0 gives 2000 x 1600 = 3.2 million pixels, over the limit; 46.341 gives about 46341 x
  // 37073.
  const double factors[] = {0.0, -1.0, inf, -inf, std::nan(""), 1e-4, 2.0, 46.341};
  for (const double f : factors) {
    SCOPED_TRACE(f);
    ProbeMap m;
    CalibratedImage(m);  // 1000 x 800: 2.0 gives 3.2 million pixels
    const TSnapshot before(m);
    EXPECT_THROW(m.ResizeMap(f), EZOPGeoMapError);
    before.ExpectSame(m);
  }
  // An edge length of zero or below is refused just as a bad factor is.
  for (const int32_t edge : {0, -5}) {
    ProbeMap m;
    CalibratedImage(m);
    const TSnapshot before(m);
    EXPECT_THROW(m.ResizeMap(edge), EZOPGeoMapError);
    before.ExpectSame(m);
  }
  // Without an image, both forms are refused.
  ProbeMap empty;
  // With no image both forms throw, and no paint happens.
  EXPECT_THROW(empty.ResizeMap(0.5), EZOPGeoMapError);
  EXPECT_THROW(empty.ResizeMap(500), EZOPGeoMapError);
  EXPECT_EQ(empty.Paints, 0);
}

TEST_F(MapImage, ResizeOverTheLimitNamesTheSizeWithoutWrapping) {
  map.SetMapBitMap(TBitmap(100, 100));
  try {
    // 100 x 463.41 = 46341 per side; 46341 x 46341 = 2147488281 exceeds the signed 32-bit maximum
    // 2147483647, so the message must come from a product that does not wrap.
    map.ResizeMap(463.41);  // 46341 x 46341 wraps in 32 bits
    ADD_FAILURE() << "no error";
  } catch (const EZOPGeoMapError& e) {
    EXPECT_NE(std::string(e.what()).find("(size of map is 46341 x 46341)"), std::string::npos) << e.what();
  }
  EXPECT_EQ(map.MapImgWidth(), 100);
}

TEST_F(MapImage, SaveMapWritesImageAndCalibrationThatImageMagickAndTheControlReadBack) {
  struct TCase {
    const char* given;
    const char* image;
    const char* format;
  };
  // Any extension but png is saved as JPEG with .jpg, no extension gets .jpg, and PNG keeps its
  // format with a lower-case extension; the calibration file takes the stem of the name given.
  const TCase cases[] = {{"x.bmp", "x.jpg", "JPEG"}, {"y", "y.jpg", "JPEG"}, {"Z.PNG", "Z.png", "PNG"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.given);
    ProbeMap m;
    ASSERT_TRUE(MakeTwoColourImage(dir.File("source.png"), 40, 20));
    m.SetMapImgName(dir.File("source.png"));
    TCalibData data = EquiRectPoints();
    m.SetCalibData(data);
    m.SetCalibModel(cmEquiRect);
    int saves = 0;
    m.OnDataLoading = [&](void*, Zop_platform::TProgressStage stage, uint8_t, const std::string&) {
      if (stage == Zop_platform::psEnding) ++saves;
    };
    // Saving reports progress like loading, and its ending stage is expected exactly once.
    m.SaveMap(dir.File(c.given), "ID1");
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(m.MapImgFile(), c.image);
    const std::string image = dir.File(c.image);
    EXPECT_EQ(Identify(image), std::string(c.format) + " 40 20");
    const std::string left = PixelRGB(image, 5, 10), right = PixelRGB(image, 35, 10);
    if (std::string(c.format) == "PNG") {
      EXPECT_EQ(left, "255 0 0");
      EXPECT_EQ(right, "0 0 255");
    } else {
      // For JPEG only the red channel's first two digits are checked, which with a maximum of 255
      // means red between 250 and 255.
      EXPECT_EQ(left.substr(0, 2), "25") << left;  // red within the loss
    }
    const std::string xml = zop_test::ReadBytes(dir.File(Zop_filesys::StripExtension(c.given) + ".xml"));
    // The calibration file refers to the image by its bare file name.
    EXPECT_NE(xml.find(std::string("map=\"") + c.image + "\""), std::string::npos);

    ProbeMap back;
    // Reading the XML back under the same ID "ID1" must restore the size, the model and the four
    // calibration points.
    ASSERT_TRUE(back.LoadCalDataFromXML(dir.File(Zop_filesys::StripExtension(c.given) + ".xml"), "ID1"));
    EXPECT_EQ(back.MapImgWidth(), 40);
    EXPECT_EQ(back.CalibModel(), cmEquiRect);
    EXPECT_EQ(back.CalibData().NumCalQuads, 4);
  }
}

TEST_F(MapImage, FailedSaveKeepsOldFilesAndTheName) {
  ASSERT_TRUE(MakeTwoColourImage(dir.File("source.png"), 40, 20));
  map.SetMapImgName(dir.File("source.png"));
  // No such directory: nothing can be written.
  EXPECT_THROW(map.SaveMap(dir.File("nowhere/x.jpg"), "ID"), Zop_platform::EInOutError);
  EXPECT_EQ(map.MapImgFile(), dir.File("source.png"));
  // The calibration cannot be written (a directory stands in its place):
  // the image was written, but the name stays.
  std::filesystem::create_directories(dir.Path() / "w.xml");
  EXPECT_ANY_THROW(map.SaveMap(dir.File("w.jpg"), "ID"));
  EXPECT_EQ(map.MapImgFile(), dir.File("source.png"));
  // The image cannot replace its target (a directory stands there): the
  // old calibration file stays whole.
  zop_test::WriteBytes(dir.File("v.xml"), "old calibration");
  // A directory named v.jpg blocks the image; the old v.xml staying whole shows the calibration is
  // not written once the image fails.
  std::filesystem::create_directories(dir.Path() / "v.jpg");
  EXPECT_ANY_THROW(map.SaveMap(dir.File("v.jpg"), "ID"));
  EXPECT_EQ(zop_test::ReadBytes(dir.File("v.xml")), "old calibration");
  EXPECT_EQ(map.MapImgFile(), dir.File("source.png"));
  // Without an image there is nothing to save.
  ProbeMap empty;
  EXPECT_THROW(empty.SaveMap(dir.File("e.jpg"), "ID"), EZOPGeoMapError);
  // An empty control throws before writing anything, so no calibration file appears.
  EXPECT_FALSE(std::filesystem::exists(dir.File("e.xml")));
}

TEST_F(MapImage, RenameKeepsDirectoryAndExtensionAndRefusesToDestroy) {
  struct TCase {
    const char* name;
    const char* expected;  // the new file name in the directory; "" = refused
  };
  // The new name keeps the current directory and the .jpg extension; path separators are dropped,
  // so "sub/dir/new" gives subdirnew.jpg. Names that would overwrite another file (taken.jpg),
  // name the current file (x), are empty, are "." or "..", or are "***" are refused.
  const TCase cases[] = {{"other.png", "other.jpg"}, {"sub/dir/new", "subdirnew.jpg"}, {"taken", ""},
                         {"", ""},                   {"..", ""},                       {".", ""},
                         {"***", ""},                {"x", ""}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own directory and fresh files, since a successful rename moves x.jpg
    // away.
    TempDir d;
    ASSERT_TRUE(MakeTwoColourImage(d.File("x.jpg"), 40, 20));
    zop_test::WriteBytes(d.File("taken.jpg"), "another map");
    ProbeMap m;
    m.SetMapImgName(d.File("x.jpg"));
    const int paints = m.Paints;
    const bool renamed = m.RenameMapImg(c.name);
    // Renaming never paints, whether it succeeds or is refused.
    EXPECT_EQ(m.Paints, paints);
    if (*c.expected) {
      EXPECT_TRUE(renamed);
      EXPECT_EQ(m.MapImgFile(), d.File(c.expected));
      EXPECT_EQ(Identify(d.File(c.expected)), "JPEG 40 20");
      EXPECT_FALSE(std::filesystem::exists(d.File("x.jpg")));
    } else {
      EXPECT_FALSE(renamed);
      EXPECT_EQ(m.MapImgFile(), d.File("x.jpg"));
      // A refusal leaves both the current image and the file that would have been overwritten
      // unchanged.
      EXPECT_EQ(Identify(d.File("x.jpg")), "JPEG 40 20");
      EXPECT_EQ(zop_test::ReadBytes(d.File("taken.jpg")), "another map");
    }
  }
  // An image from memory has no file to rename.
  ProbeMap m;
  // A bitmap from memory has the name "$unknown$" and no file, so renaming is refused and the name
  // stays.
  m.SetMapBitMap(TBitmap(10, 10));
  EXPECT_FALSE(m.RenameMapImg("new"));
  EXPECT_EQ(m.MapImgFile(), "$unknown$");
}

}  // namespace
}  // namespace map_test
