// libFuzzer target: arbitrary bytes as a calibration file, read by the
// control reader and by ParseCalibData, from a file and from a stream.
// Whatever the input, a read either raises the map module's error or an
// input/output error, and leaves every count within the record's
// capacities; a calibration that was read survives a fit, a write and a
// second read.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "geomap/calibration/calfile.h"
#include "geomap/calibration/calibration.h"
#include "geomap/calibration/geomaperror.h"
#include "platform/io/errors.h"
#include "platform/io/streams.h"

using namespace Zop_geomap;

namespace {

// A file of this process for the file form of the readers, alone in its
// directory, so that looking for the map image beside it stays cheap.
const std::string& TempFile() {
  static const std::string name = [] {
    char pattern[] = "/tmp/calfile_fuzz_XXXXXX";
    if (!::mkdtemp(pattern)) std::abort();
    return std::string(pattern) + "/input.xml";
  }();
  return name;
}

void CheckCounts(const TCalibData& d) {
  if (d.NumCalLines < 0 || d.NumCalLines > MaxCalLines) std::abort();
  if (d.NumCalQuads < 0 || d.NumCalQuads > MaxCalQuads) std::abort();
  for (int32_t k = 1; k <= d.NumCalLines; ++k)
    if (d.CalLines[k].NumPoints < 0 || d.CalLines[k].NumPoints > MaxCalLinePoints) std::abort();
}

void Load(Zop_platform::TMemoryStream& s, const uint8_t* data, size_t size) {
  s.Clear();
  s.Write(data, static_cast<int64_t>(size));
  s.SetPosition(0);
}

// A calibration that was read: fitted, written through a stream and read again.
void RoundTrip(const TCalFileContent& content) {
  TMapCalibration calib;
  calib.SetMapImageSize(1000, 800);
  TakeOverCalibration(calib, content);
  calib.RecalcCalibration();
  Zop_platform::TMemoryStream s;
  WriteCalDataToStream(s, "fuzz", calib.CalibData(), calib.CalibModel());
  s.SetPosition(0);
  TCalFileContent again;
  try {
    if (!ReadCalDataFromStream(s, "fuzz", "Fuzz", again)) std::abort();
  } catch (const EZOPGeoMapError&) {
    // A graticule line with a count attribute of its own; lines of fewer
    // than three points are dropped on reading, so what was written reads back.
    std::abort();
  }
  CheckCounts(again.Data);
  if (again.Model != content.Model) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string ids[] = {"", "A"};
  for (const std::string& id : ids) {
    Zop_platform::TMemoryStream s;
    TCalFileContent content;
    try {
      Load(s, data, size);
      if (ReadCalDataFromStream(s, id, "Fuzz", content)) {
        CheckCounts(content.Data);
        RoundTrip(content);
      }
    } catch (const EZOPGeoMapError&) {
      CheckCounts(content.Data);
    }

    TCalibData parsed;
    TCalibModel model = cmUndefined;
    try {
      Load(s, data, size);
      ParseCalibData(s, id, parsed, model);
    } catch (const EZOPGeoMapError&) {
    }
    CheckCounts(parsed);
  }

  FILE* f = std::fopen(TempFile().c_str(), "wb");
  if (!f) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
  TCalFileContent content;
  try {
    LoadCalDataFromXMLFile(TempFile(), "", "Fuzz", content);
  } catch (const EZOPGeoMapError&) {
  }
  CheckCounts(content.Data);
  TCalibData parsed;
  TCalibModel model = cmUndefined;
  try {
    ParseCalibData(TempFile(), "", parsed, model);
  } catch (const EZOPGeoMapError&) {
  }
  CheckCounts(parsed);
  return 0;
}
