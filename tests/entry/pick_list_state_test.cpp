/*
 * Checks the list's geometry and state without drawing anything. A test builds a PickState with
 * StartPick, from the first item's index and the item count, then passes it keys and clicks and
 * reads its fields back. PickKey and PickClick change the state in place, so the order of the
 * steps matters. LayoutFor works from the items alone, and its result feeds the thumb and hit-area
 * checks.
 */
#include "entry/pick_list_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/display/keys.h"

namespace vh::entry {
namespace {

using namespace vh::keys;

// The expected width is the longest item held between 12 and 36. The window is centred on 80
// columns with halves going to the even number: longest 13 makes it 37 wide with 21.5 to each
// side, so x0 is 22, while 15 leaves 20.5 and x0 is 20. Text starts at x0 + 5, the bar at x0 +
// width + 6 and the buttons at x0 + width + 10.
TEST(PickLayoutTest, GeometryFollowsTheLongestItem) {
  struct Case {
    std::size_t longest;
    int width, x0, text_col, button_col, bar_col;
  };
  const Case kCases[] = {
      {3, 12, 22, 27, 44, 40},  {13, 13, 22, 27, 45, 41}, {15, 15, 20, 25, 45, 41},
      {27, 27, 14, 19, 51, 47}, {36, 36, 10, 15, 56, 52}, {50, 36, 10, 15, 56, 52},
  };
  for (const Case& c : kCases) {
    const std::vector<str::Text> items = {"a", str::Text(c.longest, 'x'), ""};
    const PickLayout layout = LayoutFor(items);
    EXPECT_EQ(layout.width, c.width) << "longest " << c.longest;
    EXPECT_EQ(layout.window_width, c.width + 24) << "longest " << c.longest;
    EXPECT_EQ(layout.x0, c.x0) << "longest " << c.longest;
    EXPECT_EQ(layout.text_col, c.text_col) << "longest " << c.longest;
    EXPECT_EQ(layout.button_col, c.button_col) << "longest " << c.longest;
    EXPECT_EQ(layout.bar_col, c.bar_col) << "longest " << c.longest;
  }
}

TEST(PickStateTest, DownScrollsAndTheThumbFollowsTheHighlight) {
  const std::vector<str::Text> items(51);
  const PickLayout layout = LayoutFor(items);
  PickState s = StartPick(0, 51);
  for (int i = 0; i < 8; ++i) {
    PickKey(s, kDown);
  }
  EXPECT_EQ(s.Top(), 0);
  EXPECT_EQ(s.row, 8);
  PickKey(s, kDown);  // the ninth
  EXPECT_EQ(s.current, 9);
  EXPECT_EQ(s.Top(), 1);
  EXPECT_EQ(s.row, 8);
  // The expected rows fit one step down from row 11 per seven items: 9 / 7 is 1, row 12; 41 / 7 is
  // 5, row 16; 42 / 7 is 6, row 17. Row 18 holds the down arrow, so item 50 stays at 17.
  EXPECT_EQ(ThumbRow(s, layout), 12);
  while (s.current < 41) {
    PickKey(s, kDown);
  }
  EXPECT_EQ(ThumbRow(s, layout), 16);
  PickKey(s, kDown);
  EXPECT_EQ(ThumbRow(s, layout), 17) << "item 42";
  while (s.current < 50) {
    PickKey(s, kDown);
  }
  PickKey(s, kDown);
  EXPECT_EQ(s.current, 50) << "Down at the last item does nothing";
  EXPECT_EQ(ThumbRow(s, layout), 17);
  PickKey(s, kUp);
  EXPECT_EQ(s.row, 7) << "Up moves within the rows before it scrolls";
  EXPECT_EQ(s.Top(), 42);
}

TEST(PickStateTest, FocusCyclesAndTheArrowsNeedTheList) {
  PickState s = StartPick(3, 5);
  const std::vector<std::pair<int, Focus>> kSteps = {
      {kTab, Focus::kOk},      {kDown, Focus::kOk},       {kTab, Focus::kCancel},
      {kUp, Focus::kCancel},   {kTab, Focus::kList},      {kShiftTab, Focus::kCancel},
      {kShiftTab, Focus::kOk}, {kShiftTab, Focus::kList},
  };
  // One state runs through the steps, so each starts from the focus the last one left. Down and Up
  // arrive while a button has the focus and must not move the highlight.
  for (const auto& [key, focus] : kSteps) {
    PickKey(s, key);
    EXPECT_EQ(s.focus, focus) << "after key " << key;
    EXPECT_EQ(s.current, 3) << "after key " << key;
  }
  PickKey(s, kUp);
  EXPECT_EQ(s.current, 3) << "Up at the first item does nothing";
}

TEST(PickStateTest, EnterAndEscapeClose) {
  struct Case {
    std::vector<int> keys;
    bool cancelled;
  };
  const Case kCases[] = {
      {{kDown, kEnter}, false}, {{kDown, kTab, kEnter}, false}, {{kDown, kTab, kTab, kEnter}, true},
      {{kEscape}, true},        {{kTab, kEscape}, true},        {{'x', kF1, kEnter}, false},
  };
  for (const Case& c : kCases) {
    PickState s = StartPick(0, 5);
    for (int key : c.keys) {
      PickKey(s, key);
    }
    EXPECT_TRUE(s.closed) << ::testing::PrintToString(c.keys);
    EXPECT_EQ(s.cancelled, c.cancelled) << ::testing::PrintToString(c.keys);
  }
}

TEST(PickStateTest, MouseAreasInTheirOrder) {
  const std::vector<str::Text> items(5, "abc");
  const PickLayout layout = LayoutFor(items);  // x0 22, buttons at 44, the bar at 40
  struct Case {
    int row, col;
    MouseArea area;
  };
  // The list answers on rows 10 to 18, from x0 + 2 to two columns before the bar. A button answers
  // on the six cells from button_col + 2 of its middle row, not on its frame.
  const Case kCases[] = {
      {10, 24, MouseArea::kList}, {18, 38, MouseArea::kList},   {10, 23, MouseArea::kNone},
      {10, 39, MouseArea::kNone}, {9, 30, MouseArea::kNone},    {19, 30, MouseArea::kNone},
      {11, 46, MouseArea::kOk},   {11, 51, MouseArea::kOk},     {11, 45, MouseArea::kNone},
      {11, 52, MouseArea::kNone}, {17, 46, MouseArea::kCancel}, {12, 46, MouseArea::kNone},
      {10, 40, MouseArea::kUp},   {18, 40, MouseArea::kDown},   {14, 40, MouseArea::kNone},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(HitArea(layout, c.row, c.col), c.area) << "row " << c.row << " col " << c.col;
  }
}

TEST(PickStateTest, ClicksMoveChooseOrStandForKeys) {
  PickState s = StartPick(0, 5);
  EXPECT_EQ(PickClick(s, MouseArea::kList, 12), std::nullopt) << "another row only moves";
  EXPECT_EQ(s.current, 2);
  EXPECT_EQ(s.row, 2);
  EXPECT_EQ(PickClick(s, MouseArea::kList, 17), std::nullopt) << "a blank row";
  EXPECT_EQ(s.current, 2) << "a click below the last item moves nothing";
  PickKey(s, kTab);
  EXPECT_EQ(PickClick(s, MouseArea::kList, 11), std::nullopt);
  EXPECT_EQ(s.focus, Focus::kList) << "a click on the list gives it the focus";
  EXPECT_EQ(PickClick(s, MouseArea::kList, 11), kEnter) << "the highlighted row is chosen";
  EXPECT_EQ(s.focus, Focus::kOk);
  EXPECT_EQ(PickClick(s, MouseArea::kCancel, 17), kEscape);
  EXPECT_EQ(s.focus, Focus::kCancel);
  // An arrow cell gives the focus back to the list, because the key it stands for is ignored while
  // a button has the focus.
  EXPECT_EQ(PickClick(s, MouseArea::kDown, 18), kDown);
  EXPECT_EQ(s.focus, Focus::kList);
  EXPECT_EQ(PickClick(s, MouseArea::kUp, 10), kUp);
  EXPECT_EQ(PickClick(s, MouseArea::kOk, 11), kEnter);
  EXPECT_EQ(s.focus, Focus::kOk);
}

}  // namespace
}  // namespace vh::entry
