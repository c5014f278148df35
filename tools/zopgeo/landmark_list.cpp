/*
 * Reads a plain-text landmark list into ListedLandMark values, tells such a list apart from an XML
 * landmark file by its first non-blank character, and hands the landmarks to a map control.
 * ReadLandMarkList checks each line: coordinates go through ParseDouble, and the symbol kind is
 * matched against LMTypeNames with case ignored. AddListedLandMarks reuses one prepared look and
 * changes only the kind and caption before each landmark is added.
 */
#include "landmark_list.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "geo_cli.h"

namespace zopgeo_tool::map {

using namespace Zop_geomap;
using Zop_platform::TColor;

namespace {

// How landmarks of the landmark list look: a red symbol on a white halo,
// its caption in black below it.
constexpr TColor LandMarkColor = 0x0000FF;
constexpr TColor LandMarkHaloColor = 0xFFFFFF;
constexpr int32_t LandMarkSize = 5;
constexpr int32_t LandMarkArrowLength = 16;
constexpr int32_t CaptionPoints = 9;

// "Plus", "crossbox", ... as a symbol kind, case ignored.
bool ParseKind(const std::string& text, TLandMarkElement& kind) {
  // The index found is cast straight to TLandMarkElement, so LMTypeNames and the enumeration must
  // keep the same order; the first case-free match wins.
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

}  // namespace

bool IsLandMarkFile(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  // Only the first 512 bytes are examined, and gcount trims head to what was actually read, so an
  // unopenable or empty file leaves head empty and the result is false.
  std::string head(512, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<size_t>(in.gcount()));
  if (head.starts_with("\xEF\xBB\xBF")) head.erase(0, 3);
  const size_t first = head.find_first_not_of(" \t\r\n");
  return first != std::string::npos && head[first] == '<';
}

std::vector<ListedLandMark> ReadLandMarkList(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + file);
  std::vector<ListedLandMark> list;
  std::string line;
  // number counts every physical line, skipped blank and comment lines included, so a message
  // names the line as an editor shows it.
  for (int number = 1; std::getline(in, line); ++number) {
    // The file is read in binary mode, so a CRLF line end leaves a carriage return that must be
    // dropped here.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    const std::string where = file + " line " + std::to_string(number) + ": ";
    std::istringstream fields(line);
    std::string lat, lon, kind;
    fields >> lat >> lon >> kind;
    // Only the first three words are taken by >>; an empty kind means the line had fewer than
    // three.
    if (kind.empty()) throw UsageError(where + "expected LAT LON KIND [CAPTION]");
    ListedLandMark lm;
    try {
      lm.Lat = ParseDouble(lat, "latitude");
      lm.Lon = ParseDouble(lon, "longitude");
    } catch (const UsageError& e) {
      throw UsageError(where + e.what());
    }
    // Written as a negated test so that a NaN latitude, for which every comparison is false, is
    // refused as well.
    if (!(std::fabs(lm.Lat) <= 90)) throw UsageError(where + "latitude " + lat + " is outside -90..90");
    if (!std::isfinite(lm.Lon)) throw UsageError(where + "bad longitude \"" + lon + "\"");
    if (!ParseKind(kind, lm.Kind))
      throw UsageError(where + "unknown symbol kind \"" + kind + "\" (one of " + KindNames() + ")");
    // The caption is the rest of the line after the third word, leading blanks and tabs removed:
    // "47.5 6 plus Old Mill" gives "Old Mill".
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
    // The default is reset before each AddLandMark so that each landmark takes its own kind and
    // caption.
    c.SetLandMarkDefault(look);
    c.AddLandMark(lm.Lat, lm.Lon, 0.0);
  }
}

}  // namespace zopgeo_tool::map
