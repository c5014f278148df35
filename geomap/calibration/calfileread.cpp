// Reading calibration files: finding the root element, reading its
// elements into a record with the capacities of the record enforced, the
// control reader, ParseCalibData, and where the map image of a calibration
// file is found.
#include <algorithm>
#include <optional>

#include "geobasics/ellipsoids.h"
#include "geomap/calibration/calfile.h"
#include "geomap/calibration/calibration.h"
#include "geomap/calibration/tagscan.h"
#include "geomap/calibration/geomaperror.h"
#include "platform/io/errors.h"
#include "platform/io/fileutil.h"
#include "platform/io/streams.h"
#include "platform/io/textfile.h"
#include "support/stringl.h"
#include "support/streams.h"

namespace Zop_geomap {

namespace {

using Zop_stringl::LowerCaseAscii;

// Where the lines and tags come from: a text file or a stream.
class TCalSource {
 public:
  virtual ~TCalSource() = default;
  // The next line (UTF-8); false when the input has ended.
  virtual bool NextLine(std::string& line) = 0;
  // Returns the index in CalFileTags of the next tag read, filling its attributes and content;
  // CalTagHighIx when no further known tag is found.
  virtual int32_t NextTag(std::string& attributes, std::string& content) = 0;
};

class TTextFileSource : public TCalSource {
 public:
  explicit TTextFileSource(Zop_platform::TTextFile& file) : FFile(file) {}
  bool NextLine(std::string& line) override {
    // Eof is checked before ReadLn, so an ended file yields false and not an empty line.
    if (FFile.Eof()) return false;
    line = FFile.ReadLn();
    return true;
  }
  int32_t NextTag(std::string& attributes, std::string& content) override {
    return Zop_streams::ReadNextTagInTextFile(FFile, CalFileTags.data(), CalTagHighIx, attributes, content);
  }

 private:
  Zop_platform::TTextFile& FFile;
};

class TStreamSource : public TCalSource {
 public:
  explicit TStreamSource(Zop_platform::TStream& stream) : FStream(stream) {}
  bool NextLine(std::string& line) override {
    if (FEnded) return false;
    // Once FEnded is set, it stays set, so later calls return false without reading the stream
    // again.
    line = ReadLineFromStream(FStream, FEnded, 0);
    // A last line without a line end still counts; an empty rest does not.
    return !(FEnded && line.empty());
  }
  int32_t NextTag(std::string& attributes, std::string& content) override {
    return Zop_streams::ReadNextTagInStream(FStream, CalFileTags.data(), CalTagHighIx, attributes, content);
  }

 private:
  Zop_platform::TStream& FStream;
  bool FEnded = false;
};

// The attributes of a matching root element.
struct TRootElement {
  std::optional<std::string> Model;  // lower case, trimmed; absent without a model attribute
  std::string MapFName;              // case kept
  std::string Caption;               // case kept
};

// The decoded text of a root element's attribute; nullopt when absent.
std::optional<std::string> RootAttribute(const std::string& line, std::string_view name) {
  // Decoding happens only after the attribute is found, so an absent attribute stays
  // distinguishable from an empty one.
  const std::optional<std::string> raw = HeaderLineAttribute(line, name);
  return raw ? std::optional<std::string>(DecodeAttributeText(*raw)) : std::nullopt;
}

// Reads lines up to the root element of identifier `dataID` (empty: the
// first root element). False when the input ends without one.
bool FindRootElement(TCalSource& source, const std::string& dataID, TRootElement& root) {
  // The wanted id and the file's id are both trimmed and lower-cased before comparing, so " Vienna
  // " matches id="vienna"; an empty dataID accepts the first candidate.
  const std::string wanted = LowerCaseAscii(TrimBlanks(dataID));  // as the file's identifier is
  std::string line;
  while (source.NextLine(line)) {
    const std::string lower = LowerCaseAscii(line);
    // The test runs on the whole lower-cased line, so the case of the tag and signature and their
    // place in the line do not matter.
    if (lower.find("<geomap") == std::string::npos || lower.find("zuridudid") == std::string::npos) continue;
    if (!wanted.empty() && LowerCaseAscii(TrimBlanks(RootAttribute(line, "id").value_or(""))) != wanted) continue;
    const std::optional<std::string> model = RootAttribute(line, "model");
    // The model is kept absent, not empty, so each reader can choose its own fallback in ModelOf.
    root.Model = model ? std::optional<std::string>(LowerCaseAscii(*model)) : std::nullopt;
    root.MapFName = RootAttribute(line, "map").value_or("");
    root.Caption = RootAttribute(line, "caption").value_or("");
    return true;
  }
  return false;
}

// Which reader's rules apply.
struct TReaderRules {
  std::string ErrorPrefix;  // "Component "NAME": " or "ParseCalibData: "
  bool DropShortLines;      // the control drops lines with fewer than three points
};

[[noreturn]] void Raise(const TReaderRules& rules, const std::string& text) {
  throw EZOPGeoMapError(rules.ErrorPrefix + text);
}

// Raised by both the line reader and the point reader when an npoints attribute disagrees with the
// groups found.
constexpr const char* kCountMismatch = "specified number of calibration points and actual number does not match";

// Takes the bracketed groups "[...]" of a content text in turn: `item`
// receives the text between the first "[" and the first "]" when the "["
// comes first; otherwise the content is used up.
bool NextBracketed(std::string& content, std::string& item) {
  // For " [48.3,16.2] [48.1,16.2]", item becomes "48.3,16.2" and the content becomes "
  // [48.1,16.2]"; a "]" before any "[" ends the scan.
  const size_t open = content.find('['), close = content.find(']');
  if (open == std::string::npos || close == std::string::npos || open > close) {
    content.clear();
    return false;
  }
  item = content.substr(open + 1, close - open - 1);
  content.erase(0, close + 1);
  return true;
}

void ReadCalLine(const std::string& attributes, std::string content, const TReaderRules& rules, TCalibData& data) {
  // The capacity is checked before the count is raised, so nothing is stored beyond MaxCalLines.
  if (data.NumCalLines >= MaxCalLines)
    Raise(rules, "more than " + std::to_string(MaxCalLines) + " graticule lines");
  TCalibLine& line = data.CalLines[++data.NumCalLines];
  // The slot is reset because a short line dropped earlier leaves its slot to the next line, with
  // its old points still in it.
  line = TCalibLine{};
  const std::string type = LowerCaseAscii(AttributeValue(attributes, "type"));
  if (type == "parallel")
    line.LineType = gtlParallel;
  else if (type == "meridian")
    line.LineType = gtlMeridian;
  else
    Raise(rules, "invalid type of graticule line: type=\"" + type + "\"");
  // Scan positions are one-based; each field gets its own scan started at 1.
  int32_t pos = 1;
  line.LineValue = ScanReal(AttributeValue(attributes, "value"), true, 3, pos);
  pos = 1;
  const int32_t declared = ScanInteger(AttributeValue(attributes, "npoints"), pos);
  std::string item;
  while (NextBracketed(content, item)) {
    if (line.NumPoints >= MaxCalLinePoints)
      Raise(rules, "more than " + std::to_string(MaxCalLinePoints) + " points in a graticule line");
    Zop_platform::TPoint& p = line.CalPoints[++line.NumPoints];
    int32_t px = 1;
    p.X = ScanInteger(item, px);
    const size_t comma = item.find(',');
    // The Y scan starts one-based just after the comma: in "10,20", the comma is at index 2, so py
    // is 4, the "2"; without a comma, Y is scanned from the start again.
    int32_t py = comma == std::string::npos ? 1 : static_cast<int32_t>(comma) + 2;
    p.Y = ScanInteger(item, py);
  }
  // The count is compared only after all groups are stored, so an npoints that is missing or wrong
  // raises even when the points themselves are good.
  if (line.NumPoints != declared) Raise(rules, kCountMismatch);
  // A short line is dropped by lowering the count, after the count check, so its slot is reused by
  // the next graticule line.
  if (rules.DropShortLines && line.NumPoints < 3) --data.NumCalLines;
}

void ReadCorners(std::string content, const TReaderRules& rules, TCalibData& data) {
  std::string item;
  size_t corner = 0;
  while (NextBracketed(content, item)) {
    // A fifth group raises before anything is stored beyond the four corners.
    if (corner >= data.Corners.size()) Raise(rules, "more than 4 corners");
    const size_t comma = item.find(',');
    int32_t pos = 1;
    TCoords& c = data.Corners[corner++];
    c.Latit = ScanReal(item.substr(0, comma), true, 3, pos);
    pos = 1;
    // substr(0, npos) above takes the whole item when it has no comma; the longitude is then 0.
    c.Longit = comma == std::string::npos ? 0.0 : ScanReal(item.substr(comma + 1), true, 3, pos);
  }
}

void ReadCalQuads(const std::string& attributes, std::string content, const TReaderRules& rules, TCalibData& data) {
  int32_t pos = 1;
  const int32_t declared = ScanInteger(AttributeValue(attributes, "npoints"), pos);
  // The count is restarted only when a calquads element is present, so earlier points are
  // replaced, never added to.
  data.NumCalQuads = 0;
  std::string item;
  while (NextBracketed(content, item)) {
    if (data.NumCalQuads >= MaxCalQuads)
      Raise(rules, "more than " + std::to_string(MaxCalQuads) + " calibration points");
    TCalQuad& q = data.CalQuads[++data.NumCalQuads];
    pos = 1;
    q.Latitude = ScanReal(item, false, 1, pos);
    // All four fields share one position; each ++pos moves it one character on, past the
    // separator, before the next scan starts.
    ++pos;
    q.Longitude = ScanReal(item, false, 1, pos);
    ++pos;
    q.MapX = ScanInteger(item, pos);
    ++pos;
    q.MapY = ScanInteger(item, pos);
  }
  // As with graticule lines, the declared count is compared after storing, so the record holds the
  // points found even when this raises.
  if (data.NumCalQuads != declared) Raise(rules, kCountMismatch);
}

// Reads the elements of the root element up to "</geomap>" or the end.
// Unknown zone numbers (outside 1..60) read as "not set" (-1), unknown
// ellipsoid names leave the ellipsoid as it was.
void ReadElements(TCalSource& source, const TReaderRules& rules, TCalibData& data) {
  std::string attributes, content;
  for (;;) {
    const int32_t tag = source.NextTag(attributes, content);
    // Tag numbers are positions in CalFileTags: 1 is "/geomap" and 15 is the end marker; 2
    // calline, 3 corners, 4 resolution, 8 calquads, 12 utmzone, 13 utmsouth, 14 ellipsoid. Every
    // other tag is skipped.
    if (tag == 1 || tag == CalTagHighIx) return;
    switch (tag) {
      case 2: ReadCalLine(attributes, content, rules, data); break;
      case 3: ReadCorners(content, rules, data); break;
      case 4: {
        int32_t pos = 1;
        data.Resolution = ScanReal(content, true, 3, pos);
        break;
      }
      case 8: ReadCalQuads(attributes, content, rules, data); break;
      case 12: {
        int32_t pos = 1;
        const int32_t zone = ScanInteger(content, pos);
        data.UTMZone = zone >= 1 && zone <= 60 ? zone : -1;
        break;
      }
      // Only "true", ignoring case and blanks, gives the south; any other text sets it false.
      case 13: data.UTMSouth = LowerCaseAscii(TrimBlanks(content)) == "true"; break;
      case 14: {
        const int32_t ix = Zop_stringl::StringIx(TrimBlanks(content), Zop_geobasics::GeoEllipsoidId,
                                                 Zop_geobasics::GeoEllipsoidCount - 1);
        // Only a positive result is used, shifted down by one to index the ellipsoid enumeration;
        // otherwise the ellipsoid keeps its earlier value.
        if (ix > 0) data.Ellipsoid = static_cast<Zop_geobasics::TGeoEllipsoid>(ix - 1);
        break;
      }
      default: break;
    }
  }
}

// The model of a model name; `fallback` when there is none or it is unknown.
TCalibModel ModelOf(const std::optional<std::string>& name, TCalibModel absent) {
  // An absent name gives the caller's fallback, while a present but unknown name always gives
  // cmUndefined.
  if (!name) return absent;
  const auto it = std::find(CalibModelNames.begin(), CalibModelNames.end(), *name);
  return it == CalibModelNames.end() ? cmUndefined : static_cast<TCalibModel>(it - CalibModelNames.begin());
}

bool ReadForControl(TCalSource& source, const std::string& dataID, const std::string& componentName,
                    TCalFileContent& content, const std::string& calFileName) {
  TRootElement root;
  if (!FindRootElement(source, dataID, root)) return false;
  // The content is reset only after a match, so a failed search leaves the caller's content
  // untouched.
  content = TCalFileContent{};
  content.Found = true;
  content.Model = ModelOf(root.Model, cmUndefined);
  content.Data.MapFName = root.MapFName;
  content.Data.Caption = root.Caption;
  content.MapFileName = ResolveMapFileName(root.MapFName, calFileName);
  // The control's rules drop lines with fewer than three points and put the component name before
  // each error text.
  ReadElements(source, TReaderRules{EZOPGeoMapError::ComponentMessage(componentName, ""), true}, content.Data);
  return true;
}

bool ParseFrom(TCalSource& source, const std::string& dataID, TCalibData& data, TCalibModel& model) {
  TRootElement root;
  if (!FindRootElement(source, dataID, root)) return false;
  // Without a model attribute, this reader gives cmBiquadraticPn, where the control reader gives
  // cmUndefined.
  model = ModelOf(root.Model, cmBiquadraticPn);
  data.MapFName = root.MapFName;
  data.Caption = root.Caption;
  // Only the line count is zeroed, so the lines read are stored from index 1; corners, resolution,
  // UTM data and ellipsoid keep their earlier values unless the file sets them.
  data.NumCalLines = 0;
  ReadElements(source, TReaderRules{"ParseCalibData: ", false}, data);
  return true;
}

}  // namespace

bool ReadCalDataFromOpenXMLFile(Zop_platform::TTextFile& file, const std::string& dataID,
                                const std::string& componentName, TCalFileContent& content,
                                const std::string& calFileName) {
  TTextFileSource source(file);
  return ReadForControl(source, dataID, componentName, content, calFileName);
}

bool ReadCalDataFromStream(Zop_platform::TStream& stream, const std::string& dataID,
                           const std::string& componentName, TCalFileContent& content) {
  TStreamSource source(stream);
  return ReadForControl(source, dataID, componentName, content, {});
}

bool OpenXMLFileForReading(Zop_platform::TTextFile& file, const std::string& fileName) {
  // A missing file is checked first and answered with false; an open failure of Reset is turned
  // into false as well.
  if (!Zop_platform::FileExists(fileName)) return false;
  try {
    file.Reset(fileName);
  } catch (const Zop_platform::EInOutError&) {
    return false;
  }
  return true;
}

bool LoadCalDataFromXMLFile(const std::string& fileName, const std::string& dataID,
                            const std::string& componentName, TCalFileContent& content) {
  Zop_platform::TTextFile file;
  // The reader runs only when the file opened, and gets fileName so the map name is resolved
  // beside it.
  return OpenXMLFileForReading(file, fileName) &&
         ReadCalDataFromOpenXMLFile(file, dataID, componentName, content, fileName);
}

void TakeOverCalibration(TMapCalibration& calib, const TCalFileContent& content) {
  // The model and data are stored before RecalcGratMat and the fit, which work on them.
  calib.StoreCalibModel(content.Model);
  calib.SetCalibData(content.Data);
  calib.RecalcGratMat();
  calib.FitCalibModel();
}

std::string ResolveMapFileName(const std::string& mapName, const std::string& calFileName) {
  // An empty name is returned as it is; it is never resolved into a directory.
  if (mapName.empty()) return {};
  std::string places[2];
  int count = 0;
  const bool bare = Zop_platform::ExtractFilePath(mapName).empty();
  const std::string besideCal = Zop_platform::ExtractFilePath(calFileName);
  // A bare name is tried beside the calibration file first, then as given; a name with a
  // directory, or a calibration file without one, gives only one place.
  if (bare && !besideCal.empty()) places[count++] = besideCal + mapName;
  places[count++] = mapName;
  for (int i = 0; i < count; ++i)
    if (Zop_platform::FileExists(places[i])) return places[i];
  // The case-insensitive search runs only after no place matched exactly, keeping the same order
  // of places.
  for (int i = 0; i < count; ++i) {
    const std::string found = Zop_platform::FindFileIgnoringCase(places[i]);
    if (!found.empty()) return found;
  }
  // When nothing is found, the first place looked at is returned: the one beside the calibration
  // file when there is one.
  return places[0];
}

bool ParseCalibData(const std::string& fileName, const std::string& dataID, TCalibData& data, TCalibModel& model) {
  Zop_platform::TTextFile file;
  if (!OpenXMLFileForReading(file, fileName)) return false;
  TTextFileSource source(file);
  // Parse uses the same reader as the control, but with its own defaults and without dropping
  // lines or fitting.
  return ParseFrom(source, dataID, data, model);
}

bool ParseCalibData(Zop_platform::TStream& stream, const std::string& dataID, TCalibData& data,
                    TCalibModel& model) {
  TStreamSource source(stream);
  return ParseFrom(source, dataID, data, model);
}

}  // namespace Zop_geomap
