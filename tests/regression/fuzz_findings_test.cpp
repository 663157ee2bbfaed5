// Each test here pins a fault that fuzzing found: the input, and what went
// wrong with it before the fix.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "entry/edit_field.h"
#include "entry/pick_list.h"
#include "entry/pick_list_state.h"
#include "platform/files/reading/text_reader.h"
#include "platform/files/writing/byte_sink.h"
#include "platform/kit/kit.h"
#include "platform/system/clock.h"
#include "platform/system/exit_status.h"
#include "platform/terminal/headless/headless_backend.h"
#include "platform/text/byte_text.h"
#include "vespholo/startup.h"
#include "view/format_writer.h"

namespace vh {
namespace {

using display::MouseState;
using terminal::HeadlessBackend;

// A pick list clicked on OK with the button still held when the script
// ends used to wait for the release for ever: the wait asked only for the
// mouse, which never counted as a wait that found nothing.
TEST(FuzzFindingsTest, HeldClickOnOkWithNothingMoreScriptedEndsTheWait) {
  HeadlessBackend backend;
  backend.set_idle_limit(20);
  kit::Kit kit(backend);
  const std::vector<str::Text> items = {"FIRST", "SECOND"};
  const entry::PickLayout layout = entry::LayoutFor(items);
  // Pressed on the OK button and never released.
  backend.Script({MouseState{true, false, 8 * (layout.button_col + 3), 8 * (entry::kOkRow - 1)}});
  EXPECT_THROW(
      entry::PickList(kit, items, {.heading = "PICK", .first_index = 0, .attr = 0, .mouse = true}),
      terminal::ScriptExhausted);
}

// The same wait with a key scripted next: the release cannot come before
// the key is read, so the wait must end rather than spin; the click on OK
// has chosen the highlighted item.
TEST(FuzzFindingsTest, HeldClickWithAKeyNextEndsTheWait) {
  HeadlessBackend backend;
  backend.set_idle_limit(20);
  kit::Kit kit(backend);
  const std::vector<str::Text> items = {"FIRST", "SECOND"};
  const entry::PickLayout layout = entry::LayoutFor(items);
  backend.Script(
      {MouseState{true, false, 8 * (layout.button_col + 3), 8 * (entry::kOkRow - 1)}, 13});
  EXPECT_EQ(
      entry::PickList(kit, items, {.heading = "PICK", .first_index = 0, .attr = 0, .mouse = true}),
      0);
}

// A field of 80 columns on row 25 (it fits: columns 1 to 80) scrolled the
// whole screen up one row each time it was drawn, because printing into the
// last cell wrapped the cursor past the bottom of the screen at once.
TEST(FuzzFindingsTest, FieldEndingInTheLastCellOfTheScreenDoesNotScrollIt) {
  HeadlessBackend backend;
  kit::Kit kit(backend);
  kit.PrintAt({.row = 1, .col = 1}, "TOP ROW", 7);
  kit.PrintAt({.row = 24, .col = 1}, "ROW 24", 7);
  backend.ScriptKeys({'x', 13});
  kit.console().MoveCursor(25, 1);
  entry::EditOptions options;
  options.field_length = 80;
  options.default_text = "DEFAULT";
  const str::Text text = entry::EditField(kit, options).text;
  EXPECT_EQ(text, "xEFAULT" + std::string(73, ' '));
  EXPECT_EQ(kit.screen().RowBytes(1).substr(0, 7), "TOP ROW");
  EXPECT_EQ(kit.screen().RowBytes(24).substr(0, 6), "ROW 24");
  EXPECT_EQ(kit.screen().RowBytes(25), text);
}

// A configuration whose activity-log path holds control bytes (the input
// had a 1Fh after the path) put them raw into the cause printed on the
// sysop's terminal; an ESC there would have acted on the terminal.
TEST(FuzzFindingsTest, ControlBytesInAConfiguredPathReachTheCauseEscaped) {
  const std::string dir = ::testing::TempDir() + "vespholo-findings-" + std::to_string(getpid());
  std::filesystem::create_directories(dir);
  const std::string config = dir + "/vespholo.cfg";
  std::ofstream(config, std::ios::binary) << "----RESERVED---\r\n"
                                          << dir << "/HELLO1.BBS\r\n"
                                          << dir << "/ACT\x1b[2J \x1f\r\nBBS\r\n";
  HeadlessBackend backend;
  const system::FixedClock clock({1993, 12, 3});
  app::Environment env;
  env.clock = &clock;
  env.working_dir = dir;
  const app::RunOutcome outcome = app::RunProgram(backend, config, env);
  std::filesystem::remove_all(dir);
  EXPECT_EQ(outcome.status, system::kExitError);
  EXPECT_EQ(outcome.message, "cannot open activity log \"" + dir +
                                 "/ACT\\x1B[2J \\x1F\": No such file or directory");
}

// The SAUCE title is the file's name or --title as code page 437, where
// "←" is 1Bh and "•" 07h: a title of "←]2;pwned•" put ESC ] 2 ; ... BEL into
// the ANSI file, and showing it with cat set the terminal's title.
TEST(FuzzFindingsTest, SauceTitleHoldsNoControlBytes) {
  files::TextReader reader(std::make_unique<files::MemorySource>("hi\r\n"));
  files::MemorySink out;
  view::Convert(reader, view::Format::kAnsi, out,
                {"\u2190]2;pwned\u2022 \u263A\u2302 \u00E9", "19931203"});
  std::string title = "?]2;pwned? ?? \x82";
  title.resize(35, ' ');
  ASSERT_GE(out.bytes().size(), 128U);
  EXPECT_EQ(out.bytes().substr(out.bytes().size() - 128, 42), "SAUCE00" + title);
}

}  // namespace
}  // namespace vh
