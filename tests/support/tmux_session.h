#pragma once

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/own_process.h"
#include "support/pane.h"
#include "support/target_program.h"
#include "support/wait_until.h"

namespace vh::test {

/// A program running in a real terminal: a tmux server of its own (tmux -u,
/// TERM=tmux-256color) with one window, driven by keys and read back with
/// capture-pane. The server is killed when the session is destroyed.
class TmuxSession {
 public:
  struct Options {
    int width = 80;
    int height = 25;
    /// Extra environment for the command, e.g. {"NO_COLOR", "1"}.
    std::vector<std::pair<std::string, std::string>> env;
    /// Working directory of the command (empty: the test's own).
    std::string cwd;
  };

  /// True when a tmux binary can be run; tests skip without it.
  static bool Available();

  /// Starts `command` (a shell command line) in a new detached session. The
  /// pane stays after the command ends, so its last screen can be read.
  explicit TmuxSession(const std::string& command, const Options& options);
  explicit TmuxSession(const std::string& command) : TmuxSession(command, Options{}) {}
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  /// Types keys by their tmux names: "Enter", "Escape", "Up", "C-c", "BSpace", "M-x", "F1".
  void SendKeys(std::initializer_list<std::string_view> keys);
  /// Types text literally (UTF-8 as it stands).
  void SendText(std::string_view text);
  /// Sends raw bytes as terminal input (mouse reports, broken sequences).
  void SendRaw(std::string_view bytes);
  /// Changes the window's size.
  void Resize(int width, int height);

  /// The pane's text (capture-pane -p -N).
  std::string Capture();
  /// The pane's text with its colours and attributes as SGR escape
  /// sequences (capture-pane -p -e -N).
  std::string CaptureEscapes();
  /// The pane as rows of cells with their colours (CaptureEscapes parsed).
  std::vector<PaneRow> CapturePane();
  /// Polls the pane until its text holds `text`; false after timeout_ms.
  bool WaitFor(std::string_view text, int timeout_ms = 5000);
  /// Waits for the command to end; its exit status, or nullopt after timeout_ms.
  std::optional<int> WaitForExit(int timeout_ms = 5000);

  /// The pane's shell (which runs the command line), checked to be a
  /// child of this session's own tmux server; nullopt when it has ended.
  std::optional<OwnProcess> PaneShell();
  /// The program at path `executable` that the pane's shell runs, checked
  /// to be that shell's one child running it; nullopt when there is none.
  std::optional<OwnProcess> PaneProgram(const std::string& executable);

  /// Runs tmux with these arguments against this session's server and
  /// returns its standard output.
  std::string Tmux(const std::vector<std::string>& args);

  /// From now on, copies every byte the command writes to the terminal
  /// into a file of the session's own (pipe-pane -O).
  void RecordOutput();
  /// Stops the copy and returns the bytes written since RecordOutput.
  std::string RecordedOutput();

 private:
  std::string socket_;
  std::string status_file_;
  std::string output_file_;
};

using vh::testing::ProgramCommand;
using vh::testing::ShellQuote;
using vh::testing::WaitUntil;

}  // namespace vh::test
