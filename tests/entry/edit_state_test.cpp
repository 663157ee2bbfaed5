/*
 * Checks the editing rules of the entry field without a screen or a keyboard. StartEdit turns
 * options into an EditState, ApplyKey changes that state and tells the effect of a key,
 * FollowCursor then brings the view to the cursor, and ShownSlice gives the part to draw. Cursor
 * and view positions count from 1, and the text keeps its full field length, padded with blanks.
 * Tables cover the single keys and the endings, separate tests the view and the mask, and a
 * pseudo-random run the invariants.
 */
#include "entry/edit_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/display/keys.h"

namespace vh::entry {
namespace {

using namespace vh::keys;

// Drives the state as the field does: each key, then the view follows.
struct Driven {
  KeyOutcome last;
  int bells = 0;
};

Driven Drive(EditState& s, const std::vector<int>& key_codes) {
  Driven d;
  // The view must follow after every key and not once at the end, because where it stands depends
  // on the path: End and then Left can leave it scrolled, although the cursor alone would fit in
  // the unscrolled view.
  for (int key : key_codes) {
    d.last = ApplyKey(s, key);
    if (d.last.effect == KeyEffect::kBell) {
      ++d.bells;
    }
    FollowCursor(s);
  }
  return d;
}

std::vector<int> Typed(const std::string& s) {
  return {s.begin(), s.end()};
}

// A new field of these options, in the order EditOptions declares them.
EditState Start(int length,
                int width,
                std::string_view start,
                std::string_view allowed,
                bool mask,
                int extra_key) {
  EditOptions options;
  options.field_length = length;
  options.display_width = width;
  options.default_text = start;
  options.allowed = allowed;
  options.mask = mask;
  options.extra_key = extra_key;
  return StartEdit(options);
}

struct EditCase {
  const char* name;
  int length;
  const char* start;
  const char* allowed;
  std::vector<int> keys;
  const char* text;  // expected text, field_length bytes
  int cursor;
  int bells;
};

// Every case starts in overwrite mode with the cursor on position 1. In the Backspace case two
// Rights lead to position 3; Backspace blanks position 2 and moves there, giving "a cde" and
// cursor 2. For insert on the last position, X pushes out the e and Y pushes out the X, so only Y
// remains. In the digits case the letter and the blank each ring and leave the cursor alone, so 1
// and 2 end up side by side with the cursor on 3.
const EditCase kCases[] = {
    {"End on an empty field stays on position 1", 5, "", "", {kEnd}, "     ", 1, 0},
    {"End goes just after the last non-blank", 5, "ab", "", {kEnd}, "ab   ", 3, 0},
    {"End on a full field stops on the last position", 5, "abcde", "", {kEnd}, "abcde", 5, 0},
    {"typing on the last position replaces it and stays",
     5,
     "abcde",
     "",
     {kEnd, 'X', 'Y'},
     "abcdY",
     5,
     0},
    {"overwrite replaces under the cursor", 5, "abcde", "", {kRight, 'X'}, "aXcde", 3, 0},
    {"insert in a full field drops the last character, no bell",
     5,
     "abcde",
     "",
     {kIns, 'X'},
     "Xabcd",
     2,
     0},
    {"insert on the last position pushes there",
     5,
     "abcde",
     "",
     {kIns, kEnd, 'X', 'Y'},
     "abcdY",
     5,
     0},
    {"Ins twice is overwrite again", 5, "abcde", "", {kIns, kIns, 'X'}, "Xbcde", 2, 0},
    {"Backspace blanks the character before and keeps the gap",
     5,
     "abcde",
     "",
     {kRight, kRight, kBackspace},
     "a cde",
     2,
     0},
    {"Backspace on position 1 rings", 5, "abcde", "", {kBackspace}, "abcde", 1, 1},
    {"Del closes the gap and appends a blank", 5, "abcde", "", {kRight, kDel}, "acde ", 2, 0},
    {"Del on the last position blanks it", 5, "abcde", "", {kEnd, kDel}, "abcd ", 5, 0},
    {"Ctrl+End on position 1 blanks everything", 5, "abcde", "", {kCtrlEnd}, "     ", 1, 0},
    {"Ctrl+End blanks from the cursor on",
     5,
     "abcde",
     "",
     {kRight, kRight, kCtrlEnd},
     "ab   ",
     3,
     0},
    {"Left stops at 1, Right at the length",
     3,
     "abc",
     "",
     {kLeft, kRight, kRight, kRight, kRight},
     "abc",
     3,
     0},
    {"Home goes back to 1", 5, "abcde", "", {kEnd, kHome}, "abcde", 1, 0},
    {"a blank and digits and a blank accept digits only",
     5,
     "",
     " 0123456789 ",
     {'1', 'a', ' ', '2'},
     "12   ",
     3,
     2},
    {"unlisted keys ring and change nothing",
     3,
     "abc",
     "",
     {1, 65536 - 0x3D /* F3 */, 0, 31},
     "abc",
     1,
     4},
    {"byte 255 is a typed character", 3, "", "", {255}, "\xFF  ", 2, 0},
    {"a default longer than the field is cut", 3, "abcdef", "", {}, "abc", 1, 0},
};

TEST(EditStateTest, KeysChangeTextAndCursor) {
  for (const EditCase& c : kCases) {
    // Width 0 shows the whole text, so scrolling plays no part in these cases.
    EditState s = Start(c.length, 0, c.start, c.allowed, false, 0);
    const Driven d = Drive(s, c.keys);
    EXPECT_EQ(s.text, c.text) << c.name;
    EXPECT_EQ(s.cursor, c.cursor) << c.name;
    EXPECT_EQ(d.bells, c.bells) << c.name;
  }
}

TEST(EditStateTest, EndingKeysSayHowEditingEnded) {
  struct Case {
    int extra_key;
    int key;
    EditEnd end;
  };
  // An extra key is tested before the built-in endings, so making Enter or Escape the extra key
  // changes what that key reports. An extra key of 0 stands for none: in the table of editing
  // cases, code 0 rings like any unlisted key.
  const Case kEndings[] = {
      {0, kEscape, EditEnd::kEscape},
      {0, kF2, EditEnd::kF2},
      {0, kUp, EditEnd::kPrevious},
      {0, kShiftTab, EditEnd::kPrevious},
      {0, kDown, EditEnd::kNext},
      {0, kTab, EditEnd::kNext},
      {0, kPgUp, EditEnd::kPgUp},
      {0, kPgDn, EditEnd::kPgDn},
      {0, kEnter, EditEnd::kEnter},
      {4, 4, EditEnd::kExtraKey},            // Ctrl+D as the extra key
      {kEnter, kEnter, EditEnd::kExtraKey},  // the extra key is tested before Enter
      {kEscape, kEscape, EditEnd::kExtraKey},
  };
  for (const Case& c : kEndings) {
    EditState s = Start(5, 0, "abc", "", false, c.extra_key);
    const KeyOutcome out = ApplyKey(s, c.key);
    EXPECT_EQ(out.effect, KeyEffect::kEnd) << "key " << c.key << " extra " << c.extra_key;
    EXPECT_EQ(out.end, c.end) << "key " << c.key << " extra " << c.extra_key;
  }
  EditState s = Start(5, 0, "abc", "", false, 0);
  EXPECT_EQ(ApplyKey(s, 4).effect, KeyEffect::kBell) << "Ctrl+D without an extra key rings";
  EXPECT_EQ(ApplyKey(s, kF1).effect, KeyEffect::kHelp);
}

TEST(EditStateTest, TheViewScrollsSidewaysWithTheCursor) {
  EditState s = Start(140, 80, "", "", false, 0);
  // 79 letters leave the cursor on position 80, the last one the unscrolled view can show.
  Drive(s, Typed(std::string(79, 'a')));
  EXPECT_EQ(s.cursor, 80);
  EXPECT_EQ(s.view_left, 1);

  Drive(s, {'b'});  // the 80th character
  EXPECT_EQ(s.cursor, 81);
  EXPECT_EQ(s.view_left, 2);
  EXPECT_EQ(s.view_right, 81);
  // Positions 2 to 81 are shown: 78 of the 79 a's, the b, and the blank under the cursor.
  EXPECT_EQ(ShownSlice(s), std::string(78, 'a') + "b ");

  Drive(s, {kHome});
  EXPECT_EQ(s.view_left, 1);
  EXPECT_EQ(s.view_right, 80);

  Drive(s, {kEnd});  // cursor 81, just after the last typed character
  EXPECT_EQ(s.view_left, 2);
  // Position 80 lies within 2 to 81, so there is no reason to scroll; the view moves only when the
  // cursor would leave it.
  Drive(s, {kLeft});  // back inside the view: the view stays
  EXPECT_EQ(s.cursor, 80);
  EXPECT_EQ(s.view_left, 2);
}

TEST(EditStateTest, WidthZeroOrTooWideShowsTheWholeText) {
  // Widths below 1 and widths beyond the field's length both become the length, here 10. The last
  // check shows that 9, just under the length, is kept as given.
  for (int width : {0, -3, 10, 11, 500}) {
    const EditState s = Start(10, width, "x", "", false, 0);
    EXPECT_EQ(s.display_width, 10) << "width " << width;
    EXPECT_EQ(s.view_right, 10) << "width " << width;
  }
  EXPECT_EQ(Start(10, 9, "", "", false, 0).display_width, 9);
}

TEST(EditStateTest, MaskCoversTheTextAndLeftOfTheCursor) {
  EditState s = Start(10, 0, "", "", true, 0);
  Drive(s, Typed("abc"));
  EXPECT_EQ(ShownSlice(s), "***       ");
  EXPECT_EQ(s.cursor, 4);
  // The cursor goes from 4 to 6, so positions 4 and 5 are starred although they hold blanks. The
  // stars reach the end of the text or the position before the cursor, whichever is further.
  Drive(s, {kRight, kRight});
  EXPECT_EQ(s.cursor, 6);
  EXPECT_EQ(ShownSlice(s), "*****     ");
  Drive(s, {kHome});
  EXPECT_EQ(ShownSlice(s), "***       ") << "the stars follow the text once the cursor is back";
  EXPECT_EQ(s.text, "abc       ") << "masking never changes the text";
}

// Arbitrary keys never break the field's invariants.
TEST(EditStateTest, AnyKeysKeepLengthCursorAndView) {
  // Mixes editing keys and typed characters with codes at the edges of the key range and outside
  // it, such as 255, 65535 and -1. None of the ending keys tested above is here, so each run keeps
  // editing one state.
  const int kKeys[] = {kCtrlEnd, kDel, kIns, kEnd, kRight, kLeft, kHome, kBackspace, 'a',     ' ',
                       0xB0,     0,    1,    31,   255,    65535, -1,    kF1,        kUnknown};
  // A fixed seed makes each run of the test press the same keys, so a failure can be repeated.
  unsigned seed = 12345;
  for (int run = 0; run < 200; ++run) {
    // Lengths run from 1 to 17, so the nine-character default is cut in some runs and padded in
    // others. Widths are 0 or 1 to 7 and can exceed the length: run 34 has length 1 and width 7.
    const int length = 1 + run % 17;
    const int width = run % 5 == 0 ? 0 : 1 + run % 7;
    EditState s = Start(length, width, "seed text", "", run % 2 == 0, 0);
    for (int i = 0; i < 100; ++i) {
      seed = seed * 1103515245u + 12345u;
      // Uses the upper bits because the low bits of this kind of generator repeat after short
      // cycles. The unsigned seed wraps on overflow, which is well defined.
      const int key = kKeys[(seed >> 16) % std::size(kKeys)];
      ApplyKey(s, key);
      FollowCursor(s);
      ASSERT_EQ(static_cast<int>(s.text.size()), length) << "run " << run << " key " << key;
      ASSERT_GE(s.cursor, 1);
      ASSERT_LE(s.cursor, length);
      ASSERT_GE(s.view_left, 1);
      ASSERT_LE(s.view_right, length);
      // Scrolling must move both edges together, so the view keeps its width; with the two bounds
      // above it also stays inside the text.
      ASSERT_EQ(s.view_right - s.view_left + 1, s.display_width);
      // Holds only once FollowCursor has run, since ApplyKey by itself can move the cursor out of
      // the view.
      ASSERT_TRUE(s.cursor >= s.view_left && s.cursor <= s.view_right);
      ASSERT_EQ(static_cast<int>(ShownSlice(s).size()), s.display_width);
    }
  }
}

}  // namespace
}  // namespace vh::entry
