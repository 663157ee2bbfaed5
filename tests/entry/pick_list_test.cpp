/*
 * Runs the whole PickList dialog on a headless back end and checks its result, its picture and its
 * use of the mouse. The call returns only when the list closes, so a test scripts its input first
 * and ends it with something that closes the list. The back end takes a shot as it hands out a
 * key, so shot i shows the screen after i keys. Text and attributes are compared as cut-out lines,
 * with rows and columns counted from 1. Tests that go through several cases build a new back end
 * and kit for each, so no shots, bells or leftover input carry over.
 */
#include "entry/pick_list.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/display/keys.h"
#include "platform/terminal/headless/headless_backend.h"
#include "support/recording_backend.h"
#include "support/snapshot_lines.h"

namespace vh::entry {
namespace {

using vh::testing::AttrLines;
using vh::testing::PointerAt;
using vh::testing::RecordingBackend;
using vh::testing::TextLines;
using namespace vh::keys;
using display::MouseState;

// Most entries stay empty, and an empty entry can still be highlighted and chosen. The longest
// text has 27 characters, which makes the window 51 columns wide from column 14, with the bar in
// column 47.
std::vector<str::Text> SetupMenu() {
  std::vector<str::Text> items(51);
  items[1] = "BEGIN INSTALATION PROCEDURE";
  items[2] = "SHELL TO DOS";
  return items;
}

// Repeats a whole string, which the fill constructor of std::string can't do; a cell in an
// attribute line takes two hexadecimal digits. A count of zero or less gives an empty string.
std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) {
    out += s;
  }
  return out;
}

class PickListTest : public ::testing::Test {
 protected:
  // The kit is built on the back end and the back end then watches the kit's screen, so backend_
  // has to be declared before kit_: members are initialised in the order of their declaration.
  PickListTest() : kit_(backend_) { backend_.Watch(kit_.screen()); }

  // Keyboard runs only, as the mouse is switched off here. The result is the chosen item's index
  // counted from first_index, or nullopt when the list was cancelled, so 0 is a real choice.
  std::optional<int> Run(const std::vector<str::Text>& items,
                         int first_index,
                         int attr,
                         std::string_view heading = "MAIN MENU") {
    return PickList(kit_, items,
                    {.heading = heading, .first_index = first_index, .attr = attr, .mouse = false});
  }

  // at() throws when the list read fewer keys than the test expects, which fails the test instead
  // of reading past the end.
  const RecordingBackend::Shot& Shot(std::size_t i) const { return backend_.shots().at(i); }

  RecordingBackend backend_;
  kit::Kit kit_;
};

TEST_F(PickListTest, TheSetupMenuOpensOnItsEmptyFirstEntry) {
  backend_.ScriptKeys({kEnter});
  EXPECT_EQ(Run(SetupMenu(), 0, 7), 0);
  // Rows 5 to 20 and columns 14 to 64 are the whole window. The list shows nine items at a time,
  // on rows 10 to 18, beside a bar whose first and last cells are the arrows.
  EXPECT_EQ(TextLines(Shot(0).text, 5, 20, 14, 51),
            (std::vector<std::string>{
                "┌───────────────────── PickList ──────────────────┐",
                "│                                                 │",
                "│                     MAIN MENU                   │",
                "│                                                 │",
                "│  ┌─────────────────────────────┐                │",
                "│  │                             ↑   ┌────────┐   │",
                "│  │ BEGIN INSTALATION PROCEDURE █   │   OK   │   │",
                "│  │ SHELL TO DOS                ░   └────────┘   │",
                "│  │                             ░                │",
                "│  │                             ░                │",
                "│  │                             ░                │",
                "│  │                             ░   ┌────────┐   │",
                "│  │                             ░   │ Cancel │   │",
                "│  │                             ↓   └────────┘   │",
                "│  └─────────────────────────────┘                │",
                "└─────────────────────────────────────────────────┘",
            }));
  // Row 10: the highlight bar (columns 18 to 46) in 14, the up arrow in 15;
  // row 11: the thumb in 112; colour 7 shades in 7, so the frames are flat.
  EXPECT_EQ(AttrLines(Shot(0).attrs, 10, 11, 14, 51),
            (std::vector<std::string>{
                Repeat("07", 4) + Repeat("0E", 29) + "0F" + Repeat("07", 17),
                Repeat("07", 33) + "70" + Repeat("07", 17),
            }));
  // Row 10 lay under the window while the list was open, so blanks here show that the cells it
  // covered were put back.
  EXPECT_EQ(kit_.screen().TextRow(10), std::string(80, ' ')) << "and the screen is restored";
}

TEST_F(PickListTest, DownScrollsTheListAndMovesTheThumb) {
  // With nothing but Downs before the Enter, shot n shows the list with item n highlighted, up to
  // shot 42.
  std::vector<int> keys(42, kDown);
  keys.push_back(kEnter);
  backend_.ScriptKeys(keys);
  EXPECT_EQ(Run(SetupMenu(), 0, 7), 42);

  // Eight Downs move the bar to the last row; the ninth scrolls by one.
  EXPECT_EQ(
      TextLines(Shot(8).text, 10, 11, 19, 29),
      (std::vector<std::string>{std::string(27, ' ') + " ↑", "BEGIN INSTALATION PROCEDURE █"}));
  // Item 1 is now on the top row and item 9, an empty one, is highlighted on row 18. The thumb has
  // moved from row 11 to row 12.
  EXPECT_EQ(TextLines(Shot(9).text, 10, 18, 19, 29), (std::vector<std::string>{
                                                         "BEGIN INSTALATION PROCEDURE ↑",
                                                         "SHELL TO DOS                ░",
                                                         "                            █",
                                                         "                            ░",
                                                         "                            ░",
                                                         "                            ░",
                                                         "                            ░",
                                                         "                            ░",
                                                         "                            ↓",
                                                     }));
  // The highlight is on row 18 alone and covers columns 18 to 46, one blank to either side of the
  // 27 columns of text; column 47 belongs to the bar.
  EXPECT_EQ(AttrLines(Shot(9).attrs, 17, 18, 18, 29),
            (std::vector<std::string>{Repeat("07", 29), Repeat("0E", 29)}));
  // The thumb reaches row 17 at item 42.
  EXPECT_EQ(TextLines(Shot(41).text, 16, 17, 47, 1), (std::vector<std::string>{"█", "░"}));
  // Just one item separates the two shots: 41 / 7 is 5 and 42 / 7 is 6, counted from row 11.
  EXPECT_EQ(TextLines(Shot(42).text, 16, 17, 47, 1), (std::vector<std::string>{"░", "█"}));
}

TEST_F(PickListTest, FiveItemsLeaveBlankRowsAndDownStopsAtTheLast) {
  const std::vector<str::Text> items = {"one", "two", "three", "four", "five"};
  backend_.ScriptKeys({kDown, kDown, kDown, kDown, kDown, kDown, kEnter});
  // Four of the six Downs move the highlight and the other two have nowhere to go, so the result
  // is 7 + 4 = 11. The thumb still stands on row 11 at the last item.
  EXPECT_EQ(Run(items, 7, 0, ""), 11);
  // Items 12 columns wide: the list box over columns 25 to 40, the bar on columns 26 to 39.
  EXPECT_EQ(TextLines(Shot(6).text, 10, 19, 25, 16), (std::vector<std::string>{
                                                         "│ one          ↑",
                                                         "│ two          █",
                                                         "│ three        ░",
                                                         "│ four         ░",
                                                         "│ five         ░",
                                                         "│              ░",
                                                         "│              ░",
                                                         "│              ░",
                                                         "│              ↓",
                                                         "└──────────────┘",
                                                     }));
  // The fifth item sits on row 14. Colour 0 draws the plain cells and the frame in 70, and the
  // highlight spans the 14 columns between the list's frame and the bar.
  EXPECT_EQ(AttrLines(Shot(6).attrs, 13, 14, 25, 16),
            (std::vector<std::string>{Repeat("70", 16), "70" + Repeat("0E", 14) + "70"}));
  EXPECT_EQ(Shot(5).text, Shot(6).text) << "the sixth Down changes nothing";
}

TEST_F(PickListTest, LongItemsAndHeadingsAreCut) {
  // The cut at 36 characters falls right after the Z, so the small letters must not show. The
  // window is then 60 columns wide from column 10, with the bar in column 52.
  const std::string long_item = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn";  // 50
  backend_.ScriptKeys({kEscape});
  EXPECT_EQ(Run({long_item, "b"}, 0, 0), std::nullopt);
  EXPECT_EQ(TextLines(Shot(0).text, 10, 10, 10, 43)[0],
            "│  │ 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ ↑");

  RecordingBackend backend;
  kit::Kit kit(backend);
  backend.Watch(kit.screen());
  backend.ScriptKeys({kEscape});
  // The different ending would show up if the cut kept the end of the heading instead of its
  // start. In a window of 36 columns, 28 characters leave a frame cell and three blanks on either
  // side.
  const std::string heading = std::string(60, 'H') + "tail";
  PickList(kit, std::vector<str::Text>{"abc"},
           {.heading = heading, .first_index = 0, .attr = 0, .mouse = false});
  EXPECT_EQ(TextLines(backend.shots().at(0).text, 7, 7, 22, 36)[0],
            "│   " + std::string(28, 'H') + "   │")
      << "a heading of 60 is cut to 28 and starts at column 26";
}

TEST_F(PickListTest, TabMovesTheFocusRoundAndBack) {
  // The third Tab brings the focus back to the list, so the Down after it counts and Enter returns
  // 1. With the focus still on a button the Down would be ignored.
  backend_.ScriptKeys({kTab, kTab, kTab, kDown, kEnter});
  EXPECT_EQ(Run({"a", "b", "c"}, 0, 0), 1);
  // Row 10 holds the bar (columns 26 to 39); the buttons' cells are columns 46 to 51
  // inside their frames' blanks.
  const std::string bar = "70" + Repeat("0E", 14);
  // Eight cells from column 45: a blank, the six cells of the caption, a blank. Having the blanks
  // in the comparison shows that the highlight does not spill over towards the frame.
  const std::string lit = "70" + Repeat("0E", 6) + "70";
  const std::string unlit = Repeat("70", 8);
  struct Expect {
    std::string ok, cancel;
  };
  // Indexed by the number of Tabs pressed: list, OK, Cancel, and the list again. With the focus on
  // the list both buttons are unlit, while the highlight in the list shows in all four shots.
  const Expect kAfter[] = {{unlit, unlit}, {lit, unlit}, {unlit, lit}, {unlit, unlit}};
  for (std::size_t i = 0; i < std::size(kAfter); ++i) {
    EXPECT_EQ(AttrLines(Shot(i).attrs, 11, 11, 45, 8)[0], kAfter[i].ok) << "after " << i;
    EXPECT_EQ(AttrLines(Shot(i).attrs, 17, 17, 45, 8)[0], kAfter[i].cancel) << "after " << i;
    EXPECT_EQ(AttrLines(Shot(i).attrs, 10, 10, 25, 15)[0], bar) << "the bar stays, after " << i;
  }
}

TEST_F(PickListTest, EnterAndEscapeWhateverHasTheFocus) {
  struct Case {
    std::vector<int> keys;
    std::optional<int> result;
  };
  // The first index is 3, so a single Down gives 4. A second Down pressed while OK has the focus
  // must not make it 5, and one Shift-Tab from the list lands on Cancel, where Enter gives no
  // result.
  const Case kCases[] = {
      {{kDown, kEnter}, 4},
      {{kDown, kTab, kDown, kEnter}, 4},
      {{kDown, kTab, kTab, kEnter}, std::nullopt},
      {{kDown, kShiftTab, kEnter}, std::nullopt},
      {{kDown, kEscape}, std::nullopt},
      {{kDown, kTab, kEscape}, std::nullopt},
      {{'x', kF1, kDel, kDown, kEnter}, 4},
  };
  for (const Case& c : kCases) {
    RecordingBackend backend;
    kit::Kit kit(backend);
    backend.ScriptKeys(c.keys);
    const std::optional<int> result =
        PickList(kit, std::vector<str::Text>{"a", "b", "c"},
                 {.heading = "", .first_index = 3, .attr = 0, .mouse = false});
    EXPECT_EQ(result, c.result) << ::testing::PrintToString(c.keys);
    EXPECT_EQ(backend.bells(), 0) << "unused keys are ignored without a bell";
  }
}

TEST_F(PickListTest, ClicksMoveChooseAndStandForKeys) {
  const std::vector<str::Text> five = {"one", "two", "three", "four", "five"};
  // Five items: the window from column 22, the list's area columns 24 to 38, OK and Cancel at
  // columns 46 to 51 of rows 11 and 17, the arrows in column 40.
  struct Case {
    const char* name;
    std::vector<terminal::HeadlessBackend::Input> script;
    std::optional<int> result;
  };
  // A click is a press followed by a release at the same cell. Both are needed, since the list
  // waits for the release after a press on an item.
  auto click = [](int row, int col) {
    return std::vector<terminal::HeadlessBackend::Input>{PointerAt(row, col, true),
                                                         PointerAt(row, col, false)};
  };
  // Takes the first script by value and appends to that copy, so calls can be nested. A script may
  // mix mouse states and keys, in the order the list is to read them.
  auto join = [](std::vector<terminal::HeadlessBackend::Input> a,
                 const std::vector<terminal::HeadlessBackend::Input>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // Row 10 is item 0, so a click on row 12 means item 2. In the press-and-wait case the pointer
  // slides to row 13 before the release, yet the result stays 2, because the row of the press
  // counts. Three passes with the down arrow held give 3. A right click on row 12 must not select:
  // the Down after it would then give 3, not 1. In the last case Enter gives 1 only if the click
  // took the focus from Cancel.
  const Case kCases[] = {
      {"a click on another row moves there, a click on it chooses it",
       join(click(12, 30), click(12, 24)), 2},
      {"a click on the highlighted row chooses it at once", click(10, 38), 0},
      {"a click on a blank row moves nothing", join(click(16, 30), {kEnter}), 0},
      {"a press on the list waits for the release",
       {PointerAt(12, 30, true), PointerAt(13, 30, true), PointerAt(13, 30, false), kEnter},
       2},
      {"a held down arrow moves on every pass",
       {PointerAt(18, 40, true), PointerAt(18, 40, true), PointerAt(18, 40, true),
        PointerAt(18, 40, false), kEnter},
       3},
      {"the up arrow", join(join(click(18, 40), click(18, 40)), join(click(10, 40), {kEnter})), 1},
      {"OK", join({kDown}, click(11, 46)), 1},
      {"Cancel", join({kDown}, click(17, 51)), std::nullopt},
      {"outside the areas and the right button do nothing",
       {PointerAt(11, 45, true), PointerAt(11, 45, false), MouseState{false, true, 8 * 29, 8 * 11},
        MouseState{}, kDown, kEnter},
       1},
      {"a key ends the wait for a release that never came",
       {PointerAt(12, 30, true), kDown, kEnter},
       3},
      {"a click on the list takes the focus from a button",
       join({kTab, kTab}, join(click(11, 30), {kEnter})), 1},
  };
  for (const Case& c : kCases) {
    RecordingBackend backend;
    kit::Kit kit(backend);
    backend.Script(c.script);
    const std::optional<int> result =
        PickList(kit, five, {.heading = "", .first_index = 0, .attr = 0, .mouse = true});
    EXPECT_EQ(result, c.result) << c.name;
    // An input left over would mean that the list closed before the step that was meant to close
    // it.
    EXPECT_EQ(backend.Remaining(), 0u) << c.name;
    EXPECT_FALSE(backend.mouse_reporting()) << "the mouse goes back as it was: " << c.name;
    EXPECT_FALSE(kit.MouseShown()) << c.name;
  }
}

TEST_F(PickListTest, TheMouseIsOnlyUsedWhenAskedForAndPresent) {
  const std::vector<str::Text> items = {"a", "b", "c"};
  struct Case {
    bool asked;
    bool available;
    bool used;
    int result;  // after a click on row 12 and Enter
  };
  // When the click counts it moves to item 2 and Enter returns that; otherwise the two mouse
  // inputs have no effect and Enter returns item 0.
  const Case kCases[] = {{false, true, false, 0}, {true, false, false, 0}, {true, true, true, 2}};
  for (const Case& c : kCases) {
    RecordingBackend backend;
    kit::Kit kit(backend);
    backend.Watch(kit.screen());
    // Set after the kit is built and before the list opens, so the list has to go by what the back
    // end says at the time of the call.
    backend.set_mouse_available(c.available);
    backend.Script({PointerAt(12, 30, true), PointerAt(12, 30, false), kEnter});
    const std::optional<int> result =
        PickList(kit, items, {.heading = "", .first_index = 0, .attr = 0, .mouse = c.asked});
    EXPECT_EQ(result, c.result) << c.asked << " " << c.available;
    // Mouse inputs take no shot, so the single Enter leaves exactly one. This is an ASSERT because
    // the next check reads shots()[0].
    ASSERT_EQ(backend.shots().size(), 1u);
    EXPECT_EQ(backend.shots()[0].mouse_reporting, c.used)
        << "the terminal reports the mouse only while the list asks for it: " << c.asked << " "
        << c.available;
    EXPECT_FALSE(backend.mouse_reporting()) << c.asked << " " << c.available;
  }
}

TEST_F(PickListTest, HighlightIsYellowOnColourAndReverseOnMonochrome) {
  struct Case {
    std::uint16_t display;
    int colour;
    std::string bar;  // attributes of column 26, the bar's first cell
  };
  // The reversed bar, 70, needs both display 0x9008 and colour 7. Colours 0 and 112 keep 0E on
  // that same display, and the setup menu test gets 0E from colour 7 without setting a display
  // code.
  const Case kCases[] = {
      {0x1008, 0x1F, "0E"}, {0x9008, 0x07, "70"}, {0x9008, 0, "0E"}, {0x9008, 112, "0E"}};
  for (const Case& c : kCases) {
    RecordingBackend backend;
    kit::Kit kit(backend);
    backend.Watch(kit.screen());
    backend.set_display_code(c.display);
    backend.ScriptKeys({kEnter});
    PickList(kit, std::vector<str::Text>{"a"},
             {.heading = "", .first_index = 0, .attr = c.colour, .mouse = false});
    EXPECT_EQ(AttrLines(backend.shots().at(0).attrs, 10, 10, 26, 1)[0], c.bar)
        << std::hex << c.display << " colour " << c.colour;
  }
}

}  // namespace
}  // namespace vh::entry
