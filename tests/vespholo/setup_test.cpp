// Setup driven by scripted keys on the headless back end.
#include "vespholo/setup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "board/run_config.h"
#include "platform/display/keys.h"
#include "support/recording_backend.h"
#include "support/setup_walks.h"
#include "support/target_program.h"
#include "support/temp_dir.h"
#include "vespholo/startup.h"

namespace vh::app {
namespace {

using testing::TempDir;

// Flattens a script into single key codes: an int is one key, a string one key for each byte.
// {"/b", keys::kUp} becomes '/', 'b', kUp.
std::vector<int> Keys(std::initializer_list<std::variant<int, const char*>> parts) {
  std::vector<int> keys;
  for (const auto& part : parts) {
    if (std::holds_alternative<int>(part)) {
      keys.push_back(std::get<int>(part));
    } else {
      for (const char* c = std::get<const char*>(part); *c != '\0'; ++c) {
        // Through unsigned char, so that a byte above 0x7F stays positive: 0xE9 becomes 233 and
        // not -23 where char is signed.
        keys.push_back(static_cast<unsigned char>(*c));
      }
    }
  }
  return keys;
}

// One line of the configuration: the value filled with blanks to 140 columns, then CR LF, 142
// bytes in all. A longer value would be cut.
std::string Line(std::string value) {
  value.resize(140, ' ');
  return value + "\r\n";
}

// The key code ReadKey gives for a key named as tmux names it; -1 for a
// name the walks do not use.
int KeyCode(std::string_view name) {
  struct Named {
    std::string_view name;
    int code;
  };
  static constexpr Named kKeys[] = {
      {"Enter", keys::kEnter}, {"Escape", keys::kEscape}, {"Up", keys::kUp},
      {"Down", keys::kDown},   {"C-End", keys::kCtrlEnd}, {"F1", keys::kF1},
  };
  for (const Named& key : kKeys) {
    if (key.name == name) {
      return key.code;
    }
  }
  return -1;
}

// The menu starts on its empty entry 0, where Enter ends the program, so one Down comes first.
const std::vector<int> kChooseInstall = {keys::kDown, keys::kEnter};

class SetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // env_ keeps only a pointer, so the clock has to outlive it; clock_ is declared first and is
    // destroyed after env_.
    env_.clock = &clock_;
    env_.working_dir = dir_.path();
  }
  // Checks that the program read all the scripted keys, so a run that ended too early fails even
  // if its status is 0. All runs of one test share backend_.
  RunOutcome Run(const std::vector<int>& keys, const std::string& tail = "setup") {
    backend_.ScriptKeys(keys);
    RunOutcome outcome = RunProgram(backend_, tail, env_);
    EXPECT_EQ(backend_.Remaining(), 0u) << "keys left over";
    return outcome;
  }
  std::string Config() { return vh::testing::ReadFile(dir_ / "vespholo.cfg"); }
  // Takes the values in the order the dialogs ask for them, but the file holds the log before the
  // name.
  std::string Written(const std::string& bulletin,
                      const std::string& name,
                      const std::string& log) {
    return "----RESERVED---\r\n" + Line(bulletin) + Line(log) + Line(name);
  }

  TempDir dir_;
  system::FixedClock clock_{system::Date{1993, 12, 3}};
  Environment env_;
  terminal::HeadlessBackend backend_;
};

TEST_F(SetupTest, EnterOnAllThreeDialogsWritesTheDefaults) {
  std::vector<int> keys = kChooseInstall;
  keys.insert(keys.end(), {keys::kEnter, keys::kEnter, keys::kEnter});
  // The odd case of the word shows that the command tail is matched without regard to case.
  const RunOutcome outcome = Run(keys, "SeTuP");
  EXPECT_EQ(outcome.status, 0) << outcome.message;
  EXPECT_EQ(Config(), Written("C:\\WC30\\DISP\\HELLO1.BBS", "Gullmere", "C:\\WC30\\ACTIVITY.001"));
}

TEST_F(SetupTest, UpMovesBetweenTheDialogs) {
  const struct {
    const char* name;
    std::vector<int> dialog_keys;
    std::string bulletin, bbs, log;
  } kCases[] = {
      {"Up in dialog 2 goes back to dialog 1, which starts from its default again",
       Keys({"/first", keys::kEnter, keys::kUp, keys::kCtrlEnd, "/again", keys::kEnter,
             keys::kEnter, keys::kEnter}),
       "/again", "Gullmere", "C:\\WC30\\ACTIVITY.001"},
      {"Up in dialog 1 goes on to dialog 2",
       Keys({keys::kCtrlEnd, "/b", keys::kUp, keys::kCtrlEnd, "Board", keys::kEnter, keys::kCtrlEnd,
             "/log", keys::kEnter}),
       "/b", "Board", "/log"},
      {"Shift+Tab in dialog 3 goes back to dialog 2",
       Keys({keys::kEnter, keys::kEnter, keys::kShiftTab, keys::kCtrlEnd, "Two", keys::kTab,
             keys::kEnter}),
       "C:\\WC30\\DISP\\HELLO1.BBS", "Two", "C:\\WC30\\ACTIVITY.001"},
  };
  // The file written by the case before is still there, yet the dialogs must start from the
  // built-in defaults: the third case expects C:\WC30\ACTIVITY.001 although the second left /log
  // behind.
  for (const auto& c : kCases) {
    std::vector<int> keys = kChooseInstall;
    keys.insert(keys.end(), c.dialog_keys.begin(), c.dialog_keys.end());
    const RunOutcome outcome = Run(keys);
    EXPECT_EQ(outcome.status, 0) << c.name;
    EXPECT_EQ(Config(), Written(c.bulletin, c.bbs, c.log)) << c.name;
  }
}

TEST_F(SetupTest, EndingWithoutTheDialogsWritesNothing) {
  const struct {
    const char* name;
    std::vector<int> keys;
  } kCases[] = {
      {"the empty entry 0 ends the program", {keys::kEnter}},
      {"Escape on the menu ends it", {keys::kEscape}},
      {"Cancel ends it", {keys::kShiftTab, keys::kEnter}},
  };
  for (const auto& c : kCases) {
    const RunOutcome outcome = Run(c.keys);
    EXPECT_EQ(outcome.status, 0) << c.name;
    EXPECT_FALSE(vh::testing::Exists(dir_ / "vespholo.cfg")) << c.name;
  }
}

// The walks the terminal test takes too: the keys as ReadKey gives them,
// and what each step shows seen when the next key is read (after the last,
// on the screen of the last long pause).
TEST_F(SetupTest, SetupWalks) {
  env_.help_dirs = kit::HelpDirs{{std::string(std::getenv("VESPHOLO_SOURCE_DIR")) + "/data/help"}};
  for (const vh::testing::SetupWalk& walk : vh::testing::SetupWalks()) {
    // Otherwise a file left by an earlier walk would fail a later one that must write nothing.
    std::filesystem::remove(dir_ / "vespholo.cfg");
    std::vector<int> keys;
    std::vector<std::pair<std::size_t, std::string_view>> expected;  // (keys read before, text)
    for (const vh::testing::SetupStep& step : walk.steps) {
      if (step.kind == vh::testing::SetupStep::Kind::kKey) {
        keys.push_back(KeyCode(step.what));
        ASSERT_NE(keys.back(), -1) << step.what;
      } else {
        keys.insert(keys.end(), step.what.begin(), step.what.end());
      }
      if (!step.then_shows.empty()) {
        // The step's keys are already in the list, so the count includes them: three typed letters
        // after two keys give 5, the screen seen when the sixth key is read.
        expected.emplace_back(keys.size(), step.then_shows);
      }
    }
    vh::testing::RecordingBackend backend;
    backend.ScriptKeys(keys);
    const RunOutcome outcome = RunProgram(backend, "setup", env_);
    EXPECT_EQ(outcome.status, 0) << walk.name << ": " << outcome.message;
    EXPECT_EQ(backend.Remaining(), 0u) << walk.name << ": keys left over";
    for (const auto& [read, text] : expected) {
      // The screen at index n is the one after n keys. With three keys the indexes are 0 to 2, so
      // a text due after the third has index 3, for which no further read took a screen, and the
      // last pause serves instead.
      const std::string& shown = read < backend.shots().size()
                                     ? backend.shots()[read].text
                                     : backend.pauses().back().screen.TextSnapshot();
      EXPECT_NE(shown.find(text), std::string::npos)
          << walk.name << ": after key " << read << " the screen shows no \"" << text << "\"\n"
          << shown;
    }
    if (walk.written) {
      EXPECT_EQ(Config(), vh::testing::WrittenConfig(*walk.written)) << walk.name;
    } else {
      EXPECT_FALSE(vh::testing::Exists(dir_ / "vespholo.cfg")) << walk.name;
    }
  }
}

TEST_F(SetupTest, SysopShellReturnsToTheMenu) {
  ::setenv("SHELL", "/bin/true", 1);
  // The final Escape is read only if the menu comes back after the shell. Had the run ended with
  // the shell, Run would report the key as left over.
  const RunOutcome outcome = Run({keys::kDown, keys::kDown, keys::kEnter, keys::kEscape});
  ::unsetenv("SHELL");
  EXPECT_EQ(outcome.status, 0) << outcome.message;
  EXPECT_EQ(backend_.suspends(), 1);
}

TEST_F(SetupTest, ShellThatCannotStartEndsOnTheErrorScreen) {
  if (vh::testing::Emulated()) {
    GTEST_SKIP() << vh::testing::kSpawnFailureUnseenUnderEmulation;
  }
  ::setenv("SHELL", "/nonexistent/shell", 1);
  // No Escape at the end, unlike in the test above: the run ends on the error screen, and a
  // further key would be left over.
  const RunOutcome outcome = Run({keys::kDown, keys::kDown, keys::kEnter});
  ::unsetenv("SHELL");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_NE(outcome.message.find("/nonexistent/shell"), std::string::npos) << outcome.message;
  EXPECT_EQ(backend_.bells(), 3);
}

TEST_F(SetupTest, NameWithACommaIsWrittenQuotedAndReadsBackWhole) {
  std::vector<int> keys = kChooseInstall;
  const auto dialogs =
      Keys({keys::kCtrlEnd, "/b", keys::kEnter, keys::kCtrlEnd, "Joe's Place, Inc.", keys::kEnter,
            keys::kCtrlEnd, "/l", keys::kEnter});
  keys.insert(keys.end(), dialogs.begin(), dialogs.end());
  ASSERT_EQ(Run(keys).status, 0);
  EXPECT_EQ(Config(),
            "----RESERVED---\r\n" + Line("/b") + Line("/l") + Line("\"Joe's Place, Inc.\""));
  // Reading the file back shows that the quotes are taken off again and that the comma does not
  // split the name in two.
  const board::RunConfig back = board::ReadRunConfig(dir_ / "vespholo.cfg");
  EXPECT_EQ(back.bbs_name, "Joe's Place, Inc.");
  EXPECT_EQ(back.log_path, "/l");
}

TEST_F(SetupTest, NameThatCannotBeStoredIsAskedAgainWithTheTypedText) {
  std::vector<int> keys = kChooseInstall;
  // "A, "B"" holds a comma and a quote: refused with the bell; the dialog
  // comes back with the typed text, End goes after it and the quote is fixed.
  const auto dialogs =
      Keys({keys::kEnter, keys::kCtrlEnd, "A, \"B\"", keys::kEnter, keys::kEnd, keys::kBackspace,
            keys::kLeft, keys::kLeft, keys::kDel, keys::kEnter, keys::kEnter});
  // The edit step by step: End and Backspace take off the last quote and leave A, "B; two Lefts go
  // back over the B and the first quote; Del removes that quote and leaves A, B. The last two
  // Enters accept the name and the default log.
  keys.insert(keys.end(), dialogs.begin(), dialogs.end());
  ASSERT_EQ(Run(keys).status, 0);
  EXPECT_GE(backend_.bells(), 1);
  EXPECT_EQ(board::ReadRunConfig(dir_ / "vespholo.cfg").bbs_name, "A, B");
}

}  // namespace
}  // namespace vh::app
