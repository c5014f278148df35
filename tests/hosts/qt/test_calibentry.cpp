// What the calibration editor reads and computes without a window: typed
// positions, places by name, the residual table and the models the points
// can determine.
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

#include "geobasics/countries.h"
#include "geodb/geodb.h"
#include "geomap/landmarks/landmarklist.h"
#include "geomap/landmarks/lmfile.h"
#include "hosts/qt/calibentry.h"
#include "hosts/qt/calibrows.h"
#include "hosts/qt/placefinder.h"

using namespace Zop_qt;
using namespace Zop_geomap;

// Registers the entry kind with Qt's meta-type system, so a value of it can be held in a QVariant.
Q_DECLARE_METATYPE(Zop_qt::TEntryKind)

namespace {

// Builds a calibration from the given points, in their order, on a 1000 x 800 image with the given
// model. An empty list gives a calibration with no points at all, which the last check of the
// model test relies on.
TMapCalibration Calibration(TCalibModel model, std::initializer_list<TCalQuad> points) {
  TMapCalibration cal;
  TCalibData data;
  // The pre-increment puts the first point at CalQuads[1], so index 0 stays unused. For two
  // points, they go to CalQuads[1] and CalQuads[2], and NumCalQuads ends at 2.
  for (const TCalQuad& q : points) data.CalQuads[++data.NumCalQuads] = q;
  cal.SetCalibData(data);
  cal.SetMapImageSize(1000, 800);
  cal.SetCalibModel(model);
  return cal;
}

// Finds the entry for model m. When no entry matches, it returns the first one, so `choices` must
// not be empty.
const TModelChoice& Choice(const std::vector<TModelChoice>& choices, TCalibModel m) {
  for (const TModelChoice& c : choices)
    if (c.Model == m) return c;
  return choices.front();
}

}  // namespace

class CalibEntryTest : public QObject {
  Q_OBJECT

 private slots:
  void positionsInDegreesAndDMS_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("lat");
    QTest::addColumn<double>("lon");
    // Each row gives the expected latitude and longitude. The rows cover these forms: plain
    // decimals, hemisphere letters after or before the numbers (which set the sign and may put the
    // longitude first), degree-minute-second marks in ASCII and in prime characters, bare number
    // groups, split degree marks and colons.
    QTest::newRow("decimal, comma") << "47.25, 11.4" << 47.25 << 11.4;
    QTest::newRow("decimal, blank") << "-33.5 151.25" << -33.5 << 151.25;
    QTest::newRow("letters after") << "47.25 N 11.4 W" << 47.25 << -11.4;
    QTest::newRow("letters before, swapped") << "E 11.4 S 47.25" << -47.25 << 11.4;
    // 47°15'30" is 47 + 15/60 + 30/3600 = 47.258333..., and 11°24' is 11 + 24/60 = 11.4.
    QTest::newRow("DMS with marks") << "47°15'30\"N 11°24'E" << 47.0 + 15 / 60.0 + 30 / 3600.0 << 11.4;
    QTest::newRow("DMS primes") << "47°15′30″ S, 11°24′ E" << -(47.0 + 15 / 60.0 + 30 / 3600.0) << 11.4;
    // Four bare numbers are read as two degree-minute pairs: 47 + 15.5/60 = 47.258333... and 11 +
    // 24/60 = 11.4.
    QTest::newRow("DM without marks") << "47 15.5 11 24" << 47.0 + 15.5 / 60.0 << 11.4;
    // Six numbers are read as two degree-minute-second triples. The minus on -11 applies to the
    // whole longitude, giving -11.4 rather than -11 + 0.4.
    QTest::newRow("DMS six numbers") << "47 15 30 -11 24 0" << 47.0 + 15 / 60.0 + 30 / 3600.0 << -11.4;
    QTest::newRow("degree marks split") << "47° 15' 11° 24'" << 47.25 << 11.4;
    QTest::newRow("colons") << "47:15:00, 11:24:00" << 47.25 << 11.4;
  }
  // Parsing uses the equirectangular model. Both values must match within 1e-12, and a failure
  // prints the parser's error or the values to 15 significant digits.
  void positionsInDegreesAndDMS() {
    QFETCH(QString, text);
    QFETCH(double, lat);
    QFETCH(double, lon);
    const TCalibEntry e = ParseCalibEntry(text.toStdString(), cmEquiRect);
    QVERIFY2(e.Kind == TEntryKind::Geographic, e.Error.c_str());
    QVERIFY2(std::fabs(e.Lat - lat) < 1e-12 && std::fabs(e.Lon - lon) < 1e-12,
             qPrintable(QStringLiteral("%1, %2").arg(e.Lat, 0, 'g', 15).arg(e.Lon, 0, 'g', 15)));
  }

  void malformedPositionsSayWhy_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("why");
    // Each row names a phrase the parser's error message must contain. The rows cover too few
    // numbers, minutes of 60, a repeated hemisphere, an out-of-range latitude, a sign that repeats
    // the letter, metre-sized numbers and blank text.
    QTest::newRow("one number") << "47.25" << "latitude and longitude";
    QTest::newRow("minutes 60") << "47 60 N 11 E" << "not below 60";
    QTest::newRow("two latitudes") << "47 N 11 S" << "two latitudes";
    QTest::newRow("latitude 95") << "95, 11" << "beyond 90";
    QTest::newRow("sign and letter") << "-47 S, 11 E" << "say the same twice";
    // Under the equirectangular model these numbers are refused as degrees; the same text under
    // cmUTM is a UTM position (see the unmarked row of the UTM test).
    QTest::newRow("metres in degrees") << "5236166 681190" << "in degrees";
    QTest::newRow("empty") << "  " << "type a position";
  }
  void malformedPositionsSayWhy() {
    QFETCH(QString, text);
    QFETCH(QString, why);
    const TCalibEntry e = ParseCalibEntry(text.toStdString(), cmEquiRect);
    QCOMPARE(e.Kind, TEntryKind::Invalid);
    QVERIFY2(QString::fromStdString(e.Error).contains(why), e.Error.c_str());
  }

  void utmPositions_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("northing");
    QTest::addColumn<double>("easting");
    QTest::addColumn<int>("zone");
    QTest::addColumn<bool>("south");
    // Zone 0 stands for a position typed without a zone. `south` comes from a southern band letter
    // (H, as in the UTM latitude bands, where C to M lie south of the equator) or from the word
    // "south".
    QTest::newRow("zone, band, marked") << "32T 681190 E 5236166 N" << 5236166.0 << 681190.0 << 32 << false;
    // With neither letters nor zone, the first number is taken as the northing: 5236166 N, 681190
    // E.
    QTest::newRow("unmarked: northing first") << "5236166 681190" << 5236166.0 << 681190.0 << 0 << false;
    QTest::newRow("southern band") << "56H 6250000 334000" << 6250000.0 << 334000.0 << 56 << true;
    QTest::newRow("zone and hemisphere word") << "56 south 6250000 mN 334000 mE" << 6250000.0 << 334000.0 << 56 << true;
    QTest::newRow("hemisphere word alone") << "south E 334000 N 6250000" << 6250000.0 << 334000.0 << 0 << true;
  }
  void utmPositions() {
    QFETCH(QString, text);
    QFETCH(double, northing);
    QFETCH(double, easting);
    QFETCH(int, zone);
    QFETCH(bool, south);
    // The same parser is called under cmUTM, which is what lets metre-sized numbers through.
    const TCalibEntry e = ParseCalibEntry(text.toStdString(), cmUTM);
    QVERIFY2(e.Kind == TEntryKind::UTM, e.Error.c_str());
    QCOMPARE(e.Northing, northing);
    QCOMPARE(e.Easting, easting);
    QCOMPARE(e.Zone, zone);
    QCOMPARE(e.South, south);
  }

  void degreesInTheUtmModelStayDegrees() {
    // A pair that fits degrees is still read as degrees when the model is UTM.
    const TCalibEntry e = ParseCalibEntry("47.25, 11.4", cmUTM);
    QCOMPARE(e.Kind, TEntryKind::Geographic);
  }

  void graticuleLines_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("value");
    // Under the parabolic model a single coordinate names a graticule line. A word (parallel,
    // meridian, lon) or a hemisphere letter decides whether the value is a parallel or a meridian,
    // and W makes the value negative: "11 W" gives meridian -11, and "meridian 11°30'" gives 11 +
    // 30/60 = 11.5.
    QTest::newRow("parallel word") << "parallel 47.5" << int(gtlParallel) << 47.5;
    QTest::newRow("meridian DMS") << "meridian 11°30'" << int(gtlMeridian) << 11.5;
    QTest::newRow("letter N") << "47°30' N" << int(gtlParallel) << 47.5;
    QTest::newRow("letter W") << "11 W" << int(gtlMeridian) << -11.0;
    QTest::newRow("lon word") << "lon -3.25" << int(gtlMeridian) << -3.25;
  }
  void graticuleLines() {
    QFETCH(QString, text);
    // The kind is carried as int because the data column holds an int.
    QFETCH(int, kind);
    QFETCH(double, value);
    const TCalibEntry e = ParseCalibEntry(text.toStdString(), cmParabolicIp);
    QVERIFY2(e.Kind == TEntryKind::GratLine, e.Error.c_str());
    QCOMPARE(int(e.LineKind), kind);
    QCOMPARE(e.LineValue, value);
  }

  void aBareNumberIsNoLine() {
    // A lone number under the line model names neither a parallel nor a meridian, so it is
    // refused.
    const TCalibEntry e = ParseCalibEntry("47.5", cmParabolicIp);
    QCOMPARE(e.Kind, TEntryKind::Invalid);
    QVERIFY(QString::fromStdString(e.Error).contains(QStringLiteral("which line")));
  }

  void wordsAreAPlaceName() {
    // The names are kept exactly as typed, including non-ASCII letters, a period and a trailing
    // digit.
    for (const char* text : {"Bern", "Port Moresby", "Zürich", "St. Gallen 2"}) {
      const TCalibEntry e = ParseCalibEntry(text, cmBiquadraticPn);
      QVERIFY2(e.Kind == TEntryKind::Place, text);
      QCOMPARE(e.Name, std::string(text));
    }
    // The same name under cmParabolicIp is refused, not taken as a place.
    QCOMPARE(ParseCalibEntry("Bern", cmParabolicIp).Kind, TEntryKind::Invalid);
  }

  void capitalsLandmarksAndDatabaseItemsByName() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // One finder is built up across the whole test. The capitals are there from the start, and
    // each AddPlacesFile adds the places of one more file to the same finder.
    TPlaceFinder finder;
    // The capitals come with the finder, found without regard to case.
    const std::vector<TPlace> bern = finder.Find("bern");
    QCOMPARE(bern.size(), size_t{1});
    QCOMPARE(bern[0].Name, std::string("Bern"));
    QCOMPARE(bern[0].Source, std::string("capital of Switzerland"));
    // The expected position is read from the country table rather than written out. The
    // dereference assumes that some country in the table has Bern as its capital.
    const auto& swiss = *std::find_if(std::begin(Zop_geobasics::CountryData), std::end(Zop_geobasics::CountryData),
                                      [](const auto& c) { return c.Capital.Str() == "Bern"; });
    QCOMPARE(bern[0].Lat, swiss.CapLat);
    QCOMPARE(bern[0].Lon, swiss.CapLong);

    // A landmark file: named by caption.
    TLandMarkList list;
    // The landmark starts from the default landmark, and only its position and caption are set
    // here.
    TLandMark peak = InitialDefaultLandMark();
    peak.Latitude = 46.5775;
    peak.Longitude = 7.9853;
    peak.Caption.Text.Assign("Jungfrau");
    QVERIFY(list.AddLandMark(peak));
    const std::string lmFile = dir.filePath("peaks.xml").toStdString();
    SaveLandMarksToFile(lmFile, "", list);
    finder.AddPlacesFile(lmFile);
    const std::vector<TPlace> jungfrau = finder.Find("JUNGFRAU");
    QCOMPARE(jungfrau.size(), size_t{1});
    QCOMPARE(jungfrau[0].Lat, 46.5775);
    // The source gives the file's name without the temporary directory's path.
    QCOMPARE(jungfrau[0].Source, std::string("landmark in peaks.xml"));

    // A landmark list, as `zopgeo map render` reads one.
    const QString listFile = dir.filePath(QStringLiteral("list.txt"));
    {
      QFile f(listFile);
      QVERIFY(f.open(QIODevice::WriteOnly));
      // The list has a comment line, a named line whose name has two words ("Eiger North"), and a
      // line with no name after its symbol.
      f.write("# peaks\n46.5775 7.9853 triangle Eiger North\n46.0 7.0 plus\n");
    }
    finder.AddPlacesFile(listFile.toStdString());
    const std::vector<TPlace> eiger = finder.Find("eiger north");
    QCOMPARE(eiger.size(), size_t{1});
    QCOMPARE(eiger[0].Lon, 7.9853);

    // A database: a town at its position.
    const std::string dbFile = dir.filePath("towns.zopgds").toStdString();
    {
      // The block ends the database object's life before the finder opens its file.
      Zop_geodb::TGeoDB db(nullptr);
      db.SetDBName(dbFile);
      // 48.5 and 10.0 are exact in float, so the exact QCOMPARE against doubles holds after
      // widening.
      db.AddTown("Ulm", 0, 0, Zop_geodb::TSCoords{48.5f, 10.0f}, 478.0f, 0, 0);
    }
    finder.AddPlacesFile(dbFile);
    const std::vector<TPlace> ulm = finder.Find("ulm");
    QCOMPARE(ulm.size(), size_t{1});
    QCOMPARE(ulm[0].Lat, 48.5);
    QCOMPARE(ulm[0].Lon, 10.0);
    QCOMPARE(ulm[0].Source, std::string("town in towns.zopgds"));

    // A beginning finds every name that starts so, when none is exact.
    QVERIFY(finder.Find("Ber").size() >= 2);  // Berlin, Bern
    QVERIFY(finder.Find("Nowhere at all").empty());
    // A database file that does not exist raises std::runtime_error.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, finder.AddPlacesFile(dir.filePath("missing.zopgds").toStdString()));
    // The failed open leaves no file with the .zopgdd ending behind.
    QVERIFY(!QFile::exists(dir.filePath("missing.zopgdd")));
  }

  void rowsTellResidualsRmsAndTheWorstPoint() {
    // A 3 x 3 grid of points on an exact affine map, the middle one given
    // 3 pixels off in x: it is the worst, by 8/9 of its offset.
    const auto lat = [](double y) { return 50 - y / 100; };
    const auto lon = [](double x) { return 5 + x / 100; };
    TCalibData data;
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i)
        data.CalQuads[++data.NumCalQuads] = {lat(300.0 * j), lon(400.0 * i), 400 * i + (i == 1 && j == 1 ? 3 : 0), 300 * j};
    TMapCalibration cal;
    cal.SetCalibData(data);
    cal.SetMapImageSize(1000, 800);
    cal.SetCalibModel(cmEquiRect);
    const TCalibRows rows = CalibRows(cal);
    QCOMPARE(rows.Rows.size(), size_t{9});
    // All nine points take part in the fit.
    QCOMPARE(rows.Fitted, 9);
    double sum = 0;
    for (const TCalibRow& r : rows.Rows) {
      double x = 0, y = 0;
      // Each row's residual is the pixel the calibration gives for the row's stored coordinates,
      // minus the row's pixel.
      QVERIFY(cal.CalcConsistentPixel(r.A, r.B, x, y));
      QCOMPARE(r.DX, x - r.X);
      QCOMPARE(r.DY, y - r.Y);
      sum += r.DX * r.DX + r.DY * r.DY;
    }
    // Rms is the square root of the mean squared residual length over all nine rows.
    QCOMPARE(rows.Rms, std::sqrt(sum / 9));
    // Worst is a zero-based row index. Row 4 is the fifth point added (CalQuads[5]), the middle
    // one.
    QCOMPARE(rows.Worst, 4);
    QVERIFY2(std::fabs(rows.Rows[4].DX + 3.0 * 8 / 9) < 1e-9, qPrintable(QString::number(rows.Rows[4].DX)));
    // Largest is a length, so it is positive even though DX is negative. DY at the middle is 0,
    // since no y offset was given.
    QVERIFY2(std::fabs(rows.Largest - 3.0 * 8 / 9) < 1e-9, qPrintable(QString::number(rows.Largest)));
  }

  void aDegenerateSetGreysOutTheModelsItCannotDetermine() {
    // Three points on one pixel row: no model is determined; only the
    // current one stays selectable.
    const TMapCalibration row = Calibration(cmEquiRect, {{50, 5, 0, 100}, {50, 6, 100, 100}, {50, 7, 200, 100}});
    // All three points lie on pixel row y = 100.
    const std::vector<TModelChoice> choices = ModelChoices(row);
    // One entry for each model; the six models named in this test are distinct.
    QCOMPARE(choices.size(), size_t{6});
    // The current model stays selectable even though these points do not determine it.
    QVERIFY(Choice(choices, cmEquiRect).Enabled);
    for (const TCalibModel m : {cmBiquadraticPn, cmConicConformal, cmMillerCylindrical, cmParabolicIp}) {
      const TModelChoice& c = Choice(choices, m);
      QVERIFY2(!c.Enabled, c.Label);
      QVERIFY2(QString::fromStdString(c.Reason).contains(QStringLiteral("do not determine")), c.Reason.c_str());
    }
    QVERIFY(QString::fromStdString(Choice(choices, cmConicConformal).Reason).contains(QStringLiteral("rank")));
    QVERIFY(QString::fromStdString(Choice(choices, cmUTM).Reason).contains(QStringLiteral("latitudes and longitudes")));

    // Spread over rows and columns, the three-point models are offered.
    const TMapCalibration spread = Calibration(cmEquiRect, {{50, 5, 0, 0}, {50, 7, 200, 0}, {48, 5, 0, 200}});
    const std::vector<TModelChoice> offered = ModelChoices(spread);
    QVERIFY(Choice(offered, cmConicConformal).Enabled);
    QVERIFY(Choice(offered, cmMillerCylindrical).Enabled);
    // Three points are not enough for the biquadratic model; its reason names the six it needs.
    QVERIFY(!Choice(offered, cmBiquadraticPn).Enabled);  // six points
    QVERIFY(QString::fromStdString(Choice(offered, cmBiquadraticPn).Reason).contains(QStringLiteral("6 points")));

    // Without any point every model can be chosen to begin with.
    for (const TModelChoice& c : ModelChoices(Calibration(cmEquiRect, {}))) QVERIFY2(c.Enabled, c.Label);
  }
};

// Runs without a QApplication object: nothing in these tests opens a window.
QTEST_APPLESS_MAIN(CalibEntryTest)
#include "test_calibentry.moc"
