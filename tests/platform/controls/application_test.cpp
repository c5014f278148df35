/*
 * Exercises the shared message queue behind Application(). Mouse, click, paint and callback
 * messages are posted, held until ProcessMessages, HandleMessage or Run drains them, and then
 * delivered to the control's handlers in posting order. Probe records each delivery as a string,
 * so every test compares one log against the exact expected sequence. The tests cover nested and
 * one-at-a-time pumping, the idle and host-wait hooks, messages for destroyed, hidden or disabled
 * controls, merged paint requests, exceptions and termination. The queue and hooks outlive each
 * test, so the fixture empties the queue before and after each one and unhooks the callbacks.
 */
#include "platform/controls/application.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/controls/control.h"

using namespace Zop_platform;

namespace {

// A control that logs what reaches it: the overridden handlers and, through
// the base handlers, the events.
class Probe : public TCustomControl {
 public:
  // The 100 x 80 bounds fix where synthesized clicks land: PostClick and PostDblClick press at the
  // centre, which is why the expected logs show 50,40.
  explicit Probe(std::vector<std::string>& log, TComponent* owner = nullptr) : TCustomControl(owner), FLog(log) {
    SetBounds(0, 0, 100, 80);
    OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int32_t x, int32_t y) {
      // The sender handed to a handler must be the control itself.
      EXPECT_EQ(s, this);
      FLog.push_back("down " + Describe(b, sh, x, y));
    };
    OnMouseMove = [this](TObject*, TShiftState sh, int32_t x, int32_t y) {
      // Only ssLeft adds a suffix, so a move with {ssRight} logs just its coordinates, as in "move
      // 7,8".
      FLog.push_back("move " + std::to_string(x) + "," + std::to_string(y) + (sh.Contains(ssLeft) ? " L" : ""));
    };
    OnMouseUp = [this](TObject*, TMouseButton b, TShiftState sh, int32_t x, int32_t y) {
      FLog.push_back("up " + Describe(b, sh, x, y));
    };
    OnClick = [this](TObject*) { FLog.push_back("click"); };
    OnDblClick = [this](TObject*) { FLog.push_back("dblclick"); };
  }
  // Counts real paints, so tests can tell how many queued invalidations were merged into one.
  void Paint() override {
    ++Paints;
    TCustomControl::Paint();
  }
  int Paints = 0;

 private:
  // Builds the shared part of down and up entries. For example, mbRight with {ssRight, ssCtrl} at
  // 5,6 gives "R 5,6 ctrl", because ssRight itself adds nothing.
  static std::string Describe(TMouseButton b, TShiftState sh, int32_t x, int32_t y) {
    std::string s = b == mbLeft ? "L" : b == mbRight ? "R" : "M";
    s += " " + std::to_string(x) + "," + std::to_string(y);
    if (sh.Contains(ssDouble)) s += " dbl";
    if (sh.Contains(ssCtrl)) s += " ctrl";
    return s;
  }
  // Held by reference, so the vector must outlive the Probe; the fixture's log does.
  std::vector<std::string>& FLog;
};

class ApplicationTest : public ::testing::Test {
 protected:
  // Empties the queue so that paints or input left by an earlier test cannot reach this test's
  // controls.
  void SetUp() override { Application().ClearMessages(); }
  void TearDown() override {
    Application().ClearMessages();
    // The hooks capture a test's locals by reference. If they were left set, a later idle or wait
    // would call into destroyed variables.
    Application().OnIdle = nullptr;
    Application().OnWaitForHostEvents = nullptr;
  }
  std::vector<std::string> log;
};

}  // namespace

TEST_F(ApplicationTest, PostedMouseEventsReachTheHandlersInOrder) {
  Probe p(log);
  Application().PostMouseDown(&p, mbRight, {ssRight, ssCtrl}, 5, 6);
  Application().PostMouseMove(&p, {ssRight}, 7, 8);
  Application().PostMouseUp(&p, mbRight, {}, 9, 10);
  EXPECT_TRUE(log.empty()) << "nothing is delivered before the loop runs";
  Application().ProcessMessages();
  EXPECT_EQ(log, (std::vector<std::string>{"down R 5,6 ctrl", "move 7,8", "up R 9,10"}));
  EXPECT_EQ(Application().PendingMessages(), 0u);
}

TEST_F(ApplicationTest, LeftPressAndReleaseInsideMakeAClickBeforeMouseUp) {
  Probe p(log);
  // PostClick expands into down, click and up at the control's centre. The click is raised before
  // OnMouseUp, and only for a left release inside the 100 x 80 bounds. The release at 150,10 and
  // the right-button pair therefore give no click.
  Application().PostClick(&p);
  Application().PostMouseDown(&p, mbLeft, {ssLeft}, 10, 10);
  Application().PostMouseUp(&p, mbLeft, {}, 150, 10);  // released outside: no click
  Application().PostMouseDown(&p, mbRight, {ssRight}, 10, 10);
  Application().PostMouseUp(&p, mbRight, {}, 10, 10);  // right button: no click
  Application().ProcessMessages();
  EXPECT_EQ(log, (std::vector<std::string>{"down L 50,40", "click", "up L 50,40", "down L 10,10", "up L 150,10",
                                           "down R 10,10", "up R 10,10"}));
}

TEST_F(ApplicationTest, DoubleClickSequence) {
  Probe p(log);
  // A double click replays a full first click, then OnDblClick, then a second press carrying
  // ssDouble, with no second click.
  Application().PostDblClick(&p);
  Application().ProcessMessages();
  EXPECT_EQ(log, (std::vector<std::string>{"down L 50,40", "click", "up L 50,40", "dblclick", "down L 50,40 dbl",
                                           "up L 50,40"}));
}

// The nested ProcessMessages delivers the presses at 2 and 3 while depth is 1. When it returns,
// the outer loop finds them consumed, so each press is logged once.
TEST_F(ApplicationTest, NestedLoopDeliversLaterMessagesOnce) {
  Probe p(log);
  int depth = 0;
  p.OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int32_t x, int32_t) {
    log.push_back("down " + std::to_string(x) + " at depth " + std::to_string(depth));
    if (x == 1) {
      ++depth;
      Application().ProcessMessages();  // a modal wait inside the handler
      --depth;
      log.push_back("nested loop done");
    }
  };
  Application().PostMouseDown(&p, mbMiddle, {ssMiddle}, 1, 0);
  Application().PostMouseDown(&p, mbMiddle, {ssMiddle}, 2, 0);
  Application().PostMouseDown(&p, mbMiddle, {ssMiddle}, 3, 0);
  Application().ProcessMessages();
  EXPECT_EQ(log, (std::vector<std::string>{"down 1 at depth 0", "down 2 at depth 1", "down 3 at depth 1",
                                           "nested loop done"}));
}

TEST_F(ApplicationTest, ModalWaitWithHandleMessageEndsWhenItsConditionHolds) {
  // The pattern of a modal mouse box: pump one message at a time until the
  // release arrives, leaving later input to the outer loop.
  Probe p(log);
  bool released = false, waited = false;
  p.OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int32_t, int32_t) {
    released = true;
    log.push_back("released");
  };
  // The right release at 2,2 also sets released, because this handler ignores the button; that
  // release is what ends the inner pump.
  p.OnDblClick = [&](TObject*) {
    while (!released)
      if (!Application().HandleMessage()) break;
    waited = true;
    log.push_back("box done");
  };
  p.OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int32_t x, int32_t) { log.push_back("down " + std::to_string(x)); };
  // A press with ssDouble raises OnDblClick before OnMouseDown. The box therefore runs first, and
  // "down 1" is logged only after the inner HandleMessage calls have delivered down 2 and the
  // release.
  Application().PostMouseDown(&p, mbLeft, {ssLeft, ssDouble}, 1, 1);  // starts the wait
  Application().PostMouseDown(&p, mbRight, {ssRight}, 2, 2);
  Application().PostMouseUp(&p, mbRight, {}, 2, 2);
  Application().PostMouseDown(&p, mbRight, {ssRight}, 3, 3);  // after the box
  // One outer HandleMessage is enough, because the first message it delivers carries the whole
  // modal wait.
  ASSERT_TRUE(Application().HandleMessage());
  EXPECT_TRUE(waited);
  EXPECT_EQ(log, (std::vector<std::string>{"down 2", "released", "box done", "down 1"}));
  Application().ProcessMessages();
  EXPECT_EQ(log.back(), "down 3");
}

TEST_F(ApplicationTest, HandleMessageReportsNoInputAndAsksTheIdleHook) {
  Probe p(log);
  Application().ProcessMessages();  // its first paint
  // With the queue empty and no hooks set, HandleMessage reports false.
  EXPECT_FALSE(Application().HandleMessage());
  int idles = 0;
  // HandleMessage asks OnIdle when it finds nothing queued. The first call posts a move, which the
  // same HandleMessage then delivers, so it reports true. The second call posts nothing, so it
  // reports false, and idles ends at 2.
  Application().OnIdle = [&](TObject*, bool&) {
    if (++idles == 1) Application().PostMouseMove(&p, {}, 4, 4);
  };
  EXPECT_TRUE(Application().HandleMessage());
  EXPECT_EQ(log, (std::vector<std::string>{"move 4,4"}));
  EXPECT_FALSE(Application().HandleMessage());
  EXPECT_EQ(idles, 2);
}

TEST_F(ApplicationTest, AModalWaitPumpsTheHostUntilItsInputComesOrTheHostCloses) {
  // A window system's events arrive in batches, some of them posting
  // nothing (a repaint): the wait goes on while the host lives.
  Probe p(log);
  Application().ProcessMessages();
  int waits = 0;
  bool open = true;
  // Trace of the calls. Call 1 posts nothing but returns true. Call 2 posts two moves, and the
  // first is delivered. The next HandleMessage delivers the second move without calling the hook.
  // Call 3 again returns true with nothing posted. Call 4 returns false, which makes HandleMessage
  // report false.
  Application().OnWaitForHostEvents = [&] {
    ++waits;
    if (waits == 2) {
      Application().PostMouseMove(&p, {}, 1, 1);
      Application().PostMouseMove(&p, {}, 2, 2);
    }
    if (waits == 4) open = false;
    return open;
  };
  EXPECT_TRUE(Application().HandleMessage()) << "a batch without input is still work done";
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(Application().HandleMessage());
  EXPECT_EQ(log, (std::vector<std::string>{"move 1,1"}));
  EXPECT_TRUE(Application().HandleMessage()) << "what came in one batch is delivered without waiting again";
  EXPECT_EQ(waits, 2);
  EXPECT_TRUE(Application().HandleMessage());
  EXPECT_FALSE(Application().HandleMessage()) << "a closing host ends the wait";
  EXPECT_EQ(waits, 4);
}

TEST_F(ApplicationTest, WithoutAHostHookHandleMessageNeverWaits) {
  Probe p(log);
  Application().ProcessMessages();
  int idles = 0;
  Application().OnIdle = [&](TObject*, bool&) { ++idles; };
  // Without OnWaitForHostEvents, an empty queue costs one idle call and an immediate false.
  EXPECT_FALSE(Application().HandleMessage());
  EXPECT_EQ(idles, 1);
}

TEST_F(ApplicationTest, MessagesForADestroyedControlAreDropped) {
  auto* doomed = new Probe(log);
  Probe survivor(log);
  bool called = false;
  Application().PostMouseDown(doomed, mbLeft, {ssLeft}, 1, 1);
  // Post with a control ties the callback to that control, so it is discarded along with the
  // control's other messages, including the Invalidate paint.
  Application().Post(doomed, [&] { called = true; });
  doomed->Invalidate();
  Application().PostMouseMove(&survivor, {}, 2, 2);
  delete doomed;
  Application().ProcessMessages();
  EXPECT_FALSE(called);
  EXPECT_EQ(log, (std::vector<std::string>{"move 2,2"}));
}

TEST_F(ApplicationTest, AHandlerMayDestroyItsOwnControl) {
  auto* p = new Probe(log);
  p->OnClick = [&](TObject* sender) {
    log.push_back("click deletes");
    // Deleting the sender inside OnClick drops the rest of its synthesized click (the up at 50,40)
    // and the later move, so the log ends with the deletion.
    delete static_cast<Probe*>(sender);
  };
  Application().PostClick(p);
  Application().PostMouseMove(p, {}, 1, 1);
  Application().ProcessMessages();
  EXPECT_EQ(log, (std::vector<std::string>{"down L 50,40", "click deletes"}));
}

TEST_F(ApplicationTest, HiddenOrDisabledControlsGetNoMouseInput) {
  TCustomControl parent(nullptr);
  Probe p(log);
  p.SetParent(&parent);
  parent.SetEnabled(false);
  // While the parent is disabled or hidden, the move is dropped, not kept: after the parent is
  // restored, only the third move appears.
  Application().PostMouseMove(&p, {}, 1, 1);
  Application().ProcessMessages();
  parent.SetEnabled(true);
  parent.SetVisible(false);
  Application().PostMouseMove(&p, {}, 2, 2);
  Application().ProcessMessages();
  parent.SetVisible(true);
  Application().PostMouseMove(&p, {}, 3, 3);
  Application().ProcessMessages();
  EXPECT_EQ(log, (std::vector<std::string>{"move 3,3"}));
}

TEST_F(ApplicationTest, PaintRequestsMergeAndRunAfterInput) {
  Probe p(log);
  Application().ProcessMessages();
  p.Paints = 0;
  p.OnMouseMove = [&](TObject*, TShiftState, int32_t, int32_t) {
    log.push_back(p.Paints == 0 ? "move before paint" : "move after paint");
  };
  // Three invalidations, two before the queued move and one after it, produce a single paint. That
  // paint runs after the move, as the "move before paint" entry shows.
  p.Invalidate();
  p.Invalidate();
  Application().PostMouseMove(&p, {}, 1, 1);
  p.Invalidate();
  Application().ProcessMessages();
  EXPECT_EQ(p.Paints, 1);
  EXPECT_EQ(log, (std::vector<std::string>{"move before paint"}));
  p.Invalidate();
  p.Update();  // paints at once
  EXPECT_EQ(p.Paints, 2);
  // Update also consumes the pending paint request, leaving nothing queued.
  EXPECT_EQ(Application().PendingMessages(), 0u);
}

TEST_F(ApplicationTest, AnExceptionReachesTheCallerAndLaterMessagesStayQueued) {
  Probe p(log);
  Application().Post([] { throw std::runtime_error("handler failed"); });
  Application().PostMouseMove(&p, {}, 5, 5);
  // The throwing callback's exception leaves ProcessMessages, and the move behind it is neither
  // delivered nor lost.
  EXPECT_THROW(Application().ProcessMessages(), std::runtime_error);
  EXPECT_TRUE(log.empty());
  Application().ProcessMessages();
  EXPECT_EQ(log, (std::vector<std::string>{"move 5,5"}));
}

TEST_F(ApplicationTest, RunStopsWhenTerminated) {
  Probe p(log);
  Application().PostMouseMove(&p, {}, 1, 1);
  // Run stops after the message that calls Terminate, leaving the second move queued.
  Application().Post([] { Application().Terminate(); });
  Application().PostMouseMove(&p, {}, 2, 2);
  Application().Run();
  EXPECT_TRUE(Application().Terminated());
  EXPECT_EQ(log, (std::vector<std::string>{"move 1,1"}));
  // Terminated stays set after Run returns; clearing it lets the next Run deliver the queued move.
  Application().ResetTerminated();
  Application().Run();  // nothing left to do after the last message
  EXPECT_EQ(log.back(), "move 2,2");
}
