// The caption layout of rendered pictures: the --labels option shared by
// `map render`, `landmarks render` and `view`, and the placed captions as
// GeoJSON (--labels-out).
#pragma once

#include <optional>
#include <string>

#include "cli.h"
#include "geomap/geomap.h"

namespace zopgeo_tool {

// Takes "--labels part|declutter" (or --labels=...); nothing when absent.
// A bare --labels not followed by one of the two is left for the caller.
std::optional<Zop_geomap::TCaptionLayoutMode> TakeCaptionLayout(Args& args);

// Takes the caption options of a rendered picture and sets them on the
// control: --labels (declutter unless `fallback` says otherwise, or
// nothing at all when `fallback` is empty and the option is absent) and
// --captioned-only (decluttered, a landmark shows only with its caption:
// on a crowded map the symbols would otherwise leave captions no room).
struct CaptionOptions {
  std::optional<Zop_geomap::TCaptionLayoutMode> Layout;
  bool CaptionedOnly = false;
  void ApplyTo(Zop_geomap::DEreVuv& c) const;
};
CaptionOptions TakeCaptionOptions(Args& args, std::optional<Zop_geomap::TCaptionLayoutMode> fallback);

// Writes the captions the control's last render drew as a GeoJSON feature
// collection: one point at each captioned landmark, with the properties
// "text" and "box" ([x0, y0, x1, y1], the picture's pixels, x1 and y1
// exclusive). Raises std::runtime_error when the file cannot be written.
void WritePlacedCaptions(const Zop_geomap::DEreVuv& c, const std::string& file);

}  // namespace zopgeo_tool

// The help lines of the two options, for the subcommands' help texts
// (string literals, so that they join the texts around them).
#define ZOPGEO_LABELS_HELP \
    "  --labels MODE       how captions are placed: declutter (default) places\n" \
    "                      them by class importance (class 0 first) beside\n" \
    "                      their symbols so that none covers another caption or\n" \
    "                      another symbol, leaving out those that find no room;\n" \
    "                      part draws each at its landmark's own offset\n" \
    "  --captioned-only    decluttered, shows a landmark only with its caption\n" \
    "                      (the symbols of a crowded map leave captions no room)\n" \
    "  --labels-out FILE.geojson\n" \
    "                      writes the captions drawn as GeoJSON points with the\n" \
    "                      properties text and box ([x0,y0,x1,y1], pixels)\n"
