// The mouse controller on its own: scripts of mouse events over a view
// (no control, no bitmap) and what comes out of them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gesture_script.h"

using namespace mouse_test;
using namespace Zop_zopbase;
using Zop_platform::ssCtrl;
using Zop_platform::ssDouble;
using Zop_platform::ssLeft;

namespace {

// A 500 x 400 control over a 1000 x 800 image.
TMouseView View(TMouseActMode mode, TPoint topLeft = {0, 0}, double mag = 1.0, bool confine = true) {
  // The fields are, in order: top-left, magnification, control width and height, image width and
  // height, whether panning is confined to the image, and the mode.
  return TMouseView{topLeft, mag, 500, 400, 1000, 800, confine, mode};
}

// One script with its expected effects in order; band, selection and press positions inside the
// effects are in map-image pixels. For example, the band press at 11,11 over top-left 100,50 at
// magnification 2 gives 100+5.5 and 50+5.5, rounded to 106,56, while outlines stay in control
// pixels.
struct ScriptCase {
  const char* name;
  TMouseView view;
  std::vector<Step> steps;
  std::vector<std::string> effects;
  // The gesture the controller holds, as described, once every step has run.
  std::string gesture;  // at the end
};

// In drag zoom, moving up 100 pixels from 250,300 gives magnification 1.25, and the image point
// under the view's centre, 350,300, stays there: 350-250/1.25 = 150 and 300-200/1.25 = 140. The
// zoom window from 110,60 to 10,10 is 100 by 50, so it fits the 500 by 400 control at 5, the
// smaller of 500/100 and 400/50; centring its middle, 60,35, gives 60-50 = 10 and 35-40 = -5.
TEST(MouseControllerTest, GesturesGiveTheirEffectsInOrder) {
  // In the first pan, the move to 80,90 is 20,10 short of the anchor 100,100, so the view goes to
  // 220,210; the move to 60,70 is again measured from the anchor and gives 240,230. At
  // magnification 2 the same moves shift half as far, to 210,205. With confinement, a 1000 by 800
  // image under a 500 by 400 control allows a top-left from 0,0 to 500,400, so the drag of 390,380
  // from 400,300 would reach 10,-80 and is held to 10,0.
  const ScriptCase cases[] = {
      {"pan: the first move anchors, the others move the view against the mouse",
       View(maPan, {200, 200}, 1.0, false),
       {Down(100, 100), Drag(100, 100), Drag(80, 90), Drag(60, 70), Up(60, 70)},
       {"view 220,210 x1", "view 240,230 x1", "history"},
       "pan 100,100 from 200,200"},
      {"pan across only", View(maPanHoriz, {200, 200}, 1.0, false),
       {Down(100, 100), Drag(100, 100), Drag(80, 90), Drag(60, 70), Up(60, 70)},
       {"view 220,200 x1", "view 240,200 x1", "history"},
       "pan 100,100 from 200,200"},
      {"pan up and down only", View(maPanVert, {200, 200}, 1.0, false),
       {Down(100, 100), Drag(100, 100), Drag(60, 70), Up(60, 70)},
       {"view 200,230 x1", "history"},
       "pan 100,100 from 200,200"},
      {"pan at magnification 2 moves half as many image pixels", View(maPan, {200, 200}, 2.0, false),
       {Down(100, 100), Drag(100, 100), Drag(80, 90), Drag(60, 70)},
       {"view 210,205 x2", "view 220,215 x2"},
       "pan 100,100 from 200,200"},
      {"pan confined to the image", View(maPan, {400, 300}),
       {Down(10, 10), Drag(10, 10), Drag(400, 390), Up(400, 390)},
       {"view 10,0 x1", "history"},
       "pan 10,10 from 400,300"},
      {"moves beyond the control do not pan; its edge does", View(maPan, {100, 100}),
       {Down(50, 50), Drag(50, 50), Drag(600, 50), Drag(500, 400)},
       {"view 0,0 x1"},
       "pan 50,50 from 100,100"},
      {"a move without the button ends a drag, and so does a press", View(maPan, {200, 200}, 1.0, false),
       {Down(100, 100), Drag(100, 100), Hover(90, 100), Drag(90, 100), Drag(80, 100), Down(80, 100)},
       {"view 210,200 x1"},
       "idle"},
      {"a release of any button in a drag mode stores the view", View(maPanVert),
       {RightUp(5, 5), Up(5, 5)},
       {"history", "history"},
       "idle"},
      {"drag zoom scales about the centre of the view", View(maZoomDrag, {100, 100}),
       {Down(250, 300), Drag(250, 300), Drag(250, 200), Up(250, 200)},
       {"view 150,140 x1.25", "history"},
       "pan 250,300 from 100,100"},
      {"zoom window from the far corner", View(maZoomWindow),
       {Down(110, 60), Drag(60, 60), Drag(10, 10), Up(10, 10)},
       {"box 110,60 110,60", "box 110,60 60,60", "box 110,60 60,60", "box 110,60 10,10", "box 110,60 10,10",
        "view 10,-5 x5"},
       "idle"},
      {"zoom window outlines stay within the control", View(maZoomWindow),
       {Down(100, 100), Drag(700, -5)},
       {"box 100,100 100,100", "box 100,100 500,0"},
       "zoom window 100,100 500,0"},
      {"a click in zoom window mode does not zoom", View(maZoomWindow),
       {Down(100, 100), Up(100, 100)},
       {"box 100,100 100,100"},
       "idle"},
      {"the right release cancels the zoom window", View(maZoomWindow),
       {Down(100, 100), Drag(200, 150), RightUp(200, 150)},
       {"box 100,100 100,100", "box 100,100 200,150", "box 100,100 200,150"},
       "idle"},
      {"a zoom window begins only inside the control", View(maZoomWindow),
       {Down(600, 10), Drag(620, 30), Up(620, 30)},
       {},
       "idle"},
      {"rubber band: begin, follow, continue, end", View(maRubberBand, {100, 50}, 2.0),
       {Down(11, 11), Hover(31, 11), Down(31, 11, {ssLeft, ssCtrl}), Hover(31, 41), Down(31, 41)},
       {"begin 106,56", "line 11,11 11,11", "line 11,11 31,11", "continue 116,56", "line 31,11 31,11",
        "line 31,11 31,41", "line 31,11 31,41", "end 116,70"},
       "idle"},
      {"the right button leaves the band alone; Ctrl without a band begins one", View(maRubberBand),
       {RightDown(10, 10), Down(10, 10, {ssLeft, ssCtrl})},
       {"begin 10,10"},
       "band 10,10 10,10"},
      {"the second press of a double click ends the band", View(maRubberBand),
       {Down(10, 10), Down(10, 10, {ssLeft, ssDouble})},
       {"begin 10,10", "line 10,10 10,10", "end 10,10"},
       "idle"},
      {"a band outlives a change of mode", View(maRubberBand),
       {Down(10, 10), SetMode(maPan), Hover(20, 20), SetMode(maRubberBand), Down(30, 30)},
       {"begin 10,10", "line 10,10 10,10", "end 30,30"},
       "idle"},
      {"a gesture begun in another mode takes the place of a band left over", View(maRubberBand),
       {Down(10, 10), SetMode(maSelectRect), Down(20, 20), Up(20, 20), SetMode(maRubberBand), Down(30, 30)},
       {"begin 10,10", "begin 20,20", "dotted 20,20 20,20", "select 20,20 20,20", "begin 30,30"},
       "band 30,30 30,30"},
      {"selection: a dotted rectangle, reported in map-image pixels", View(maSelectRect, {100, 50}, 2.0),
       {Down(300, 200), Drag(200, 110), Hover(120, 120), Up(100, 20)},
       {"begin 250,150", "dotted 300,200 300,200", "dotted 300,200 200,110", "dotted 300,200 200,110",
        "select 250,150 150,60"},
       "idle"},
      {"a release without a press selects nothing", View(maSelectRect), {Up(50, 50)}, {}, "idle"},
      {"trace: points within the control, strokes ended by press and release", View(maMouseTrace),
       {Hover(5, 5), Down(10, 10), Drag(20, 10), Drag(-20, 900), Up(-20, 900)},
       {"stroke end", "trace 20,10", "trace 0,400", "stroke end"},
       "idle"},
      {"no trace while a zoom window left over from mode 7 is dragged", View(maZoomWindow),
       {Down(10, 10), SetMode(maMouseTrace), Drag(20, 20)},
       {},
       "zoom window 10,10 10,10"},
      {"mouse box: press, drag held within the control, release", View(maNone),
       {Arm(), Down(300, 200), Drag(600, -5), Up(100, 50)},
       {"box 300,200 300,200", "box 300,200 500,1", "box 300,200 500,1"},
       "box finished 300,200 500,1 100,50"},
      {"the right press aborts an armed box", View(maNone), {Arm(), RightDown(5, 5), Drag(9, 9)}, {},
       "box aborted 0,0 0,0 0,0"},
      {"the right release aborts a dragged box", View(maNone),
       {Arm(), Down(5, 5), RightUp(9, 9)},
       {"box 5,5 5,5"},
       "box aborted 5,5 5,5 0,0"},
      {"a band goes on after a box", View(maRubberBand),
       {Down(10, 10), Arm(), SetMode(maNone), Down(20, 20), Up(30, 30), EndBox(), SetMode(maRubberBand),
        Down(40, 40)},
       {"begin 10,10", "box 20,20 20,20", "line 10,10 10,10", "end 40,40"},
       "idle"},
      {"aborting and ending a box gives the idle mouse back", View(maNone), {Arm(), Abort(), EndBox()}, {},
       "idle"},
  };
  // Each case gets a fresh controller and its own copy of the view, so no state carries from one
  // case to the next.
  for (const ScriptCase& c : cases) {
    SCOPED_TRACE(c.name);
    TMouseController mouse;
    TMouseView view = c.view;
    const Outcome out = RunScript(mouse, view, c.steps);
    EXPECT_EQ(out.effects, c.effects);
    EXPECT_EQ(Describe(mouse.Gesture()), c.gesture);
  }
}

// Each move reports a position in control pixels, which the gesture may hold within the control:
// pan passes it through; the zoom window and a held selection hold it to 0..size; an armed box
// passes it through; and a dragged box holds it to 1..size, so -40,900 becomes 0,400.
TEST(MouseControllerTest, MovesReportThePositionAGestureHoldsWithinTheControl) {
  struct Case {
    const char* name;
    TMouseView view;
    std::vector<Step> steps;
    std::vector<std::string> movesAt;
  };
  const Case cases[] = {
      {"pan: as given", View(maPan), {Down(1, 1), Drag(-40, 900), Drag(600, 5)}, {"-40,900", "600,5"}},
      {"zoom window: within 0..size", View(maZoomWindow), {Down(1, 1), Drag(-40, 900)}, {"0,400"}},
      {"selection: only while the button is held", View(maSelectRect),
       {Down(1, 1), Drag(-40, 900), Hover(-40, 900)},
       {"0,400", "-40,900"}},
      {"trace", View(maMouseTrace), {Drag(600, -1)}, {"500,0"}},
      {"box: within 1..size", View(maNone), {Arm(), Down(1, 1), Drag(0, 0), Drag(900, 900)}, {"1,1", "500,400"}},
      {"armed box: as given", View(maNone), {Arm(), Hover(0, 0)}, {"0,0"}},
  };
  // A fresh controller and view for every case, as in the test above.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMouseController mouse;
    TMouseView view = c.view;
    EXPECT_EQ(RunScript(mouse, view, c.steps).movesAt, c.movesAt);
  }
}

TEST(MouseControllerTest, PressesAndMovesAreKeptInMapImagePixels) {
  TMouseController mouse;
  TMouseView view = View(maNone, {100, 50}, 2.0);
  // Positions become map-image pixels as top-left plus control position over magnification, with
  // halves rounding to the even neighbour: 11 over 2 is 5.5, giving 106 and 56.
  RunScript(mouse, view, {Down(11, 11), Hover(9, 13)});
  EXPECT_EQ(mouse.LastClick(), (TPoint{106, 56}));  // 5.5 rounds to 6
  EXPECT_EQ(mouse.LastMouse(), (TPoint{104, 56}));  // 4.5 to 4, 6.5 to 6
  // The box takes the press, the position is kept all the same.
  RunScript(mouse, view, {Arm(), Down(21, 21), Drag(900, 900)});
  // The box press at 21,21 gives 110.5 and 60.5, which round to 110 and 60; the drag to 900,900 is
  // kept unheld as 550,500, even though the box holds its own corner within the control.
  EXPECT_EQ(mouse.LastClick(), (TPoint{110, 60}));
  EXPECT_EQ(mouse.LastMouse(), (TPoint{550, 500}));
}

// Arming a box over a zoom window leaves the zoom state dragging, and ending the box gives the
// zoom window gesture back, so the next release finishes it and returns the state to idle.
TEST(MouseControllerTest, TheZoomStateFollowsTheZoomWindowAlsoBeneathABox) {
  TMouseController mouse;
  TMouseView view = View(maZoomWindow);
  EXPECT_EQ(mouse.ZoomState(), zsIdle);
  RunScript(mouse, view, {Down(10, 10)});
  EXPECT_EQ(mouse.ZoomState(), zsDraggingWindow);
  mouse.ArmBox();
  EXPECT_EQ(mouse.BoxState(), mbsArmed);
  EXPECT_EQ(mouse.ZoomState(), zsDraggingWindow);
  mouse.EndBox();
  EXPECT_EQ(mouse.BoxState(), mbsIdle);
  EXPECT_EQ(Describe(mouse.Gesture()), "zoom window 10,10 10,10");
  RunScript(mouse, view, {Up(10, 10)});
  EXPECT_EQ(mouse.ZoomState(), zsIdle);
}

// After the abort the gesture is still an aborted box over the band, so arming again re-arms it
// with the band kept beneath; one EndBox returns the band, and a second, with no box left, changes
// nothing.
TEST(MouseControllerTest, ArmingARunningBoxKeepsTheGestureBeneathIt) {
  TMouseController mouse;
  TMouseView view = View(maRubberBand);
  RunScript(mouse, view, {Down(10, 10), Arm(), Abort(), Arm()});
  EXPECT_EQ(mouse.BoxState(), mbsArmed);
  mouse.EndBox();
  EXPECT_EQ(Describe(mouse.Gesture()), "band 10,10 10,10");
  mouse.EndBox();  // no box: nothing
  EXPECT_EQ(Describe(mouse.Gesture()), "band 10,10 10,10");
}

// The controller is copied by value and compares equal; both then give the same effects for the
// same release and still compare equal afterwards, so the copy carries the whole mid-selection
// state.
TEST(MouseControllerTest, ACopyGoesOnWhereTheOriginalWas) {
  TMouseController mouse;
  TMouseView view = View(maSelectRect);
  RunScript(mouse, view, {Down(30, 40), Drag(50, 60)});
  TMouseController copy = mouse;
  EXPECT_EQ(copy, mouse);
  TMouseView copyView = view;
  EXPECT_EQ(RunScript(copy, copyView, {Up(70, 80)}).effects, RunScript(mouse, view, {Up(70, 80)}).effects);
  EXPECT_EQ(copy, mouse);
}

}  // namespace
