// zopgeo landmarks: landmark files listed, imported from and exported to
// comma-separated text, and rendered onto a calibrated map.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "calib_report.h"
#include "caption_labels.h"
#include "cli.h"
#include "command.h"
#include "interop/landmarks/lmexchange.h"
#include "interop/landmarks/lmimport.h"
#include "geomap/landmarks/lmfile.h"
#include "map_common.h"
#include "platform/io/codepage.h"
#include "text_losses.h"
#include "platform/io/ascii.h"
#include "platform/io/atomicfile.h"
#include "platform/imagefiles/png.h"

namespace zopgeo_tool::landmarks {
namespace {

using namespace Zop_geomap;
namespace fs = std::filesystem;

// An absent --id gives the empty string, the default section of the help texts; like every option
// it has to be taken out of args before ExpectPositional, whose RejectUnknownOptions would
// otherwise refuse it.
std::string TakeID(Args& args) { return TakeOption(args, "id").value_or(""); }

// The positional arguments, exactly `count` of them, after the options.
void ExpectPositional(const Args& args, size_t count, const char* names) {
  RejectUnknownOptions(args);
  // Example: import given only INPUT fails here naming both expected arguments; given three
  // positionals, the third is quoted as unexpected.
  if (args.size() < count) throw UsageError(std::string("missing arguments: expected ") + names);
  if (args.size() > count) throw UsageError("unexpected argument \"" + args[count] + "\"");
}

TLandMarkList Load(const std::string& file, const std::string& id) {
  // Checked first so that a missing path or a directory reports "cannot open" rather than a
  // missing section.
  if (!fs::is_regular_file(file)) throw std::runtime_error("cannot open " + file);
  TLandMarkList list;
  list.ResizeStorage(0);
  // The two messages separate a file with no section at all from one that lacks the requested id.
  if (!LoadLandMarksFromFile(file, id, list))
    throw std::runtime_error(id.empty() ? "no landmark section in " + file
                                        : "no landmark section with id \"" + id + "\" in " + file);
  return list;
}

int RunList(Args& args) {
  const std::string id = TakeID(args);
  ExpectPositional(args, 1, "FILE.xml");
  const TLandMarkList list = Load(args[0], id);
  std::cout << list.NumLandMarks() << " landmarks\n";
  // As printf's "%5d  %11s %12s %9s m  class %3d  %-12s  %-15s  %s\n",
  // written in blocks: a list may hold hundreds of thousands of lines.
  std::string out;
  // Pads to width on the left for numbers or on the right for text and never cuts a longer text,
  // as printf does; width 0 adds no padding, which suits the trailing caption.
  const auto field = [&out](std::string_view text, size_t width, bool left) {
    text = text.substr(0, text.find('\0'));  // where printf's %s ends
    if (!left && text.size() < width) out.append(width - text.size(), ' ');
    out += text;
    if (left && text.size() < width) out.append(width - text.size(), ' ');
  };
  const auto number = [&](double v, int decimals, size_t width) {
    char buf[400];  // the largest doubles have 309 digits before the point
    // Fixed notation with the given decimals: latitude 46.948 with 6 decimals becomes 46.948000,
    // nine characters, padded by two spaces to eleven.
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    field(std::string_view(buf, static_cast<size_t>(r.ptr - buf)), width, false);
  };
  const auto integer = [&](int64_t v, size_t width) {
    // 24 bytes hold any int64_t: at most 19 digits and a sign.
    char buf[24];
    field(std::string_view(buf, static_cast<size_t>(std::to_chars(buf, buf + sizeof buf, v).ptr - buf)), width, false);
  };
  int32_t i = 0;
  for (const TLandMark& lm : list.Entries()) {
    // A symbol kind past the end of LMTypeNames is shown under the last name instead of reading
    // outside the table.
    const size_t kind = std::min<size_t>(lm.SymbolProps.Kind, LMTypeNames.size() - 1);
    // The printed index counts from 1.
    integer(++i, 5);
    out += "  ";
    number(lm.Latitude, 6, 11);
    out += ' ';
    number(lm.Longitude, 6, 12);
    out += ' ';
    number(lm.Altitude, 1, 9);
    out += " m  class ";
    integer(lm.ClassFlag, 3);
    out += "  ";
    field(LMTypeNames[kind], 12, true);
    out += "  ";
    field(lm.Identifier.Str(), 15, true);
    out += "  ";
    field(lm.Caption.Text.Str(), 0, true);
    out += '\n';
    // Once the buffer reaches 64 KiB it is written and emptied, so memory stays bounded while
    // output still leaves in large blocks; whatever remains is written after the loop.
    if (out.size() >= (size_t{1} << 16)) {
      std::cout << out;
      out.clear();
    }
  }
  std::cout << out;
  return 0;
}

// "LAT,LON[,ALT[,CAPTION]]": the caption is the rest of the line, commas included.
TLandMark ParseCsvLine(const std::string& line, const TLandMark& style) {
  std::vector<std::string> fields;
  size_t start = 0;
  // Splits at the first three commas only, so once three fields are taken start points past the
  // third comma and everything after it is the caption. Example: "46.7,7.6,560,Thun, lake shore"
  // gives 46.7, 7.6, 560 and the caption "Thun, lake shore"; "46.7,7.6" gives two fields and no
  // caption.
  while (fields.size() < 3 && start != std::string::npos) {
    const size_t comma = line.find(',', start);
    fields.push_back(line.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    start = comma == std::string::npos ? comma : comma + 1;
  }
  // A caption exists only when a third comma was found; for "46.7,7.6,560" the loop ends with
  // start at npos.
  const bool hasCaption = start != std::string::npos;
  // A line with no comma yields a single field and is refused here.
  if (fields.size() < 2) throw UsageError("expected LAT,LON[,ALT[,CAPTION]] in \"" + line + "\"");
  const auto trim = [](std::string s) {
    s.erase(0, s.find_first_not_of(" \t"));
    // Also strips a trailing carriage return, so files with CRLF line ends parse; a field of
    // blanks only becomes empty.
    s.erase(s.find_last_not_of(" \t\r") + 1);
    return s;
  };
  // Starting from a copy of style, every property the line does not set, such as symbol, size and
  // a missing altitude or caption, keeps the style's value.
  TLandMark lm = style;
  lm.Latitude = ParseDouble(trim(fields[0]), "latitude");
  lm.Longitude = ParseDouble(trim(fields[1]), "longitude");
  // Written as a negated comparison so that a NaN latitude is refused as well.
  if (!(std::fabs(lm.Latitude) <= 90)) throw UsageError("latitude " + fields[0] + " is outside -90..90");
  if (fields.size() == 3) lm.Altitude = ParseDouble(trim(fields[2]), "altitude");
  if (hasCaption) lm.Caption.Text = trim(line.substr(start));
  return lm;
}

// The landmarks of a CSV file (or standard input for -), one a line.
std::vector<TLandMark> ReadCsvLandMarks(const std::string& name, const TLandMark& style) {
  std::ifstream file;
  // Only a real file is opened; for - the reference below binds to standard input.
  if (name != "-") {
    file.open(name);
    if (!file) throw std::runtime_error("cannot open " + name);
  }
  std::istream& in = name == "-" ? std::cin : file;
  std::vector<TLandMark> read;
  int lineNo = 0;
  for (std::string line; std::getline(in, line);) {
    // Counted before any skipping, so reported numbers match the file's own lines, comments and
    // blank lines included.
    ++lineNo;
    const size_t first = line.find_first_not_of(" \t\r");
    // Skips lines that are empty or blank, and those whose first non-blank character is #.
    if (first == std::string::npos || line[first] == '#') continue;
    try {
      read.push_back(ParseCsvLine(line, style));
    } catch (const UsageError& e) {
      // Rethrown with "FILE:LINE: " in front; the first bad line ends the whole import.
      throw UsageError(name + ":" + std::to_string(lineNo) + ": " + e.what());
    }
  }
  return read;
}

int RunImport(Args& args) {
  const std::string id = TakeID(args);
  // Every imported landmark starts as a copy of this style, so --symbol and --size apply to all of
  // them, whatever the input format.
  TLandMark style = InitialDefaultLandMark();
  if (const auto kind = TakeOption(args, "symbol")) {
    // The symbol name matches case-insensitively, and its position in LMTypeNames becomes the Kind
    // value, so the table order has to follow the TLandMarkElement values.
    const auto it = std::find_if(LMTypeNames.begin(), LMTypeNames.end(),
                                 [&](std::string_view n) { return Zop_platform::LowerCaseAscii(n) == Zop_platform::LowerCaseAscii(*kind); });
    if (it == LMTypeNames.end()) throw UsageError("unknown symbol \"" + *kind + "\"");
    style.SymbolProps.Kind = static_cast<TLandMarkElement>(it - LMTypeNames.begin());
  }
  if (const auto size = TakeOption(args, "size")) {
    style.SymbolProps.Size = ParseInt(*size, "symbol size");
    // The size is parsed first and then held to 1..100.
    if (style.SymbolProps.Size < 1 || style.SymbolProps.Size > 100) throw UsageError("symbol size outside 1..100");
  }
  Zop_interop::TLandMarkImportOptions fields;
  fields.CaptionField = TakeOption(args, "caption-field").value_or("");
  fields.ClassField = TakeOption(args, "class-field").value_or("");
  std::string format = TakeOption(args, "format").value_or("");
  ExpectPositional(args, 2, "INPUT OUTPUT.xml");
  // Without --format the lower-cased extension decides: .geojson and .json mean geojson, .gpx
  // means gpx, and anything else, including - and a name without extension, means csv.
  if (format.empty()) {
    const std::string ext = Zop_platform::LowerCaseAscii(fs::path(args[0]).extension().string());
    format = ext == ".geojson" || ext == ".json" ? "geojson" : ext == ".gpx" ? "gpx" : "csv";
  }
  if (format != "csv" && format != "geojson" && format != "gpx")
    throw UsageError("unknown format \"" + format + "\": expected csv, geojson or gpx");
  // CSV has fixed columns, so naming fields for it is a usage error rather than silently ignored.
  if (format == "csv" && (!fields.CaptionField.empty() || !fields.ClassField.empty()))
    throw UsageError("--caption-field and --class-field name fields of GeoJSON or GPX input");
  // The count of lost letters is reset before any caption is read, so RefuseLostLetters below
  // judges only this import.
  Zop_platform::ResetTextLosses();
  std::vector<TLandMark> read;
  if (format == "csv") {
    read = ReadCsvLandMarks(args[0], style);
  } else {
    std::string text;
    if (args[0] == "-") {
      text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    } else {
      // Opened at the end so tellg gives the size; the whole file is then read from the start into
      // text.
      std::ifstream file(args[0], std::ios::binary | std::ios::ate);
      if (!file) throw std::runtime_error("cannot open " + args[0]);
      text.resize(static_cast<size_t>(file.tellg()));
      file.seekg(0);
      if (!file.read(text.data(), static_cast<std::streamsize>(text.size())))
        throw std::runtime_error("cannot read " + args[0]);
    }
    Zop_interop::TLandMarkImport in;
    // Reader errors are turned into usage errors, reported the same way as a bad CSV line.
    try {
      in = format == "gpx" ? Zop_interop::ReadLandMarksGpx(text, args[0], fields, style)
                           : Zop_interop::ReadLandMarksGeoJson(text, args[0], fields, style);
    } catch (const Zop_interop::ELandMarkImportError& e) {
      throw UsageError(e.what());
    }
    // Features of other geometries are only counted on standard error; the import goes on without
    // them.
    if (in.LeftOut > 0)
      std::cerr << "zopgeo landmarks import: " << in.LeftOut << " feature" << (in.LeftOut == 1 ? "" : "s")
                << " of other geometries than points left out\n";
    if (!in.UnusedProperties.empty()) {
      std::string list;
      for (const std::string& p : in.UnusedProperties) list += (list.empty() ? "" : ", ") + p;
      std::cerr << "zopgeo landmarks import: properties that went into no field: " << list << "\n";
    }
    read = std::move(in.LandMarks);
  }
  TLandMarkList list;
  list.AppendLandMarks(read);
  // Checked once all landmarks are in the list and before SaveLandMarksToFile, so a refused import
  // writes nothing.
  RefuseLostLetters();
  SaveLandMarksToFile(args[1], id, list);
  std::cout << "wrote " << list.NumLandMarks() << " landmarks to " << args[1] << "\n";
  return 0;
}

void WriteCsv(const TLandMarkList& list, std::ostream& out) {
  // The header starts with #, which ReadCsvLandMarks skips, so an exported CSV imports again
  // unchanged.
  out << "# latitude,longitude,altitude,caption\n";
  for (const TLandMark& lm : list.Entries()) {
    // The caption goes last and unquoted; since ParseCsvLine takes the rest of the line after the
    // third comma, captions holding commas survive the round trip. Latitude and longitude keep 8
    // decimals, altitude 3.
    out << Fixed(lm.Latitude, 8) << ',' << Fixed(lm.Longitude, 8) << ',' << Fixed(lm.Altitude, 3) << ','
        << lm.Caption.Text.Str() << '\n';
  }
}

int RunExport(Args& args) {
  const std::string id = TakeID(args);
  const std::string format = TakeOption(args, "format").value_or("csv");
  if (format != "csv" && format != "gpx" && format != "geojson")
    throw UsageError("unknown format \"" + format + "\": expected csv, gpx or geojson");
  ExpectPositional(args, 2, "FILE.xml OUTPUT");
  const TLandMarkList list = Load(args[0], id);
  // Returns how many landmarks were written: the GPX and GeoJSON writers report their own count,
  // while CSV writes every entry.
  const auto write = [&](std::ostream& out) {
    if (format == "gpx") return Zop_interop::WriteLandMarksGpx(list, out);
    if (format == "geojson") return Zop_interop::WriteLandMarksGeoJson(list, out);
    WriteCsv(list, out);
    return list.NumLandMarks();
  };
  // For - only the data is printed, so standard output carries nothing but the export itself.
  if (args[1] == "-") {
    write(std::cout);
    if (!std::cout) throw std::runtime_error("cannot write to standard output");
    return 0;
  }
  int32_t written = 0;
  // The data goes to the scratch path the helper supplies; closing before the stream check makes a
  // failed final flush count as a write error.
  Zop_platform::ReplaceFileAtomically(args[1], [&](const std::string& scratch) {
    std::ofstream file(scratch, std::ios::binary | std::ios::trunc);
    written = write(file);
    file.close();
    if (!file) throw std::runtime_error("cannot write " + args[1]);
  });
  // Only GPX and GeoJSON exports to a file print a summary; the shortfall against the list size is
  // reported as landmarks left out.
  if (format != "csv") {
    std::cout << "wrote " << written << " landmark" << (written == 1 ? "" : "s") << " to " << args[1];
    if (written < list.NumLandMarks())
      std::cout << " (" << list.NumLandMarks() - written << " outside the latitudes -90..90 left out)";
    std::cout << "\n";
  }
  return 0;
}

int RunRender(Args& args) {
  const std::string id = TakeID(args);
  const std::string mapID = TakeOption(args, "map-id").value_or("");
  const std::string longest = TakeOption(args, "longest").value_or("1200");
  const CaptionOptions captions = TakeCaptionOptions(args, Zop_geomap::clmDeclutter);
  const std::optional<std::string> labelsOut = TakeOption(args, "labels-out");
  ExpectPositional(args, 3, "MAP.xml FILE.xml OUTPUT.png");
  // Parsed only after ExpectPositional, so a usage error in the positional arguments is reported
  // first.
  const int32_t edge = ParseInt(longest, "longest edge");
  if (edge < 16 || edge > 20000) throw UsageError("longest edge outside 16..20000");
  const map::OpenedMap map = map::OpenMap(args[0], mapID);
  if (!map.ImageFound()) throw std::runtime_error("the map image " + map.MapName + " of " + args[0] + " was not found");
  DEreVuv& c = *map.Control;
  if (!fs::is_regular_file(args[1])) throw std::runtime_error("cannot open " + args[1]);
  if (!c.LoadLandMarks(args[1], id))
    throw std::runtime_error(id.empty() ? "no landmark section in " + args[1]
                                        : "no landmark section with id \"" + id + "\" in " + args[1]);
  // The scale only ever shrinks, mag being at most 1. Example: a 3000 x 2000 image with --longest
  // 1200 gives mag 0.4 and a 1200 x 800 PNG; an 800 x 600 image keeps mag 1 and its size.
  const double mag = std::min(1.0, static_cast<double>(edge) / std::max(c.MapImgWidth(), c.MapImgHeight()));
  const auto w = static_cast<int32_t>(std::lround(c.MapImgWidth() * mag));
  const auto h = static_cast<int32_t>(std::lround(c.MapImgHeight() * mag));
  // The caption options are handed to the control before drawing, so the drawing below uses them.
  captions.ApplyTo(c);
  Zop_platform::TBitmap image(w, h);
  // Draws the scaled map into the w x h bitmap, starting at its top-left corner.
  c.CopyToBMP(image, Zop_platform::TPoint{0, 0}, mag, 0, 0, w, h);
  Zop_platform::SaveBitmapToPng(image, args[2]);
  // Written only with --labels-out, and only after the map has been drawn.
  if (labelsOut) WritePlacedCaptions(c, *labelsOut);
  std::cout << "rendered " << c.NumLandMarks() << " landmarks onto " << args[0] << " (" << w << " x " << h
            << ") into " << args[2] << "\n";
  return 0;
}

// This help text is what `zopgeo landmarks list --help` shows; it has to stay in step with the
// options RunList takes.
const Subcommand kList{"list", "FILE.xml [--id ID]", "list the landmarks of a landmark file",
                       "Prints the number of landmarks, then one line each: index, latitude,\n"
                       "longitude, altitude, class, symbol, identifier and caption.\n"
                       "  --id ID   the section with this identifier (default: the first)\n"
                       "\n"
                       "example: zopgeo landmarks list peaks.xml\n",
                       map::Plain<RunList>};

const Subcommand kImport{"import",
                         "INPUT OUTPUT.xml [--format csv|geojson|gpx] [--caption-field F] [--class-field F] "
                         "[--id ID] [--symbol NAME] [--size N]",
                         "write a landmark file from CSV lines, GeoJSON points or GPX waypoints",
                         "CSV (INPUT.csv, or standard input for -): one landmark a line\n"
                         "LAT,LON[,ALT[,CAPTION]]; blank lines and lines starting with # are skipped.\n"
                         "The caption is the rest of the line.\n"
                         "GeoJSON (.geojson, .json): every Point and MultiPoint feature; the caption\n"
                         "from the property \"caption\" (or \"name\"), the class from \"class\", the\n"
                         "altitude from the third coordinate; other geometries are left out, and\n"
                         "properties that go into no field are named on standard error.\n"
                         "GPX (.gpx): every waypoint; the caption from <name>, the altitude from <ele>.\n"
                         "OUTPUT.xml is replaced only after a complete write. A caption the code page\n"
                         "(ZOPGEO_CODEPAGE) cannot hold is refused unless --lossy.\n"
                         "  --format F          csv, geojson or gpx (default: by the extension)\n"
                         "  --caption-field F   the property (GPX: element) of the caption\n"
                         "  --class-field F     the property (GPX: element) of the class, 0..255\n"
                         "  --id ID        identifier of the section written (default: empty)\n"
                         "  --symbol NAME  Plus, Square, Triangle, Circle, ArrowFrom, ArrowTo,\n"
                         "                 CrossBox, Spade, Cross (default) or User-Defined\n"
                         "  --size N       half-size of the symbol in pixels, 1..100 (default 7)\n"
                         "\n"
                         "example: zopgeo landmarks import peaks.csv peaks.xml --symbol Triangle\n"
                         "         zopgeo landmarks import places.geojson places.xml --caption-field NAME\n",
                         map::Plain<RunImport>};

const Subcommand kExport{"export", "FILE.xml OUTPUT [--id ID] [--format csv|gpx|geojson]",
                         "write the landmarks as CSV lines, GPX waypoints or GeoJSON",
                         "Writes the landmarks to OUTPUT (standard output for -). The default, csv,\n"
                         "is a comment line, then one line LAT,LON,ALT,CAPTION a landmark, which\n"
                         "`zopgeo landmarks import` reads back. gpx writes GPX 1.1 waypoints (name:\n"
                         "the caption, sym: the symbol name, ele: the altitude), geojson a\n"
                         "FeatureCollection of points with caption, identifier, symbol, class,\n"
                         "user_tag and time. Landmarks whose latitude lies outside -90..90 are no\n"
                         "waypoints and are left out of a GPX file.\n"
                         "  --id ID       the section with this identifier (default: the first)\n"
                         "  --format F    csv (default), gpx or geojson\n"
                         "\n"
                         "example: zopgeo landmarks export peaks.xml -\n"
                         "         zopgeo landmarks export peaks.xml peaks.gpx --format gpx\n",
                         map::Plain<RunExport>};

const Subcommand kRender{"render",
                         "MAP.xml FILE.xml OUTPUT.png [--id ID] [--map-id ID] [--longest N] [--labels MODE] "
                         "[--labels-out FILE.geojson]",
                         "draw the landmarks onto a calibrated map, as PNG",
                         "MAP.xml is a calibration file whose image is looked for beside it; the\n"
                         "map is drawn with its overlays and the landmarks of FILE.xml, scaled so\n"
                         "that its longer edge has at most N pixels (default 1200).\n"
                         "  --id ID       the landmark section (default: the first)\n"
                         "  --map-id ID   the calibration (default: the first)\n"
                         ZOPGEO_LABELS_HELP
                         "\n"
                         "example: zopgeo landmarks render alps.xml peaks.xml peaks.png\n"
                         "         zopgeo landmarks render alps.xml peaks.xml peaks.png --labels-out labels.geojson\n",
                         map::Plain<RunRender>};

// This order is the listing order of PrintHelp and the set RunSubcommand chooses from.
const Subcommand* const kSubcommands[] = {&kList, &kImport, &kExport, &kRender};

void PrintHelp() {
  std::cout << "usage: zopgeo landmarks <subcommand> [arguments]\n\n"
               "A landmark file holds sections of georeferenced points, each drawn as a\n"
               "symbol with an optional caption.\n\n"
               "subcommands:\n";
  for (const Subcommand* s : kSubcommands) std::printf("  %-12s %s\n", s->name, s->summary);
  std::cout << "\n`zopgeo landmarks <subcommand> --help` describes a subcommand.\n";
}

int RunLandmarks(const Args& args) {
  // Unlike db, no help rewriting is passed, so the help texts above are shown exactly as written.
  return RunSubcommand("landmarks", {std::begin(kSubcommands), std::end(kSubcommands)}, PrintHelp, args);
}

// A namespace-scope object, constructed during static initialisation.
const ZopCommandRegistration reg{{"landmarks", "landmark files: list, import, export, render onto a map", RunLandmarks}};

}  // namespace
}  // namespace zopgeo_tool::landmarks
