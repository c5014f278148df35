// The map control's landmark files: each forwards to the reader or writer
// of geomap/landmarks/lmfile.h over the control's landmark list.
#include "geomap/calibration/calfile.h"
#include "geomap/control/erevuv.h"
#include "geomap/landmarks/lmfile.h"
#include "platform/io/textfile.h"

namespace Zop_geomap {

// Reads through LandMarkListCall, so a memory failure, a busy list or an out-of-range error raised
// by the list reader reaches the caller as the control's EZOPGeoMapError; the result tells whether
// landmarks were read.
bool DEreVuv::ReadLandMarksFromOpenXMLFile(Zop_platform::TTextFile& File, const std::string& DataID) {
  bool found = false;
  LandMarkListCall([&] { found = Zop_geomap::ReadLandMarksFromOpenXMLFile(File, DataID, FLMStore); });
  return found;
}

// A file that does not open returns false without painting; once opened, the file is closed and
// the control painted, whether or not anything was found.
bool DEreVuv::LoadLandMarks(const std::string& FName, const std::string& DataID) {
  Zop_platform::TTextFile file;
  if (!OpenXMLFileForReading(file, FName)) return false;
  const bool found = ReadLandMarksFromOpenXMLFile(file, DataID);
  file.Close();
  Paint();
  return found;
}

void DEreVuv::WriteLandMarksToOpenXMLFile(Zop_platform::TTextFile& File, bool Header,
                                          const std::string& DataID) const {
  // Writing bypasses LandMarkListCall, so the writer's exceptions pass on untranslated.
  Zop_geomap::WriteLandMarksToOpenXMLFile(File, Header, DataID, FLMStore);
}

void DEreVuv::SaveLandmarks(const std::string& FileName, const std::string& DataID) const {
  SaveLandMarksToFile(FileName, DataID, FLMStore);
}

}  // namespace Zop_geomap
