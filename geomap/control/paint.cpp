// Painting of the map control: the view is rendered into the off-screen
// bitmap AuxBmp, which then reaches the control's surface in one copy.
#include "geomap/control/erevuv.h"
#include "platform/graphics/canvas.h"
#include "support/drawing/drawframe.h"

namespace Zop_geomap {

using Zop_platform::TCanvas;

namespace {

// Where the empty-map message is written.
constexpr int32_t EmptyMsgLeft = 10;
constexpr int32_t EmptyMsgTop = 10;

// The light colour of the bevelled frame styles.
constexpr Zop_platform::TColor FrameLightColor = 0xC0C0C0;

}  // namespace

void DEreVuv::Paint() {
  if (FSuppressPaint) return;
  ConstructInternalMapImg();
  TCanvas& canvas = Canvas();
  canvas.SetCopyMode(Zop_platform::cmSrcCopy);
  const Zop_platform::TRect view = ClientRect();
  canvas.CopyRect(view, AuxBmp->Canvas(), view);
}

void DEreVuv::ConstructInternalMapImg() {
  // The buffer grows with the control and is never shrunk.
  if (AuxBmp->Height() < Height()) AuxBmp->SetHeight(Height());
  if (AuxBmp->Width() < Width()) AuxBmp->SetWidth(Width());

  TCanvas& canvas = AuxBmp->Canvas();
  canvas.Pen().SetStyle(Zop_platform::psSolid);
  canvas.Pen().SetMode(Zop_platform::pmCopy);

  const bool designing = ComponentState().Contains(Zop_platform::csDesigning);
  // The background: the whole view in the background colour.
  const auto fillBackground = [&] {
    canvas.Brush().SetColor(FStyle.FColorBakGnd);
    canvas.Pen().SetColor(FStyle.FColorBakGnd);
    canvas.Rectangle(0, 0, Width(), Height());
  };
  if (designing || FImage.Name().empty()) {
    fillBackground();
    canvas.Font().SetColor(FStyle.FFrameColor);
    canvas.TextOut(EmptyMsgLeft, EmptyMsgTop, FStyle.FEmptyMsg);
  } else if (Visible()) {
    fillBackground();
  }

  // The frame is drawn in every case, also round an empty or hidden view.
  Zop_zopbase::DrawFrame(canvas, FStyle.FFrameStyle, 0, 0, Width() - 1, Height() - 1, FStyle.FColWhiteLine,
                         FrameLightColor, FStyle.FColGrayLine, FStyle.FColBlackLine, 0x000000);
}

}  // namespace Zop_geomap
