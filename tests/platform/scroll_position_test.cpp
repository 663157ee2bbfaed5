/*
 * Feeds key sequences to a scroll position over a text of given lines, window rows and page size,
 * and checks the top line it ends on, counted from 0.
 */
#include "platform/display/scroll_position.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/display/keys.h"

namespace vh::display {
namespace {

using namespace vh::keys;

TEST(ScrollPositionTest, KeysMoveWithinTheText) {
  struct Case {
    const char* name;
    int lines, rows, page, start;
    std::vector<int> keys;
    int top;
  };
  // The last top is lines minus rows: 30 - 10 = 20, so three pages of 9 stop at 20 and not at 27.
  const Case kCases[] = {
      {"Down and Up by a line", 30, 10, 9, 0, {kDown, kDown, kUp}, 1},
      {"PgDn by a page, held at the last top", 30, 10, 9, 0, {kPgDn, kPgDn, kPgDn}, 20},
      {"PgUp held at the start", 30, 10, 9, 15, {kPgUp, kPgUp}, 0},
      {"End and Home", 30, 10, 9, 0, {kEnd}, 20},
      {"Home", 30, 10, 9, 12, {kHome}, 0},
      {"Up at the start stays", 30, 10, 9, 0, {kUp}, 0},
      {"a text that fits never moves", 5, 10, 9, 0, {kDown, kPgDn, kEnd}, 0},
      {"an empty text", 0, 10, 9, 0, {kEnd, kDown}, 0},
      {"the start is held within the text", 30, 10, 9, 1000, {}, 20},
      {"other keys change nothing", 30, 10, 9, 3, {'q', kEnter, kEscape, 0}, 3},
  };
  for (const Case& c : kCases) {
    ScrollPosition scroll({.lines = c.lines, .rows = c.rows, .page = c.page}, c.start);
    for (const int key : c.keys) {
      // The result must agree with IsScrollKey even when the top does not move.
      EXPECT_EQ(scroll.Apply(key), ScrollPosition::IsScrollKey(key)) << c.name << " key " << key;
    }
    EXPECT_EQ(scroll.top(), c.top) << c.name;
    EXPECT_EQ(scroll.AtEnd(), scroll.top() == scroll.last_top()) << c.name;
  }
}

}  // namespace
}  // namespace vh::display
