// The map control's drag-and-drop faces and its popup menu, driven through
// the message loop: a map in automatic drag mode is dragged instead of
// panned, a map takes drops where its OnDragOver says so (and can tell the
// position of the drop), and a context-menu request pops its menu up.
#include <string>
#include <vector>

#include "mouse_driver.h"
#include "platform/controls/cursors.h"
#include "platform/controls/menus.h"

using namespace map_test;

namespace {

class MapDragDropTest : public MapTest {
 protected:
  void TearDown() override {
    MapTest::TearDown();
    Zop_platform::Screen().SetCursor(Zop_platform::crDefault);
  }
};

// Two maps side by side in one window: the left one at (0, 0), the right
// one at (500, 0), each 500 x 400.
struct TwoMaps {
  Zop_platform::TCustomControl window{nullptr};
  ProbeMap left, right;
  std::vector<std::string> log;
  TwoMaps() {
    window.SetBounds(0, 0, 1000, 400);
    left.SetParent(&window);
    right.SetParent(&window);
    right.SetLeft(500);
    for (ProbeMap* m : {&left, &right}) {
      LoadPlainMap(*m);
      Calibrate(*m);
    }
  }
};

TEST_F(MapDragDropTest, AnAutomaticDragMovesTheMapItselfInsteadOfPanning) {
  TwoMaps t;
  t.left.SetDragMode(Zop_platform::dmAutomatic);
  t.left.SetDragCursor(Zop_platform::crMultiDrag);
  t.left.SetTopLeft({100, 100});
  t.left.OnStartDrag = [&](Zop_platform::TObject*, Zop_platform::TDragObject*&) { t.log.push_back("start"); };
  t.left.OnEndDrag = [&](Zop_platform::TObject*, Zop_platform::TObject* target, int32_t x, int32_t y) {
    t.log.push_back(std::string("end ") + (target == &t.right ? "right " : "none ") + std::to_string(x) + "," +
                    std::to_string(y));
  };
  // The right map takes what comes, and tells where on its image.
  t.right.OnDragOver = [&](Zop_platform::TObject*, Zop_platform::TObject* source, int32_t, int32_t,
                           Zop_platform::TDragState, bool& accept) { accept = source == &t.left; };
  t.right.OnDragDrop = [&](Zop_platform::TObject*, Zop_platform::TObject*, int32_t x, int32_t y) {
    bool valid = false;
    const Zop_platform::TPoint p = t.right.ControlToMapImage({x, y});
    t.log.push_back("drop at latitude " + std::to_string(t.right.CalcLatitude(p, valid)));
  };
  Down(t.left, 50, 50);
  EXPECT_TRUE(t.left.Dragging());
  Move(t.left, 300, 50);
  EXPECT_EQ(Zop_platform::Screen().Cursor(), Zop_platform::crNoDrop);
  Move(t.left, 700, 150);
  EXPECT_EQ(Zop_platform::Screen().Cursor(), Zop_platform::crMultiDrag);
  Up(t.left, 700, 150);
  const std::vector<std::string> expected = {"start", "drop at latitude 49.850000", "end right 200,150"};
  EXPECT_EQ(t.log, expected);
  EXPECT_EQ(t.left.TopLeft(), (Zop_platform::TPoint{100, 100})) << "the press went to the drag, not to the pan";
  EXPECT_EQ(t.left.LastClickPosX(), 0) << "nor to the mouse handler";
}

TEST_F(MapDragDropTest, InManualModeTheMousePansAndTheDragIsTheApplicationsToBegin) {
  TwoMaps t;
  ASSERT_EQ(t.left.DragMode(), Zop_platform::dmManual);
  t.left.SetTopLeft({100, 100});
  Drag(t.left, {{200, 200}, {150, 180}});
  EXPECT_EQ(t.left.TopLeft(), (Zop_platform::TPoint{150, 120}));
  EXPECT_FALSE(t.left.Dragging());
  // BeginDrag from the press, past a threshold: short moves still pan.
  bool dropped = false;
  t.right.OnDragOver = [](Zop_platform::TObject*, Zop_platform::TObject*, int32_t, int32_t, Zop_platform::TDragState,
                          bool&) {};
  t.right.OnDragDrop = [&](Zop_platform::TObject*, Zop_platform::TObject*, int32_t, int32_t) { dropped = true; };
  t.left.OnMouseDown = [&](Zop_platform::TObject*, TMouseButton, TShiftState, int32_t, int32_t) {
    t.left.BeginDrag(false, 20);
  };
  Drag(t.left, {{200, 200}, {190, 200}, {600, 100}});
  EXPECT_TRUE(dropped);
  EXPECT_EQ(t.left.TopLeft(), (Zop_platform::TPoint{160, 120})) << "panned by the 10 pixels before the drag began";
}

TEST_F(MapDragDropTest, AContextRequestPopsUpTheMapsMenu) {
  ProbeMap m;
  LoadPlainMap(m);
  Zop_platform::TPopupMenu menu(nullptr);
  bool fitted = false;
  menu.Add("Fit", [&](Zop_platform::TObject*) { fitted = true; });
  m.SetPopupMenu(&menu);
  Zop_platform::Application().PostContextPopup(&m, 40, 30);
  Zop_platform::Application().ProcessMessages();
  ASSERT_EQ(menu.PopupCount(), 1);
  EXPECT_EQ(menu.PopupComponent(), &m);
  EXPECT_EQ(menu.PopupPoint(), (Zop_platform::TPoint{40, 30}));
  menu.Items(0)->Click();
  EXPECT_TRUE(fitted);
}

}  // namespace
