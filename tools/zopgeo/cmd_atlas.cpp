// zopgeo atlas: a folder of calibrated maps as one atlas.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "calib_report.h"
#include "cli.h"
#include "command.h"
#include "geoatlas/geoatlas.h"
#include "map_common.h"
#include "platform/controls/application.h"
#include "platform/graphics/canvas.h"
#include "platform/imagefiles/png.h"
#include "pixel_limit.h"

namespace zopgeo_tool::atlas {
namespace {

using Zop_geoatlas::TGeoAtlas;
using Zop_geoatlas::TMapDefinition;
namespace fs = std::filesystem;

// An atlas without a window holding every calibration file of `folder`
// (in name order; files that hold no calibration, are damaged or find the
// atlas full are named on standard error and left out).
std::unique_ptr<TGeoAtlas> OpenAtlas(const std::string& folder) {
  // A runtime_error rather than a UsageError, so a missing folder ends with status 1.
  if (!fs::is_directory(folder)) throw std::runtime_error("no folder " + folder);
  std::vector<std::string> files;
  // Only the folder's own entries are read, not its subfolders. The extension is lower-cased
  // first, so "MAP.XML" also counts.
  for (const auto& e : fs::directory_iterator(folder)) {
    std::string ext = e.path().extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (e.is_regular_file() && ext == ".xml") files.push_back(e.path().string());
  }
  // directory_iterator gives no fixed order. Sorting the full paths, which all share the folder
  // prefix, gives name order, and the atlas numbers its maps in that order.
  std::sort(files.begin(), files.end());
  auto atlas = std::make_unique<TGeoAtlas>(nullptr);
  atlas->CurrentMap().SetName("zopgeo");
  atlas->CurrentMap().SetMaxMapPixels(MapPixelLimit());
  for (const std::string& f : files) {
    std::string why;
    try {
      // Fullness is tested before RegisterMap is called. Once MaxRegMaps maps are held, every
      // later file is reported as skipped without being tried.
      if (atlas->NumRegMaps() == Zop_geoatlas::MaxRegMaps)
        why = "the atlas holds " + std::to_string(Zop_geoatlas::MaxRegMaps) + " maps";
      else if (!atlas->RegisterMap(f))
        why = "no calibration in it";
    } catch (const std::exception& e) {
      // An exception from one file only skips that file; the loop goes on with the next.
      why = e.what();
    }
    if (!why.empty()) std::cerr << "zopgeo atlas: skipped " << f << ": " << why << "\n";
  }
  // A folder where every file was skipped, or that holds no .xml file, is an error with status 1.
  if (atlas->NumRegMaps() == 0) throw std::runtime_error("no calibrated map in " + folder);
  return atlas;
}

std::string Extent(const TMapDefinition& m) {
  // The starting bounds lie outside any real value, so the first corner replaces all four.
  // Example: corners at 46.9 and 47.1 N give "46.9000..47.1000 N".
  double latLo = 90, latHi = -90, lonLo = 1e9, lonHi = -1e9;
  for (const auto& c : m.Corners) {
    latLo = std::min(latLo, c.Latit);
    latHi = std::max(latHi, c.Latit);
    lonLo = std::min(lonLo, c.Longit);
    lonHi = std::max(lonHi, c.Longit);
  }
  return Fixed(latLo, 4) + ".." + Fixed(latHi, 4) + " N  " + Fixed(lonLo, 4) + ".." +
         Fixed(lonHi, 4) + " E";
}

std::string Describe(const TGeoAtlas& atlas, int32_t i) {
  // i counts from 1, as every loop over the atlas here does.
  const TMapDefinition m = atlas.GetMapDef(i);
  char head[48];
  // Example: map 3 at 500 m/pixel gives "  3      500.00 m/pixel  ". snprintf cuts the head short
  // rather than overrun the 48 bytes.
  std::snprintf(head, sizeof head, "%3d  %10.2f m/pixel  ", i, m.Resolution);
  // The caption is quoted only when there is one, and only the file name of the map image is
  // shown, not its folder.
  return head + Extent(m) + "  " + (m.Caption.empty() ? "" : "\"" + m.Caption + "\" ") +
         fs::path(m.MapFName).filename().string();
}

std::string TakeFolder(Args& args) {
  // Options have already been taken or rejected by the callers, so the first remaining argument is
  // the folder.
  if (args.empty()) throw UsageError("missing folder of calibration files");
  std::string folder = args[0];
  args.erase(args.begin());
  return folder;
}

struct Query {
  double lat = 0, lon = 0, resolution = 0;
};

// LAT,LON RES after the folder.
Query TakeQuery(Args& args) {
  if (args.size() < 2) throw UsageError("expected a position LAT,LON and a resolution in m/pixel");
  // SplitFields also splits at blanks, so a quoted "46.9 7.4" works as well. "46.9,7.4,1" gives
  // three fields and is refused.
  const std::vector<std::string> f = SplitFields(args[0]);
  if (f.size() != 2) throw UsageError("bad position \"" + args[0] + "\": expected LAT,LON");
  Query q{ParseDouble(f[0], "latitude"), ParseDouble(f[1], "longitude"), ParseDouble(args[1], "resolution")};
  // Latitude is bounded inclusively. Longitude is not range-checked here.
  if (!(std::fabs(q.lat) <= 90)) throw UsageError("latitude " + f[0] + " is outside -90..90");
  // Zero and negative resolutions are refused.
  if (!(q.resolution > 0)) throw UsageError("the resolution must be above 0 m/pixel");
  args.erase(args.begin(), args.begin() + 2);
  return q;
}

int32_t Choose(const TGeoAtlas& atlas, const Query& q, bool zoomOut) {
  std::vector<TMapDefinition> shelf;
  // The shelf holds the map definitions in atlas order. RunPick treats the result as an atlas map
  // number, with 0 for no map.
  for (int32_t i = 1; i <= atlas.NumRegMaps(); ++i) shelf.push_back(atlas.GetMapDef(i));
  return zoomOut ? Zop_geoatlas::ChooseZoomOutMap(shelf, q.lat, q.lon, q.resolution)
                 : Zop_geoatlas::ChooseZoomInMap(shelf, q.lat, q.lon, q.resolution, atlas.MinResDiff());
}

int RunList(Args& args) {
  RejectUnknownOptions(args);
  const std::string folder = TakeFolder(args);
  // Extra arguments are refused before OpenAtlas, so a usage error never waits for the folder
  // scan.
  if (!args.empty()) throw UsageError("unexpected argument \"" + args[0] + "\"");
  const auto atlas = OpenAtlas(folder);
  for (int32_t i = 1; i <= atlas->NumRegMaps(); ++i) std::cout << Describe(*atlas, i) << "\n";
  return 0;
}

int RunPick(Args& args) {
  RejectUnknownOptions(args);
  const std::string folder = TakeFolder(args);
  const Query q = TakeQuery(args);
  if (!args.empty()) throw UsageError("unexpected argument \"" + args[0] + "\"");
  const auto atlas = OpenAtlas(folder);
  // Always two lines, zoom in first, then zoom out.
  for (const bool out : {false, true}) {
    const int32_t i = Choose(*atlas, q, out);
    std::cout << (out ? "zoom out " : "zoom in  ") << (i ? Describe(*atlas, i) : "  (no map)") << "\n";
  }
  return 0;
}

// Singular only for exactly one, so a single-map atlas reports "0 other maps".
std::string OtherMaps(int32_t n) { return std::to_string(n) + (n == 1 ? " other map" : " other maps"); }

int RunRender(Args& args) {
  // Both options must be taken before RejectUnknownOptions, which would otherwise report "--out"
  // and "--size" as unknown.
  const bool zoomOut = TakeFlag(args, "out");
  const std::string size = TakeOption(args, "size").value_or("480x320");
  RejectUnknownOptions(args);
  const std::string folder = TakeFolder(args);
  const Query q = TakeQuery(args);
  if (args.size() != 1) throw UsageError("expected one output file OUT.png after the resolution");
  const std::string png = args[0];
  int32_t width = 0, height = 0;
  // A size without 'x' leaves 0 x 0, which fails the range check below. "640x" fails in ParseInt
  // instead, as a bad height.
  if (const auto x = size.find('x'); x != std::string::npos) {
    width = ParseInt(size.substr(0, x), "width");
    height = ParseInt(size.substr(x + 1), "height");
  }
  // Each side must lie in 100..4000, for example "480x320".
  if (width < 100 || height < 100 || width > 4000 || height > 4000)
    throw UsageError("bad size \"" + size + "\": expected WxH, each 100 to 4000");

  const auto atlas = OpenAtlas(folder);
  // The atlas gets the picture's size before a map is chosen for the position.
  atlas->SetBounds(0, 0, width, height);
  const bool chosen = zoomOut ? atlas->ZoomOut(q.lat, q.lon, q.resolution) : atlas->ZoomIn(q.lat, q.lon, q.resolution);
  if (!chosen)
    throw std::runtime_error("no map of " + folder + " shows " + Fixed(q.lat, 6) + "," + Fixed(q.lon, 6) +
                             (zoomOut ? " coarser" : " finer") + " than " + Fixed(q.resolution, 2) + " m/pixel");
  Zop_platform::Application().ProcessMessages();  // the panel and its controls paint
  // The bitmap has the same size as the atlas bounds and is painted from its top-left corner.
  Zop_platform::TBitmap picture(width, height);
  atlas->PaintTo(picture.Canvas(), 0, 0);
  Zop_platform::SaveBitmapToPng(picture, png);
  std::cout << "map " << Describe(*atlas, atlas->CurrentMapIdx()) << "\nwrote " << png << " (" << width << " x "
            << height << ", centred on " << Fixed(q.lat, 6) << "," << Fixed(q.lon, 6) << ", "
            << OtherMaps(atlas->NumRegMaps() - 1) << " outlined)\n";
  return 0;
}

const Subcommand kList{"list", "FOLDER", "list the calibrated maps of a folder with resolution and extent",
                       "Registers every calibration file (*.xml) of FOLDER, at most 200, in name order, and\n"
                       "prints for each its number, resolution, extent (south..north, west..east\n"
                       "in degrees), caption and file. Files that cannot be registered are named\n"
                       "on standard error.\n"
                       "\n"
                       "example: zopgeo atlas list shelf\n",
                       map::Plain<RunList>};

const Subcommand kPick{"pick", "FOLDER LAT,LON RES", "the maps to zoom in and out to from a resolution",
                       "Zoom in: of the maps that show LAT,LON and are finer than RES (metres per\n"
                       "pixel) by more than 10 %, the coarsest. Zoom out: of those coarser than\n"
                       "RES, the finest. Equal resolutions go to the map listed first.\n"
                       "\n"
                       "example: zopgeo atlas pick shelf 46.948,7.4474 500\n",
                       map::Plain<RunPick>};

const Subcommand kRender{"render", "FOLDER LAT,LON RES OUT.png [--out] [--size WxH]",
                         "render the map chosen for a zoom, with the outlines of the others",
                         "Chooses the map as `pick` does (zoom in, or out with --out), centres\n"
                         "LAT,LON on it and writes the atlas as a screen shows it, command panel,\n"
                         "map and the outlines of the other maps, to OUT.png.\n"
                         "  --size WxH   the atlas's size in pixels (default 480x320)\n"
                         "\n"
                         "example: zopgeo atlas render shelf 46.948,7.4474 500 bern.png\n",
                         map::Plain<RunRender>};

// The order of this table is the order of the help listing and of the name lookup in
// RunSubcommand.
const Subcommand* const kSubcommands[] = {&kList, &kPick, &kRender};

void PrintAtlasHelp() {
  std::cout << "usage: zopgeo atlas <subcommand> [arguments]\n\n"
               "An atlas is a folder of calibrated maps (calibration files with their\n"
               "images); zooming switches to the map that shows a place at the next finer\n"
               "or coarser resolution.\n\n"
               "subcommands:\n";
  // printf and std::cout both write to standard output. They stay in order because C++ streams are
  // synchronised with C stdio by default.
  for (const Subcommand* s : kSubcommands) std::printf("  %-12s %s\n", s->name, s->summary);
  std::cout << "\n`zopgeo atlas <subcommand> --help` describes a subcommand.\n";
}

int RunAtlas(const Args& args) {
  // No expandDetails is passed, so the details are printed as written.
  return RunSubcommand("atlas", {std::begin(kSubcommands), std::end(kSubcommands)}, PrintAtlasHelp, args);
}

const ZopCommandRegistration reg{{"atlas", "a folder of calibrated maps: list, pick a map for a zoom, render", RunAtlas}};

}  // namespace
}  // namespace zopgeo_tool::atlas
