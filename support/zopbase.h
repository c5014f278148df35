// Base services shared by every module: the base exception, the shared
// progress/cancel variables of long computations, and the small types and
// event types that the controls share.
//
// The frame style enumeration and the frame drawing live in
// support/drawing/drawframe.h, apart, since they need the graphics layer.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

namespace Zop_platform {
class TObject;  // root of the component classes (platform/core/object.h)
struct TPoint;  // integer point of the platform's graphics
}  // namespace Zop_platform

namespace Zop_zopbase {

using Zop_platform::TObject;

// Base of every exception the library raises; the module exceptions
// (EZOPGeoBasicsError, EZOPGeoDBError, EZOPGeoMapError) derive from it.
class EZOPError : public std::runtime_error {
 public:
  explicit EZOPError(const std::string& message) : std::runtime_error(message) {}
};

// ---------------------------------------------------------------------------
// Progress and cancelling of long computations (process-wide, used on the
// thread of the user interface only).
//
// A long computation increases ProcStat by one per step, then calls
// MathFeedBackProc(ProcStat) when a callback is installed (non-empty), then
// stops at once and reports failure when AbortMathProc is true. The callback
// may set AbortMathProc to cancel. Nobody resets these variables behind the
// caller's back: the caller clears AbortMathProc (and, if it wants a fresh
// count, ProcStat) before starting a computation.
using TMathFeedBackProc = std::function<void(int32_t procStat)>;

inline int32_t ProcStat = 0;
inline TMathFeedBackProc MathFeedBackProc;
inline bool AbortMathProc = false;

// ---------------------------------------------------------------------------
// Small shared types.

// A rectangle in real coordinates. For geographic rectangles the four values
// are, in this order, the western longitude, the northern latitude, the
// eastern longitude and the southern latitude.
struct TRectDouble {
  double Left = 0.0;
  double Top = 0.0;
  double Right = 0.0;
  double Bottom = 0.0;
};

// One point of a mouse trace: map-image pixel coordinates, a flag word and
// the pen colour ($00BBGGRR) of the segment that ends at the point.
struct TColoredPoint {
  double X = 0.0;
  double Y = 0.0;
  uint16_t Flags = 0;
  uint32_t Color = 0;
};

// Bits of TColoredPoint::Flags.
inline constexpr uint16_t cpEndOfStroke = 0x0001;  // the stroke ends at this point
inline constexpr uint16_t cpInverted = 0x0002;     // the segment ending here is drawn inverted
inline constexpr uint16_t cpInvalid = 0xFFFF;      // marks an invalid query result

// Zoom-window drag state.
enum TZoomState : uint8_t {
  zsIdle = 0,          // nothing in progress
  zsDraggingWindow = 1 // a zoom window is being dragged
};

// What a drag with the mouse does in a map view. Ordinals without a name do
// nothing in the map control.
enum TMouseActMode : uint8_t {
  maNone = 0,         // no mouse action
  maPan = 1,          // pan in both directions
  maPanHoriz = 2,     // pan horizontally only
  maPanVert = 3,      // pan vertically only
  maRubberBand = 5,   // rubber band (polyline)
  maZoomWindow = 7,   // zoom to a dragged window
  maZoomDrag = 9,     // zoom by dragging
  maSelectRect = 16,  // select a rectangle
  maMouseTrace = 17   // free-hand drawing
};

// State of the modal mouse box.
enum TMouseBoxState : uint8_t {
  mbsIdle = 0,      // not running
  mbsArmed = 1,     // waiting for the press
  mbsDragging = 2,  // the box is being dragged
  mbsFinished = 3   // the box is complete
};

// Vertical alignment of a text to its anchor point.
enum TVerticalAlignment : uint8_t { vaTop = 0, vaCenter = 1, vaBottom = 2 };

// Text layouts of an angle (see Zop_math1::DegreeToStr).
enum TDegreeFormat : uint8_t {
  dfDegrees = 0,               // 48.5°
  dfDegreesMinutes = 1,        // 48°30'
  dfDegreesMinutesSeconds = 2  // 48°30'00"
};

// Language of month names in date texts (see Zop_math1::ScanDateTime).
enum TLanguage : uint8_t { lgEnglish = 0, lgGerman = 1 };

// ---------------------------------------------------------------------------
// Event types; an event is "assigned" when the std::function is non-empty.

// A view was panned or zoomed interactively.
using TZoomPanEvent = std::function<void(TObject* Sender)>;

// A selection rectangle was completed. Kind 1: the doubles are longitude and
// latitude of the first corner, then of the second; kind 0: x and y map-image
// pixel coordinates of the first corner, then of the second.
using TSelectRectEvent =
    std::function<void(TObject* Sender, int32_t Kind, double A, double B, double C, double D)>;

// A rubber band begins, continues or ends at a point in map-image pixels.
using TOnRubberBandActionEvent = std::function<void(TObject* Sender, const Zop_platform::TPoint& Point)>;

// Progress of a long operation in percent.
using TOnPercentDoneEvent = std::function<void(TObject* Sender, int32_t Percent)>;

}  // namespace Zop_zopbase
