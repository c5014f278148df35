// The map control's lifecycle: construction with the initial state,
// destruction, copying from another map control, Clear, and the conversion
// between control and map-image pixels.
#include "geomap/control/erevuv.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>
#include <stdexcept>

#include "geomap/calibration/pixelround.h"

namespace Zop_geomap {

using Zop_platform::TPersistent;

namespace {

// A new view bitmap: 15 bits per pixel, as the render buffers are.
std::unique_ptr<Zop_platform::TBitmap> NewBufferBitmap() {
  auto bmp = std::make_unique<Zop_platform::TBitmap>();
  bmp->SetPixelFormat(Zop_platform::pf15bit);
  return bmp;
}

int32_t SaturatedSum(int64_t a, int64_t b) {
  return static_cast<int32_t>(std::clamp<int64_t>(a + b, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

}  // namespace

// The bitmaps exist before anything else happens, so that a paint asked for
// during construction finds them.
DEreVuv::DEreVuv(Zop_platform::TComponent* AOwner)
    : Zop_platform::TCustomControl(AOwner),
      AuxBmp(NewBufferBitmap()),
      FImgCache(NewBufferBitmap()),
      GrafBmp(std::make_unique<TBitmap>()) {
  SetBounds(Left(), Top(), 500, 400);
  // The other fields start at the initial values of their declarations.
  ResizeLandMarkStorage(0);
  FLMClassVisible.fill(true);
  FMTrace.resize(static_cast<size_t>(MTraceCapacity));
  FDefaultLM = InitialDefaultLandMark();
  ClearZoomHistory();
  FCacheMag = 0.0;
  FCacheAA = FAntiAlias;
  FCacheMagLimit = MaxCacheMagLimit;
  // FCalib starts with the model cmUndefined, a cleared calibration, a
  // graticule matrix of one zero row and zero parameters.
  FRestoreBiQuadOK = false;
  FRestoreParaIpOK = false;
}

DEreVuv::~DEreVuv() = default;

void DEreVuv::ResizeLandMarkStorage(int32_t count) {
  const int64_t capacity =
      (std::max<int64_t>(count - 1, -1) / LandMarkCapacityStep) * LandMarkCapacityStep + LandMarkCapacityStep;
  try {
    FLandMarks.resize(static_cast<size_t>(capacity));
  } catch (const std::bad_alloc&) {
    throw EZOPGeoMapError::ForComponent(Name(), InsufficientMemoryText);
  } catch (const std::length_error&) {
    throw EZOPGeoMapError::ForComponent(Name(), InsufficientMemoryText);
  }
}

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

  AuxBmp->Assign(*src->AuxBmp);
  FImgCache->Assign(*src->FImgCache);
  FCacheMag = src->FCacheMag;
  FCacheAA = src->FCacheAA;
  FCacheMagLimit = src->FCacheMagLimit;

  // The storage first: when it cannot be had, the count still matches the
  // landmarks held.
  ResizeLandMarkStorage(src->FNumLandMarks);
  const auto n = static_cast<size_t>(std::max(src->FNumLandMarks, 0));
  std::copy_n(src->FLandMarks.begin(), n, FLandMarks.begin());
  FNumLandMarks = src->FNumLandMarks;
  FDefaultLM = src->FDefaultLM;

  FColorBakGnd = src->FColorBakGnd;
  FFrameStyle = src->FFrameStyle;
  FFrameColor = src->FFrameColor;
  FColorGratLine = src->FColorGratLine;
  FColorGratPoints = src->FColorGratPoints;
  FColBlackLine = src->FColBlackLine;
  FColGrayLine = src->FColGrayLine;
  FColWhiteLine = src->FColWhiteLine;
  FEmptyMsg = src->FEmptyMsg;
  FLButtonWasDown = src->FLButtonWasDown;
  FLMClassVisible = src->FLMClassVisible;
  FLMRandSampleLimit = src->FLMRandSampleLimit;

  FMapImgName = src->FMapImgName;
  FMapImgWidth = src->FMapImgWidth;
  FMapImgHeight = src->FMapImgHeight;
  FMagnify = src->FMagnify;
  FZoomState = src->FZoomState;
  FMouseBoxState = src->FMouseBoxState;
  FMouseBoxX1 = src->FMouseBoxX1;
  FMouseBoxX2 = src->FMouseBoxX2;
  FMouseBoxY1 = src->FMouseBoxY1;
  FMouseBoxY2 = src->FMouseBoxY2;
  FWindOldCornerX = src->FWindOldCornerX;
  FWindOldCornerY = src->FWindOldCornerY;
  FWindAnchorX = src->FWindAnchorX;
  FWindAnchorY = src->FWindAnchorY;
  FShowGrat = src->FShowGrat;
  FTopLeft = src->FTopLeft;

  FBiQuadOops = src->FBiQuadOops;
  FParaIpOops = src->FParaIpOops;
  FRestoreBiQuadOK = src->FRestoreBiQuadOK;
  FRestoreParaIpOK = src->FRestoreParaIpOK;
  FSuppressPaint = src->FSuppressPaint;
  FConfinePan = src->FConfinePan;
  FMouseAction = src->FMouseAction;
  FRubberBandOn = src->FRubberBandOn;
  FSelectRectOn = src->FSelectRectOn;
  FRubberBAnchorX = src->FRubberBAnchorX;
  FRubberBAnchorY = src->FRubberBAnchorY;
  FRubberBandOldX = src->FRubberBandOldX;
  FRubberBandOldY = src->FRubberBandOldY;
  FAntiAlias = src->FAntiAlias;
  FGratLineDist = src->FGratLineDist;
  FUTMGridDist = src->FUTMGridDist;

  // Model, the whole calibration record, the graticule matrix and every
  // fitted parameter.
  FCalib = src->FCalib;

  FHighLM = src->FHighLM;
  FHighLMColFG = src->FHighLMColFG;
  FHighLMColBG = src->FHighLMColBG;
  FHighLMTrans = src->FHighLMTrans;
  FTopLeftXAnchor = src->FTopLeftXAnchor;
  FTopLeftYAnchor = src->FTopLeftYAnchor;
  FZoomStack = src->FZoomStack;
  FZStackPoi = src->FZStackPoi;
  FCalDatName = src->FCalDatName;
  MouseAnchorX = src->MouseAnchorX;
  MouseAnchorY = src->MouseAnchorY;
  FLastMClickPosX = src->FLastMClickPosX;
  FLastMClickPosY = src->FLastMClickPosY;
  FLastMMousePosX = src->FLastMMousePosX;
  FLastMMousePosY = src->FLastMMousePosY;

  GrafBmp->Assign(*src->GrafBmp);
  // Not copied: the event handlers and the mouse trace. No repaint.
}

// ---------------------------------------------------------------------------
// Clear

void DEreVuv::Clear() {
  ClearCalibData();
  FCalib.StoreCalibModel(cmUndefined);
  FCalib.CalibData().MapFName.clear();
  FCalib.CalibData().Caption.clear();
  FNumMTrace = 0;
  FMapImgName.clear();
  FMapImgWidth = 0;
  FMapImgHeight = 0;
  Paint();
}

// ---------------------------------------------------------------------------
// View geometry

DEreVuv::TPoint DEreVuv::ControlToMapImage(const TPoint& APoint) const {
  return TPoint{SaturatedSum(RoundToPixelSaturated(APoint.X / FMagnify), FTopLeft.X),
                SaturatedSum(RoundToPixelSaturated(APoint.Y / FMagnify), FTopLeft.Y)};
}

DEreVuv::TPoint DEreVuv::MapImageToControl(const TPoint& APoint) const {
  // The differences are exact in double precision.
  const double dx = static_cast<double>(APoint.X) - static_cast<double>(FTopLeft.X);
  const double dy = static_cast<double>(APoint.Y) - static_cast<double>(FTopLeft.Y);
  return TPoint{RoundToPixelSaturated(dx * FMagnify), RoundToPixelSaturated(dy * FMagnify)};
}

void DEreVuv::PanMapToFillWindow() {
  const double a = FMapImgWidth - Width() / FMagnify;
  if (FTopLeft.X > a) FTopLeft.X = RoundToPixelSaturated(a);
  const double b = FMapImgHeight - Height() / FMagnify;
  if (FTopLeft.Y > b) FTopLeft.Y = RoundToPixelSaturated(b);
  FTopLeft.X = std::max(FTopLeft.X, 0);
  FTopLeft.Y = std::max(FTopLeft.Y, 0);
}

}  // namespace Zop_geomap
