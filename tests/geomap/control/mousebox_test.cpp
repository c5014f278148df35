// The modal mouse box of the map control: it runs a nested loop over the
// application's messages and ends with the box, or with false when the box
// is aborted or can no longer be finished.
#include <array>
#include <deque>
#include <functional>
#include <stdexcept>

#include "mouse_driver.h"

using namespace map_test;
using Zop_platform::Application;
using namespace Zop_zopbase;

namespace {

class MouseBoxTest : public MapTest {
 protected:
  void TearDown() override {
    Application().OnIdle = nullptr;
    Application().ResetTerminated();
    MapTest::TearDown();
  }
};

using Corners = std::array<int32_t, 4>;
constexpr Corners kUntouched{-7, -7, -7, -7};

// Runs MouseBox on `m` with the messages posted beforehand; `corners` gets
// xLo, yLo, xHi, yHi.
bool RunBox(DEreVuv& m, Corners& corners) {
  corners = kUntouched;
  return m.MouseBox(corners[0], corners[1], corners[2], corners[3]);
}

TEST_F(MouseBoxTest, TheBoxIsDraggedInAnyModeAndGivenOrdered) {
  ProbeMap m;
  LoadPlainMap(m);
  m.SetTopLeft({100, 100});
  m.SetMouseAction(maPan);
  m.Paint();
  Picture before = Snapshot(m);
  auto& app = Application();
  app.PostMouseDown(&m, mbLeft, {ssLeft}, 300, 200);
  app.PostMouseMove(&m, {ssLeft}, 200, 150);
  app.PostMouseMove(&m, {ssLeft}, 100, 50);
  app.PostMouseUp(&m, mbLeft, {}, 100, 50);
  int movesSeen = 0;
  m.OnMouseMove = [&](TObject*, TShiftState, int32_t, int32_t) {
    ++movesSeen;
    EXPECT_EQ(m.MouseAction(), maNone);  // the box has the mouse to itself
    EXPECT_TRUE(Changed(m, before, 299, 170));  // its right edge is drawn
  };
  Corners c;
  EXPECT_TRUE(RunBox(m, c));
  EXPECT_EQ(c, (Corners{100, 50, 300, 200}));
  EXPECT_EQ(movesSeen, 2);
  EXPECT_EQ(m.TopLeft(), (Zop_platform::TPoint{100, 100}));  // no pan meanwhile
  EXPECT_EQ(m.MouseAction(), maPan);
  EXPECT_EQ(ChangedPixels(m, before), 0);  // the box is gone from the screen
  EXPECT_EQ(m.Mouse().BoxState(), mbsIdle);
}

TEST_F(MouseBoxTest, TheBoxEndsWithFalseWhenAbortedOrUnfinishable) {
  struct Case {
    const char* name;
    std::function<void(ProbeMap&)> post;
  };
  auto& app = Application();
  const Case cases[] = {
      {"right press", [&](ProbeMap& m) { app.PostMouseDown(&m, mbRight, {ssRight}, 10, 10); }},
      {"right release",
       [&](ProbeMap& m) {
         app.PostMouseDown(&m, mbLeft, {ssLeft}, 10, 10);
         app.PostMouseMove(&m, {ssLeft}, 40, 40);
         app.PostMouseUp(&m, mbRight, {}, 40, 40);
       }},
      {"MouseBoxAbort", [&](ProbeMap& m) { app.Post([&m] { m.MouseBoxAbort(); }); }},
      {"hidden", [&](ProbeMap& m) { app.Post([&m] { m.Hide(); }); }},
      {"disabled", [&](ProbeMap& m) { app.Post([&m] { m.SetEnabled(false); }); }},
      {"application terminates", [&](ProbeMap&) { app.Post([&app] { app.Terminate(); }); }},
      {"no input comes", [&](ProbeMap&) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProbeMap m;
    m.SetMouseAction(maZoomWindow);
    c.post(m);
    // Messages behind the ending one stay for the application's own loop.
    app.PostMouseDown(&m, mbLeft, {ssLeft}, 1, 1);
    Corners corners;
    EXPECT_FALSE(RunBox(m, corners));
    EXPECT_EQ(corners, kUntouched);
    EXPECT_EQ(m.MouseAction(), maZoomWindow);
    EXPECT_EQ(m.Mouse().BoxState(), mbsIdle);
    app.ClearMessages();
    app.ResetTerminated();
  }
}

TEST_F(MouseBoxTest, DestroyingTheControlEndsTheBox) {
  auto* m = new ProbeMap;
  auto& app = Application();
  app.PostMouseDown(m, mbLeft, {ssLeft}, 10, 10);
  app.PostMouseMove(m, {ssLeft}, 40, 40);
  app.Post([m] { delete m; });
  app.PostMouseUp(m, mbLeft, {}, 40, 40);
  Corners c;
  EXPECT_FALSE(RunBox(*m, c));  // touches nothing of the deleted control
  EXPECT_EQ(c, kUntouched);
}

TEST_F(MouseBoxTest, TheBoxWaitsForInputFromTheHost) {
  // A host hands over input when the queue runs dry (OnIdle); the box takes
  // each message as it comes and asks for more only when it has none.
  ProbeMap m;
  auto& app = Application();
  std::deque<std::function<void()>> input = {
      [&] { app.PostMouseDown(&m, mbLeft, {ssLeft}, 50, 60); },
      [&] { app.PostMouseMove(&m, {ssLeft}, 70, 20); },
      [&] { app.PostMouseUp(&m, mbLeft, {}, 70, 20); },
  };
  int idleCalls = 0;
  app.OnIdle = [&](TObject*, bool&) {
    ++idleCalls;
    if (input.empty()) return;
    input.front()();
    input.pop_front();
  };
  Corners c;
  EXPECT_TRUE(RunBox(m, c));
  EXPECT_EQ(c, (Corners{50, 20, 70, 60}));
  EXPECT_EQ(idleCalls, 3);
}

TEST_F(MouseBoxTest, AnExceptionFromAHandlerLeavesNoBoxBehind) {
  ProbeMap m;
  m.SetMouseAction(maPanVert);
  auto& app = Application();
  app.Post([] { throw std::runtime_error("handler failed"); });
  Corners c;
  EXPECT_THROW(RunBox(m, c), std::runtime_error);
  EXPECT_EQ(m.Mouse().BoxState(), mbsIdle);
  EXPECT_EQ(m.MouseAction(), maPanVert);
  app.PostMouseDown(&m, mbLeft, {ssLeft}, 5, 5);
  app.PostMouseUp(&m, mbLeft, {}, 6, 7);
  EXPECT_TRUE(RunBox(m, c));  // the next box runs
}

TEST_F(MouseBoxTest, OnlyOneBoxRunsAtATime) {
  ProbeMap m;
  auto& app = Application();
  bool innerResult = true;
  app.Post([&] {
    Corners inner;
    innerResult = RunBox(m, inner);
  });
  app.PostMouseDown(&m, mbLeft, {ssLeft}, 5, 5);
  app.PostMouseUp(&m, mbLeft, {}, 25, 35);
  Corners c;
  EXPECT_TRUE(RunBox(m, c));
  EXPECT_FALSE(innerResult);
  EXPECT_EQ(c, (Corners{5, 5, 25, 35}));
}

}  // namespace
