// Generated empty maps on the map control: the memory form puts image and
// calibration into the control, the file form writes both files and loads
// them. The request is checked completely (generated.h) before anything is
// created, so a refusal leaves the control as it was.
#include <utility>

#include "geomap/calibration/calfile.h"
#include "geomap/calibration/generated.h"
#include "geomap/control/erevuv.h"

namespace Zop_geomap {

namespace {

// The application's drawing, handed the normalised request.
std::function<void(Zop_platform::TCanvas&)> MapDataDrawer(Zop_platform::TObject* sender,
                                                           const TGeneratedMapParams& p,
                                                           const TOnDrawMapDataEvent& onDrawMapData) {
  if (!onDrawMapData) return {};
  return [sender, p, &onDrawMapData](Zop_platform::TCanvas& canvas) {
    onDrawMapData(sender, canvas, p.LatLow, p.LongLow, p.LatHigh, p.LongHigh, p.Wid, p.Hgt);
  };
}

}  // namespace

void DEreVuv::CreateEmptyMapInMemory(double LatLow, double LongLow, double LatHigh, double LongHigh, double dLat,
                                     double dLong, int32_t Wid, int32_t Hgt, bool ShowGrid,
                                     const TOnDrawMapDataEvent& OnDrawMapData) {
  const TGeneratedMapParams p =
      NormaliseGeneratedMap(LatLow, LongLow, LatHigh, LongHigh, dLat, dLong, Wid, Hgt, Name(), MaxMapPixels());
  const std::unique_ptr<TBitmap> image =
      CreateGeneratedMapBitmap(p, ShowGrid, Zop_platform::pf24bit, MapDataDrawer(this, p, OnDrawMapData));
  UseMapImage(std::move(*image), GeneratedMapMemoryName);
  FCalib.ClearCalibData();
  FCalib.StoreCalibModel(cmEquiRect);
  FCalib.SetCalibData(GeneratedMapCalibration(p, ShowGrid, GeneratedMapMemoryName));
  RefitForImage();
  Paint();
}

void DEreVuv::CreateAndLoadEmptyMap(const std::string& FName, double LatLow, double LongLow, double LatHigh,
                                    double LongHigh, double dLat, double dLong, int32_t Wid, int32_t Hgt,
                                    const TOnDrawMapDataEvent& OnDrawMapData) {
  const TGeneratedMapParams p =
      NormaliseGeneratedMap(LatLow, LongLow, LatHigh, LongHigh, dLat, dLong, Wid, Hgt, Name(), MaxMapPixels());
  const std::string calName = WriteGeneratedMapFiles(FName, p, MapDataDrawer(this, p, OnDrawMapData));
  LoadCalDataFromXML(calName, GeneratedMapDataID);
}

}  // namespace Zop_geomap
