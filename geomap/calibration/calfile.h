// The calibration file: a small XML dialect with one root element "geomap"
// per calibration, identified by a data identifier. Writers produce the
// text line by line; readers find the root element and take its corners,
// resolution, graticule lines, calibration points and UTM data back into a
// TCalibData. Only calibration data are stored; the fitted parameters are
// recomputed after reading.
//
// Nothing here needs the map control: the readers fill a TCalFileContent
// (or, for ParseCalibData, a caller's record) and the control takes it over.
//
// File text is 8-bit text in the system code page with CR LF line ends;
// the XML declaration says which, and a file read in says its own (see
// TTextFile). Strings pass the interface as UTF-8. A stream holds the same
// bytes.
//
// A sample (file writer, cmEquiRect):
//   <?xml version="1.0"?>
//
//   <!-- DEreVuv Calibration / Zop Component Suite -->
//   <geomap sig="ZURIDudid" vers="1.0" id="ID" model="equirect" map="vienna.bmp" caption="Vienna">
//   <corners>
//   [48.30000,16.20000] [48.10000,16.20000] [48.10000,16.50000] [48.30000,16.50000]
//   </corners>
//   <resolution>12.345</resolution>
//   <ellipsoid>gelWGS84</ellipsoid>
//   <calquads npoints="2">
//   [48.00000,16.00000,10,20] [47.00000,17.00000,500,400]
//   </calquads>
//   </geomap>
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "geomap/calibration/calibrecords.h"

namespace Zop_platform {
class TTextFile;
class TStream;
}  // namespace Zop_platform

namespace Zop_geomap {

class TMapCalibration;

// The tag list of the XML-dialect files (calibration, landmark and symbol
// files), handed whole to the tag reader with the highest index 15; the
// last entry names no real tag and is what the reader returns at the end.
inline constexpr int32_t CalTagHighIx = 15;
extern const std::array<std::string_view, CalTagHighIx + 1> CalFileTags;

// Model names as written in files, indexed by TCalibModel.
extern const std::array<std::string_view, 7> CalibModelNames;

// The data identifier of generated maps.
inline constexpr const char* GeneratedMapDataID = "ZOP_geomap_caldata";

// ---- Writing --------------------------------------------------------------

// Writes the calibration as one root element, line by line, into a text
// file open for writing: the XML header line when `header` is true, an
// empty line, a comment, the root line with identifier, model, map file
// name and caption, the corners, the resolution (when > 0), the UTM zone
// and hemisphere (when the zone is 1..60), the ellipsoid, the graticule
// lines and the calibration points (when there are any), and the closing
// tag. Coordinates have 5 decimals and the resolution 3, with a full stop
// whatever the locale; LineValue is written with up to 15 significant
// digits. In cmUTM the point coordinates are the northing and easting in
// metres. Counts beyond the record's capacities are written as clamped.
// The identifier, map name and caption are written with EncodeAttributeText
// (tagscan.h), so that any text reads back whole; a text without "&", a
// double quote, "<", ">" or a control character is written as it is.
void WriteRawCalDataToOpenXMLFile(Zop_platform::TTextFile& file, bool header, const std::string& dataID,
                                  const TCalibData& data, TCalibModel model);

// The stream form, at the stream's position. It always writes the XML
// header and the empty line after it, the resolution line (also when it is
// 0) and the calibration points element (an empty point line when there
// are none). The UTM zone, hemisphere and ellipsoid lines are written
// exactly as the file writer writes them, so that a cmUTM calibration
// survives a round trip through a stream too.
void WriteCalDataToStream(Zop_platform::TStream& stream, const std::string& dataID, const TCalibData& data,
                          TCalibModel model);

// Creates or replaces the calibration file `fileName` with the header and
// the calibration. The old file is replaced only after a complete write, so
// a failure (raised as EInOutError) leaves it whole.
void SaveCalDataToXMLFile(const std::string& fileName, const std::string& dataID, const TCalibData& data,
                          TCalibModel model);

// ---- Reading into the map control ------------------------------------------

// What the control reader found. On success the control takes over Model
// and Data (see TakeOverCalibration) and loads the map image MapFileName.
struct TCalFileContent {
  bool Found = false;                  // a matching root element was found
  TCalibModel Model = cmUndefined;     // the root element's model (cmUndefined when absent or unknown)
  TCalibData Data;                     // a cleared calibration with what the element held
  std::string MapFileName;             // the map image to load: Data.MapFName resolved (ResolveMapFileName)
};

// The control reader on a text file open for reading, from its position.
// Finds the root element: lines are compared in lower case, a candidate is
// a line holding "<geomap" and "zuridudid", and it matches when `dataID`
// is empty or equals its id attribute without regard to case. Without a
// match the result is false and `content` is left as it was. With a match
// `content` is reset, takes the element's model, map name (case kept) and
// caption (attribute texts decoded by DecodeAttributeText), and then its
// elements; graticule lines with fewer than three points are dropped
// again. MapFileName is the map name resolved beside `calFileName` (may be
// empty: the working directory). The result is true.
//
// Raises EZOPGeoMapError "Component "NAME": ..." (NAME = componentName) for
// a graticule line of an unknown type, a count attribute that differs from
// the points present, and more lines, line points, calibration points or
// corners than the record holds. Nothing is stored past a capacity, and the
// count of the faulty element is that of the entries actually stored;
// `content` then holds what was read so far (Found true), as the control
// keeps it.
bool ReadCalDataFromOpenXMLFile(Zop_platform::TTextFile& file, const std::string& dataID,
                                const std::string& componentName, TCalFileContent& content,
                                const std::string& calFileName = {});

// The same on a stream, from its position; MapFileName is resolved without
// a calibration file directory.
bool ReadCalDataFromStream(Zop_platform::TStream& stream, const std::string& dataID,
                           const std::string& componentName, TCalFileContent& content);

// Opens an existing file (not a directory) by the name as given, for the
// readers of the XML-dialect files; false when it cannot be opened, as a
// missing file is no error for them.
bool OpenXMLFileForReading(Zop_platform::TTextFile& file, const std::string& fileName);

// Opens `fileName` (the name as given) and reads it with
// ReadCalDataFromOpenXMLFile. False, with `content` unchanged, when the
// file cannot be opened.
bool LoadCalDataFromXMLFile(const std::string& fileName, const std::string& dataID,
                            const std::string& componentName, TCalFileContent& content);

// The calibration `content` read, taken over by `calib`: the model and the
// data are stored, then RecalcGratMat and the model fit (FitCalibModel);
// the corners and the resolution stay as read. The caller sets the map
// image size first (the conic fit starts its search from it).
void TakeOverCalibration(TMapCalibration& calib, const TCalFileContent& content);

// The image file of the map name `mapName` read from the calibration file
// `calFileName`. A name without a directory is looked for beside the
// calibration file, then as given; a name with a directory as given. Where
// the exact name does not exist, a name differing only in the case of its
// letters is taken. When nothing exists, the first place looked at is
// returned (so the control shows an empty map of that name); an empty
// name stays empty.
std::string ResolveMapFileName(const std::string& mapName, const std::string& calFileName);

// ---- Reading into a free-standing record ---------------------------------

// Reads the calibration with the identifier `dataID` (empty: the first)
// into `data` and `model` without a control. A root element without a
// model attribute gives cmBiquadraticPn, an unknown model name cmUndefined.
// On a match the map name (case kept) and caption are taken over,
// NumCalLines := 0, and the elements are read into `data`; graticule lines
// with fewer than three points are kept, no other field is reset, nothing
// is fitted. The result is true when a matching root element was found;
// without one `data` and `model` are left as they were. Errors as above,
// with the prefix "ParseCalibData: "; `data` and `model` then hold what was
// read so far. The file form is false when the file cannot be opened.
bool ParseCalibData(const std::string& fileName, const std::string& dataID, TCalibData& data,
                    TCalibModel& model);
bool ParseCalibData(Zop_platform::TStream& stream, const std::string& dataID, TCalibData& data,
                    TCalibModel& model);

}  // namespace Zop_geomap
