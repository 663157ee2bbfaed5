/*
 * Runs EditField against a recording backend and checks what a person would see. Each test scripts
 * its keys first, because the field reads them until one ends it, and then compares the result,
 * the final screen or the recorded shots. A shot is recorded for each key read, so shots[n] shows
 * the screen after n keys, and shots[0] the field before any typing. Rows, columns and text
 * positions count from 1.
 */
#include "entry/edit_field.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/display/keys.h"
#include "support/recording_backend.h"
#include "support/snapshot_lines.h"

namespace vh::entry {
namespace {

using vh::testing::AttrLines;
using vh::testing::RecordingBackend;
using vh::testing::TextLines;
using namespace vh::keys;

std::vector<int> Typed(const std::string& s) {
  // Each char widens to int, so this suits ASCII text; where char is signed, a byte above 127
  // would turn into a negative key code.
  return {s.begin(), s.end()};
}

// The field starts at the console's cursor, so Run places the cursor before calling EditField. Run
// takes the options by value, and its help topic replaces whatever the caller set.
class EditFieldTest : public ::testing::Test {
 protected:
  EditFieldTest() : kit_(backend_) { backend_.Watch(kit_.screen()); }

  // Runs a field at (row, col) on the scripted keys, with F1 on the topic OUTPUT.
  EditResult Run(int row, int col, const std::vector<int>& keys, EditOptions options) {
    backend_.ScriptKeys(keys);
    kit_.console().MoveCursor(row, col);
    options.help_topic = "OUTPUT";
    return EditField(kit_, options);
  }
  static EditOptions Field(int length, int width, std::string_view start) {
    EditOptions options;
    options.field_length = length;
    options.display_width = width;
    options.default_text = start;
    return options;
  }

  // Reads from row 22, column 1, so it fits only fields that were run there.
  std::string Field(const RecordingBackend::Shot& shot, int width) const {
    return TextLines(shot.text, 22, 22, 1, width)[0];
  }

  // Must stay declared before kit_, which is constructed from it.
  RecordingBackend backend_;
  kit::Kit kit_;
};

TEST_F(EditFieldTest, TheEightiethCharacterScrollsAndHomeBringsTheViewBack) {
  // 80 letters, Home, Z and Enter make 83 keys and so 83 shots; index 81 is the screen just after
  // Home.
  std::vector<int> keys = Typed(std::string(79, 'a') + "b");
  keys.push_back(kHome);
  keys.push_back('Z');
  keys.push_back(kEnter);
  const EditResult result = Run(22, 1, keys, Field(140, 80, ""));

  const auto& shots = backend_.shots();
  ASSERT_EQ(shots.size(), keys.size());
  // After 79 characters the whole view is still positions 1 to 80.
  EXPECT_EQ(Field(shots[79], 80), std::string(79, 'a') + " ");
  EXPECT_EQ(shots[79].cursor.col, 80);
  // The 80th: cursor on position 81, view 2 to 81, cursor in the last column.
  EXPECT_EQ(Field(shots[80], 80), std::string(78, 'a') + "b ");
  EXPECT_EQ(shots[80].cursor.col, 80);
  EXPECT_EQ(shots[80].cursor.row, 22);
  EXPECT_TRUE(shots[80].cursor.visible);
  // Home: positions 1 to 80, the cursor in the first column.
  EXPECT_EQ(Field(shots[81], 80), std::string(79, 'a') + "b");
  EXPECT_EQ(shots[81].cursor.col, 1);
  // Each cell gives two hex digits, so 80 cells of attribute 70 make a string of 160 characters.
  EXPECT_EQ(AttrLines(shots[81].attrs, 22, 22, 1, 80)[0], [] {
    std::string a;
    for (int i = 0; i < 80; ++i) {
      a += "70";
    }
    return a;
  }());

  // Z overwrites the first a, since insert mode starts off: 1 + 78 + 1 typed characters and 60
  // blanks fill the 140 positions.
  EXPECT_EQ(result.text, "Z" + std::string(78, 'a') + "b" + std::string(60, ' '));
  EXPECT_EQ(result.end, EditEnd::kEnter);
}

TEST_F(EditFieldTest, TheEndOfACallShowsTheStartWithTheCursorHidden) {
  // 88 characters put the cursor on position 89 and the view on 10 to 89. Were the view left
  // there, the row would show 76 x's, END and a blank instead of 80 x's.
  std::vector<int> keys = Typed(std::string(85, 'x') + "END");
  keys.push_back(kEnter);
  Run(22, 1, keys, Field(140, 80, ""));
  EXPECT_EQ(kit_.screen().TextRow(22), std::string(80, 'x'))
      << "the view goes back to the start of the text";
  EXPECT_EQ(kit_.screen().cursor(), (display::Cursor{22, 1, false, 11, 12}));
  EXPECT_EQ(kit_.console().attr(), 7) << "light grey on black afterwards";
}

TEST_F(EditFieldTest, EscapeRestoresTheDefault) {
  // The keys overwrite two characters and delete a third before Escape, so both the text and its
  // length have to come back. The default has 23 characters; blanks fill the rest.
  const EditResult result =
      Run(22, 1, {'x', 'y', kDel, kEscape}, Field(140, 80, "C:\\WC30\\DISP\\HELLO1.BBS"));
  EXPECT_EQ(result.end, EditEnd::kEscape);
  EXPECT_EQ(result.text, "C:\\WC30\\DISP\\HELLO1.BBS" + std::string(140 - 23, ' '));
  EXPECT_EQ(kit_.screen().TextRow(22), "C:\\WC30\\DISP\\HELLO1.BBS" + std::string(80 - 23, ' '));
}

TEST_F(EditFieldTest, TheEndingKeyIsToldAndEscapeGivesBackTheDefault) {
  struct Case {
    int extra_key;
    int key;
    EditEnd end;
    const char* text;
  };
  // The q overwrites the a, so "qbc" means the edit was kept and "abc" that the default came back.
  // The text follows the ending and not the key: Enter with extra key 1 ends as Escape and also
  // gives back the default.
  const Case kCases[] = {
      {0, kEnter, EditEnd::kEnter, "qbc       "},
      {4, 4 /* Ctrl+D */, EditEnd::kExtraKey, "qbc       "},
      // Enter ends as the ending the extra key's code names: 1 is Escape.
      {1, kEnter, EditEnd::kEscape, "abc       "},
      {4, kEnter, EditEnd::kNext, "qbc       "},
      {65456, kEnter, EditEnd::kEnter, "qbc       "},
      {0, kTab, EditEnd::kNext, "qbc       "},
      {0, kF2, EditEnd::kF2, "qbc       "},
      {0, kEscape, EditEnd::kEscape, "abc       "},
  };
  for (const Case& c : kCases) {
    EditOptions options = Field(10, 0, "abc");
    options.extra_key = c.extra_key;
    const EditResult result = Run(22, 1, {'q', c.key}, options);
    EXPECT_EQ(result.end, c.end) << "extra " << c.extra_key << " key " << c.key;
    EXPECT_EQ(result.text, c.text) << "extra " << c.extra_key << " key " << c.key;
  }
}

TEST_F(EditFieldTest, CursorShapeFollowsTheAdapterAndTheMode) {
  struct Case {
    std::uint16_t display_code;
    int start, end;
  };
  const Case kCases[] = {{0x0102, 6, 7}, {0x1008, 11, 12}, {0x8001, 11, 12}};
  for (const Case& c : kCases) {
    // A fresh backend per case makes the shot indexes start at 0 again. The display code is set
    // before the field starts, so even the first shot has the shape expected for it.
    RecordingBackend backend;
    kit::Kit kit(backend);
    backend.Watch(kit.screen());
    backend.set_display_code(c.display_code);
    backend.ScriptKeys({'a', kIns, 'b', kEnter});
    kit.console().MoveCursor(3, 5);
    EditOptions options;
    options.field_length = 8;
    EditField(kit, options);
    const auto& shots = backend.shots();
    ASSERT_EQ(shots.size(), 4u);
    EXPECT_EQ(shots[0].cursor, (display::Cursor{3, 5, true, c.start, c.end})) << c.display_code;
    // Shot 2 follows 'a' and Ins: insert mode moves only the start of the shape to 1, while the
    // end stays. The final check expects the normal start again although insert mode was still on
    // when Enter came.
    EXPECT_EQ(shots[2].cursor, (display::Cursor{3, 6, true, 1, c.end}))
        << "insert mode: a tall cursor " << c.display_code;
    EXPECT_EQ(kit.screen().cursor(), (display::Cursor{3, 5, false, c.start, c.end}))
        << c.display_code;
  }
}

TEST_F(EditFieldTest, TheMaskShowsStars) {
  EditOptions options = Field(10, 0, "");
  options.mask = true;
  const str::Text text = Run(22, 1, {'a', 'b', 'c', kRight, kRight, kEnter}, options).text;
  const auto& shots = backend_.shots();
  EXPECT_EQ(Field(shots[3], 12), "***         ");
  EXPECT_EQ(shots[3].cursor.col, 4);
  // Two Rights move the cursor from column 4 to 6 over blanks, and the positions passed get stars
  // too. Twelve columns are read for a field of ten, so the last two must stay blank.
  EXPECT_EQ(Field(shots[5], 12), "*****       ");
  EXPECT_EQ(shots[5].cursor.col, 6);
  EXPECT_EQ(text, "abc       ");
  // When the field ends, the two extra stars are gone and three remain for the typed text.
  EXPECT_EQ(kit_.screen().TextRow(22).substr(0, 12), "***         ");
}

TEST_F(EditFieldTest, TheFieldStaysInItsCells) {
  // Fills 20 columns with another character and colour, so that a write outside the field's
  // columns 6 to 10 would show. Five cells of 1E, five of 70 and two of 1E make up the 12 compared
  // below.
  kit_.PrintAt({.row = 4, .col = 1}, std::string(20, '#'), 0x1E);
  Run(4, 6, {'Q', kEnd, kEnter}, Field(5, 0, "ab"));
  EXPECT_EQ(kit_.screen().TextRow(4).substr(0, 20), "#####Qb   ##########");
  EXPECT_EQ(AttrLines(kit_.screen().AttrSnapshot(), 4, 4, 1, 12)[0], "1E1E1E1E1E70707070701E1E");
}

TEST_F(EditFieldTest, BellsAndHelp) {
  // Backspace on position 1, a letter outside the digits, an unknown key:
  // three bells. F1 opens the help window, whose Escape does not end the field.
  EditOptions options = Field(6, 0, "");
  // The blanks at both ends do not make a blank acceptable; this form admits digits only.
  options.allowed = " 0123456789 ";
  const EditResult result =
      Run(22, 1, {kBackspace, 'a', '7', 65536 - 0x3D, kF1, kEscape, kEnter}, options);
  EXPECT_EQ(backend_.bells(), 3);
  EXPECT_EQ(result.end, EditEnd::kEnter);
  EXPECT_EQ(result.text, "7     ");
  // No key may be left over: had the Escape meant for the help window ended the field, Enter would
  // still be waiting.
  EXPECT_EQ(backend_.Remaining(), 0u);
}

}  // namespace
}  // namespace vh::entry
