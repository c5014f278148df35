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
#include "caption_labels.h"
#include "geo_cli.h"
#include "landmark_list.h"
#include "map_common.h"
#include "pixel_limit.h"
#include "platform/imagefiles/png.h"

namespace zopgeo_tool::map {

using namespace Zop_geomap;

namespace {

// The magnifications a render accepts: those a drag zoom reaches.
constexpr double MinMagnification = DEreVuv::MinDragMagnification;
// Both bounds come from the control's drag zoom and are checked in RunRender before any file is
// read.
constexpr double MaxMagnification = DEreVuv::MaxDragMagnification;

// A UTM grid belongs to one zone; beyond a few zones it says little.
constexpr int FewUTMZones = 3;

// --points adds the calibration points to each kind; any other name is a usage error.
TShowGrat Overlay(const std::string& name, bool points) {
  if (name == "none") return points ? sgPoints : sgNone;
  if (name == "graticule") return points ? sgPointsAndLines : sgLines;
  if (name == "utm") return points ? sgPointsAndUTMGrid : sgUTMGrid;
  throw UsageError("bad --overlay \"" + name + "\": expected none, graticule or utm");
}

// The number of 6-degree UTM zones the map's corners reach across.
int UTMZonesSpanned(const TCornerArray& c) {
  // The westmost of the two left corners and the eastmost of the two right corners are used;
  // non-finite or inverted longitudes count as one zone.
  const double west = std::min(c[gcoTopLeft].Longit, c[gcoBottomLeft].Longit);
  const double east = std::max(c[gcoTopRight].Longit, c[gcoBottomRight].Longit);
  if (!std::isfinite(west) || !std::isfinite(east) || east < west) return 1;
  // Zones are counted from -180 in 6-degree steps: west 5.5 and east 11 fall in zones
  // floor(185.5/6) = 30 and floor(191/6) = 31, giving 2; the clamp keeps the count within 1..60
  // even for longitudes outside -180..180.
  const double zones = std::floor((east + 180.0) / 6.0) - std::floor((west + 180.0) / 6.0) + 1.0;
  return static_cast<int>(std::clamp(zones, 1.0, 60.0));
}

// Why --overlay utm leaves a map bare: the grid is drawn on maps
// calibrated in UTM only.
void ExplainMissingUTMGrid(const DEreVuv& c) {
  // A UTM-calibrated map gets no message; otherwise the model is named on standard error, with a
  // graticule hint above FewUTMZones zones, and the render still goes on.
  if (c.CalibModel() == cmUTM) return;
  std::cerr << "zopgeo map render: no UTM grid drawn: it is drawn only on maps calibrated in UTM, and this map is "
               "calibrated as "
            << ModelName(c.CalibModel());
  const int zones = UTMZonesSpanned(c.CalibData().Corners);
  if (zones > FewUTMZones)
    std::cerr << "; it spans " << zones << " UTM zones, and a UTM grid belongs to one zone (--overlay graticule "
                 "suits a map this wide)";
  std::cerr << "\n";
}

// Every option is taken out of args before RejectUnknownOptions and then validated, so a bad
// option fails before the calibration file or image is opened.
int RunRender(Args& args) {
  const std::string id = TakeOption(args, "id").value_or("");
  const std::optional<std::string> magText = TakeOption(args, "magnify");
  const std::optional<std::string> centreText = TakeOption(args, "centre");
  const std::optional<std::string> pixelText = TakeOption(args, "pixel");
  const std::optional<std::string> sizeText = TakeOption(args, "size");
  const std::string overlayName = TakeOption(args, "overlay").value_or("none");
  const bool points = TakeFlag(args, "points");
  const std::optional<std::string> stepText = TakeOption(args, "graticule-step");
  const CaptionOptions captions = TakeCaptionOptions(args, clmDeclutter);
  const std::optional<std::string> labelsOut = TakeOption(args, "labels-out");
  // A bare --labels (not followed by a caption layout) labels the graticule.
  const bool labels = TakeFlag(args, "graticule-labels") | TakeFlag(args, "labels");
  const std::optional<std::string> landmarkFile = TakeOption(args, "landmarks");
  const std::optional<std::string> highlightText = TakeOption(args, "highlight");
  RejectUnknownOptions(args);
  // Exactly two positional arguments must remain: the calibration file and the PNG to write.
  if (args.size() < 2) throw UsageError(args.empty() ? "missing calibration file" : "missing output file OUT.png");
  if (args.size() > 2) throw UsageError("unexpected argument \"" + args[2] + "\"");

  // Every option is checked before any file is read.
  double mag = 1.0;
  // The negated range test also rejects NaN; the message shows the control's bounds.
  if (magText) {
    mag = ParseDouble(*magText, "--magnify");
    if (!(mag >= MinMagnification && mag <= MaxMagnification))
      throw UsageError("--magnify must lie in " + Fixed(MinMagnification, 6) + ".." + Fixed(MaxMagnification, 0));
  }
  // --centre and --pixel both place the middle of the picture, so only one may be given; with
  // neither, the image's middle is used.
  if (centreText && pixelText) throw UsageError("give --centre or --pixel, not both");
  Pair centre{0, 0};
  if (centreText) {
    // Only the latitude range and the longitude's finiteness are checked here; whether the
    // position has a pixel is known only after the map is opened.
    centre = ParsePair(*centreText, "--centre");
    if (!(std::fabs(centre.first) <= 90)) throw UsageError("the latitude of --centre must lie in -90..90");
    if (!std::isfinite(centre.second)) throw UsageError("the longitude of --centre must be finite");
  }
  // Parsed now so that a bad --pixel fails early; the default value is never used, since cx and cy
  // take this point only when --pixel is given.
  const Zop_platform::TPoint centrePixel = pixelText ? ParsePixel(*pixelText, "--pixel") : Zop_platform::TPoint{};
  // The default 800x600 is not checked against the limit; the product of a --size is formed in 64
  // bits.
  int32_t width = 800, height = 600;
  if (sizeText) {
    std::tie(width, height) = ParseImageSize(*sizeText, "--size");
    // A rendered picture is held in memory whole; it may be as large as a map image.
    if (int64_t{width} * height > MapPixelLimit())
      throw UsageError("a rendered picture holds at most " + std::to_string(MapPixelLimit()) +
                       " pixels (--max-pixels N)");
  }
  const TShowGrat overlay = Overlay(overlayName, points);
  double step = 0.0;
  if (stepText) {
    // 0 leaves the spacing to the control; the negated test also rejects NaN.
    step = ParseDouble(*stepText, "--graticule-step");
    if (!(step >= 0.0 && step <= MaxGratLineDist))
      throw UsageError("--graticule-step must lie in 0.." + Fixed(MaxGratLineDist, 0) + " degrees (0: automatic)");
  }
  // A spacing and labels apply only to the graticule overlay; --points alone does not need it.
  if ((stepText || labels) && overlayName != "graticule")
    throw UsageError(std::string(stepText ? "--graticule-step" : "--labels") + " needs --overlay graticule");
  int32_t highlight = 0;
  if (highlightText) {
    // The default 0 highlights nothing; a given N must be at least 1 and needs --landmarks.
    highlight = ParseInt(*highlightText, "--highlight");
    if (!landmarkFile) throw UsageError("--highlight needs a landmark list (--landmarks FILE)");
    if (highlight < 1) throw UsageError("--highlight counts landmarks from 1");
  }
  // A landmark file as `zopgeo landmarks` writes it, or a landmark list.
  const bool landmarkXml = landmarkFile && IsLandMarkFile(*landmarkFile);
  // A plain list is read now, before the map, so its count is checked at once; an XML landmark
  // file can only be counted after the control loads it below.
  const std::vector<ListedLandMark> list =
      landmarkFile && !landmarkXml ? ReadLandMarkList(*landmarkFile) : std::vector<ListedLandMark>{};
  // A list's size bounds the highlight, e.g. --highlight 4 with three listed landmarks is refused.
  if (!landmarkXml && highlight > static_cast<int32_t>(list.size()))
    throw UsageError("--highlight " + std::to_string(highlight) + ": " + *landmarkFile + " lists " +
                     std::to_string(list.size()) + " landmarks");

  const std::string file = args[0], output = args[1];
  const OpenedMap map = OpenMapWithImage(file, id);
  DEreVuv& c = *map.Control;
  // Integer halves: an 801-pixel-wide image centres on x 400.
  int32_t cx = c.MapImgWidth() / 2, cy = c.MapImgHeight() / 2;
  // A --pixel centre is used as given, even off the image; a --centre position must map to a pixel
  // through the calibration.
  if (pixelText) {
    cx = centrePixel.X;
    cy = centrePixel.Y;
  } else if (centreText && !c.CalcPixelCoords(centre.first, centre.second, cx, cy)) {
    throw std::runtime_error("position " + Fixed(centre.first, 6) + "," + Fixed(centre.second, 6) +
                             " has no pixel in this calibration");
  }
  c.SetShowGraticule(overlay);
  c.SetGratLineDist(step);
  c.SetGraticuleLabels(labels);
  // This only explains; the overlay stays utm and the picture is still drawn.
  if (overlayName == "utm") ExplainMissingUTMGrid(c);
  if (landmarkXml) {
    // A false load is reported as the file holding no landmark set; the highlight is then checked
    // against the loaded count.
    if (!c.LoadLandMarks(*landmarkFile, "")) throw std::runtime_error(*landmarkFile + ": no landmark set in the file");
    if (highlight > c.NumLandMarks())
      throw UsageError("--highlight " + std::to_string(highlight) + ": " + *landmarkFile + " holds " +
                       std::to_string(c.NumLandMarks()) + " landmarks");
  } else {
    // Without --landmarks the list is empty here.
    AddListedLandMarks(c, list);
  }
  // Set after the landmarks are in the control; 0 when --highlight is not given.
  c.SetHighLightLandMark(highlight);
  captions.ApplyTo(c);

  // View pixel (w/2, h/2) shows map pixel Round(w/2 / mag) + TopLeft.
  // A centre far outside the image keeps its top-left within the pixel range.
  const auto corner = [mag](int32_t centreAt, int32_t extent) {
    // extent / 2 is integer division before dividing by mag, and the result is rounded: width 800,
    // mag 2 and cx 500 give 500 - llround(400 / 2.0) = 300, so map pixels 300..700 fill the
    // picture.
    const int64_t v = int64_t{centreAt} - std::llround(extent / 2 / mag);
    // Computed in 64 bits and clamped, so a --pixel far outside the image cannot overflow int32_t.
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
  };
  const Zop_platform::TPoint topLeft{corner(cx, width), corner(cy, height)};
  Zop_platform::TBitmap picture(width, height);
  // The whole picture, from view pixel 0,0 over width x height, is drawn in one call at
  // magnification mag.
  c.CopyToBMP(picture, topLeft, mag, 0, 0, width, height);
  Zop_platform::SaveBitmapToPng(picture, output);
  // Written only after the picture is saved, so a failed save leaves no label file.
  if (labelsOut) WritePlacedCaptions(c, *labelsOut);
  std::cout << "wrote " << output << " (" << width << " x " << height << " pixels, magnification " << Fixed(mag, 3)
            << ", map pixel " << cx << "," << cy << " in the centre";
  // The count appears only for a landmark list; an XML landmark file leaves list empty.
  if (!list.empty()) std::cout << ", " << list.size() << " landmark" << (list.size() == 1 ? "" : "s");
  if (labelsOut) std::cout << ", " << c.PlacedCaptions().size() << " captions to " << *labelsOut;
  std::cout << ")\n";
  return 0;
}

}  // namespace

// Wrapped in Plain, like the other subcommands, to strip library prefixes from errors.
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
    "  --overlay KIND      none (default), graticule or utm (the UTM grid, on\n"
    "                      maps calibrated in UTM only)\n"
    "  --graticule-step DEG\n"
    "                      the graticule's spacing in degrees, up to 60; 0\n"
    "                      (default) chooses: a power of ten on a map less than\n"
    "                      a degree across, else 1, 2, 5, 10, 15, 30, 45 or 90\n"
    "                      degrees, so that lines lie about 50 pixels apart\n"
    "  --graticule-labels  labels the graticule's lines in degrees and minutes\n"
    "                      at the picture's west and north edges (also a bare\n"
    "                      --labels)\n"
    "  --points            marks the calibration points\n"
    "  --landmarks FILE    a landmark file as `zopgeo landmarks` writes it (its\n"
    "                      first set, in its own look), or a landmark list: one\n"
    "                      landmark a line, LAT LON KIND [CAPTION]; KIND is\n"
    "                      plus, square, triangle, circle, arrowfrom, arrowto,\n"
    "                      crossbox, spade or cross; blank lines and # comments\n"
    "                      are skipped\n"
    "  --highlight N       highlights the Nth landmark of the list\n"
    ZOPGEO_LABELS_HELP
    "  --id ID             the calibration with this identifier (default: the first)\n"
    "\n"
    "example: zopgeo map render alps.xml bern.png --centre 46.948,7.4474 --magnify 2 --overlay graticule\n"
    "         zopgeo map render world.xml world.png --magnify 0.5 --overlay graticule --labels\n",
    Plain<RunRender>};

}  // namespace zopgeo_tool::map
