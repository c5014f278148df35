// What one mouse event asks of the map control, in the order the control
// carries it out: outlines to draw, a new view, notifications.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <variant>

#include "platform/graphics/geometry.h"

namespace Zop_geomap {

// An outline on the control's surface with an exclusive-or white pen:
// drawn where nothing is, it shows; drawn again, it is gone. A box runs
// through both corners, whichever way round they are given.
struct TXorOutline {
  enum TShape : uint8_t { xoLine, xoBox, xoDottedBox };
  TShape Shape = xoLine;
  Zop_platform::TPoint From, To;
  friend bool operator==(const TXorOutline&, const TXorOutline&) = default;
};

// The view moves (map-image pixel at the top-left, magnification): the
// control paints and raises OnZoomPan.
struct TViewChange {
  Zop_platform::TPoint TopLeft;
  double Magnify = 1.0;
  friend bool operator==(const TViewChange&, const TViewChange&) = default;
};

// The current view goes onto the zoom history.
struct TZoomHistoryPush {
  friend bool operator==(const TZoomHistoryPush&, const TZoomHistoryPush&) = default;
};

// OnBeginRubberBand, OnContinueRubberBand or OnEndRubberBand at a map-image
// pixel.
struct TRubberBandNote {
  enum TKind : uint8_t { rbBegin, rbContinue, rbEnd };
  TKind Kind = rbBegin;
  Zop_platform::TPoint MapPoint;
  friend bool operator==(const TRubberBandNote&, const TRubberBandNote&) = default;
};

// A selection rectangle from map-image pixel P1 (the press) to P2 (the
// release): the control reports it through OnSelectRect.
struct TSelectRectNote {
  Zop_platform::TPoint P1, P2;
  friend bool operator==(const TSelectRectNote&, const TSelectRectNote&) = default;
};

// A point of the trace at a control pixel (within the control).
struct TTracePoint {
  Zop_platform::TPoint Control;
  friend bool operator==(const TTracePoint&, const TTracePoint&) = default;
};

// The stroke of the trace ends at its last point.
struct TTraceStrokeEnd {
  friend bool operator==(const TTraceStrokeEnd&, const TTraceStrokeEnd&) = default;
};

using TMouseEffect = std::variant<TXorOutline, TViewChange, TZoomHistoryPush, TRubberBandNote, TSelectRectNote,
                                  TTracePoint, TTraceStrokeEnd>;

// The effects of one event, in order (a handful at most, kept without
// allocating), and the position the control's own mouse event reports:
// the event's, or where a gesture held the mouse within the control.
class TMouseOutput {
 public:
  static constexpr size_t Capacity = 6;

  explicit TMouseOutput(Zop_platform::TPoint at) : At(at) {}

  void Add(const TMouseEffect& effect) {
    assert(FCount < Capacity);
    FEffects[FCount++] = effect;
  }
  const TMouseEffect* begin() const { return FEffects.data(); }
  const TMouseEffect* end() const { return FEffects.data() + FCount; }
  size_t size() const { return FCount; }
  bool empty() const { return FCount == 0; }

  Zop_platform::TPoint At;

 private:
  std::array<TMouseEffect, Capacity> FEffects{};
  size_t FCount = 0;
};

}  // namespace Zop_geomap
