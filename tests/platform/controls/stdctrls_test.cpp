/*
 * Tests the standard controls by what they visibly do: speed-button groups, clicks, glyphs and
 * frames; combo-box choice, item edits, drop-down and painting; and panel bevels and captions.
 * Controls are made without a window and put together with SetParent on a TPanel. They are driven
 * either directly or through messages posted to Application() and run by ProcessMessages. Painting
 * is checked by calling Repaint and then reading pixels from each control's Canvas.
 */
#include "platform/controls/stdctrls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/controls/application.h"
#include "platform/graphics/canvas.h"

using namespace Zop_platform;

namespace {

class StdCtrlsTest : public ::testing::Test {
 protected:
  // Drops any message still queued, so that none outlives the controls it names, which are
  // destroyed at the end of each test.
  void TearDown() override { Application().ClearMessages(); }
};

// A 40 x 20 glyph of two 20 x 20 pictures on a fuchsia (transparent)
// ground: a red square in the first, a green one in the second.
void DrawTwoGlyphs(TBitmap& g) {
  // Forty wide and twenty high holds two square pictures side by side, which gives NumGlyphs 2 in
  // the test below.
  g.SetSize(40, 20);
  TCanvas& c = g.Canvas();
  c.Brush().SetColor(clFuchsia);
  c.FillRect(Rect(0, 0, 40, 20));
  c.Brush().SetColor(clRed);
  // The red square covers columns and rows 5 to 14 of the first picture.
  c.FillRect(Rect(5, 5, 15, 15));
  c.Brush().SetColor(clLime);
  // Columns 25 to 34 are columns 5 to 14 of the second picture, so the lime square sits where the
  // red one does.
  c.FillRect(Rect(25, 5, 35, 15));
}

}  // namespace

TEST_F(StdCtrlsTest, GroupedSpeedButtonsAreExclusive) {
  // The panel owns the buttons made with new and deletes them with itself.
  TPanel panel(nullptr);
  auto* a = new TSpeedButton(&panel);
  auto* b = new TSpeedButton(&panel);
  auto* other = new TSpeedButton(&panel);  // another group
  // A group here is the buttons under one parent that share one GroupIndex.
  for (TSpeedButton* s : {a, b}) {
    s->SetParent(&panel);
    s->SetGroupIndex(999);
  }
  other->SetParent(&panel);
  other->SetGroupIndex(1);
  // Group 1 is a separate group, so presses in group 999 never release this button.
  other->SetDown(true);

  a->SetDown(true);
  EXPECT_TRUE(a->Down());
  // Pressing b releases a, because at most one button of a group is down.
  b->SetDown(true);
  EXPECT_FALSE(a->Down());
  EXPECT_TRUE(b->Down());
  EXPECT_TRUE(other->Down());
  // Without AllowAllUp, the down button of a group cannot be raised.
  b->SetDown(false);  // the group keeps one button down
  EXPECT_TRUE(b->Down());
  b->SetAllowAllUp(true);  // for the whole group
  EXPECT_TRUE(a->AllowAllUp());
  b->SetDown(false);
  EXPECT_FALSE(b->Down());
  // Puts a down again so the late joiner meets a group that already has its down button.
  a->SetDown(true);

  TSpeedButton late(nullptr);  // joins a group that has its down button
  late.SetGroupIndex(999);
  late.SetDown(true);
  late.SetParent(&panel);
  // The button already down in the group wins, and the newcomer is released when it joins.
  EXPECT_FALSE(late.Down());
  EXPECT_TRUE(a->Down());
  late.SetParent(nullptr);

  TSpeedButton loose(nullptr);  // GroupIndex 0 never stays down
  loose.SetDown(true);
  // A button with GroupIndex 0 springs back up at once.
  EXPECT_FALSE(loose.Down());
}

TEST_F(StdCtrlsTest, AClickPressesTheButtonBeforeOnClick) {
  TPanel panel(nullptr);
  auto* pointer = new TSpeedButton(&panel);
  auto* zoom = new TSpeedButton(&panel);
  pointer->SetParent(&panel);
  zoom->SetParent(&panel);
  pointer->SetGroupIndex(999);
  zoom->SetGroupIndex(999);
  pointer->SetDown(true);
  std::vector<std::string> seen;
  auto report = [&](TObject* sender) {
    // Records zoom's state as seen inside OnClick, which shows whether the click changed Down
    // before the handler ran.
    seen.push_back(std::string(sender == zoom ? "zoom" : "pointer") + (zoom->Down() ? " zoom down" : " zoom up"));
  };
  zoom->OnClick = report;
  pointer->OnClick = report;

  Application().PostClick(zoom);
  Application().ProcessMessages();
  EXPECT_TRUE(zoom->Down());
  EXPECT_FALSE(pointer->Down());
  // A click on a button that is already down still raises OnClick, hence the second "zoom zoom
  // down" entry, and the button stays down.
  Application().PostClick(zoom);  // already down: stays down
  pointer->SetEnabled(false);
  // A disabled button takes no click, so nothing is recorded for this one.
  Application().PostClick(pointer);  // disabled: no click
  Application().ProcessMessages();
  pointer->SetEnabled(true);
  // A click made in code presses pointer and releases zoom before OnClick runs, hence "pointer
  // zoom up".
  pointer->Click();  // by code, as a user's click
  EXPECT_EQ(seen, (std::vector<std::string>{"zoom zoom down", "zoom zoom down", "pointer zoom up"}));
  EXPECT_TRUE(pointer->Down());
}

TEST_F(StdCtrlsTest, SpeedButtonGlyphsAndPicture) {
  TSpeedButton b(nullptr);
  b.SetBounds(0, 0, 26, 26);
  b.SetFlat(true);
  TBitmap glyphs;
  DrawTwoGlyphs(glyphs);
  b.SetGlyph(glyphs);
  EXPECT_EQ(b.NumGlyphs(), 2);
  EXPECT_EQ(b.GlyphIndex(), 0);
  b.SetEnabled(false);
  // The second picture is the one used while the button is disabled.
  EXPECT_EQ(b.GlyphIndex(), 1);
  b.SetEnabled(true);

  b.Repaint();
  const TCanvas& c = b.Canvas();
  // The 20 x 20 picture is centred: its origin at (3, 3).
  EXPECT_EQ(c.Pixels(3 + 5, 3 + 5), clRed);
  EXPECT_EQ(c.Pixels(3 + 14, 3 + 14), clRed);
  // Button pixel (5, 5) is picture pixel (2, 2), which is fuchsia, so the button face shows
  // through.
  EXPECT_EQ(c.Pixels(3 + 2, 3 + 2), clBtnFace);  // transparent ground
  EXPECT_EQ(c.Pixels(0, 0), clBtnFace);          // flat and up: no frame

  b.SetEnabled(false);
  b.Repaint();
  EXPECT_EQ(c.Pixels(3 + 5, 3 + 5), clLime);  // the disabled picture

  TSpeedButton single(nullptr);
  single.SetBounds(0, 0, 26, 26);
  TBitmap one(20, 20);
  one.Canvas().Brush().SetColor(clFuchsia);
  one.Canvas().FillRect(Rect(0, 0, 20, 20));
  one.Canvas().SetPixels(10, 10, clRed);
  // A single 20 x 20 picture has no disabled variant, so the disabled look is derived from it.
  single.SetGlyph(one);
  single.SetEnabled(false);
  single.Repaint();
  // (13, 13) is picture pixel (10, 10) offset by 3; its red is drawn in the shadow colour when
  // disabled.
  EXPECT_EQ(single.Canvas().Pixels(13, 13), clBtnShadow);  // greyed
}

TEST_F(StdCtrlsTest, SpeedButtonFrameShowsItsState) {
  TSpeedButton b(nullptr);
  b.SetBounds(0, 0, 23, 22);
  b.Repaint();
  EXPECT_EQ(b.Canvas().Pixels(0, 0), clBtnHighlight);  // raised
  // (22, 21) is the last pixel of a 23 x 22 button, where the dark edge of the raised frame lies.
  EXPECT_EQ(b.Canvas().Pixels(22, 21), cl3DDkShadow);
  // MouseDown sets Pressed and sinks the frame; MouseUp clears Pressed again.
  b.MouseDown(mbLeft, {ssLeft}, 3, 3);
  EXPECT_TRUE(b.Pressed());
  b.Repaint();
  EXPECT_EQ(b.Canvas().Pixels(0, 0), clBtnShadow);  // sunk while pressed
  b.MouseUp(mbLeft, {}, 3, 3);
  EXPECT_FALSE(b.Pressed());
}

TEST_F(StdCtrlsTest, ComboBoxRaisesOnChangeOnlyForTheUsersChoice) {
  TComboBox box(nullptr);
  box.SetStyle(csDropDownList);
  for (const char* s : {"Alps", "Jura", "Vosges"}) box.Items().Add(s);
  std::vector<std::string> events;
  box.OnChange = [&](TObject* s) {
    EXPECT_EQ(s, &box);
    events.push_back("change " + std::to_string(box.ItemIndex()) + " " + box.Text());
  };
  box.OnSelect = [&](TObject*) { events.push_back("select"); };

  // Choosing by code raises neither OnChange nor OnSelect.
  box.SetItemIndex(0);  // by code: no event
  EXPECT_EQ(box.Text(), "Alps");
  // Of the three posted choices, the events show a single OnChange and a single OnSelect. By the
  // time OnChange runs, the index and text already show the new item. The out-of-range 7 leaves
  // the choice at 2.
  Application().Post(&box, [&] { box.SelectByUser(2); });
  Application().Post(&box, [&] { box.SelectByUser(2); });   // the same again
  Application().Post(&box, [&] { box.SelectByUser(7); });   // out of range
  Application().ProcessMessages();
  EXPECT_EQ(events, (std::vector<std::string>{"change 2 Vosges", "select"}));
  EXPECT_EQ(box.ItemIndex(), 2);

  // An index outside the items clears the choice to -1 and empties the text.
  box.SetItemIndex(5);
  EXPECT_EQ(box.ItemIndex(), -1);
  EXPECT_EQ(box.Text(), "");
  // Text is matched against the items without regard to case.
  box.SetText("jura");
  EXPECT_EQ(box.ItemIndex(), 1);
  // A list-only box ignores text that matches no item and keeps its choice.
  box.SetText("Black Forest");  // no such item in a list-only box
  EXPECT_EQ(box.ItemIndex(), 1);
}

TEST_F(StdCtrlsTest, ComboBoxKeepsItsChoiceWhenItemsChange) {
  TComboBox box(nullptr);
  box.SetStyle(csDropDownList);
  for (const char* s : {"a", "b", "c"}) box.Items().Add(s);
  box.SetItemIndex(1);
  // The choice follows its item: inserting ahead of it moves the index from 1 to 2.
  box.Items().Insert(0, "first");
  EXPECT_EQ(box.ItemIndex(), 2);
  box.Items().Delete(0);
  EXPECT_EQ(box.ItemIndex(), 1);
  EXPECT_EQ(box.Text(), "b");
  // Deleting the chosen item itself leaves no choice at all.
  box.Items().Delete(1);
  EXPECT_EQ(box.ItemIndex(), -1);
  EXPECT_EQ(box.Text(), "");
  box.SetItemIndex(0);
  box.Items().Clear();
  EXPECT_EQ(box.ItemIndex(), -1);
  // Indexing into an empty item list throws rather than returning a blank item.
  EXPECT_THROW(box.Items()[0], std::out_of_range);
}

TEST_F(StdCtrlsTest, ComboBoxOpensOnAPressAndPaintsItsText) {
  TComboBox box(nullptr);
  box.SetBounds(0, 0, 300, 21);
  int drops = 0, closes = 0;
  box.OnDropDown = [&](TObject*) { ++drops; };
  box.OnCloseUp = [&](TObject*) { ++closes; };
  box.Items().Add("Map");
  // A press at x 150, inside the text field, is enough to open the list. SelectByUser closes it
  // again, and each transition is counted once.
  Application().PostMouseDown(&box, mbLeft, {ssLeft}, 150, 10);
  Application().ProcessMessages();
  EXPECT_TRUE(box.DroppedDown());
  box.SelectByUser(0);
  EXPECT_FALSE(box.DroppedDown());
  EXPECT_EQ(drops, 1);
  EXPECT_EQ(closes, 1);

  box.Repaint();
  const TCanvas& c = box.Canvas();
  // The rows and columns scanned stay inside the field and left of the text's end, so any
  // non-white pixel there is text ink.
  int ink = 0;  // dark text pixels in the field left of the button
  for (int y = 2; y < 19; ++y)
    for (int x = 3; x < 60; ++x)
      if (c.Pixels(x, y) != clWhite) ++ink;
  EXPECT_GT(ink, 10);
  // (150, 10) lies past the short text "Map", so the field is still plain white there.
  EXPECT_EQ(c.Pixels(150, 10), clWhite);
  // x 290 of a 300-wide box falls on the drop-down button.
  EXPECT_EQ(c.Pixels(290, 10), clBtnFace);  // the drop-down button
}

TEST_F(StdCtrlsTest, PanelPaintsBevelAndCaption) {
  TPanel panel(nullptr);
  panel.SetBounds(0, 0, 120, 33);
  panel.Repaint();
  EXPECT_EQ(panel.Canvas().Pixels(0, 0), clBtnHighlight);
  // (119, 32) is the bottom-right pixel of the 120 x 33 panel, where a raised bevel draws its
  // shadow.
  EXPECT_EQ(panel.Canvas().Pixels(119, 32), clBtnShadow);
  EXPECT_EQ(panel.Canvas().Pixels(60, 16), clBtnFace);
  // A lowered outer bevel swaps the edges, putting the shadow at the top-left.
  panel.SetBevelOuter(bvLowered);
  panel.SetCaption("Maps");
  panel.Repaint();
  EXPECT_EQ(panel.Canvas().Pixels(0, 0), clBtnShadow);
  // Counts pixels inside the one-pixel bevel that differ from the face, which is where the
  // caption's ink shows.
  int ink = 0;
  for (int y = 1; y < 32; ++y)
    for (int x = 1; x < 119; ++x)
      if (panel.Canvas().Pixels(x, y) != clBtnFace) ++ink;
  EXPECT_GT(ink, 10);
}
