// zopgeo db export --format gpkg|geojson and zopgeo db import: a database
// written to and created from a GeoPackage or a GeoJSON file.
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "db_common.h"
#include "interop/db/dbexchange.h"
#include "text_losses.h"
#include "platform/io/ascii.h"

namespace zopgeo_tool::db {
namespace {

using namespace Zop_interop;

std::string Summary(const TExportResult& r) {
  std::string text = r.Written.Describe();
  if (r.SkippedUndefined > 0)
    text += " (" + std::to_string(r.SkippedUndefined) + " undefined item" + (r.SkippedUndefined == 1 ? "" : "s") +
            " left out)";
  return text;
}

bool LooksLikeSqlite(const std::string& file) {
  std::ifstream f(file, std::ios::binary);
  char head[16] = {};
  f.read(head, sizeof head);
  return f && std::memcmp(head, "SQLite format 3", 16) == 0;
}

bool EndsWith(const std::string& s, const char* tail) {
  const size_t n = std::strlen(tail);
  return s.size() >= n && Zop_platform::LowerCaseAscii(s.substr(s.size() - n)) == tail;
}

int RunImport(Args& args) {
  const auto format = TakeOption(args, "format");
  const std::string name = TakePositional(args, "database name");
  const std::string file = TakePositional(args, "input file (.gpkg or .geojson)");
  RejectExtraArguments(args);
  bool gpkg = false;
  if (format) {
    if (*format != "gpkg" && *format != "geojson")
      throw UsageError("unknown import format \"" + *format + "\": expected gpkg or geojson");
    gpkg = *format == "gpkg";
  } else if (EndsWith(file, ".gpkg")) {
    gpkg = true;
  } else if (!EndsWith(file, ".geojson") && !EndsWith(file, ".json")) {
    gpkg = LooksLikeSqlite(file);
  }
  ProgressBar bar("creating " + DatabaseBase(name));
  const auto progress = [&bar](int percent) { bar.Update(percent); };
  const bool lossy = LossyTextAllowed();
  const TImportResult r =
      gpkg ? ImportGeoPackage(file, name, progress, lossy) : ImportGeoJson(file, name, progress, lossy);
  bar.Finish();
  std::cout << "created " << DatabaseBase(name) << " with " << r.Read.Describe() << " from " << file << "\n";
  if (r.TextsLosingLetters > 0)
    std::cout << r.TextsLosingLetters << " names lost letters (--lossy), the first \"" << r.FirstLosingLetters
              << "\"\n";
  if (!r.ItemIdsKept) std::cout << "the gaps between the ItemIds were too wide to keep: items numbered anew\n";
  return 0;
}

}  // namespace

int ExportInFormat(Args& args, const std::string& format, double waitSeconds) {
  if (format != "gpkg" && format != "geojson")
    throw UsageError("unknown export format \"" + format + "\": expected text, csv, gpkg or geojson");
  const std::string name = TakePositional(args, "database name");
  const std::string out = TakePositional(args, format == "gpkg" ? "output file" : "output file (or -)");
  RejectExtraArguments(args);
  if (format == "gpkg" && out == "-") throw UsageError("a GeoPackage is written to a file, not to standard output");
  auto db = OpenReadOnly(name, waitSeconds, out == "-");
  if (out == "-") {
    ExportGeoJson(*db, std::cout);
    if (!std::cout) throw std::runtime_error("cannot write to standard output");
    return 0;
  }
  ProgressBar bar("writing " + out);
  const auto progress = [&bar](int percent) { bar.Update(percent); };
  const TExportResult r = format == "gpkg" ? ExportGeoPackage(*db, out, progress) : ExportGeoJson(*db, out, progress);
  bar.Finish();
  std::cout << "wrote " << Summary(r) << " to " << out << "\n";
  return 0;
}

const Subcommand kImport{
    "import", "DB FILE [--format gpkg|geojson]", "create a database from a GeoPackage or a GeoJSON file",
    "Reads the whole of FILE first and creates the database DB only when all of it\n"
    "is sound; DB must not exist yet. The format follows from the extension (.gpkg,\n"
    ".geojson, .json) or, failing that, from the content; --format names it.\n"
    "A GeoPackage is read table by table: each feature table is named after a kind\n"
    "(border, town, city, lake, river, road, route, blob) and holds longitude and\n"
    "latitude on WGS 84. GeoJSON features carry their kind in the property \"kind\";\n"
    "without one, points become towns and other shapes borders. The feature ids\n"
    "become the ItemIds. Names the code page (ZOPGEO_CODEPAGE) cannot hold are\n"
    "refused unless --lossy.\n\n"
    "example: zopgeo db import alps-copy alps.gpkg\n",
    RunImport};

}  // namespace zopgeo_tool::db
