#include "support/tmux_session.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <thread>

namespace vh::test {
namespace {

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

TmuxSession::TmuxSession(const std::string& command, const Options& options) {
  std::random_device random;
  socket_ = "vh-test-" + std::to_string(::getpid()) + "-" + std::to_string(random());
  status_file_ = (std::filesystem::temp_directory_path() / (socket_ + ".status")).string();
  output_file_ = (std::filesystem::temp_directory_path() / (socket_ + ".output")).string();
  std::filesystem::remove(status_file_);

  // The status goes to a file and the pane stays open for capture-pane. The
  // shell waits out a Ctrl-C or Ctrl-\ meant for the command (a trap with a
  // command is not inherited, so the command gets the signal as usual). A
  // shell that has outlived its terminal (a test of the terminal going
  // away) keeps nothing open, or its sleep would be left behind, hung up
  // on no terminal and ended by nobody.
  const std::string script = "trap : INT QUIT; " + command + "; echo $? > " +
                             ShellQuote(status_file_) + "; [ -t 0 ] && exec sleep 100000";
  std::vector<std::string> args = {"new-session", "-d",
                                   "-x",          std::to_string(options.width),
                                   "-y",          std::to_string(options.height)};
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
  Tmux({"set-option", "-g", "status", "off"});
}

TmuxSession::~TmuxSession() {
  RunCommand("tmux -L " + socket_ + " kill-server >/dev/null 2>&1");
  std::filesystem::remove(status_file_);
  std::filesystem::remove(output_file_);
}

std::string TmuxSession::Tmux(const std::vector<std::string>& args) {
  std::string command = "tmux -u -L " + socket_ + " -f /dev/null";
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
  Tmux({"send-keys", "-t", "0", "-l", std::string(text)});
}

void TmuxSession::SendRaw(std::string_view bytes) {
  std::vector<std::string> args = {"send-keys", "-t", "0", "-H"};
  std::string hex = Hex(bytes);
  for (std::size_t pos = 0; pos < hex.size(); pos += 3) {
    args.push_back(hex.substr(pos, 2));
  }
  Tmux(args);
}

void TmuxSession::RecordOutput() {
  std::filesystem::remove(output_file_);
  Tmux({"pipe-pane", "-t", "0", "-O", "cat > " + ShellQuote(output_file_)});
}

std::string TmuxSession::RecordedOutput() {
  Tmux({"pipe-pane", "-t", "0"});
  // tmux closes the pipe; the copy may still be on its way to the file.
  std::string bytes;
  std::uintmax_t last_size = 0;
  WaitUntil(
      [&] {
        std::error_code error;
        const std::uintmax_t size = std::filesystem::file_size(output_file_, error);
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
  return Tmux({"capture-pane", "-t", "0", "-p", "-N"});
}

std::string TmuxSession::CaptureEscapes() {
  return Tmux({"capture-pane", "-t", "0", "-p", "-e", "-N"});
}

std::vector<PaneRow> TmuxSession::CapturePane() {
  return ParsePane(CaptureEscapes());
}

bool TmuxSession::WaitFor(std::string_view text, int timeout_ms) {
  return WaitUntil([&] { return Capture().find(text) != std::string::npos; }, timeout_ms);
}

std::optional<int> TmuxSession::WaitForExit(int timeout_ms) {
  std::optional<int> status;
  WaitUntil(
      [&] {
        std::ifstream in(status_file_);
        int code = 0;
        if (in >> code) {
          status = code;
        }
        return status.has_value();
      },
      timeout_ms);
  return status;
}

}  // namespace vh::test
