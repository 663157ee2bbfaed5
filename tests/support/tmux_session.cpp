#include "support/tmux_session.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

namespace vh::test {
namespace {

// The exit status is dropped, so callers learn of a failed command only from the text it printed.
std::string RunCommand(const std::string& command) {
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) {
    throw std::runtime_error("cannot run: " + command);
  }
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
    output.append(buffer, n);
  }
  ::pclose(pipe);
  return output;
}

// Ends a session, $1 its socket and $2 its directory: the server (which
// hangs up each pane's terminal), then whatever still runs in a pane (each
// pane's shell leads a process group of its own, which holds all it
// started), then the directory.
constexpr char kEndSession[] =
    "panes=$(tmux -S \"$1\" list-panes -a -F '#{pane_pid}' 2>/dev/null); "
    "tmux -S \"$1\" kill-server 2>/dev/null; "
    "for pid in $panes; do kill -KILL \"-$pid\" 2>/dev/null; done; "
    "rm -rf -- \"$2\"";

// A directory of the session's own for its socket and files, so that
// nothing of it lands in tmux's shared /tmp/tmux-UID: in the suite's
// directory, where the check after the suite looks for what is left.
std::string MakeSessionDir() {
  const char* suite = std::getenv("VESPHOLO_TEST_SUITE_DIR");
  const std::filesystem::path root = suite != nullptr && *suite != '\0'
                                         ? std::filesystem::path(suite)
                                         : std::filesystem::temp_directory_path();
  std::string pattern = (root / "vespholo-tmux-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot make a directory for tmux in " + pattern);
  }
  return pattern;
}

// Starts a process outside the test's own tree (its parent is gone at once)
// that waits for the returned descriptor to close, then ends the session.
// The test closes it at the end; when the test is killed instead, its end
// closes it, so the terminal ends with the test however it ends. The
// descriptor is closed in every other program the test starts, so only the
// test holds it open.
int StartWatcher(const std::string& socket, const std::string& dir) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) {
    throw std::runtime_error("cannot make a pipe for the tmux watcher");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[0], 3);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  // The shell leaves the watcher running in the background and ends, so
  // that the watcher is nobody's child that a test runner would kill.
  const std::string script = std::string("(read -r _ <&3; ") + kEndSession + ") 3<&3 & exit 0";
  const std::string argv0 = "vh-tmux-watcher";
  std::vector<char*> argv = {const_cast<char*>("sh"),
                             const_cast<char*>("-c"),
                             const_cast<char*>(script.c_str()),
                             const_cast<char*>(argv0.c_str()),
                             const_cast<char*>(socket.c_str()),
                             const_cast<char*>(dir.c_str()),
                             nullptr};
  pid_t shell = 0;
  const int spawned = ::posix_spawn(&shell, "/bin/sh", &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(ends[0]);
  int status = 0;
  if (spawned != 0 || ::waitpid(shell, &status, 0) != shell || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    ::close(ends[1]);
    throw std::runtime_error("cannot start the tmux watcher");
  }
  return ends[1];
}

// Two digits a byte with single spaces between: ESC [ becomes "1b 5b". SendRaw relies on this
// spacing.
std::string Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (!out.empty()) {
      out += ' ';
    }
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

}  // namespace

bool TmuxSession::Available() {
  return std::system("tmux -V >/dev/null 2>&1") == 0;
}

TmuxSession::TmuxSession(const std::string& command, const Options& options)
    : dir_(MakeSessionDir()),
      socket_(dir_ + "/tmux"),
      status_file_(dir_ + "/status"),
      output_file_(dir_ + "/output"),
      watcher_(StartWatcher(socket_, dir_)) {
  // The status goes to a file. The shell waits out a Ctrl-C or Ctrl-\ meant
  // for the command (a trap with a command is not inherited, so the command
  // gets the signal as usual); once the command has ended it reads the
  // terminal, so the pane and its last screen stay while the server lives,
  // and ends as soon as the terminal is gone, however the server ended.
  const std::string script = "trap : INT QUIT; " + command + "; echo $? > " +
                             ShellQuote(status_file_) + "; exec cat >/dev/null";
  // A word ";" parts tmux's commands: the status line is off from the start.
  std::vector<std::string> args = {"set-option", "-g", "status", "off", ";"};
  args.insert(args.end(), {"new-session", "-d", "-x", std::to_string(options.width), "-y",
                           std::to_string(options.height)});
  if (!options.cwd.empty()) {
    args.insert(args.end(), {"-c", options.cwd});
  }
  // Given as separate words, tmux runs the command without a shell of its own.
  args.insert(args.end(), {"env", "TERM=tmux-256color"});
  for (const auto& [name, value] : options.env) {
    args.push_back(name + "=" + value);
  }
  args.insert(args.end(), {"sh", "-c", script});
  Tmux(args);
}

TmuxSession::~TmuxSession() {
  try {
    RunCommand("sh -c " + ShellQuote(kEndSession) + " sh " + ShellQuote(socket_) + " " +
               ShellQuote(dir_));
  } catch (const std::exception&) {
    // The watcher ends the session instead.
  }
  // The watcher wakes, finds nothing left to end (or ends it) and is gone.
  ::close(watcher_);
}

std::string TmuxSession::Tmux(const std::vector<std::string>& args) {
  std::string command = "tmux -u -S " + ShellQuote(socket_) + " -f /dev/null";
  for (const std::string& arg : args) {
    command += " " + ShellQuote(arg);
  }
  return RunCommand(command + " 2>&1");
}

void TmuxSession::SendKeys(std::initializer_list<std::string_view> keys) {
  for (const std::string_view key : keys) {
    Tmux({"send-keys", "-t", "0", std::string(key)});
  }
}

void TmuxSession::SendText(std::string_view text) {
  // With -l a text such as "Enter" is typed as five letters instead of pressing the key.
  Tmux({"send-keys", "-t", "0", "-l", std::string(text)});
}

void TmuxSession::SendRaw(std::string_view bytes) {
  std::vector<std::string> args = {"send-keys", "-t", "0", "-H"};
  std::string hex = Hex(bytes);
  // Each byte takes three characters of `hex`, two digits and a space, so "1b 5b" is cut at 0 and
  // 3.
  for (std::size_t pos = 0; pos < hex.size(); pos += 3) {
    args.push_back(hex.substr(pos, 2));
  }
  Tmux(args);
}

void TmuxSession::RecordOutput() {
  // An old recording would otherwise let RecordedOutput settle on its size.
  std::filesystem::remove(output_file_);
  Tmux({"pipe-pane", "-t", "0", "-O", "cat > " + ShellQuote(output_file_)});
}

std::string TmuxSession::RecordedOutput() {
  // pipe-pane without a command closes the pipe that is open.
  Tmux({"pipe-pane", "-t", "0"});
  // tmux closes the pipe; the copy may still be on its way to the file.
  std::string bytes;
  std::uintmax_t last_size = 0;
  WaitUntil(
      [&] {
        std::error_code error;
        const std::uintmax_t size = std::filesystem::file_size(output_file_, error);
        // Settled means two polls in a row saw the same size above zero. If nothing was written,
        // the wait runs its full second and the result is empty.
        const bool settled = !error && size == last_size && size > 0;
        last_size = error ? 0 : size;
        return settled;
      },
      1000);
  std::ifstream in(output_file_, std::ios::binary);
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return bytes;
}

std::optional<OwnProcess> TmuxSession::PaneShell() {
  const std::string pids = Tmux({"display-message", "-p", "-t", "0", "#{pid} #{pane_pid}"});
  int server = 0;
  int shell = 0;
  // An error message from tmux does not parse as two numbers, so it ends up as nullopt.
  if (std::sscanf(pids.c_str(), "%d %d", &server, &shell) != 2) {
    return std::nullopt;
  }
  return OwnProcess::ChildOf(server, shell);
}

std::optional<OwnProcess> TmuxSession::PaneProgram(const std::string& executable) {
  const std::optional<OwnProcess> shell = PaneShell();
  if (!shell) {
    return std::nullopt;
  }
  return OwnProcess::OnlyChildRunning(shell->pid(), executable);
}

void TmuxSession::Resize(int width, int height) {
  Tmux({"resize-window", "-t", "0", "-x", std::to_string(width), "-y", std::to_string(height)});
}

std::string TmuxSession::Capture() {
  // -N keeps the trailing spaces of each line.
  return Tmux({"capture-pane", "-t", "0", "-p", "-N"});
}

std::string TmuxSession::CaptureEscapes() {
  return Tmux({"capture-pane", "-t", "0", "-p", "-e", "-N"});
}

std::vector<PaneRow> TmuxSession::CapturePane() {
  return ParsePane(CaptureEscapes());
}

bool TmuxSession::WaitFor(std::string_view text, int timeout_ms) {
  // Rows are separated by line ends in the capture, so a text that wraps onto the next row is not
  // found.
  return WaitUntil([&] { return Capture().find(text) != std::string::npos; }, timeout_ms);
}

std::optional<int> TmuxSession::WaitForExit(int timeout_ms) {
  std::optional<int> status;
  WaitUntil(
      [&] {
        std::ifstream in(status_file_);
        int code = 0;
        // The shell creates the file before echo fills it. Reading an empty file fails here, and
        // the polling goes on.
        if (in >> code) {
          status = code;
        }
        return status.has_value();
      },
      timeout_ms);
  return status;
}

}  // namespace vh::test
