// The map control's face of the calibration files: writing its calibration
// with the name of its image, and reading a calibration with its image
// into the control. The file format and the readers are in calfile.h.
#include "geomap/calibration/calfile.h"
#include "geomap/control/erevuv.h"
#include "platform/io/fileutil.h"
#include "platform/io/streams.h"
#include "platform/io/textfile.h"

namespace Zop_geomap {

// ---------------------------------------------------------------------------
// Writing

void DEreVuv::WriteCalDataToOpenXMLFile(Zop_platform::TTextFile& File, bool Header, const std::string& DataID) {
  CalcExtentsAndResolution();
  FCalib.CalibData().MapFName = FImage.Name();
  WriteRawCalDataToOpenXMLFile(File, Header, DataID, FCalib.CalibData(), FCalib.CalibModel());
}

void DEreVuv::SaveCalDataAsXML(const std::string& FileName, const std::string& DataID) {
  CalcExtentsAndResolution();
  FCalib.CalibData().MapFName = FImage.Name();
  SaveCalDataToXMLFile(FileName, DataID, FCalib.CalibData(), FCalib.CalibModel());
}

void DEreVuv::SaveCalDataAsXML(Zop_platform::TStream& OutStream, const std::string& DataID) {
  CalcExtentsAndResolution();
  FCalib.CalibData().MapFName = FImage.Name();
  WriteCalDataToStream(OutStream, DataID, FCalib.CalibData(), FCalib.CalibModel());
}

// ---------------------------------------------------------------------------
// Reading
//
// The image comes first: the model fit needs its size (the conic apex
// search starts from it), and an image that is refused leaves the control
// untouched because nothing else has changed yet. A damaged element raises
// after the reader found the root element; the control then keeps the
// calibration read up to it, with its fitted parameters cleared, as the
// record of what the file held.

template <typename Read>
bool DEreVuv::TakeOverCalFile(Read read) {
  TCalFileContent content;
  try {
    if (!read(content)) return false;
  } catch (const EZOPGeoMapError&) {
    if (content.Found) {
      FCalib.ClearCalibData();
      FCalib.StoreCalibModel(content.Model);
      FCalib.SetCalibData(content.Data);
    }
    throw;
  }
  if (!content.MapFileName.empty()) LoadMapImage(content.MapFileName);
  UseImageSize();
  TakeOverCalibration(FCalib, content);
  return true;
}

bool DEreVuv::ReadCalDataFromOpenXMLFile(Zop_platform::TTextFile& File, const std::string& DataID) {
  const bool found = TakeOverCalFile([&](TCalFileContent& content) {
    return Zop_geomap::ReadCalDataFromOpenXMLFile(File, DataID, Name(), content, File.FileName());
  });
  if (found) Paint();
  return found;
}

bool DEreVuv::LoadCalDataFromXML(const std::string& FName, const std::string& DataID) {
  const bool found = TakeOverCalFile(
      [&](TCalFileContent& content) { return LoadCalDataFromXMLFile(FName, DataID, Name(), content); });
  if (found) Paint();
  return found;
}

bool DEreVuv::LoadCalDataFromXML(Zop_platform::TStream& InStream, const std::string& DataID) {
  const bool found = TakeOverCalFile(
      [&](TCalFileContent& content) { return ReadCalDataFromStream(InStream, DataID, Name(), content); });
  if (found) Paint();
  return found;
}

void DEreVuv::SetCalDatName(const std::string& Value) {
  if (Zop_platform::FileExists(Value)) {
    FCalibHistory.FCalDatName = Value;
    TakeOverCalFile(
        [&](TCalFileContent& content) { return LoadCalDataFromXMLFile(Value, {}, Name(), content); });
  } else {
    FImage.Unload();
  }
  Paint();
}

}  // namespace Zop_geomap
