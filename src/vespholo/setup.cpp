#include "vespholo/setup.h"

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "board/hide_list.h"
#include "board/run_config.h"
#include "entry/edit_field.h"
#include "entry/pick_list.h"
#include "platform/failure/run_error.h"
#include "platform/files/place/dos_path.h"
#include "platform/files/place/file_names.h"
#include "platform/system/process.h"
#include "vespholo/screens.h"

namespace vh::app {

namespace {

constexpr int kFieldLength = 140;
constexpr int kFieldWidth = 80;
constexpr int kPromptAttr = 3;

struct Dialog {
  const char* prompt;
  const char* default_text;
  const char* help_topic;
  str::Text board::RunConfig::*value;
  int on_back;  // the dialog Up or Shift+Tab leads to
  int on_next;  // the dialog Enter leads to; 0 writes the configuration
};

// Dialog n is kDialogs[n - 1].
constexpr Dialog kDialogs[] = {
    {"Enter Path To Your Hellox.bbs FILE", "C:\\WC30\\DISP\\HELLO1.BBS", "OUTPUT",
     &board::RunConfig::bulletin_path, 2, 2},
    {"NOW I NEED THE NAME OF YOUR BBS SYSTEM", "Gullmere", "BBSNAM", &board::RunConfig::bbs_name, 1,
     3},
    {"I need the path to your activity log:", "C:\\WC30\\ACTIVITY.001", "PATH",
     &board::RunConfig::log_path, 2, 0},
};

// Asks one dialog's question. Returns how its field ended; the answer goes
// into the configuration. An answer the configuration file could not hold
// is refused and asked again with the typed text.
entry::EditEnd AskDialog(kit::Kit& kit, board::RunConfig& config, const Dialog& dialog) {
  kit.OpenWindow({.top = 10, .left = 10, .height = 5, .width = 45}, kScreenWindow);
  kit.PrintAt({.row = 11, .col = 12}, dialog.prompt, kPromptAttr);
  str::Text start = dialog.default_text;
  entry::EditResult answer;
  for (;;) {
    kit.console().MoveCursor(22, 1);
    answer = entry::EditField(kit, {.field_length = kFieldLength,
                                    .display_width = kFieldWidth,
                                    .default_text = start,
                                    .allowed = "",
                                    .mask = false,
                                    .extra_key = 0,
                                    .help_topic = dialog.help_topic,
                                    .help_topic_direct = true});
    if (answer.end == entry::EditEnd::kEscape ||
        board::ConfigValueStorable(str::TrimTrailingBlanks(answer.text))) {
      config.*dialog.value = answer.text;
      break;
    }
    kit.console().Bell();
    kit.PrintAt({.row = 13, .col = 12}, "No \" at the start, nor \" with a comma.", kPromptAttr);
    start = answer.text;
  }
  kit.CloseWindow(kit::kEffectStepMs);
  return answer.end;
}

// The three dialogs in their order; Up goes back one (from the first, on to
// the second). Returns false when the sysop pressed Escape.
bool AskDialogs(kit::Kit& kit, board::RunConfig& config) {
  int current = 1;
  while (current != 0) {
    const Dialog& dialog = kDialogs[current - 1];
    const entry::EditEnd end = AskDialog(kit, config, dialog);
    if (end == entry::EditEnd::kEscape) {
      return false;
    }
    current = end == entry::EditEnd::kPrevious ? dialog.on_back : dialog.on_next;
  }
  return true;
}

// The menu's "SHELL TO DOS": the sysop's $SHELL on the normal screen, then the
// menu again.
void RunSysopShell(kit::Kit& kit) {
  kit.backend().Suspend();
  struct TakeBack {
    kit::Kit& kit;
    ~TakeBack() { kit.backend().Resume(kit.screen()); }
  } take_back{kit};
  system::RunShell();
}

// A line when the bulletin's directory is not there to write it in: the
// first run with calls would end on the error screen.
std::optional<std::string> BulletinDirectoryNote(const std::string& working_dir,
                                                 const str::Text& bulletin_path) {
  if (bulletin_path.empty() || files::LooksLikeDosPath(bulletin_path)) {
    return std::nullopt;  // said by its own line, or nothing to look at
  }
  std::filesystem::path dir = std::filesystem::path(bulletin_path).parent_path();
  if (dir.is_relative()) {
    dir = std::filesystem::path(working_dir) / dir;
  }
  const std::string shown = files::AbsolutePath(dir.string());
  struct stat info {};
  if (::stat(dir.c_str(), &info) != 0) {
    if (errno == ENOENT) {
      return "The bulletin's directory " + shown +
             " does not exist: make it, owned by the board's user, before the first run "
             "(mkdir -p " +
             shown + ")";
    }
    return "The bulletin's directory " + shown + " cannot be used: " + std::strerror(errno);
  }
  if (!S_ISDIR(info.st_mode)) {
    return "The bulletin's directory " + shown + " is not a directory";
  }
  return std::nullopt;
}

// Writes the configuration, and an empty hide list where there is none so
// that the first run on a day with calls does not stop for want of one.
// Each file written, and each answer that will not work here, goes into
// the report for the sysop.
void WriteFiles(ProgramState& state, const board::RunConfig& config) {
  const std::string config_path =
      files::AbsolutePath(state.env.working_dir + "/" + board::kConfigFileName);
  board::WriteRunConfig(config, config_path);
  state.report.push_back("Wrote " + config_path);
  if (const auto hide_list = board::CreateEmptyHideList(state.env.working_dir)) {
    state.report.push_back("Wrote " + files::AbsolutePath(*hide_list) +
                           " (empty, so it hides nobody)");
  }
  const struct {
    const char* what;
    const str::Text& value;
  } paths[] = {{"bulletin path", config.bulletin_path}, {"activity log's path", config.log_path}};
  for (const auto& path : paths) {
    const str::Text value = str::Trim(path.value);
    if (const auto hint = files::DosPathHint(value)) {
      state.report.push_back("The " + std::string(path.what) + " \"" + value + "\" " +
                             std::string(*hint) + " (run \"vespholo setup\" again, or edit " +
                             config_path + ")");
    }
  }
  if (auto note = BulletinDirectoryNote(state.env.working_dir, str::Trim(config.bulletin_path))) {
    state.report.push_back(std::move(*note));
  }
}

}  // namespace

SetupEnd RunSetup(ProgramState& state) {
  kit::Kit& kit = state.kit;
  std::array<str::Text, 51> menu{};  // the menu's items, indices 0 to 50
  board::RunConfig config;
  for (;;) {
    menu[1] = "BEGIN INSTALATION PROCEDURE";
    menu[2] = "SHELL TO DOS";
    const std::optional<int> choice = entry::PickList(
        kit, menu, {.heading = "MAIN MENU", .first_index = 0, .attr = 7, .mouse = false});
    if (choice == 1) {
      if (!AskDialogs(kit, config)) {
        return SetupEnd::kRestart;
      }
      config.reserved = "----RESERVED---";
      WriteFiles(state, config);
      return SetupEnd::kDone;
    }
    if (choice != 2) {
      return SetupEnd::kDone;
    }
    RunSysopShell(kit);
  }
}

}  // namespace vh::app
