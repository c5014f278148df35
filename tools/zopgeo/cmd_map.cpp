// zopgeo map: calibrated maps as an image file and a calibration file.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "calib_report.h"
#include "cli.h"
#include "command.h"
#include "map_common.h"
#include "platform/imagefiles/png.h"

namespace zopgeo_tool::map {
namespace {

using namespace Zop_geomap;
namespace fs = std::filesystem;

const Subcommand* const kSubcommands[] = {&kInfo, &kLocate, &kPixel, &kCalibrate, &kGenerate, &kResize, &kRename};

void PrintMapHelp() {
  std::cout << "usage: zopgeo map <subcommand> FILE.xml [arguments]\n\n"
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
  const auto step = [](std::vector<std::string> args) {
    std::cout << "$ zopgeo map";
    for (const auto& a : args) std::cout << ' ' << a;
    std::cout << '\n';
    const int rc = RunMap(args);
    if (rc != 0) std::cerr << "zopgeo map " << args[0] << " exited with " << rc << "\n";
    return rc;
  };
  const std::string generated = path("alps"), copy = path("alps-copy");
  for (const char* ext : {".xml", ".bmp"}) fs::remove(copy + ext);
  if (const int rc = step({"generate", generated, "45.5,5.5,48,11", "--step", "0.5,1", "--size", "1000x700"}))
    return rc;

  // The pixels of four graticule crossings, as a user would read them off
  // the image.
  const OpenedMap original = OpenMap(generated + ".xml", "");
  const double crossings[4][2] = {{46, 6}, {46, 10}, {47.5, 6}, {47.5, 10}};
  std::vector<std::string> calibrate = {"calibrate", copy + ".xml", "--image", copy + ".bmp", "--caption",
                                        "Western Alps (calibrated copy)"};
  for (const auto& [lat, lon] : crossings) {
    int32_t x = 0, y = 0;
    original.Control->CalcPixelCoords(lat, lon, x, y);
    calibrate.push_back("--add");
    calibrate.push_back(std::to_string(x) + "," + std::to_string(y) + "," + Fixed(lat, 1) + "," + Fixed(lon, 1));
  }
  fs::copy_file(generated + ".bmp", copy + ".bmp", fs::copy_options::overwrite_existing);
  std::cout << "\ncopied " << generated << ".bmp to " << copy << ".bmp\n\n";
  if (const int rc = step(calibrate)) return rc;

  std::cout << "\nBern (46.948 N, 7.4474 E) in both calibrations:\n";
  for (const std::string& file : {generated + ".xml", copy + ".xml"})
    if (const int rc = step({"pixel", file, "46.948,7.4474"})) return rc;

  const std::string png = path("alps.png");
  Zop_platform::SaveBitmapToPng(original.Control->MapBitmap(), png);
  std::cout << "\nthe generated map image, as PNG, is in " << png << "\n";
  return 0;
}

const ZopCommandRegistration reg{{"map", "calibrated maps: inspect, convert, calibrate, generate, resize", RunMap}};
const ZopDemoRegistration demo{{450, "Map files: a generated map, and a copy calibrated from four points", RunDemo}};

}  // namespace
}  // namespace zopgeo_tool::map
