/*
 * Collects named places with latitude and longitude from the built-in country table, landmark
 * files and lists, and opened geo databases, and finds them by name. The constructor adds the
 * capitals. AddPlacesFile chooses database or landmark loading by extension, falling back from
 * landmark file to plain list. Find matches case-insensitively over the collected places and then
 * each database, preferring exact matches over prefix matches.
 */
#include "hosts/qt/placefinder.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "geobasics/countries.h"
#include "geodb/geodb.h"
#include "geomap/landmarks/landmarklist.h"
#include "geomap/landmarks/lmfile.h"
#include "platform/io/ascii.h"

namespace Zop_qt {

namespace {

// Strips only spaces and tabs at both ends, not line-end characters.
std::string Trimmed(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  size_t start = 0;
  while (start < s.size() && (s[start] == ' ' || s[start] == '\t')) ++start;
  return s.substr(start);
}

std::string FileLabel(const std::string& file) { return std::filesystem::path(file).filename().string(); }

}  // namespace

TPlaceFinder::TPlaceFinder() {
  for (const Zop_geobasics::TCountryData& c : Zop_geobasics::CountryData) {
    if (c.Capital.Empty()) continue;
    std::string country = c.Name.Str();
    // With no ';' find gives npos, and substr keeps the whole name.
    country = country.substr(0, country.find(';'));  // the first of its names
    FPlaces.push_back({c.Capital.Str(), "capital of " + country, c.CapLat, c.CapLong});
  }
}

TPlaceFinder::~TPlaceFinder() = default;

void TPlaceFinder::AddPlacesFile(const std::string& file) {
  const std::string ext = Zop_platform::LowerCaseAscii(std::filesystem::path(file).extension().string());
  // rfind at 0 is a starts-with test, so any extension beginning with ".zopg" counts as a
  // database.
  if (ext.rfind(".zopg", 0) == 0) AddDatabase(file);
  else AddLandMarkFile(file);
}

void TPlaceFinder::AddLandMarkFile(const std::string& file) {
  Zop_geomap::TLandMarkList list;
  // Without a landmark section the file may be a landmark list.
  if (!Zop_geomap::LoadLandMarksFromFile(file, "", list) || list.NumLandMarks() == 0) return AddLandMarkList(file);
  size_t added = 0;
  for (int32_t i = 1; i <= list.NumLandMarks(); ++i) {
    const Zop_geomap::TLandMark lm = list.GetLandMarkData(i);
    std::string name = Trimmed(lm.Caption.Text.Str());
    // Uses the identifier when the caption is blank, and skips the landmark when both are blank.
    if (name.empty()) name = Trimmed(lm.Identifier.Str());
    if (name.empty()) continue;
    FPlaces.push_back({name, "landmark in " + FileLabel(file), lm.Latitude, lm.Longitude});
    ++added;
  }
  if (added == 0) throw std::runtime_error("\"" + file + "\" holds no named landmark");
}

void TPlaceFinder::AddLandMarkList(const std::string& file) {
  std::ifstream in(file);
  if (!in) throw std::runtime_error("cannot read \"" + file + "\"");
  size_t added = 0;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    double lat = 0, lon = 0;
    std::string kind, name;
    // Each line is read as latitude, longitude, a kind word and a name. Lines that fail to parse,
    // or whose kind starts with '#', are skipped; kind[0] exists because extraction succeeded.
    if (!(fields >> lat >> lon >> kind) || kind[0] == '#') continue;
    std::getline(fields, name);
    name = Trimmed(name);
    // Drops the carriage return that lines of CRLF files keep after getline.
    if (!name.empty() && name.back() == '\r') name.pop_back();
    // The negated tests also reject NaN. A latitude of 91 or a longitude of 400 is skipped.
    if (name.empty() || !(std::fabs(lat) <= 90) || !(std::fabs(lon) <= 360)) continue;
    FPlaces.push_back({name, "landmark in " + FileLabel(file), lat, lon});
    ++added;
  }
  if (added == 0) throw std::runtime_error("\"" + file + "\" holds no named landmark");
}

void TPlaceFinder::AddDatabase(const std::string& file) {
  // Opening a database creates the files it lacks: a mistyped name must
  // not leave an empty database behind.
  if (!std::filesystem::is_regular_file(file)) throw std::runtime_error("no database \"" + file + "\"");
  auto db = std::make_unique<Zop_geodb::TGeoDB>(nullptr);
  try {
    db->SetDBName(file);
  } catch (const std::exception& e) {
    throw std::runtime_error("cannot open the database \"" + file + "\": " + e.what());
  }
  if (!db->IsOpen()) throw std::runtime_error("cannot open the database \"" + file + "\"");
  FDatabases.push_back({std::move(db), FileLabel(file)});
}

std::vector<TPlace> TPlaceFinder::Find(std::string_view name, size_t limit) const {
  const std::string wanted = Zop_platform::LowerCaseAscii(Trimmed(std::string(name)));
  std::vector<TPlace> exact, prefix;
  // An empty or blank name finds nothing.
  if (wanted.empty()) return exact;
  for (const TPlace& p : FPlaces) {
    const std::string n = Zop_platform::LowerCaseAscii(p.Name);
    if (n == wanted) exact.push_back(p);
    else if (n.rfind(wanted, 0) == 0) prefix.push_back(p);
  }
  for (const TDatabase& d : FDatabases) {
    // The database matches names that begin with the pattern; a pattern's
    // own wildcards are taken literally only as far as the database allows.
    for (int32_t e = d.DB->SearchName(wanted, Zop_geodb::gitUndefined, 1, 0);
         e > 0 && exact.size() + prefix.size() < limit * 4; e = d.DB->SearchName(wanted, Zop_geodb::gitUndefined, e + 1, 0)) {
      const Zop_geodb::TgdbData r = d.DB->GetSumdata(e);
      // The item kind is capped at gitUndefined before indexing the names. The position is the
      // midpoint of the latitude and longitude ranges.
      TPlace p{Trimmed(r.Name.Str()), Zop_platform::LowerCaseAscii(Zop_geodb::GDB_ITEMNAMES[std::min<int>(r.ItemKind, Zop_geodb::gitUndefined)]) + " in " + d.Label,
               (static_cast<double>(r.LatLow) + r.LatHigh) / 2, (static_cast<double>(r.LongLow) + r.LongHigh) / 2};
      (Zop_platform::LowerCaseAscii(p.Name) == wanted ? exact : prefix).push_back(std::move(p));
    }
  }
  // Exact matches win outright. For "paris", one exact hit drops every prefix hit such as
  // "parisville".
  std::vector<TPlace>& found = exact.empty() ? prefix : exact;
  if (found.size() > limit) found.resize(limit);
  return found;
}

std::vector<std::string> TPlaceFinder::Names() const {
  std::vector<std::string> names;
  for (const TPlace& p : FPlaces) names.push_back(p.Name);
  std::sort(names.begin(), names.end());
  // unique removes only adjacent repeats, so the sort must come first. Database places are not
  // listed.
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

}  // namespace Zop_qt
