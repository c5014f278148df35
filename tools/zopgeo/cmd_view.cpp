// zopgeo view: a map, or a folder of maps as an atlas, in a window.
#include <QApplication>
#include <QPixmap>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <vector>

#include "cli.h"
#include "command.h"
#include "caption_labels.h"
#include "landmark_list.h"
#include "pixel_limit.h"
#include "hosts/qt/calibeditor.h"
#include "hosts/qt/mapviewer.h"

namespace zopgeo_tool {
namespace {

// Printed as the start of PrintHelp's text.
constexpr const char* kUsage =
    "usage: zopgeo view FILE... [--landmarks FILE] [--goto LAT,LON] [--magnify M] [--size WxH]\n"
    "                   [--graticule-step DEG] [--no-labels] [--labels part|declutter]\n"
    "                   [--captioned-only] [--screenshot OUT.png]\n"
    "       zopgeo view --calibrate IMAGE|FILE.xml [--places FILE]... [other options]\n";

// The text ends with kMaxPixelsHelp, which describes the pixel limit that MapPixelLimit applies
// below.
void PrintHelp() {
  std::cout << kUsage
            << "\nShows a calibrated map in a window: FILE is a calibration file with its image\n"
               "(as `zopgeo map generate` writes one), or a folder of calibration files, shown\n"
               "as an atlas. Several files make an atlas of them too. The map opens fitted\n"
               "whole into the window, unless --goto or --magnify asks for another view.\n\n"
               "The status bar tells the position under the pointer (latitude and longitude,\n"
               "UTM zone, easting and northing), the map-image pixel and the magnification.\n\n"
               "Mouse modes (toolbar and keys): P pan, Z zoom window, R rubber band,\n"
               "S select rectangle, T trace. The wheel zooms about the pointer; + and - zoom,\n"
               "Backspace and Alt+Right step back and forward through the views, F fits the\n"
               "map, G switches the graticule (labelled in degrees and minutes at the\n"
               "view's west and north edges), U the UTM grid, Ctrl+C copies the view.\n\n"
               "Calibrate mode (C, or --calibrate): click a point of the map (the loupe shows\n"
               "the pixel under the pointer; a drag still pans; the arrow keys move a cursor\n"
               "and Return takes it) and type where it is: latitude and longitude in degrees\n"
               "(47.25, 11.4) or degrees, minutes, seconds (47°15'N 11°24'E), northing and\n"
               "easting in the UTM model (32T 5236166 681190), a line in the graticule model\n"
               "(parallel 47.5, meridian 11), or a place by name: a capital (Bern), a\n"
               "landmark or a database item of --places. The fit follows every point: the\n"
               "table shows each point's residual (fitted minus given pixel), the map an\n"
               "arrow toward the fitted pixel, the status bar the RMS. Delete removes the\n"
               "selected point, Ctrl+Z restores it; Ctrl+1..6 pick the model (equirect,\n"
               "biquadratic, conic, miller, utm, graticule; a model the points cannot\n"
               "determine is greyed out, its tooltip says why); Ctrl+S saves the calibration\n"
               "file (as `zopgeo calib --save` writes it: beside an IMAGE as IMAGE.xml),\n"
               "Alt+F opens, saves as, or exports a world file, GDAL VRT or QGIS .points.\n"
               "Closing with unsaved changes asks first.\n\n"
               "options:\n"
               "  --landmarks FILE     draws the landmarks of a landmark file (as `zopgeo\n"
               "                       landmarks` writes) or a landmark list (LAT LON KIND\n"
               "                       [CAPTION] lines, as for `zopgeo map render`)\n"
               "  --goto LAT,LON       centres the map on a position (at magnification 1,\n"
               "                       or --magnify)\n"
               "  --magnify M          window pixels per map-image pixel, 1/64..64, about the\n"
               "                       map's centre (or --goto)\n"
               "  --graticule-step DEG shows the graticule with lines every DEG degrees (up\n"
               "                       to 60; 0: chosen to suit the view)\n"
               "  --no-labels          leaves the graticule's lines unlabelled\n"
               "  --labels MODE        captions decluttered (default) or each at its\n"
               "                       landmark's own offset (part)\n"
               "  --captioned-only     decluttered, shows a landmark only with its caption\n"
               "  --size WxH           the size of the map area (default 1000x700)\n"
               "  --screenshot OUT.png renders the window once into a PNG file and exits\n"
               "                       (needs no display)\n"
               "  --calibrate          opens FILE (a map image, or a calibration file to edit)\n"
               "                       in the Calibrate mode\n"
               "  --places FILE        places to name in the Calibrate mode: a landmark file\n"
               "                       or a geographic database (.zopgds); repeatable\n"
            << kMaxPixelsHelp;
}

// Qt's own notes (an offscreen platform that cannot size windows, a
// missing runtime directory) are not the tool's business: only Qt's errors
// reach standard error.
void QtMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
  // Warnings, debug and info messages are dropped; only critical and fatal ones reach standard
  // error, each prefixed with the tool's name.
  if (type == QtCriticalMsg || type == QtFatalMsg) std::cerr << "zopgeo view: Qt: " << message.toStdString() << "\n";
}

// The text is split at its first lowercase 'x': 1000x700 gives 1000 and 700, while 800X600 has no
// 'x' and is refused. Both sides must lie in 50..8000 inclusive.
std::pair<int, int> ParseSize(const std::string& text) {
  const auto x = text.find('x');
  if (x == std::string::npos) throw UsageError("bad --size \"" + text + "\" (expected WxH)");
  const int32_t w = ParseInt(text.substr(0, x), "width"), h = ParseInt(text.substr(x + 1), "height");
  if (w < 50 || h < 50 || w > 8000 || h > 8000) throw UsageError("--size " + text + " is outside 50x50..8000x8000");
  return {w, h};
}

std::pair<double, double> ParsePosition(const std::string& text) {
  const auto fields = SplitFields(text);
  if (fields.size() != 2) throw UsageError("bad --goto \"" + text + "\" (expected LAT,LON)");
  const double lat = ParseDouble(fields[0], "latitude"), lon = ParseDouble(fields[1], "longitude");
  // Written as !(|lat| <= 90) so that a NaN latitude, which fails every comparison, is refused as
  // well.
  if (!(std::fabs(lat) <= 90)) throw UsageError("latitude " + fields[0] + " is outside -90..90");
  // Longitude is not limited to a range; only infinities and NaN are refused.
  if (!std::isfinite(lon)) throw UsageError("bad longitude \"" + fields[1] + "\"");
  return {lat, lon};
}

int RunView(const Args& argsIn) {
  // Help is checked before any option is taken, so --help works even with otherwise bad arguments.
  if (WantsHelp(argsIn)) {
    PrintHelp();
    return 0;
  }
  Args args = argsIn;
  // Every option is taken before RejectUnknownOptions, which then refuses whatever is left.
  const auto landmarks = TakeOption(args, "landmarks");
  const auto gotoText = TakeOption(args, "goto");
  const auto sizeText = TakeOption(args, "size");
  const auto screenshot = TakeOption(args, "screenshot");
  const auto magText = TakeOption(args, "magnify");
  const auto stepText = TakeOption(args, "graticule-step");
  const bool noLabels = TakeFlag(args, "no-labels");
  const bool calibrate = TakeFlag(args, "calibrate");
  std::vector<std::string> places;
  while (const auto p = TakeOption(args, "places")) places.push_back(*p);
  const CaptionOptions captions = TakeCaptionOptions(args, std::nullopt);
  RejectUnknownOptions(args);
  // With --calibrate and no file, this message comes before the "missing map file" one.
  if (calibrate && args.size() != 1) throw UsageError("--calibrate takes one map image or calibration file");
  if (!places.empty() && !calibrate) throw UsageError("--places goes with --calibrate");
  if (args.empty()) throw UsageError("missing map file (a calibration file or a folder of them)");
  const auto size = ParseSize(sizeText.value_or("1000x700"));
  std::optional<std::pair<double, double>> position;
  if (gotoText) position = ParsePosition(*gotoText);
  std::optional<double> magnify;
  if (magText) {
    magnify = ParseDouble(*magText, "--magnify");
    // The negated test also refuses NaN; the bounds are DEreVuv's drag magnification limits, which
    // the message states as 1/64..64.
    if (!(*magnify >= Zop_geomap::DEreVuv::MinDragMagnification && *magnify <= Zop_geomap::DEreVuv::MaxDragMagnification))
      throw UsageError("--magnify must lie in 1/64..64");
  }
  std::optional<double> step;
  if (stepText) {
    step = ParseDouble(*stepText, "--graticule-step");
    // 0 is allowed and passed through to the viewer, which the help describes as a step chosen to
    // suit the view.
    if (!(*step >= 0.0 && *step <= Zop_geomap::MaxGratLineDist))
      throw UsageError("--graticule-step must lie in 0..60 degrees (0: chosen to suit the view)");
  }
  // Paths are checked before Qt starts, so a wrong path fails without opening a window.
  for (const auto& f : args)
    if (!std::filesystem::exists(f)) throw std::runtime_error("\"" + f + "\" does not exist");
  for (const auto& f : places)
    if (!std::filesystem::exists(f)) throw std::runtime_error("\"" + f + "\" does not exist");
  // Calibrating always opens a single file. Otherwise, several files, or one folder, make an
  // atlas.
  const bool atlas = !calibrate && (args.size() > 1 || std::filesystem::is_directory(args[0]));

  // A screenshot needs no screen; a window does.
  const bool haveDisplay = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") || std::getenv("QT_QPA_PLATFORM");
  if (!haveDisplay) {
    if (!screenshot) throw std::runtime_error("no display to open a window on (set DISPLAY, or use --screenshot)");
    // The platform is set before QApplication is constructed, because Qt picks its platform plugin
    // at construction.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  // Installed before QApplication so that Qt's start-up notes are filtered too.
  qInstallMessageHandler(QtMessages);
  // QApplication requires argc and argv to stay valid for its whole lifetime, hence statics. Only
  // the program name is passed, because the options were already parsed here.
  static int argc = 1;
  static char name[] = "zopgeo";
  static char* argv[] = {name, nullptr};
  QApplication app(argc, argv);

  Zop_qt::MapViewer viewer(atlas ? Zop_qt::MapViewer::Kind::Atlas : Zop_qt::MapViewer::Kind::Map);
  // The pixel limit is set before any of the Open calls below.
  viewer.Map().SetMaxMapPixels(MapPixelLimit());
  if (calibrate) {
    for (const auto& f : places) viewer.Calibrator()->AddPlacesFile(f);
    viewer.OpenForCalibration(args[0]);
  } else if (!atlas) {
    viewer.OpenMap(args[0]);
  } else if (args.size() == 1) {
    viewer.OpenAtlas(args[0]);
  } else {
    viewer.OpenAtlas(args);
  }
  // Files that could not be opened are reported one per line, and the viewer carries on with the
  // rest.
  for (const std::string& problem : viewer.Problems())
    std::cerr << "zopgeo view: skipped " << WithPixelLimitHint(problem) << "\n";
  Zop_geomap::DEreVuv& map = viewer.Map();
  // Giving a step also switches the graticule on as lines.
  if (step) {
    map.SetGratLineDist(*step);
    map.SetShowGraticule(Zop_geomap::sgLines);
  }
  if (noLabels) map.SetGraticuleLabels(false);
  captions.ApplyTo(map);
  if (landmarks) {
    // A landmark file as `zopgeo landmarks` writes it, or a landmark list
    // as `zopgeo map render` reads it.
    if (!map.LoadLandMarks(*landmarks, "")) map::AddListedLandMarks(map, map::ReadLandMarkList(*landmarks));
  }
  viewer.show();
  // The map area gets the size asked for; the toolbar and status bar come on top.
  QApplication::processEvents();
  viewer.resize(viewer.width() - viewer.View().width() + size.first,
                viewer.height() - viewer.View().height() + size.second);
  QApplication::processEvents();
  viewer.View().Refresh();
  // The viewer opened with the whole map; --goto and --magnify ask for
  // another view.
  if (position || magnify) {
    // The position is checked against the map before the view is changed.
    if (position && !map.IsPositionWithinMap(position->first, position->second))
      throw std::runtime_error("position " + *gotoText + " is not on the map");
    // With only --goto, the magnification is 1.
    map.SetMagnification(magnify.value_or(1.0));
    if (position)
      map.BringLocationToCenter(position->first, position->second);
    else
      map.BringMapPixelToCenter(Zop_platform::Point(map.MapImgWidth() / 2, map.MapImgHeight() / 2));
    viewer.ShowPositionOf(Zop_platform::Point(map.Width() / 2, map.Height() / 2));
    viewer.View().Refresh();
  }
  if (screenshot) {
    // Extra event rounds and a refresh let pending layout and paints finish before grab() renders
    // the widget into a pixmap; the command then returns without entering the event loop.
    QApplication::processEvents();
    viewer.View().Refresh();
    QApplication::processEvents();
    if (!viewer.grab().save(QString::fromStdString(*screenshot), "PNG"))
      throw std::runtime_error("cannot write \"" + *screenshot + "\"");
    std::cout << "wrote " << *screenshot << " (" << viewer.width() << " x " << viewer.height() << ")\n";
    return 0;
  }
  // Runs until the window closes; Qt's result becomes the exit status.
  return QApplication::exec();
}

const ZopCommandRegistration reg{{"view", "show a calibrated map or an atlas in a window", RunView}};

}  // namespace
}  // namespace zopgeo_tool
