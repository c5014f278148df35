// Runs the mouse controller through a script of events over a view that
// moves as the control would move it, and writes what comes out as short
// lines of text, so that a table of cases reads as the gestures it tests.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "geomap/mouse/mousecontroller.h"

namespace mouse_test {

using namespace Zop_geomap;
using Zop_platform::TPoint;
using Zop_platform::TShiftState;

// Formats a point as "x,y" with no spaces; every description below is built from these pieces, and
// the tests' expected strings must match them exactly.
inline std::string Pt(TPoint p) { return std::to_string(p.X) + "," + std::to_string(p.Y); }

inline std::string Describe(const TMouseEffect& effect) {
  // std::visit calls the lambda with the alternative the effect holds; each if constexpr branch is
  // compiled only for its own type.
  return std::visit(
      [](const auto& e) -> std::string {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, TXorOutline>) {
          // Any shape other than line or box is written as "dotted".
          const char* shape = e.Shape == TXorOutline::xoLine ? "line " : e.Shape == TXorOutline::xoBox ? "box " : "dotted ";
          return shape + Pt(e.From) + " " + Pt(e.To);
        } else if constexpr (std::is_same_v<E, TViewChange>) {
          char mag[32];
          // %.6g drops trailing zeros, so magnification 1 prints as "1" and 1.25 as "1.25", which
          // is what the expected strings "x1" and "x1.25" need.
          std::snprintf(mag, sizeof mag, "%.6g", e.Magnify);
          return "view " + Pt(e.TopLeft) + " x" + mag;
        } else if constexpr (std::is_same_v<E, TZoomHistoryPush>) {
          return "history";
        } else if constexpr (std::is_same_v<E, TRubberBandNote>) {
          const char* kind = e.Kind == TRubberBandNote::rbBegin      ? "begin "
                             : e.Kind == TRubberBandNote::rbContinue ? "continue "
                                                                      : "end ";
          return kind + Pt(e.MapPoint);
        } else if constexpr (std::is_same_v<E, TSelectRectNote>) {
          return "select " + Pt(e.P1) + " " + Pt(e.P2);
        } else if constexpr (std::is_same_v<E, TTracePoint>) {
          return "trace " + Pt(e.Control);
        } else {
          // The remaining alternative is printed without any of its fields.
          return "stroke end";
        }
      },
      effect);
}

inline std::string Describe(const TGesture& gesture) {
  return std::visit(
      [](const auto& g) -> std::string {
        using G = std::decay_t<decltype(g)>;
        if constexpr (std::is_same_v<G, TIdleGesture>) {
          return "idle";
        } else if constexpr (std::is_same_v<G, TPanGesture>) {
          return "pan " + Pt(g.MouseAnchor) + " from " + Pt(g.TopLeftAnchor);
        } else if constexpr (std::is_same_v<G, TZoomWindowGesture>) {
          return "zoom window " + Pt(g.Anchor) + " " + Pt(g.Corner);
        } else if constexpr (std::is_same_v<G, TRubberBandGesture>) {
          return "band " + Pt(g.Anchor) + " " + Pt(g.End);
        } else if constexpr (std::is_same_v<G, TSelectionGesture>) {
          return "selection " + Pt(g.Anchor) + " " + Pt(g.Corner);
        } else if constexpr (std::is_same_v<G, TTraceGesture>) {
          return "trace";
        } else {
          // Indexed by the box state, so these names must follow the enumeration's order, and the
          // state must lie in 0..3.
          static const char* const states[] = {"aborted", "armed", "dragging", "finished"};
          return std::string("box ") + states[g.State] + " " + Pt(g.First) + " " + Pt(g.Corner) + " " + Pt(g.Last);
        }
      },
      gesture);
}

// One step of a script.
struct Step {
  // Press, Move and Release go to the controller along with the view; Mode changes only the view;
  // ArmBox, AbortBox and EndBox call the box methods directly.
  enum Kind { Press, Move, Release, Mode, ArmBox, AbortBox, EndBox } kind;
  TPoint at{};
  // Left is the default button; the shift set defaults to empty, which a Move reads as no button
  // held.
  Zop_platform::TMouseButton button = Zop_platform::mbLeft;
  TShiftState shift{};
  Zop_zopbase::TMouseActMode mode = Zop_zopbase::maNone;
};

// A left press reports ssLeft in its shift set unless the caller passes another set, as the tests
// do to add Ctrl or a double click.
inline Step Down(int32_t x, int32_t y, TShiftState s = {Zop_platform::ssLeft}) {
  return {Step::Press, {x, y}, Zop_platform::mbLeft, s};
}
inline Step RightDown(int32_t x, int32_t y) { return {Step::Press, {x, y}, Zop_platform::mbRight, {Zop_platform::ssRight}}; }
inline Step Drag(int32_t x, int32_t y) { return {Step::Move, {x, y}, Zop_platform::mbLeft, {Zop_platform::ssLeft}}; }
inline Step Hover(int32_t x, int32_t y) { return {Step::Move, {x, y}}; }
inline Step Up(int32_t x, int32_t y) { return {Step::Release, {x, y}}; }
inline Step RightUp(int32_t x, int32_t y) { return {Step::Release, {x, y}, Zop_platform::mbRight}; }
// The mode is stored only in the view; the controller sees it at the next press, move or release.
inline Step SetMode(Zop_zopbase::TMouseActMode m) { return {Step::Mode, {}, Zop_platform::mbLeft, {}, m}; }
inline Step Arm() { return {Step::ArmBox}; }
inline Step Abort() { return {Step::AbortBox}; }
inline Step EndBox() { return {Step::EndBox}; }

// What a script gave: every effect in order, and the position each move
// reported.
struct Outcome {
  std::vector<std::string> effects;
  std::vector<std::string> movesAt;
};

// Runs `steps` on `mouse` over `view`, applying each view change to the
// view as the control does.
inline Outcome RunScript(TMouseController& mouse, TMouseView& view, const std::vector<Step>& steps) {
  Outcome result;
  // View changes are applied as soon as they arrive, so the next event is handled against the
  // moved view, as a live control would handle it.
  const auto take = [&](const TMouseOutput& out) {
    for (const TMouseEffect& e : out) {
      result.effects.push_back(Describe(e));
      if (const auto* change = std::get_if<TViewChange>(&e)) {
        view.TopLeft = change->TopLeft;
        view.Magnify = change->Magnify;
      }
    }
  };
  for (const Step& s : steps) {
    switch (s.kind) {
      case Step::Press:
        take(mouse.Press(view, s.button, s.shift, s.at));
        break;
      case Step::Move: {
        const TMouseOutput out = mouse.Move(view, s.shift, s.at);
        take(out);
        // Only Move steps record a position, so movesAt holds one entry per move, in order.
        result.movesAt.push_back(Pt(out.At));
        break;
      }
      case Step::Release:
        take(mouse.Release(view, s.button, s.at));
        break;
      case Step::Mode:
        view.Mode = s.mode;
        break;
      case Step::ArmBox:
        mouse.ArmBox();
        break;
      case Step::AbortBox:
        mouse.AbortBox();
        break;
      case Step::EndBox:
        mouse.EndBox();
        break;
    }
  }
  return result;
}

}  // namespace mouse_test
