// zopgeo db info, get, list, search, export.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "db_common.h"
#include "platform/io/codepage.h"
#include "platform/io/fileutil.h"
#include "platform/io/streams.h"

namespace zopgeo_tool::db {

using namespace Zop_geodb;

namespace {

// Bytes of the data file after the system data that no record refers to.
int64_t UnreferencedBytes(const TGeoDB& db, int64_t dataFileSize) {
  // Each pair is the byte range [start, end) one record occupies in the data file. Ranges can
  // overlap, so they are merged below instead of being summed.
  std::vector<std::pair<int64_t, int64_t>> blocks;
  for (int32_t e = 1; e <= db.NumEntries(); ++e) {
    const TgdbData r = db.GetSumdata(e);
    // Offsets inside the system data area are skipped. The final subtraction already leaves those
    // bytes out.
    if (r.BlobOffset < GDB_SYSTEMDATASIZE) continue;
    // length stays -1 for kinds that have neither points nor BLOB content, and for negative
    // counts; no block is then recorded. The check against GDB_ITEMKINDCOUNT keeps out-of-range
    // kinds away from IsPolygonKind.
    int64_t length = -1;
    if (r.ItemKind < GDB_ITEMKINDCOUNT && IsPolygonKind(r.ItemKind) && r.NumPoints >= 0)
      length = int64_t{GDB_POINTSIZE} * r.NumPoints;
    else if (r.ItemKind == gitBLOB && r.Size >= 0)
      length = int64_t{GDB_METAINFOSIZE} + r.Size;
    // The end is clipped to the file size, so a record claiming more than the file holds cannot
    // inflate the used count. For example, offset 900 with 200 bytes in a 1000-byte file gives
    // [900, 1000).
    if (length >= 0) blocks.emplace_back(r.BlobOffset, std::min<int64_t>(r.BlobOffset + length, dataFileSize));
  }
  // Sorting by start lets a single sweep merge overlapping and adjacent blocks.
  std::sort(blocks.begin(), blocks.end());
  // reached is the furthest end seen so far. Starting it at the system data size means bytes below
  // that are never counted as used.
  int64_t used = 0, reached = GDB_SYSTEMDATASIZE;
  for (const auto& [start, end] : blocks) {
    // Only the part of a block beyond reached counts. Blocks [100,200) and [150,250) add 100, then
    // 50, so used is 150 and reached is 250.
    if (end > reached) used += end - std::max(start, reached), reached = end;
  }
  // Everything after the system data that the merged blocks do not cover. A 1000-byte file with
  // 150 used bytes and system data size S gives 850 - S.
  return dataFileSize - GDB_SYSTEMDATASIZE - used;
}

int RunInfo(Args& args) {
  // Every option and the positional are taken before RejectExtraArguments, so it sees only what no
  // Take call consumed.
  const double wait = TakeLockWait(args);
  const std::string name = TakePositional(args, "database name");
  RejectExtraArguments(args);
  auto db = OpenReadOnly(name, wait);
  const std::string base = db->DBName();
  // The data file is the database's base name with the .zopgdd suffix. Its size bounds the blocks
  // in UnreferencedBytes.
  const int64_t dataSize = Zop_platform::FileSize(base + ".zopgdd");
  int counts[GDB_ITEMKINDCOUNT] = {};
  for (int32_t e = 1; e <= db->NumEntries(); ++e) {
    const TgdbItem k = db->GetSumdata(e).ItemKind;
    // Kinds outside the known range are counted under gitUndefined, so counts is never indexed out
    // of range.
    ++counts[k < GDB_ITEMKINDCOUNT ? k : gitUndefined];
  }
  std::cout << "database     " << base << "\n"
            << "description  " << db->Description() << "\n"
            << "revision     " << db->Revision() << "\n"
            << "version      " << db->DBVersion() << "\n"
            << "highest id   " << db->SystemData().HighestID << "\n"
            << "entries      " << db->NumEntries() << "\n";
  // Only kinds with at least one entry get a line, with the kind name padded to 10 columns.
  for (int k = 0; k < GDB_ITEMKINDCOUNT; ++k)
    if (counts[k]) std::printf("  %-10s %d\n", GDB_ITEMNAMES[k], counts[k]);
  std::cout << "data file    " << dataSize << " bytes, " << UnreferencedBytes(*db, dataSize)
            << " of them unreferenced (zopgeo db compact reclaims them)\n";
  return 0;
}

// Sends the BLOB content of entry to standard output when out is "-", otherwise to the path out.
// meta is filled by RetrieveBLOB. A non-BLOB entry throws. The progress display lasts for the
// whole call.
void WriteBlobTo(TGeoDB& db, int32_t entry, const std::string& out, TMetaInfo& meta) {
  DbProgress progress(db, "retrieving");
  if (out == "-") {
    // For standard output the content is collected in memory first, then written raw with write(),
    // so no bytes pass through formatted output.
    Zop_platform::TMemoryStream stream;
    if (!db.RetrieveBLOB(entry, meta, stream)) throw std::runtime_error("entry is not a BLOB");
    std::cout.write(reinterpret_cast<const char*>(stream.Memory()), static_cast<std::streamsize>(stream.Size()));
    return;
  }
  // For a path, the database writes the file itself.
  if (!db.RetrieveBLOB(entry, out, meta)) throw std::runtime_error("entry is not a BLOB");
}

int RunGet(Args& args) {
  const bool points = TakeFlag(args, "points");
  const auto out = TakeOption(args, "out");
  const double wait = TakeLockWait(args);
  const std::string name = TakePositional(args, "database name");
  auto db = OpenReadOnly(name, wait);
  // TakeEntry is given the open database, so opening must come first. RejectExtraArguments follows
  // so that the entry argument is consumed before the check.
  const int32_t entry = TakeEntry(args, *db);
  RejectExtraArguments(args);
  const TgdbData rec = db->GetSumdata(entry);
  // Both flag checks run before anything is printed, so a misused flag yields a usage error and no
  // partial output. --out and --points can never both pass, since one needs a BLOB and the other a
  // polygon kind.
  if (out && rec.ItemKind != gitBLOB) throw UsageError("--out applies to BLOBs only");
  if (points && !(rec.ItemKind < GDB_ITEMKINDCOUNT && IsPolygonKind(rec.ItemKind)))
    throw UsageError("--points applies to polygon kinds only");
  if (out) {
    TMetaInfo meta;
    WriteBlobTo(*db, entry, *out, meta);
    if (*out != "-") {
      // An empty path, or one ending in a slash or backslash, names a directory. The message then
      // says the file was named after the item.
      const bool intoDirectory = out->empty() || out->back() == '/' || out->back() == '\\';
      // The count reported is the record's Size field.
      std::cout << "wrote " << rec.Size << " bytes to " << *out
                << (intoDirectory ? " (a file named after the item)" : "") << "\n";
    }
    return 0;
  }
  std::cout << RecordDetails(entry, rec);
  if (rec.ItemKind == gitBLOB) {
    TMetaInfo meta;
    // The meta lines appear only when GetMetaInfo succeeds; otherwise a BLOB shows just its record
    // details.
    if (db->GetMetaInfo(entry, meta)) {
      std::cout << "  keywords   " << meta.Keywords.Str() << "\n"
                << "  caption    " << meta.Caption.Str() << "\n"
                << "  file path  " << meta.FilePath.Str() << "\n"
                << "  descriptor " << meta.Descriptor.Str() << "\n"
                << "  comment    " << meta.Comment.Str() << "\n";
    }
  }
  if (points) {
    TgdbPolygon polygon;
    {
      DbProgress progress(*db, "reading points");
      if (!db->RetrievePolygon(entry, polygon)) throw std::runtime_error("the polygon cannot be read");
    }
    std::cout << "# " << polygon.size() << " points: LAT LON\n";
    // One point per line, latitude first, then longitude.
    for (const TSCoords& p : polygon) std::cout << FloatText(p.Latit) << ' ' << FloatText(p.Longit) << '\n';
  }
  return 0;
}

// Criteria for list. An unset kind, a classNumber of 0 or an unset box each accept every record. A
// record passes only when all the set criteria match.
struct Filter {
  std::optional<TgdbItem> kind;
  uint8_t classNumber = 0;  // 0: any
  std::optional<Box> box;
  bool Accepts(const TgdbData& r) const {
    return (!kind || r.ItemKind == *kind) && (classNumber == 0 || r.ClassFlag == classNumber) &&
           (!box || box->Meets(r));
  }
};

Filter TakeFilter(Args& args) {
  Filter f;
  if (auto v = TakeOption(args, "kind")) f.kind = ParseKind(*v);
  if (auto v = TakeOption(args, "class")) f.classNumber = ParseClass(*v);
  const auto box = TakeOption(args, "box"), bbox = TakeOption(args, "bbox");
  // Both options set the same box, so giving both is rejected rather than letting one silently
  // win.
  if (box && bbox) throw UsageError("--box and --bbox both give the box: give one");
  // --box is read as south,west,north,east and --bbox as west,south,east,north. Both yield the
  // same Box.
  if (box) f.box = ParseBox(*box, BoxOrder::SouthWestNorthEast, true);
  if (bbox) f.box = ParseBox(*bbox, BoxOrder::WestSouthEastNorth, true);
  return f;
}

const char* const kListHeader = " entry  ItemId  kind      class  name";

int RunList(Args& args) {
  const Filter filter = TakeFilter(args);
  const auto limitText = TakeOption(args, "limit");
  const double wait = TakeLockWait(args);
  const std::string name = TakePositional(args, "database name");
  RejectExtraArguments(args);
  // Without --limit every match is shown. A limit of 0 shows no lines but still counts the
  // matches.
  const int32_t limit = limitText ? ParseInt(*limitText, "limit") : INT32_MAX;
  if (limit < 0) throw UsageError("bad limit \"" + *limitText + "\": expected 0 or more");
  auto db = OpenReadOnly(name, wait);
  std::cout << kListHeader << "\n";
  int32_t shown = 0, matched = 0;
  // With a box, only the entries the database finds in it are looked at.
  std::vector<int32_t> inBox;
  // A box that does not cross the 180th meridian needs one ListInBox query.
  if (filter.box && !filter.box->Wraps()) {
    db->ListInBox(filter.box->south, filter.box->west, filter.box->north, filter.box->east, inBox);
  } else if (filter.box) {
    // Across the 180th meridian: the two sides, merged in entry order.
    std::vector<int32_t> east;
    // The western part runs from the box's west edge to 180 and the eastern part from -180 to its
    // east edge. For --box 10,170,20,-170 that is 170..180 and -180..-170.
    db->ListInBox(filter.box->south, filter.box->west, filter.box->north, 180.0, inBox);
    db->ListInBox(filter.box->south, -180.0, filter.box->north, filter.box->east, east);
    std::vector<int32_t> both;
    // set_union expects both lists in ascending order. An entry found on both sides appears once.
    std::set_union(inBox.begin(), inBox.end(), east.begin(), east.end(), std::back_inserter(both));
    inBox.swap(both);
  }
  // With a box, the loop walks positions in inBox. Without one, it walks entries 1..NumEntries,
  // which is why k + 1 is used.
  const int32_t count = filter.box ? static_cast<int32_t>(inBox.size()) : db->NumEntries();
  for (int32_t k = 0; k < count; ++k) {
    const int32_t e = filter.box ? inBox[static_cast<size_t>(k)] : k + 1;
    const TgdbData r = db->GetSumdata(e);
    // Accepts checks the box again, against each record's own bounds, along with the kind and
    // class.
    if (!filter.Accepts(r)) continue;
    // Matches past the limit are still counted, so the summary reports the full total.
    if (++matched <= limit) std::cout << RecordLine(e, r) << "\n", ++shown;
  }
  // The denominator is every entry in the database, not only those found in the box.
  std::cout << matched << " of " << db->NumEntries() << " entries match";
  if (shown < matched) std::cout << " (" << shown << " shown)";
  std::cout << "\n";
  return 0;
}

int RunSearch(Args& args) {
  const auto kindText = TakeOption(args, "kind");
  const auto classText = TakeOption(args, "class");
  const bool first = TakeFlag(args, "first");
  const double wait = TakeLockWait(args);
  const std::string name = TakePositional(args, "database name");
  const std::string pattern = TakePositional(args, "name pattern");
  RejectExtraArguments(args);
  // gitUndefined and class 0 stand for any kind and any class, as the help text says.
  const TgdbItem kind = kindText ? ParseKind(*kindText) : gitUndefined;
  const uint8_t classNumber = classText ? ParseClass(*classText) : 0;
  auto db = OpenReadOnly(name, wait);
  const Zop_platform::TCodePage page = Zop_platform::SystemCodePage();
  // A pattern with letters the names' code page cannot hold could match nothing. It fails early
  // with a hint instead of running the search.
  if (!Zop_platform::CodePageHolds(pattern, page))
    throw std::runtime_error("no entry matches \"" + pattern + "\": the code page " +
                             Zop_platform::CodePageName(page) +
                             " of the names cannot hold every letter of the pattern (choose another with "
                             "ZOPGEO_CODEPAGE)");
  int32_t found = 0;
  // The loop treats a result above 0 as a matching entry and restarts the search one entry past
  // it. It stops at the first result of 0 or less.
  for (int32_t e = db->SearchName(pattern, kind, 1, classNumber); e > 0;
       e = db->SearchName(pattern, kind, e + 1, classNumber)) {
    // The header is printed only before the first hit, so a search with no match prints nothing to
    // standard output.
    if (found++ == 0) std::cout << kListHeader << "\n";
    std::cout << RecordLine(e, db->GetSumdata(e)) << "\n";
    if (first) break;
  }
  // An empty result is reported as an error rather than as an empty list.
  if (found == 0) throw std::runtime_error("no entry matches \"" + pattern + "\"");
  return 0;
}

void WriteCsv(const TGeoDB& db, std::ostream& out) {
  out << "entry,item_id,kind,name,class,tag,state,date,altitude,lat_low,lat_high,long_low,long_high,"
         "points_or_size,closed\n";
  for (int32_t e = 1; e <= db.NumEntries(); ++e) {
    const TgdbData r = db.GetSumdata(e);
    // The name is quoted CSV-style: wrapped in double quotes, with each inner quote doubled. So
    // Say "Hi" becomes "Say ""Hi""".
    std::string quoted = "\"";
    for (char c : r.Name.Str()) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    quoted += '"';
    char buf[256];
    // Class, tag, state and date are formatted with leading and trailing commas so they slot
    // between the name and the altitude.
    std::snprintf(buf, sizeof buf, ",%d,%d,%d,%s,", r.ClassFlag, r.Tag, r.StateFlag, FormatDate(r.Date).c_str());
    // points_or_size takes NumPoints for BLOBs and polygon kinds and is left empty otherwise.
    // closed is filled only for polygon kinds.
    const bool hasCount = r.ItemKind == gitBLOB || (r.ItemKind < GDB_ITEMKINDCOUNT && IsPolygonKind(r.ItemKind));
    out << e << ',' << r.ItemId << ','
        << (r.ItemKind < GDB_ITEMKINDCOUNT ? GDB_ITEMNAMES[r.ItemKind] : "unknown") << ',' << quoted << buf
        << FloatText(r.Altitude) << ',' << FloatText(r.LatLow) << ',' << FloatText(r.LatHigh) << ','
        << FloatText(r.LongLow) << ',' << FloatText(r.LongHigh) << ','
        << (hasCount ? std::to_string(r.NumPoints) : "") << ','
        << (r.ItemKind < GDB_ITEMKINDCOUNT && IsPolygonKind(r.ItemKind) ? (r.Closed ? "1" : "0") : "") << "\n";
  }
}

int RunExport(Args& args) {
  const auto format = TakeOption(args, "format");
  const double wait = TakeLockWait(args);
  // Formats other than text and csv go to ExportInFormat with the remaining arguments. The lock
  // wait is taken first so that path gets it too.
  if (format && *format != "text" && *format != "csv") return ExportInFormat(args, *format, wait);
  // --csv and --format csv are equivalent. Comparing the unset optional with "csv" gives false.
  const bool csv = TakeFlag(args, "csv") || format == "csv";
  const std::string name = TakePositional(args, "database name");
  const std::string out = TakePositional(args, "output file (or -)");
  RejectExtraArguments(args);
  // The third argument tells OpenReadOnly whether the output goes to standard output.
  auto db = OpenReadOnly(name, wait, out == "-");
  if (csv) {
    if (out == "-") {
      WriteCsv(*db, std::cout);
    } else {
      std::ofstream f(out, std::ios::binary);
      if (!f) throw std::runtime_error("cannot create \"" + out + "\"");
      WriteCsv(*db, f);
      // flush surfaces write failures before the success message is printed.
      if (!f.flush()) throw std::runtime_error("cannot write \"" + out + "\"");
      std::cout << "wrote " << db->NumEntries() << " records to " << out << "\n";
    }
    return 0;
  }
  if (out != "-") {
    db->ExportDataDebug(out);
    std::cout << "wrote the dump of " << db->NumEntries() << " records to " << out << "\n";
    return 0;
  }
  // The dump goes through a scratch file to standard output.
  const auto scratch = std::filesystem::temp_directory_path() / ("zopgeo-export-" + std::to_string(getpid()) + ".txt");
  db->ExportDataDebug(scratch.string());
  {
    // The inner block closes the stream before the scratch file is removed.
    std::ifstream in(scratch, std::ios::binary);
    std::cout << in.rdbuf();
  }
  std::filesystem::remove(scratch);
  return 0;
}

}  // namespace

// Each Subcommand gives the name, the argument synopsis, a one-line summary, the detailed help and
// the function that runs it.
const Subcommand kInfo{"info", "DB", "show the system data, the number of items of each kind and the garbage",
                       "%WAIT%\n\n"
                       "example: zopgeo db info alps\n", RunInfo};

const Subcommand kGet{
    "get", "DB ENTRY|--id ITEMID [--points] [--out FILE|-]", "show one item; its points or BLOB content",
    "ENTRY is the one-based entry number (it changes when items are deleted);\n"
    "--id addresses the item by its ItemId, which never changes.\n"
    "  --points       also print the points of a polygon (as add-polygon reads them)\n"
    "  --out FILE     write the content of a BLOB to FILE (- for standard output);\n"
    "                 a FILE ending in / gets the item's name appended\n"
    "%WAIT%\n\n"
    "examples: zopgeo db get alps 3\n"
    "          zopgeo db get alps --id 7 --out photo-copy.jpg\n",
    RunGet};

const Subcommand kList{
    "list", "DB [--kind KIND] [--class N] [--box S,W,N,E | --bbox W,S,E,N] [--limit N]", "list the items, filtered",
    "  --kind KIND    only items of this kind\n"
    "  --class N      only items of class N (1..255)\n"
    "  --box S,W,N,E  only items whose bounding box meets this box (degrees);\n"
    "                 WEST beyond EAST is a box across the 180th meridian\n"
    "  --bbox W,S,E,N the same box in GDAL's order (ogr2ogr -spat)\n"
    "  --limit N      show at most N lines\n"
    "%WAIT%\n\n"
    "examples: zopgeo db list alps --kind town --box 46,6,47.5,9\n"
    "          zopgeo db list alps --kind town --bbox 6,46,9,47.5\n",
    RunList};

const Subcommand kSearch{
    "search", "DB PATTERN [--kind KIND] [--class N] [--first]", "find items by name",
    "Names are compared without regard to case. In PATTERN '*' stands for any run\n"
    "of characters and '?' for one character; a PATTERN without them matches the\n"
    "names that begin with it. --kind undefined and --class 0 mean any kind and any\n"
    "class. --first stops at the first match. Exits 1 when nothing matches.\n"
    "%WAIT%\n\n"
    "example: zopgeo db search alps \"b*n\" --kind town\n",
    RunSearch};

const Subcommand kExport{
    "export", "DB FILE|- [--format text|csv|gpkg|geojson] [--csv]",
    "write the whole database as a readable dump, CSV, GeoPackage or GeoJSON",
    "Writes the system data, every record and the five indexes as text to FILE\n"
    "(- for standard output); with --csv (--format csv) one line of comma-separated\n"
    "fields per record instead. --format gpkg writes an OGC GeoPackage (a file:\n"
    "one feature table per kind with its R*Tree index, the BLOB contents in the\n"
    "related table blob_content), --format geojson a GeoJSON FeatureCollection;\n"
    "`zopgeo db import` reads both back. Items of kind Undefined are left out.\n"
    "%WAIT%\n\n"
    "example: zopgeo db export alps - --csv\n"
    "         zopgeo db export alps alps.gpkg --format gpkg\n",
    RunExport};

}  // namespace zopgeo_tool::db
