// zopgeo map render: a window of a calibrated map as a PNG picture, drawn
// by the map control with its overlays and landmarks.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "calib_report.h"
#include "geo_cli.h"
#include "map_common.h"
#include "platform/imagefiles/png.h"

namespace zopgeo_tool::map {

using namespace Zop_geomap;

namespace {

// The magnifications a render accepts: those a drag zoom reaches.
constexpr double MinMagnification = DEreVuv::MinDragMagnification;
constexpr double MaxMagnification = DEreVuv::MaxDragMagnification;
// A rendered picture is held in memory whole; it may be as large as a map image.
constexpr int64_t MaxRenderPixels = MaxMapImagePixels;

// How landmarks of the landmark list look: a red symbol on a white halo,
// its caption in black below it.
constexpr TColor LandMarkColor = 0x0000FF;
constexpr TColor LandMarkHaloColor = 0xFFFFFF;
constexpr int32_t LandMarkSize = 5;
constexpr int32_t LandMarkArrowLength = 16;
constexpr int32_t CaptionPoints = 9;

// One landmark of a landmark list.
struct ListedLandMark {
  double Lat = 0, Lon = 0;
  TLandMarkElement Kind = lmPlus;
  std::string Caption;
};

// "Plus", "crossbox", ... as a symbol kind, case ignored.
bool ParseKind(const std::string& text, TLandMarkElement& kind) {
  for (int i = 0; i < LandMarkElementCount; ++i)
    if (LowerCase(std::string(LMTypeNames[static_cast<size_t>(i)])) == LowerCase(text)) {
      kind = static_cast<TLandMarkElement>(i);
      return true;
    }
  return false;
}

std::string KindNames() {
  std::string names;
  for (const auto& n : LMTypeNames) names += (names.empty() ? "" : ", ") + LowerCase(std::string(n));
  return names;
}

// A landmark list: one landmark a line, "LAT LON KIND CAPTION" with the
// caption optional (the rest of the line); blank lines and # comments are
// skipped. A bad line is a UsageError naming the file and the line.
std::vector<ListedLandMark> ReadLandMarkList(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + file);
  std::vector<ListedLandMark> list;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    const std::string where = file + " line " + std::to_string(number) + ": ";
    std::istringstream fields(line);
    std::string lat, lon, kind;
    fields >> lat >> lon >> kind;
    if (kind.empty()) throw UsageError(where + "expected LAT LON KIND [CAPTION]");
    ListedLandMark lm;
    try {
      lm.Lat = ParseDouble(lat, "latitude");
      lm.Lon = ParseDouble(lon, "longitude");
    } catch (const UsageError& e) {
      throw UsageError(where + e.what());
    }
    if (!(std::fabs(lm.Lat) <= 90)) throw UsageError(where + "latitude " + lat + " is outside -90..90");
    if (!std::isfinite(lm.Lon)) throw UsageError(where + "bad longitude \"" + lon + "\"");
    if (!ParseKind(kind, lm.Kind))
      throw UsageError(where + "unknown symbol kind \"" + kind + "\" (one of " + KindNames() + ")");
    std::getline(fields, lm.Caption);
    const auto start = lm.Caption.find_first_not_of(" \t");
    lm.Caption = start == std::string::npos ? "" : lm.Caption.substr(start);
    list.push_back(lm);
  }
  return list;
}

void AddListedLandMarks(DEreVuv& c, const std::vector<ListedLandMark>& list) {
  TLandMark look = InitialDefaultLandMark();
  look.SymbolProps = TSymbolProperties{lmPlus, LandMarkSize, LandMarkColor, LandMarkHaloColor, false, 0,
                                       LandMarkArrowLength};
  look.Caption.Size = CaptionPoints;
  look.Caption.dy = LandMarkSize + 4;
  for (const ListedLandMark& lm : list) {
    look.SymbolProps.Kind = lm.Kind;
    look.Caption.Text = lm.Caption;
    c.SetLandMarkDefault(look);
    c.AddLandMark(lm.Lat, lm.Lon, 0.0);
  }
}

TShowGrat Overlay(const std::string& name, bool points) {
  if (name == "none") return points ? sgPoints : sgNone;
  if (name == "graticule") return points ? sgPointsAndLines : sgLines;
  if (name == "utm") return points ? sgPointsAndUTMGrid : sgUTMGrid;
  throw UsageError("bad --overlay \"" + name + "\": expected none, graticule or utm");
}

int RunRender(Args& args) {
  const std::string id = TakeOption(args, "id").value_or("");
  const std::optional<std::string> magText = TakeOption(args, "magnify");
  const std::optional<std::string> centreText = TakeOption(args, "centre");
  const std::optional<std::string> pixelText = TakeOption(args, "pixel");
  const std::optional<std::string> sizeText = TakeOption(args, "size");
  const std::string overlayName = TakeOption(args, "overlay").value_or("none");
  const bool points = TakeFlag(args, "points");
  const std::optional<std::string> landmarkFile = TakeOption(args, "landmarks");
  const std::optional<std::string> highlightText = TakeOption(args, "highlight");
  RejectUnknownOptions(args);
  if (args.size() < 2) throw UsageError(args.empty() ? "missing calibration file" : "missing output file OUT.png");
  if (args.size() > 2) throw UsageError("unexpected argument \"" + args[2] + "\"");

  // Every option is checked before any file is read.
  double mag = 1.0;
  if (magText) {
    mag = ParseDouble(*magText, "--magnify");
    if (!(mag >= MinMagnification && mag <= MaxMagnification))
      throw UsageError("--magnify must lie in " + Fixed(MinMagnification, 6) + ".." + Fixed(MaxMagnification, 0));
  }
  if (centreText && pixelText) throw UsageError("give --centre or --pixel, not both");
  Pair centre{0, 0};
  if (centreText) {
    centre = ParsePair(*centreText, "--centre");
    if (!(std::fabs(centre.first) <= 90)) throw UsageError("the latitude of --centre must lie in -90..90");
    if (!std::isfinite(centre.second)) throw UsageError("the longitude of --centre must be finite");
  }
  const Zop_platform::TPoint centrePixel = pixelText ? ParsePixel(*pixelText, "--pixel") : Zop_platform::TPoint{};
  int32_t width = 800, height = 600;
  if (sizeText) {
    std::tie(width, height) = ParseImageSize(*sizeText, "--size");
    if (int64_t{width} * height > MaxRenderPixels)
      throw UsageError("a rendered picture holds at most " + std::to_string(MaxRenderPixels) + " pixels");
  }
  const TShowGrat overlay = Overlay(overlayName, points);
  int32_t highlight = 0;
  if (highlightText) {
    highlight = ParseInt(*highlightText, "--highlight");
    if (!landmarkFile) throw UsageError("--highlight needs a landmark list (--landmarks FILE)");
    if (highlight < 1) throw UsageError("--highlight counts landmarks from 1");
  }
  const std::vector<ListedLandMark> list = landmarkFile ? ReadLandMarkList(*landmarkFile) : std::vector<ListedLandMark>{};
  if (highlight > static_cast<int32_t>(list.size()))
    throw UsageError("--highlight " + std::to_string(highlight) + ": " + *landmarkFile + " lists " +
                     std::to_string(list.size()) + " landmarks");

  const std::string file = args[0], output = args[1];
  const OpenedMap map = OpenMapWithImage(file, id);
  DEreVuv& c = *map.Control;
  int32_t cx = c.MapImgWidth() / 2, cy = c.MapImgHeight() / 2;
  if (pixelText) {
    cx = centrePixel.X;
    cy = centrePixel.Y;
  } else if (centreText && !c.CalcPixelCoords(centre.first, centre.second, cx, cy)) {
    throw std::runtime_error("position " + Fixed(centre.first, 6) + "," + Fixed(centre.second, 6) +
                             " has no pixel in this calibration");
  }
  c.SetShowGraticule(overlay);
  AddListedLandMarks(c, list);
  c.SetHighLightLandMark(highlight);

  // View pixel (w/2, h/2) shows map pixel Round(w/2 / mag) + TopLeft.
  // A centre far outside the image keeps its top-left within the pixel range.
  const auto corner = [mag](int32_t centreAt, int32_t extent) {
    const int64_t v = int64_t{centreAt} - std::llround(extent / 2 / mag);
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
  };
  const Zop_platform::TPoint topLeft{corner(cx, width), corner(cy, height)};
  Zop_platform::TBitmap picture(width, height);
  c.CopyToBMP(picture, topLeft, mag, 0, 0, width, height);
  Zop_platform::SaveBitmapToPng(picture, output);
  std::cout << "wrote " << output << " (" << width << " x " << height << " pixels, magnification " << Fixed(mag, 3)
            << ", map pixel " << cx << "," << cy << " in the centre";
  if (!list.empty()) std::cout << ", " << list.size() << " landmark" << (list.size() == 1 ? "" : "s");
  std::cout << ")\n";
  return 0;
}

}  // namespace

const Subcommand kRender{
    "render", "FILE.xml OUT.png [--magnify M] [--centre LAT,LON | --pixel X,Y] [--size WxH] [options]",
    "draw a window of a map with its overlays and landmarks as a PNG picture",
    "Renders a window of the map as the map control shows it. Parts of the\n"
    "window beyond the image stay in the background colour.\n"
    "  --magnify M         picture pixels per map-image pixel, 1/64..64 (default 1)\n"
    "  --centre LAT,LON    the position in the middle of the picture\n"
    "  --pixel X,Y         the map-image pixel in the middle (default: the\n"
    "                      middle of the image)\n"
    "  --size WxH          the picture's size (default 800x600)\n"
    "  --overlay KIND      none (default), graticule or utm (the UTM grid)\n"
    "  --points            marks the calibration points\n"
    "  --landmarks FILE    a landmark list: one landmark a line, LAT LON KIND\n"
    "                      [CAPTION]; KIND is plus, square, triangle, circle,\n"
    "                      arrowfrom, arrowto, crossbox, spade or cross; blank\n"
    "                      lines and # comments are skipped\n"
    "  --highlight N       highlights the Nth landmark of the list\n"
    "  --id ID             the calibration with this identifier (default: the first)\n"
    "\n"
    "example: zopgeo map render alps.xml bern.png --centre 46.948,7.4474 --magnify 2 --overlay graticule\n",
    Plain<RunRender>};

}  // namespace zopgeo_tool::map
