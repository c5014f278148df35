// Calibration files through the map control: a calibration saved with its
// map and read back into another control converts like the original, for
// every model; a read that finds no match changes nothing; a damaged file
// leaves no count beyond the entries stored; a successful read loads the
// image named in the file, fits for it and paints once.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/io/streams.h"
#include "tests/common/tempdir.h"
#include "tests/geomap/calibration/synthetic_maps.h"
#include "tests/geomap/control/imagemagick.h"
#include "tests/geomap/control/map_probe.h"

namespace map_test {
namespace {

using calib_test::TSyntheticMap;
using zop_test::TempDir;

// A map of each model: its calibration on a 1000 x 800 image.
struct TModelCase {
  TCalibModel Model;
  TSyntheticMap Map;
  // The calibration points each model is fitted from, in that model's form.
  TCalibData Data;
};

// Points on two parallels and two meridians of the affine map.
TCalibData GraticuleOf(const TSyntheticMap& map) {
  TCalibData d;
  const auto addLine = [&](TGratLineKind kind, double value) {
    // Pre-increment: calibration lines and their points are stored from index 1, so slot 0 stays
    // unused.
    TCalibLine& l = d.CalLines[++d.NumCalLines];
    l.LineType = kind;
    l.LineValue = value;
    // Three points per line at 0, half and the full span of the other coordinate: a parallel takes
    // longitudes 9, 11 and 13, a meridian takes latitudes 49.5, 50.5 and 51.5.
    for (const double other : {0.0, 0.5, 1.0}) {
      double x = 0, y = 0;
      if (kind == gtlParallel)
        map.ToPixel(value, 9.0 + 4.0 * other, x, y);
      else
        map.ToPixel(49.5 + 2.0 * other, value, x, y);
      // Pixel positions are rounded to the nearest whole pixel.
      l.CalPoints[++l.NumPoints] = {static_cast<int32_t>(std::lround(x)), static_cast<int32_t>(std::lround(y))};
    }
  };
  addLine(gtlParallel, 50.0);
  addLine(gtlParallel, 51.0);
  addLine(gtlMeridian, 10.0);
  addLine(gtlMeridian, 12.0);
  return d;
}

std::vector<TModelCase> EveryModel() {
  const TSyntheticMap affine = calib_test::AffineMap();
  // UTM points: northing and easting in metres, linear in the pixels.
  TSyntheticMap utm;
  utm.ToGeo = [](double x, double y, double& n, double& e) {
    // Pixel (0, 0) sits at northing 5400000 and easting 420000; pixel (100, 100) gives northing
    // 5400000 - 2500 + 150 = 5397650 and easting 420000 + 2500 + 100 = 422600.
    n = 5400000.0 - 25.0 * y + 1.5 * x;
    e = 420000.0 + 25.0 * x + 1.0 * y;
  };
  TCalibData utmData = calib_test::GridPoints(utm, 3, 3);
  utmData.UTMZone = 33;
  utmData.UTMSouth = false;
  // One case for each of the six models; the graticule model gets lines and the others get grids
  // of 9 or 16 points.
  return {
      {cmParabolicIp, affine, GraticuleOf(affine)},
      {cmBiquadraticPn, affine, calib_test::GridPoints(affine, 4, 4)},
      {cmConicConformal, calib_test::EquidistantConicMap(),
       calib_test::GridPoints(calib_test::EquidistantConicMap(), 4, 4)},
      {cmMillerCylindrical, calib_test::MillerMap(), calib_test::GridPoints(calib_test::MillerMap(), 3, 3)},
      {cmEquiRect, affine, calib_test::GridPoints(affine, 3, 3)},
      {cmUTM, utm, utmData},
  };
}

void Calibrate(ProbeMap& m, const TModelCase& c) {
  // The image is set before the data and the model, so the fit is made for a 1000 x 800 image.
  m.SetMapBitMap(TBitmap(1000, 800));
  TCalibData d = c.Data;
  // The model number in the caption makes each case's caption distinct, so a read that takes the
  // wrong element shows up.
  d.Caption = "Map in model " + std::to_string(c.Model);
  m.SetCalibData(d);
  m.SetCalibModel(c.Model);
}

// The two controls convert alike, within what 5 decimals of the points
// change.
void ExpectSameConversions(const ProbeMap& a, const ProbeMap& b, TCalibModel model) {
  for (const Zop_platform::TPoint p : {Zop_platform::TPoint{120, 90}, {480, 410}, {870, 700}}) {
    bool va = false, vb = false;
    // UTM calibration points are metres with five decimals, so the UTM cases allow a wider
    // tolerance in degrees.
    EXPECT_NEAR(a.CalcLatitude(p, va), b.CalcLatitude(p, vb), model == cmUTM ? 1e-3 : 1e-4);
    EXPECT_EQ(va, vb);
    EXPECT_NEAR(a.CalcLongitude(p, va), b.CalcLongitude(p, vb), model == cmUTM ? 1e-3 : 1e-4);
    int32_t xa = 0, ya = 0, xb = 0, yb = 0;
    // UTM maps are checked from a fixed northing and easting; the other point models take the
    // latitude and longitude of the pixel on control a and convert both ways on each control.
    if (model == cmUTM) {
      ASSERT_TRUE(a.CalcPixelCoordsUTM(5390000, 430000, xa, ya));
      ASSERT_TRUE(b.CalcPixelCoordsUTM(5390000, 430000, xb, yb));
    } else if (model != cmParabolicIp) {
      bool v = false;
      const double lat = a.CalcLatitude(p, v), lon = a.CalcLongitude(p, v);
      ASSERT_TRUE(a.CalcPixelCoords(lat, lon, xa, ya));
      ASSERT_TRUE(b.CalcPixelCoords(lat, lon, xb, yb));
    }
    // In the graticule model no pixel conversion runs, so all four coordinates stay 0 and these
    // checks hold trivially.
    EXPECT_NEAR(xa, xb, 1);
    EXPECT_NEAR(ya, yb, 1);
  }
}

void ExpectSameCalibration(const ProbeMap& read, const ProbeMap& written) {
  const TCalibData &r = read.CalibData(), &w = written.CalibData();
  EXPECT_EQ(read.CalibModel(), written.CalibModel());
  EXPECT_EQ(r.Caption, w.Caption);
  EXPECT_EQ(r.NumCalQuads, w.NumCalQuads);
  EXPECT_EQ(r.NumCalLines, w.NumCalLines);
  EXPECT_EQ(r.UTMZone, w.UTMZone);
  EXPECT_EQ(r.UTMSouth, w.UTMSouth);
  // The resolution is compared to 5e-4, the point coordinates to five decimals.
  EXPECT_NEAR(r.Resolution, w.Resolution, 5e-4);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(r.Corners[i].Latit, w.Corners[i].Latit, 5e-6);
  for (int32_t i = 1; i <= w.NumCalQuads; ++i) {
    // A relative term widens the tolerance for UTM northings: for 5400000 m it adds 1e-9 * 5400000
    // = 0.0054.
    EXPECT_NEAR(r.CalQuads[i].Latitude, w.CalQuads[i].Latitude, 5e-6 + 1e-9 * std::abs(w.CalQuads[i].Latitude));
    EXPECT_EQ(r.CalQuads[i].MapX, w.CalQuads[i].MapX);
  }
  // Lines are compared whole, their points included.
  for (int32_t i = 1; i <= w.NumCalLines; ++i) EXPECT_EQ(r.CalLines[i], w.CalLines[i]);
}

class ControlCalFile : public MapTest {
 protected:
  // A temporary directory for each test, so files from one test never reach another.
  TempDir dir;
};

TEST_F(ControlCalFile, RoundTripThroughTheControlForEveryModel) {
  for (const TModelCase& c : EveryModel()) {
    SCOPED_TRACE(c.Model);
    ProbeMap original;
    Calibrate(original, c);
    const std::string base = dir.File("map" + std::to_string(c.Model));
    // SaveMap writes the image as base.jpg and the calibration beside it as base.xml under the
    // identifier ID.
    original.SaveMap(base + ".jpg", "ID");

    ProbeMap fromFile;
    ASSERT_TRUE(fromFile.LoadCalDataFromXML(base + ".xml", "id"));  // identifiers compare without case
    // A successful read loads the image named in the file, refits and paints exactly once.
    EXPECT_EQ(fromFile.Paints, 1);
    EXPECT_EQ(fromFile.MapImgWidth(), 1000);
    EXPECT_EQ(fromFile.MapImgHeight(), 800);
    EXPECT_EQ(fromFile.MapImgFile(), base + ".jpg");
    ExpectSameCalibration(fromFile, original);
    ExpectSameConversions(fromFile, original, c.Model);

    // The stream writer and reader, the UTM lines included.
    Zop_platform::TMemoryStream stream;
    original.SaveCalDataAsXML(stream, "S");
    // The stream is rewound to its start before reading, since writing leaves it at the end.
    stream.Seek(0, Zop_platform::soBeginning);
    ProbeMap fromStream;
    // The stream read gets its 1000 x 800 image from this call, not from a file.
    fromStream.SetMapBitMap(TBitmap(1000, 800));
    ASSERT_TRUE(fromStream.LoadCalDataFromXML(stream, "S"));
    ExpectSameCalibration(fromStream, original);
    ExpectSameConversions(fromStream, original, c.Model);
  }
}

// Two root elements, A (equirect) and B (UTM).
std::string TwoRoots(const std::string& mapName) {
  // Two root elements: A, equirect with two points and no image, then B, UTM zone 33 with three
  // points and the given image name; a lookup picks one by its id.
  return "<?xml version=\"1.0\"?>\r\n"
         "<geomap sig=\"ZURIDudid\" vers=\"1.0\" id=\"A\" model=\"equirect\" map=\"\" caption=\"First\">\r\n"
         "<calquads npoints=\"2\">\r\n[48.00000,16.00000,10,20] [47.00000,17.00000,500,400] \r\n</calquads>\r\n"
         "</geomap>\r\n"
         "<geomap sig=\"ZURIDudid\" vers=\"1.0\" id=\"B\" model=\"utm\" map=\"" +
         mapName +
         "\" caption=\"Second\">\r\n<utmzone>33</utmzone>\r\n"
         "<calquads npoints=\"3\">\r\n[5300000.00000,400000.00000,10,20] [5290000.00000,410000.00000,500,400] "
         "[5300000.00000,410000.00000,500,20] \r\n</calquads>\r\n</geomap>\r\n";
}

TEST_F(ControlCalFile, ReadWithoutAMatchChangesNothing) {
  zop_test::WriteBytes(dir.File("two.xml"), TwoRoots(""));
  ProbeMap m;
  m.SetName("GeoMap1");
  m.SetMapBitMap(TBitmap(1000, 800));
  m.SetCalibData(EquiRectPoints());
  m.SetCaption("Mine");
  m.SetCalibModel(cmEquiRect);
  const TCalibData before = m.CalibData();
  const int paints = m.Paints;
  bool v = false;
  const double lat = m.CalcLatitude(300, 300, v);
  // "C" matches no element, and "AB" matches neither A nor B, so ids are compared whole.
  for (const char* id : {"C", "AB"}) {
    EXPECT_FALSE(m.LoadCalDataFromXML(dir.File("two.xml"), id));
    EXPECT_EQ(m.CalibData(), before);
    EXPECT_EQ(m.CalibModel(), cmEquiRect);
    EXPECT_EQ(m.CalcLatitude(300, 300, v), lat);
    EXPECT_EQ(m.Paints, paints);
  }
  // A missing file also reads as false and leaves the data untouched.
  EXPECT_FALSE(m.LoadCalDataFromXML(dir.File("missing.xml"), ""));
  EXPECT_EQ(m.CalibData(), before);
  // With B the second element is taken; a point model reads as true.
  EXPECT_TRUE(m.LoadCalDataFromXML(dir.File("two.xml"), "b"));
  EXPECT_EQ(m.CalibModel(), cmUTM);
  EXPECT_EQ(m.Caption(), "Second");
  EXPECT_EQ(m.CalibData().NumCalQuads, 3);
  EXPECT_EQ(m.UTMZone(), 33);
  // Taking element B paints once more, in contrast to the three failed reads.
  EXPECT_EQ(m.Paints, paints + 1);
}

TEST_F(ControlCalFile, CountErrorsLeaveOnlyTheEntriesStored) {
  const auto quads = [](const std::string& count, int points) {
    // Builds one equirect element whose npoints attribute is the given text, followed by the given
    // number of entries.
    std::string s = "<geomap sig=\"ZURIDudid\" id=\"X\" model=\"equirect\">\r\n<calquads npoints=\"" + count + "\">\r\n";
    for (int i = 0; i < points; ++i) s += "[48.00000,16.00000," + std::to_string(i) + ",20] ";
    return s + "\r\n</calquads>\r\n</geomap>\r\n";
  };
  struct TCase {
    std::string text;
    int32_t stored;
    const char* message;
  };
  const char* countError = "specified number of calibration points and actual number does not match";
  // A count far too large, a negative count and a count above the entries all give the count
  // error, with only the entries actually present stored; 201 entries stop at 200.
  const TCase cases[] = {{quads("100000", 1), 1, countError},
                         {quads("-3", 1), 1, countError},
                         {quads("3", 2), 2, countError},
                         {quads("201", 201), 200, "more than 200 calibration points"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.message);
    zop_test::WriteBytes(dir.File("bad.xml"), c.text);
    ProbeMap m;
    m.SetName("GeoMap1");
    try {
      m.LoadCalDataFromXML(dir.File("bad.xml"), "");
      ADD_FAILURE() << "no error";
    } catch (const EZOPGeoMapError& e) {
      // The message carries the control's name as prefix, as set by SetName.
      EXPECT_EQ(std::string(e.what()), std::string("Component \"GeoMap1\": ") + c.message);
    }
    EXPECT_EQ(m.CalibData().NumCalQuads, c.stored);
    // Despite the error, the model reads as equirect and nothing was painted.
    EXPECT_EQ(m.CalibModel(), cmEquiRect);
    EXPECT_EQ(m.Paints, 0);
    // Everything that loops over the points stays within them.
    double qx = -1, qy = -1;
    m.CalibQuality(qx, qy);
    m.RecalcCalibration();
    EXPECT_NO_THROW(m.SaveCalDataAsXML(dir.File("out.xml"), "X"));
  }
}

TEST_F(ControlCalFile, ImageNamedInTheFileIsFoundBesideItWithoutRegardToCase) {
  if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick is not installed";
  // The image sits in a subdirectory beside the calibration file and its name differs from the one
  // written in the file only in case.
  std::filesystem::create_directories(dir.Path() / "Maps");
  ASSERT_TRUE(MakeTwoColourImage(dir.File("Maps/vienna.png"), 40, 20));
  zop_test::WriteBytes(dir.File("Maps/Cal.xml"), TwoRoots("Vienna.PNG"));
  ProbeMap m;
  EXPECT_TRUE(m.LoadCalDataFromXML(dir.File("Maps/Cal.xml"), "B"));
  // The image file is found with its name as it exists on disk.
  EXPECT_EQ(m.MapImgFile(), dir.File("Maps/vienna.png"));
  EXPECT_EQ(m.MapImgWidth(), 40);
  EXPECT_EQ(m.CalibData().MapFName, "Vienna.PNG");  // as written in the file
  EXPECT_EQ(m.Paints, 1);
}

TEST_F(ControlCalFile, RefusedImageLeavesTheControlAsItWas) {
  if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick is not installed";
  // An image of 2001 x 1500 pixels is refused by the read.
  ASSERT_TRUE(MakeTwoColourImage(dir.File("big.png"), 2001, 1500));
  zop_test::WriteBytes(dir.File("cal.xml"), TwoRoots("big.png"));
  ProbeMap m;
  m.SetMapBitMap(TBitmap(1000, 800));
  m.SetCalibData(EquiRectPoints());
  m.SetCalibModel(cmEquiRect);
  const TCalibData before = m.CalibData();
  const int paints = m.Paints;
  EXPECT_THROW(m.LoadCalDataFromXML(dir.File("cal.xml"), "B"), EZOPGeoMapError);
  EXPECT_EQ(m.CalibData(), before);
  EXPECT_EQ(m.CalibModel(), cmEquiRect);
  EXPECT_EQ(m.MapImgWidth(), 1000);
  // The image name stays "$unknown$", which a bitmap set without a file carries.
  EXPECT_EQ(m.MapImgFile(), "$unknown$");
  EXPECT_EQ(m.Paints, paints);
}

TEST_F(ControlCalFile, CalibDataFilePropertyReadsAnExistingFileAndPaintsOnce) {
  zop_test::WriteBytes(dir.File("two.xml"), TwoRoots(""));
  ProbeMap m;
  m.SetCalibDataFile(dir.File("two.xml"));
  EXPECT_EQ(m.CalibDataFile(), dir.File("two.xml"));
  // With no id given, the first root element A is read.
  EXPECT_EQ(m.Caption(), "First");  // the first root element
  EXPECT_EQ(m.CalibData().NumCalQuads, 2);
  EXPECT_EQ(m.Paints, 1);

  m.SetMapBitMap(TBitmap(10, 10));
  // A missing file keeps the previous file name, yet clears the image name and size; the paint
  // count reaches 3 over the three calls.
  m.SetCalibDataFile(dir.File("missing.xml"));
  EXPECT_EQ(m.CalibDataFile(), dir.File("two.xml"));
  EXPECT_EQ(m.MapImgFile(), "");
  EXPECT_EQ(m.MapImgWidth(), 0);
  EXPECT_EQ(m.CalibData().NumCalQuads, 2);
  EXPECT_EQ(m.Paints, 3);
}

TEST_F(ControlCalFile, WriterRecordsTheImageNameAndTheExtents) {
  ProbeMap m;
  m.SetMapBitMap(TBitmap(1000, 800));
  m.SetCalibData(EquiRectPoints());
  m.SetCalibModel(cmEquiRect);
  m.SaveCalDataAsXML(dir.File("c.xml"), "ID");
  const std::string text = zop_test::ReadBytes(dir.File("c.xml"));
  // A control whose bitmap has no file writes "$unknown$" as the map name.
  EXPECT_NE(text.find("map=\"$unknown$\""), std::string::npos);
  // Top-left corner of the image: 50°N 10°E; the resolution is there.
  EXPECT_NE(text.find("[50.00000,10.00000] "), std::string::npos) << text;
  EXPECT_NE(text.find("<resolution>"), std::string::npos);
  // Writing also stores the map name in the control's own calibration data.
  EXPECT_EQ(m.CalibData().MapFName, "$unknown$");
}

}  // namespace
}  // namespace map_test
