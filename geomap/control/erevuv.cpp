// The map control's lifecycle: construction with the initial state,
// destruction, copying from another map control, Clear, and the conversion
// between control and map-image pixels.
#include "geomap/control/erevuv.h"

#include <cstdint>

#include "geomap/calibration/pixelround.h"
#include "geomap/mouse/viewgeometry.h"

namespace Zop_geomap {

using Zop_platform::TPersistent;

namespace {

// The render buffer: 15 bits per pixel.
std::unique_ptr<Zop_platform::TBitmap> NewBufferBitmap() {
  auto bmp = std::make_unique<Zop_platform::TBitmap>();
  bmp->SetPixelFormat(Zop_platform::pf15bit);
  return bmp;
}

}  // namespace

// The render buffer exists before anything else happens, so that a paint
// asked for during construction finds it.
DEreVuv::DEreVuv(Zop_platform::TComponent* AOwner)
    : TMapControlState(AOwner), AuxBmp(NewBufferBitmap()) {
  SetBounds(Left(), Top(), 500, 400);
  // The state values start at their initial values; the landmark storage
  // is had here, where its failure can name the control.
  LandMarkListCall([this] { FLMStore.ResizeStorage(0); });
  FLMStore.OnAction = [this](TLandMarkAction Action, const TLandMark& LandMarkData) {
    bool allowed = true;
    if (OnLandMarkAction) OnLandMarkAction(this, allowed, Action, LandMarkData);
    return allowed;
  };
  ClearZoomHistory();
  // FCalib starts with the model cmUndefined, a cleared calibration, a
  // graticule matrix of one zero row and zero parameters.
}

DEreVuv::~DEreVuv() = default;

// ---------------------------------------------------------------------------
// Copying

void DEreVuv::AssignTo(TPersistent* Dest) const {
  if (auto* map = dynamic_cast<DEreVuv*>(Dest)) {
    map->Assign(this);
    return;
  }
  Zop_platform::TCustomControl::AssignTo(Dest);
}

void DEreVuv::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const DEreVuv*>(Source);
  if (!src) {
    Zop_platform::TCustomControl::Assign(Source);
    return;
  }
  if (src == this) return;

  // The landmark storage first: when it cannot be had, nothing has changed.
  LandMarkListCall([&] { FLMStore = src->FLMStore; });
  AuxBmp->Assign(*src->AuxBmp);
  FSuppressPaint = src->FSuppressPaint;
  FImage = src->FImage;
  FView = src->FView;
  FStyle = src->FStyle;
  FMouse = src->FMouse;  // the mode and the gesture in progress
  // Model, the whole calibration record, the graticule matrix and every
  // fitted parameter.
  FCalib = src->FCalib;
  FCalibHistory = src->FCalibHistory;
  // Not copied: the event handlers and the mouse trace. No repaint.
}

// ---------------------------------------------------------------------------
// Clear

void DEreVuv::Clear() {
  ClearCalibData();
  FCalib.StoreCalibModel(cmUndefined);
  FCalib.CalibData().MapFName.clear();
  FCalib.CalibData().Caption.clear();
  FTrace.FNumMTrace = 0;
  FImage.Unload();
  Paint();
}

// ---------------------------------------------------------------------------
// View geometry

TMapControlState::TPoint TMapControlState::ControlToMapImage(const TPoint& APoint) const {
  return Zop_geomap::ControlToMapImage(APoint, FView.FTopLeft, FView.FMagnify);
}

TMapControlState::TPoint TMapControlState::MapImageToControl(const TPoint& APoint) const {
  // The differences are exact in double precision.
  const double dx = static_cast<double>(APoint.X) - static_cast<double>(FView.FTopLeft.X);
  const double dy = static_cast<double>(APoint.Y) - static_cast<double>(FView.FTopLeft.Y);
  return TPoint{RoundToPixelSaturated(dx * FView.FMagnify), RoundToPixelSaturated(dy * FView.FMagnify)};
}

void TMapControlState::PanMapToFillWindow() {
  FView.FTopLeft = ConfinedTopLeft(FView.FTopLeft, FView.FMagnify, Width(), Height(), FImage.Width(), FImage.Height());
}

}  // namespace Zop_geomap
