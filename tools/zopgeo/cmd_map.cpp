// zopgeo map: calibrated maps as an image file and a calibration file.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "calib_report.h"
#include "cli.h"
#include "command.h"
#include "map_common.h"
#include "platform/graphics/canvas.h"
#include "platform/imagefiles/png.h"

namespace zopgeo_tool::map {
namespace {

using namespace Zop_geomap;
namespace fs = std::filesystem;

// This is the listing order for PrintMapHelp and the set RunSubcommand dispatches to.
const Subcommand* const kSubcommands[] = {&kInfo, &kLocate, &kPixel, &kCalibrate, &kGenerate, &kResize, &kRename, &kRender};

void PrintMapHelp() {
  std::cout << "usage: zopgeo map <subcommand> [arguments]\n\n"
               "A calibrated map is an image file (.jpg, .png or .bmp) and a calibration\n"
               "file FILE.xml that names the image and relates its pixels to latitude and\n"
               "longitude.\n\n"
               "subcommands:\n";
  for (const Subcommand* s : kSubcommands) std::printf("  %-12s %s\n", s->name, s->summary);
  std::cout << "\n`zopgeo map <subcommand> --help` describes a subcommand.\n";
}

int RunMap(const Args& args) {
  return RunSubcommand("map", {std::begin(kSubcommands), std::end(kSubcommands)}, PrintMapHelp, args);
}

// The demo: a generated map of the western Alps; a copy of its image is
// calibrated afresh from four graticule crossings read off the original,
// and both calibrations locate the same pixel.
int RunDemo(const std::string& workDir) {
  const auto path = [&](const char* name) { return (fs::path(workDir) / name).string(); };
  // Echoes each command as a shell would show it, quoting arguments with spaces, then runs it
  // in-process through RunMap.
  const auto step = [](std::vector<std::string> args) {
    std::cout << "$ zopgeo map";
    for (const auto& a : args) std::cout << ' ' << (a.find(' ') != std::string::npos ? "\"" + a + "\"" : a);
    std::cout << '\n';
    const int rc = RunMap(args);
    if (rc != 0) std::cerr << "zopgeo map " << args[0] << " exited with " << rc << "\n";
    return rc;
  };
  const std::string generated = path("alps"), copy = path("alps-copy");
  // Only the copy's files are removed beforehand; the original's files come from the generate step
  // below.
  for (const char* ext : {".xml", ".bmp"}) fs::remove(copy + ext);
  // The crossings below lie inside the box 45.5,5.5,48,11 and on multiples of the 0.5,1 step.
  if (const int rc = step({"generate", generated, "45.5,5.5,48,11", "--step", "0.5,1", "--size", "1000x700"}))
    return rc;

  // Four graticule crossings, clicked by a user a pixel or two off.
  const OpenedMap original = OpenMap(generated + ".xml", "");
  const double crossings[4][2] = {{46, 6}, {46, 10}, {47.5, 6}, {47.5, 10}};
  const int32_t clickErrors[4][2] = {{1, -1}, {-2, 0}, {0, 2}, {1, 1}};
  std::vector<std::string> calibrate = {"calibrate", copy + ".xml", "--image", copy + ".bmp", "--caption",
                                        "Western Alps (calibrated copy)"};
  for (int i = 0; i < 4; ++i) {
    const auto [lat, lon] = crossings[i];
    int32_t x = 0, y = 0;
    // The original's calibration turns each crossing into a pixel; the click errors then shift it
    // by up to two pixels, so the new calibration rests on slightly wrong points.
    original.Control->CalcPixelCoords(lat, lon, x, y);
    x += clickErrors[i][0];
    y += clickErrors[i][1];
    calibrate.push_back("--add");
    // Each point becomes --add X,Y,LAT,LON with one decimal: 46 gives 46.0, and 47.5 stays 47.5.
    calibrate.push_back(std::to_string(x) + "," + std::to_string(y) + "," + Fixed(lat, 1) + "," + Fixed(lon, 1));
  }
  // The image is copied only now, before the calibrate step that names it with --image; an older
  // copy is overwritten.
  fs::copy_file(generated + ".bmp", copy + ".bmp", fs::copy_options::overwrite_existing);
  std::cout << "\ncopied " << generated << ".bmp to " << copy << ".bmp\n\n";
  if (const int rc = step(calibrate)) return rc;

  std::cout << "\nBern (46.948 N, 7.4474 E) in both calibrations:\n";
  // Both pixel lookups of Bern are printed so that the two calibrations can be compared.
  for (const std::string& file : {generated + ".xml", copy + ".xml"})
    if (const int rc = step({"pixel", file, "46.948,7.4474"})) return rc;

  // The map image with Bern marked where each calibration puts it: red by
  // the generated calibration, blue by the copy's.
  Zop_platform::TBitmap image;
  image.Assign(original.Control->MapBitmap());
  const OpenedMap calibrated = OpenMap(copy + ".xml", "");
  for (const auto& [map, colour] : {std::pair{&original, 0x0000FFu}, std::pair{&calibrated, 0xFF0000u}}) {
    int32_t x = 0, y = 0;
    // A calibration that cannot place Bern draws no cross, while the other one still does.
    if (!map->Control->CalcPixelCoords(46.948, 7.4474, x, y)) continue;
    Zop_platform::TCanvas& c = image.Canvas();
    c.Pen().SetColor(colour);
    // Each cross is two lines through the computed pixel, about eight pixels to each side.
    c.MoveTo(x - 8, y);
    c.LineTo(x + 9, y);
    c.MoveTo(x, y - 8);
    c.LineTo(x, y + 9);
  }
  // The PNG is written beside the other demo files in workDir.
  const std::string png = path("alps.png");
  Zop_platform::SaveBitmapToPng(image, png);
  std::cout << "\nthe generated map with Bern marked by both calibrations is in " << png << "\n";
  return 0;
}

// Both registrations are namespace-scope objects, constructed during static initialisation.
const ZopCommandRegistration reg{{"map", "calibrated maps: inspect, convert, calibrate, generate, resize", RunMap}};
const ZopDemoRegistration demo{{450, "Map files: a generated map, and a copy calibrated from four points", RunDemo}};

}  // namespace
}  // namespace zopgeo_tool::map
