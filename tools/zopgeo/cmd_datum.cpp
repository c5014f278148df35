// zopgeo datum: the seven-parameter datum shift between two of the 271
// built-in datums, and the list of datums with their numbers.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cli.h"
#include "command.h"
#include "geo_cli.h"
#include "geo_stream.h"
#include "geobasics/geobasics.h"

namespace zopgeo_tool {
namespace {

using namespace Zop_geobasics;

// Converts latitude, longitude and height from one numbered datum to another, or lists the datum
// table. RunDatum either sees --list and hands the remaining words to ListDatums as a filter, or
// reads the datum numbers, precision and record format and gives a DatumBlock to StreamPoints.
// DatumBlock keeps per-point arrays of kBlockSize entries. Read checks and stores one line's
// fields at its index, Convert runs HelmertTransform over the first count entries and refuses bad
// results, and Write formats one converted point, so they must run in that order.
constexpr const char* kHelp =
    "usage: zopgeo datum --from N --to M [--precision P] [--format F] [LAT LON [HEIGHT]]\n"
    "       zopgeo datum --list [TEXT]\n"
    "\n"
    "Shifts points from datum N to datum M (numbers 1..271; 269 is WGS 84) with\n"
    "the seven-parameter Helmert transformation through WGS 84. The point is\n"
    "given on the command line, or one a line on standard input (blank lines and\n"
    "lines starting with # are skipped): latitude and longitude in decimal\n"
    "degrees on the datum's own ellipsoid, and the ellipsoidal height in metres\n"
    "(default 0). The output is latitude, longitude and height on the target\n"
    "datum. The shift is accurate to the metres of the published parameters;\n"
    "the step out of WGS 84 uses the negated parameters, so a round trip comes\n"
    "back to within about a centimetre.\n"
    "\n"
    "options:\n"
    "  --from N         source datum number\n"
    "  --to M           target datum number\n"
    "  --precision P    decimals of the height, 0..9 (default 3); degrees get P + 5\n"
    "  --format F       fields separated by blanks (plain, the default), commas\n"
    "                   (csv) or tabs (tsv), one record a line\n"
    "  --list [TEXT]    lists the datums (number, name, region, ellipsoid, kind\n"
    "                   of shift) whose name or region contains TEXT\n"
    "\n"
    "examples:\n"
    "  zopgeo datum --list \"great britain\"\n"
    "  zopgeo datum --from 183 --to 269 51.4778 -0.0014      # OSGB 1936 to WGS 84\n";

// A row is shown when the lowercased filter occurs in its name or region, ignoring case. An empty
// filter shows all rows, and no row shown returns 1.
int ListDatums(const Args& rest) {
  const std::string filter = LowerCase(JoinedWords(rest));
  int shown = 0;
  // Datums are numbered from 1 through DatumCount inclusive, and DatumShiftRow is indexed by that
  // number.
  for (int32_t n = 1; n <= DatumCount; ++n) {
    const TDatumShift& d = DatumShiftRow(n);
    if (!filter.empty() && !ContainsNoCase(d.Name.Str(), filter) && !ContainsNoCase(d.Region.Str(), filter))
      continue;
    if (shown++ == 0)
      std::printf("%3s  %-33s  %-35s  %-16s  %s\n", "no", "name", "region", "ellipsoid", "shift");
    // A row counts as seven-parameter when its scale or any rotation is nonzero; otherwise it
    // shifts by translation only.
    const bool seven = d.Scale != 0 || d.rX != 0 || d.rY != 0 || d.rZ != 0;
    std::printf("%3d  %-33s  %-35s  %-16s  %s\n", n, d.Name.Str().c_str(), d.Region.Str().c_str(),
                GeoEllipsoidId[d.Ellipsoid].c_str(), seven ? "7 parameters" : "translation");
  }
  if (shown == 0) {
    std::cerr << "zopgeo datum: no datum name or region contains \"" << filter << "\"\n";
    return 1;
  }
  return 0;
}

// A missing option and a number outside 1..DatumCount are both usage errors; "0", for example, is
// refused with a pointer to --list.
int32_t DatumNumber(const std::optional<std::string>& text, const char* name) {
  if (!text) throw UsageError(std::string("--") + name + " is required (see zopgeo datum --help)");
  const int32_t n = ParseInt(*text, std::string("--") + name);
  if (n < 1 || n > DatumCount)
    throw UsageError("datum number " + *text + " is not in 1.." + std::to_string(DatumCount) +
                     " (see zopgeo datum --list)");
  return n;
}

// A block of points through the datum shift. The range checks of
// HelmertTransform are repeated when the line is read, where the fields'
// own text is at hand for the message.
class DatumBlock final : public BlockConverter {
 public:
  DatumBlock(int32_t from, int32_t to, int precision) : from_(from), to_(to), precision_(precision) {}

  void Read(size_t i, const FieldList& f) override {
    if (f.size() < 2 || f.size() > 3)
      throw PointError("expected LAT LON [HEIGHT], got " + std::to_string(f.size()) + " field" + (f.size() == 1 ? "" : "s"));
    const char* names[3] = {"latitude", "longitude", "height"};
    double v[3] = {0, 0, 0};
    // Fields that are not given keep 0, so a two-field line has height 0.
    for (size_t k = 0; k < f.size(); ++k) v[k] = ParseField(f[k], names[k]);
    // The last failing check names the fault, as in HelmertTransform.
    if (!(v[1] >= -180 && v[1] <= 180)) throw PointError("longitude " + std::string(f[1]) + " is not in -180..180");
    if (!(v[0] >= -90 && v[0] <= 90)) throw PointError("latitude " + std::string(f[0]) + " is not in -90..90");
    lat_[i] = v[0];
    lon_[i] = v[1];
    height_[i] = v[2];
    // The height is kept as typed so that Convert's overflow message can quote it; a two-field
    // line is quoted as 0, matching the height used.
    heightText_[i] = f.size() == 3 ? f[2] : std::string_view("0");
  }

  void Convert(size_t count, const std::vector<char>& refused,
               const std::function<void(size_t, const std::string&)>& refuse) override {
    // The whole block is transformed in one call, refused entries included; their results are
    // ignored in the loop below.
    HelmertTransform(from_, Span(lat_, count), Span(lon_, count), Span(height_, count), to_, Span(outLat_, count),
                     Span(outLon_, count), Span(outHeight_, count), std::span<int32_t>(status_.data(), count));
    for (size_t i = 0; i < count; ++i) {
      if (refused[i]) continue;
      // Any status other than htOK gets the same fixed message.
      if (status_[i] != htOK)
        refuse(i, "invalid datum number");
      // Latitude and longitude are in range here, so only an enormous
      // height can overflow on the way.
      else if (!(std::isfinite(outLat_[i]) && std::isfinite(outLon_[i]) && std::isfinite(outHeight_[i])))
        refuse(i, "height " + std::string(heightText_[i]) + " is too large for a finite result");
    }
  }

  void Write(size_t i, std::string& out) override {
    // Degrees get five more decimals than the height: precision 3 writes latitude and longitude
    // with 8 decimals and the height with 3.
    AppendFixed(out, outLat_[i], precision_ + 5);
    out.push_back(' ');
    AppendFixed(out, outLon_[i], precision_ + 5);
    out.push_back(' ');
    AppendFixed(out, outHeight_[i], precision_);
  }

 private:
  // The span covers only the first count entries, so count must not exceed kBlockSize.
  static std::span<double> Span(std::vector<double>& v, size_t count) { return std::span<double>(v.data(), count); }

  int32_t from_, to_;
  int precision_;
  // Each array is copied from lat_ and so has kBlockSize zeroed entries.
  std::vector<double> lat_ = std::vector<double>(kBlockSize), lon_ = lat_, height_ = lat_;
  std::vector<double> outLat_ = lat_, outLon_ = lat_, outHeight_ = lat_;
  std::vector<int32_t> status_ = std::vector<int32_t>(kBlockSize);
  std::vector<std::string_view> heightText_ = std::vector<std::string_view>(kBlockSize);
};

int RunDatum(const Args& args) {
  if (WantsHelp(args)) {
    std::cout << kHelp;
    return 0;
  }
  Args rest = args;
  // --list is checked before the other options, so with it any --from or --to left in rest reaches
  // RejectUnknownOptions.
  if (TakeFlag(rest, "list")) {
    RejectUnknownOptions(rest);
    return ListDatums(rest);
  }
  const auto fromText = TakeOption(rest, "from"), toText = TakeOption(rest, "to");
  const auto precisionText = TakeOption(rest, "precision");
  const RecordFormat format = TakeRecordFormat(rest);
  RejectUnknownOptions(rest);  // a misspelt option is named before a missing one
  // --from is checked before --to, so with both missing --from is the one named.
  const int32_t from = DatumNumber(fromText, "from");
  const int32_t to = DatumNumber(toText, "to");
  const int precision = ParseInt(precisionText.value_or("3"), "--precision");
  if (precision < 0 || precision > 9) throw UsageError("--precision must be 0..9");

  DatumBlock converter(from, to, precision);
  // The result of StreamPoints becomes the exit status of the command.
  return StreamPoints(rest, "datum", converter, format);
}

// Registers the command, its summary and its entry point under the name datum.
const ZopCommandRegistration reg{{"datum", "shift points between two of the 271 datums; list the datums", RunDatum}};

}  // namespace
}  // namespace zopgeo_tool
