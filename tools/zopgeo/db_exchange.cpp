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

// Starts from the library's description of what was written and appends any undefined items left
// out, with "item" or "items" by count, e.g. " (2 undefined items left out)".
std::string Summary(const TExportResult& r) {
  std::string text = r.Written.Describe();
  if (r.SkippedUndefined > 0)
    text += " (" + std::to_string(r.SkippedUndefined) + " undefined item" + (r.SkippedUndefined == 1 ? "" : "s") +
            " left out)";
  return text;
}

bool LooksLikeSqlite(const std::string& file) {
  // The 16 bytes compared are the SQLite header text with its terminating NUL. A missing file or
  // one shorter than 16 bytes leaves f false, so it counts as not SQLite.
  std::ifstream f(file, std::ios::binary);
  char head[16] = {};
  f.read(head, sizeof head);
  return f && std::memcmp(head, "SQLite format 3", 16) == 0;
}

bool EndsWith(const std::string& s, const char* tail) {
  const size_t n = std::strlen(tail);
  // Only the tail of s is lowercased, so tail must be given in lower case; "World.GPKG" ends with
  // ".gpkg".
  return s.size() >= n && Zop_platform::LowerCaseAscii(s.substr(s.size() - n)) == tail;
}

int RunImport(Args& args) {
  // All options are taken before the positionals, so their values are not mistaken for DB or FILE.
  const auto format = TakeOption(args, "format");
  TImportOptions options;
  if (const auto field = TakeOption(args, "name-field")) {
    if (field->empty()) throw UsageError("--name-field needs the name of a property");
    options.NameField = *field;
  }
  if (const auto kind = TakeOption(args, "kind")) {
    options.Kind = ParseKind(*kind);
    // A feature can become only a town or a polygon kind, so blob and undefined are refused here.
    if (*options.Kind == Zop_geodb::gitBLOB || *options.Kind == Zop_geodb::gitUndefined)
      throw UsageError("--kind " + *kind + ": features become towns or items of a polygon kind (border, city, lake, "
                       "river, road, route)");
  }
  options.Layer = TakeOption(args, "layer").value_or("");
  const std::string name = TakePositional(args, "database name");
  const std::string file = TakePositional(args, "input file (.gpkg or .geojson)");
  RejectExtraArguments(args);
  bool gpkg = false;
  // The format is settled in this order: --format, then a .gpkg extension, then .geojson or .json
  // for GeoJSON, and for any other name the first bytes of the file.
  if (format) {
    if (*format != "gpkg" && *format != "geojson")
      throw UsageError("unknown import format \"" + *format + "\": expected gpkg or geojson");
    gpkg = *format == "gpkg";
  } else if (EndsWith(file, ".gpkg")) {
    gpkg = true;
  } else if (!EndsWith(file, ".geojson") && !EndsWith(file, ".json")) {
    gpkg = LooksLikeSqlite(file);
  }
  // --layer is refused only once the format is known, since it names GeoPackage tables alone.
  if (!gpkg && !options.Layer.empty()) throw UsageError("--layer names a table of a GeoPackage; " + file + " is GeoJSON");
  ProgressBar bar("creating " + DatabaseBase(name));
  // The bar is captured by reference; it outlives the import call that reports through it.
  options.Progress = [&bar](int percent) { bar.Update(percent); };
  options.AllowLostLetters = LossyTextAllowed();
  const TImportResult r = gpkg ? ImportGeoPackage(file, name, options) : ImportGeoJson(file, name, options);
  bar.Finish();
  std::cout << "created " << DatabaseBase(name) << " with " << r.Read.Describe() << " from " << r.Features
            << (r.Features == 1 ? " feature" : " features") << " of " << file << "\n";
  if (!r.UnusedProperties.empty()) {
    std::string list;
    for (const std::string& p : r.UnusedProperties) list += (list.empty() ? "" : ", ") + p;
    // The hint about --name-field is shown only while the names come from the property "name".
    std::cerr << "zopgeo db import: " << r.UnusedProperties.size()
              << (r.UnusedProperties.size() == 1 ? " property" : " properties")
              << " went into no field of the items: " << list
              << (options.NameField == "name" ? " (--name-field F takes the names from F)" : "") << "\n";
  }
  if (r.TextsLosingLetters > 0)
    std::cout << r.TextsLosingLetters << " names lost letters (--lossy), the first \"" << r.FirstLosingLetters
              << "\"\n";
  // This is only a notice on standard output; the import still returns 0.
  if (!r.ItemIdsKept) std::cout << "the gaps between the ItemIds were too wide to keep: items numbered anew\n";
  return 0;
}

}  // namespace

int ExportInFormat(Args& args, const std::string& format, double waitSeconds) {
  // Only gpkg and geojson are handled here, though the message lists text and csv as well.
  if (format != "gpkg" && format != "geojson")
    throw UsageError("unknown export format \"" + format + "\": expected text, csv, gpkg or geojson");
  const std::string name = TakePositional(args, "database name");
  const std::string out = TakePositional(args, format == "gpkg" ? "output file" : "output file (or -)");
  RejectExtraArguments(args);
  // Checked before opening, so this usage error never touches the database.
  if (format == "gpkg" && out == "-") throw UsageError("a GeoPackage is written to a file, not to standard output");
  // When the output is standard output, the opening's repair notes are not printed.
  auto db = OpenReadOnly(name, waitSeconds, out == "-");
  if (out == "-") {
    // Standard output gets GeoJSON with no progress bar; a failed write shows only as the stream's
    // error state, checked next.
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
    "import", "DB FILE [--format gpkg|geojson] [--name-field F] [--kind K] [--layer L]",
    "create a database from a GeoPackage or a GeoJSON file",
    "Reads the whole of FILE first and creates the database DB only when all of it\n"
    "is sound; DB must not exist yet. The format follows from the extension (.gpkg,\n"
    ".geojson, .json) or, failing that, from the content; --format names it.\n"
    "Points, line strings, polygons with holes and their multi forms are read: a\n"
    "feature becomes one item per point, line or ring, linked by their user tag\n"
    "(the ItemId of the first), and an export builds the same feature again.\n"
    "A GeoPackage is read table by table, in longitude and latitude on WGS 84. A\n"
    "table named after a kind (border, town, city, lake, river, road, route, blob)\n"
    "holds that kind; in any other, points become towns, lines and polygons\n"
    "borders. GeoJSON features carry their kind in the property \"kind\", or else\n"
    "follow the same rule. The feature ids become the ItemIds. Properties that go\n"
    "into no field of the items are named on standard error. Names the code page\n"
    "(ZOPGEO_CODEPAGE) cannot hold are refused unless --lossy.\n"
    "  --name-field F  the property (column) that names the items (default name)\n"
    "  --kind K        every feature in the kind K (town or a polygon kind)\n"
    "  --layer L       only the GeoPackage table L, of any name\n\n"
    "example: zopgeo db import alps-copy alps.gpkg\n"
    "         zopgeo db import world countries.geojson --name-field A3\n"
    "         zopgeo db import world countries.gpkg --layer countries --kind border\n",
    RunImport};

}  // namespace zopgeo_tool::db
