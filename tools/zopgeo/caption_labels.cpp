// The --labels and --labels-out options of rendered pictures.
#include "caption_labels.h"

#include <fstream>
#include <stdexcept>

#include "interop/text/json.h"

namespace zopgeo_tool {

std::optional<Zop_geomap::TCaptionLayoutMode> TakeCaptionLayout(Args& args) {
  const auto mode = [](const std::string& v) -> std::optional<Zop_geomap::TCaptionLayoutMode> {
    if (v == "part") return Zop_geomap::clmOwnOffset;
    if (v == "declutter") return Zop_geomap::clmDeclutter;
    return std::nullopt;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    // The joined form must name a valid mode, otherwise it is a usage error.
    if (args[i].rfind("--labels=", 0) == 0) {
      const std::string v = args[i].substr(9);
      const auto m = mode(v);
      if (!m) throw UsageError("bad --labels \"" + v + "\": expected part or declutter");
      args.erase(args.begin() + static_cast<std::ptrdiff_t>(i));
      return m;
    }
    // A separate value is taken only when it is a mode; otherwise the search goes on, leaving both
    // arguments for the caller.
    if (args[i] == "--labels" && i + 1 < args.size()) {
      const auto m = mode(args[i + 1]);
      if (!m) continue;
      args.erase(args.begin() + static_cast<std::ptrdiff_t>(i), args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
      return m;
    }
  }
  return std::nullopt;
}

CaptionOptions TakeCaptionOptions(Args& args, std::optional<Zop_geomap::TCaptionLayoutMode> fallback) {
  CaptionOptions options;
  options.Layout = TakeCaptionLayout(args);
  // An explicit --labels wins; the fallback applies only when the option is absent.
  if (!options.Layout) options.Layout = fallback;
  options.CaptionedOnly = TakeFlag(args, "captioned-only");
  // The check follows the fallback, so --captioned-only also fails when part comes from the
  // fallback rather than the command line.
  if (options.CaptionedOnly && options.Layout == Zop_geomap::clmOwnOffset)
    throw UsageError("--captioned-only goes with decluttered captions, not --labels part");
  return options;
}

void CaptionOptions::ApplyTo(Zop_geomap::DEreVuv& c) const {
  // Options left unset leave the control's own settings untouched.
  if (Layout) c.SetLMCaptionLayout(*Layout);
  if (CaptionedOnly) c.SetLMUncaptionedSymbols(false);
}

void WritePlacedCaptions(const Zop_geomap::DEreVuv& c, const std::string& file) {
  std::string out = "{\"type\":\"FeatureCollection\",\"features\":[";
  bool first = true;
  for (const Zop_geomap::TPlacedCaption& p : c.PlacedCaptions()) {
    // Entries whose landmark index lies outside 1..NumLandMarks are skipped.
    if (p.LandMark < 1 || p.LandMark > c.NumLandMarks()) continue;
    const Zop_geomap::TLandMark lm = c.GetLandMarkData(p.LandMark);
    // Each feature starts on its own line, with a comma before every one after the first.
    out += first ? "\n" : ",\n";
    first = false;
    out += "{\"type\":\"Feature\",\"geometry\":{\"type\":\"Point\",\"coordinates\":[";
    Zop_interop::AppendJsonNumber(out, lm.Longitude);
    out += ",";
    Zop_interop::AppendJsonNumber(out, lm.Latitude);
    out += "]},\"properties\":{\"text\":";
    Zop_interop::AppendJsonString(out, lm.Caption.Text.Str());
    out += ",\"box\":[";
    for (const int32_t v : {p.Box.X0, p.Box.Y0, p.Box.X1, p.Box.Y1}) {
      Zop_interop::AppendJsonInteger(out, v);
      out += ",";
    }
    // The loop leaves a trailing comma after the fourth value, which the closing bracket replaces.
    out.back() = ']';
    out += "}}";
  }
  out += "\n]}\n";
  std::ofstream f(file, std::ios::binary);
  // Both the write and the flush are checked, so a write that fails partway is still reported.
  if (!(f << out) || !f.flush()) throw std::runtime_error("cannot write " + file);
}

}  // namespace zopgeo_tool
