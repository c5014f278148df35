// zopgeo db create, add-town, add-polygon, add-blob.
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

#include "db_common.h"
#include "platform/io/fileutil.h"
#include "text_losses.h"

namespace zopgeo_tool::db {

using namespace Zop_geodb;

namespace {

// Options are taken before the positional name, so they may appear anywhere on the line; the
// existence check runs before any TGeoDB is made.
int RunCreate(Args& args) {
  const auto description = TakeOption(args, "description");
  const auto revision = TakeOption(args, "revision");
  const double wait = TakeLockWait(args);
  const std::string base = DatabaseBase(TakePositional(args, "database name"));
  RejectExtraArguments(args);
  if (DatabaseExists(base)) throw std::runtime_error("database \"" + base + "\" already exists");
  TGeoDB db;
  db.SetName("zopgeo");
  db.SetLockWaitSeconds(wait);
  db.SetDBName(base);
  if (description) db.SetDescription(*description);
  // A revision is set only when --revision is given.
  if (revision) db.SetRevision(ParseInt(*revision, "revision"));
  std::cout << "created database " << base << " (" << base << ".zopgds, .zopgdd, .zopgi0 .. .zopgi4)\n";
  return 0;
}

void ReportAdded(const TGeoDB& db, int32_t entry) {
  // An entry number below 1 counts as failure. Otherwise GetSumdata(entry) supplies the ItemId
  // shown.
  if (entry < 1) throw std::runtime_error("the database did not take the item");
  std::cout << "added entry " << entry << ", ItemId " << db.GetSumdata(entry).ItemId << "\n";
}

// Both bounds are inclusive: -90 is accepted, while 90.5 gives "expected -90 to 90". The value is
// then narrowed to float, keeping about 7 significant digits, so 46.948 is stored as the nearest
// float.
float ParseCoordinate(const std::string& text, const std::string& what, double limit) {
  const double v = ParseDouble(text, what);
  if (v < -limit || v > limit)
    throw UsageError("bad " + what + " \"" + text + "\": expected -" + std::to_string(static_cast<int>(limit)) +
                     " to " + std::to_string(static_cast<int>(limit)));
  return static_cast<float>(v);
}

struct TownLine {
  float lat, lon;
  std::string name;
};

// Lines "LAT LON NAME" (the name is the rest of the line, blanks included);
// blank lines and lines starting with '#' are skipped.
std::vector<TownLine> ReadTowns(std::istream& in, const std::string& source) {
  std::vector<TownLine> towns;
  std::string line;
  // Skipped lines are counted too, so error messages give the line number within the file.
  for (int number = 1; std::getline(in, line); ++number) {
    // The trailing CR of a CRLF line is removed so that it does not end up in the town's name.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto f = SplitFields(line);
    if (f.empty() || f[0][0] == '#') continue;
    const std::string where = source + " line " + std::to_string(number);
    if (f.size() < 3) throw UsageError(where + ": expected LAT LON NAME, found \"" + line + "\"");
    // The name starts after the second field and its separators.
    size_t at = line.find(f[1], line.find(f[0]) + f[0].size()) + f[1].size();
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == ',')) ++at;
    // Coordinates are checked here, so one bad line throws before the database is opened.
    towns.push_back({ParseCoordinate(f[0], "latitude in " + where, 90), ParseCoordinate(f[1], "longitude in " + where, 180),
                     line.substr(at)});
  }
  return towns;
}

// Many towns at once: one batch under LazyWrite, the indexes saved once at
// the end.
int AddTownsFromFile(const std::string& name, const std::string& source, const ItemOptions& o, double wait) {
  std::vector<TownLine> towns;
  if (source == "-") {
    towns = ReadTowns(std::cin, "standard input");
  } else {
    std::ifstream in(source);
    if (!in) throw std::runtime_error("cannot open towns file \"" + source + "\"");
    towns = ReadTowns(in, source);
  }
  std::vector<std::string> names;
  names.reserve(towns.size());
  for (const TownLine& t : towns) names.push_back(t.name);
  RefuseLostLetters(names);
  auto db = OpenExisting(name, wait);
  // The first new entry number, used only in the closing report, assuming the towns are appended
  // after the existing entries.
  const int32_t first = db->NumEntries() + 1;
  {
    // The bar lives in this block, so it is destroyed after lazy writing is switched off.
    ProgressBar bar("adding " + std::to_string(towns.size()) + " towns");
    db->SetLazyWrite(true);
    for (size_t i = 0; i < towns.size(); ++i) {
      const TownLine& t = towns[i];
      db->AddTown(t.name, o.date, o.state, TSCoords{t.lat, t.lon}, o.altitude, o.classNumber, o.tag);
      // Percent done: for 3 towns this gives 33, 66, then 100. With no towns the loop does not
      // run, so there is no division by zero.
      bar.Update(static_cast<int>((i + 1) * 100 / towns.size()));
    }
    db->SetLazyWrite(false);
  }
  // An empty input still opens the database, but only reports that it found no towns.
  if (towns.empty())
    std::cout << "no towns in " << source << "\n";
  else
    std::cout << "added " << towns.size() << " towns, entries " << first << " to " << db->NumEntries() << "\n";
  return 0;
}

int RunAddTown(Args& args) {
  const ItemOptions o = TakeItemOptions(args);
  const auto file = TakeOption(args, "file");
  const double wait = TakeLockWait(args);
  const std::string name = TakePositional(args, "database name");
  // With --file, no town name or coordinates are taken from the command line.
  if (file) {
    RejectExtraArguments(args);
    return AddTownsFromFile(name, *file, o, wait);
  }
  const std::string townName = TakePositional(args, "town name");
  const float lat = ParseCoordinate(TakePositional(args, "latitude"), "latitude", 90);
  const float lon = ParseCoordinate(TakePositional(args, "longitude"), "longitude", 180);
  RejectExtraArguments(args);
  // The single name is checked before the database is opened, as in the batch path.
  RefuseLostLetters({townName});
  auto db = OpenExisting(name, wait);
  ReportAdded(*db, db->AddTown(townName, o.date, o.state, TSCoords{lat, lon}, o.altitude, o.classNumber, o.tag));
  return 0;
}

// Points "LAT LON" (blanks, tabs or a comma between), one a line; blank
// lines and lines starting with '#' are skipped.
TgdbPolygon ReadPoints(std::istream& in, const std::string& source) {
  TgdbPolygon points;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    const auto f = SplitFields(line);
    if (f.empty() || f[0][0] == '#') continue;
    const std::string where = source + " line " + std::to_string(number);
    if (f.size() != 2) throw UsageError(where + ": expected LAT LON, found \"" + line + "\"");
    points.push_back(TSCoords{ParseCoordinate(f[0], "latitude in " + where, 90),
                              ParseCoordinate(f[1], "longitude in " + where, 180)});
  }
  return points;
}

int RunAddPolygon(Args& args) {
  const ItemOptions o = TakeItemOptions(args);
  const bool closed = TakeFlag(args, "closed");
  const double wait = TakeLockWait(args);
  const std::string name = TakePositional(args, "database name");
  const TgdbItem kind = ParseKind(TakePositional(args, "kind"));
  const std::string itemName = TakePositional(args, "item name");
  // With no fourth positional argument, the points come from standard input.
  const std::string source = args.empty() ? "-" : TakePositional(args, "points file");
  RejectExtraArguments(args);
  if (!IsPolygonKind(kind))
    throw UsageError(std::string("kind ") + GDB_ITEMNAMES[kind] +
                     " has no polygon (polygon kinds: border, city, lake, river, road, route)");
  // Only border and city take the flag; the lake call below has no closed parameter, and the
  // river, road and route calls have none either.
  if (closed && kind != gitBorder && kind != gitCity)
    throw UsageError("--closed applies to borders and cities only (a lake is always closed, the others open)");
  // Points and name are checked before the database is opened, so bad input adds nothing.
  TgdbPolygon points;
  if (source == "-") {
    points = ReadPoints(std::cin, "standard input");
  } else {
    std::ifstream in(source);
    if (!in) throw std::runtime_error("cannot open points file \"" + source + "\"");
    points = ReadPoints(in, source);
  }
  RefuseLostLetters({itemName});
  auto db = OpenExisting(name, wait);
  int32_t entry;
  {
    DbProgress progress(*db, "adding " + std::to_string(points.size()) + " points");
    const float a = o.altitude;
    switch (kind) {
      case gitBorder: entry = db->AddBorder(itemName, points, closed, o.date, o.state, 0, 0, 0, 0, a, o.classNumber, o.tag); break;
      case gitCity: entry = db->AddCity(itemName, points, closed, o.date, o.state, 0, 0, 0, 0, a, o.classNumber, o.tag); break;
      case gitLake: entry = db->AddLake(itemName, points, o.date, o.state, 0, 0, 0, 0, a, o.classNumber, o.tag); break;
      case gitRiver: entry = db->AddRiver(itemName, points, o.date, o.state, 0, 0, 0, 0, a, o.classNumber, o.tag); break;
      case gitRoad: entry = db->AddRoad(itemName, points, o.date, o.state, 0, 0, 0, 0, a, o.classNumber, o.tag); break;
      // Reached by any polygon kind other than the five named cases; the message above lists route
      // as the sixth.
      default: entry = db->AddRoute(itemName, points, o.date, o.state, 0, 0, 0, 0, a, o.classNumber, o.tag); break;
    }
  }
  ReportAdded(*db, entry);
  std::cout << RecordDetails(entry, db->GetSumdata(entry));
  return 0;
}

// Every text option (name and meta fields) is gathered in texts, so that one RefuseLostLetters
// call checks them all before the database is opened.
int RunAddBlob(Args& args) {
  const ItemOptions o = TakeItemOptions(args);
  const auto nameInDb = TakeOption(args, "name");
  const auto boxText = TakeOption(args, "box");
  TMetaInfo meta;
  std::vector<std::string> texts;
  if (nameInDb) texts.push_back(*nameInDb);
  // When the option is given, its value is both stored in the meta field and added to texts for
  // the code-page check.
  const auto takeText = [&](const char* option, auto& field) {
    if (auto v = TakeOption(args, option)) {
      texts.push_back(*v);
      field = *v;
    }
  };
  takeText("keywords", meta.Keywords);
  takeText("caption", meta.Caption);
  takeText("descriptor", meta.Descriptor);
  takeText("comment", meta.Comment);
  const double wait = TakeLockWait(args);
  const std::string name = TakePositional(args, "database name");
  const std::string file = TakePositional(args, "file (or - for standard input)");
  RejectExtraArguments(args);
  RefuseLostLetters(texts);
  // The --box order is S,W,N,E, while AddBLOB takes south, north, west, east; each value is
  // narrowed to float.
  const Box box = boxText ? ParseBox(*boxText) : Box{0, 0, 0, 0};
  const auto s = static_cast<float>(box.south), n = static_cast<float>(box.north);
  const auto w = static_cast<float>(box.west), e = static_cast<float>(box.east);

  if (file == "-") {
    // Standard input has no file name to name the item after.
    if (!nameInDb) throw UsageError("a BLOB from standard input needs --name NAME");
    const std::vector<char> bytes((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
    // The length must fit AddBLOB's int32_t parameter: INT32_MAX is 2^31 - 1, so 2^31 bytes (2
    // GiB) or more is refused.
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) throw std::runtime_error("standard input holds 2 GiB or more");
    // The database is opened only after standard input has been read completely.
    auto db = OpenExisting(name, wait);
    int32_t entry;
    {
      DbProgress progress(*db, "storing " + std::to_string(bytes.size()) + " bytes");
      entry = db->AddBLOB(TgdbName(*nameInDb), o.date, o.state, s, n, w, e, o.altitude, o.classNumber, o.tag, meta,
                          bytes.data(), static_cast<int32_t>(bytes.size()));
    }
    ReportAdded(*db, entry);
    return 0;
  }
  // The file is checked before the database is opened. Without --name, the overload without a name
  // is used, and the help says the item is then named after the file.
  if (!Zop_platform::FileExists(file)) throw std::runtime_error("no file \"" + file + "\"");
  auto db = OpenExisting(name, wait);
  int32_t entry;
  {
    DbProgress progress(*db, "storing " + Zop_platform::ExtractFileName(file));
    entry = nameInDb ? db->AddBLOB(file, *nameInDb, o.date, o.state, s, n, w, e, o.altitude, o.classNumber, o.tag, meta)
                     : db->AddBLOB(file, o.date, o.state, s, n, w, e, o.altitude, o.classNumber, o.tag, meta);
  }
  ReportAdded(*db, entry);
  // Details are printed for a stored file; the standard-input path above prints only the entry
  // line.
  std::cout << RecordDetails(entry, db->GetSumdata(entry));
  return 0;
}

}  // namespace

// "%WAIT%" in this text stands for the lock-wait option description; the seven files are the
// .zopgds, .zopgdd and five index files that RunCreate names.
const Subcommand kCreate{
    "create", "DB [--description TEXT] [--revision N]", "create an empty database",
    "Creates the seven files of a new database; fails when DB already exists.\n"
    "  --description TEXT   free text (at most 60 characters are kept)\n"
    "  --revision N         revision number (default 0)\n"
    "%WAIT%\n\n"
    "example: zopgeo db create alps --description \"Alpine towns\"\n",
    RunCreate};

const Subcommand kAddTown{
    "add-town", "DB NAME LAT LON [options] | DB --file FILE|- [options]", "add a town at a location, or many",
    "LAT and LON in decimal degrees, north and east positive. With --file, the\n"
    "towns are read from FILE (- for standard input), one \"LAT LON NAME\" a line\n"
    "('#' starts a comment line), and added in one batch whose indexes are saved\n"
    "once at the end; the options apply to every town. A name the code page\n"
    "(ZOPGEO_CODEPAGE) cannot hold adds nothing unless --lossy. Options:\n"
    "%ITEM%\n"
    "%WAIT%\n"
    "\nexamples: zopgeo db add-town alps Bern 46.948 7.4474 --altitude 540 --class 1\n"
    "          zopgeo db add-town alps --file towns.txt --class 2\n",
    RunAddTown};

const Subcommand kAddPolygon{
    "add-polygon", "DB KIND NAME [POINTS|-] [--closed] [options]", "add a border, city, lake, river, road or route",
    "KIND is border, city, lake, river, road or route. The points come from the file\n"
    "POINTS, or from standard input when it is - or left out: one \"LAT LON\" a line\n"
    "(blanks or a comma between), '#' starts a comment line. The bounding box is\n"
    "computed from the points. A lake is closed, a river, road or route open;\n"
    "--closed makes a border or city a closed outline. Options:\n"
    "%ITEM%\n"
    "%WAIT%\n"
    "\nexample: printf '46.76 7.62\\n46.69 7.72\\n46.66 7.82\\n' | zopgeo db add-polygon alps lake Thunersee\n",
    RunAddPolygon};

const Subcommand kAddBlob{
    "add-blob", "DB FILE|- [--name NAME] [--box S,W,N,E] [meta options] [options]", "store a file (BLOB)",
    "Stores the content of FILE (or of standard input, then --name is needed) with\n"
    "its meta information. The item is named after the file unless --name is given;\n"
    "a file's modification time becomes the item's date.\n"
    "  --box S,W,N,E        the box the BLOB belongs to (default 0,0,0,0)\n"
    "  --keywords TEXT  --caption TEXT  --descriptor TEXT  --comment TEXT\n"
    "%ITEM%\n"
    "%WAIT%\n"
    "\nexample: zopgeo db add-blob alps photo.jpg --box 46.9,7.4,47.0,7.5 --caption \"Bern\"\n",
    RunAddBlob};

}  // namespace zopgeo_tool::db
