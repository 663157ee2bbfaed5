// The pick list and the entry field in a real terminal: the demo program
// runs in tmux, keys and an xterm mouse click go in as a person's would, and
// the pane's text and colours are read back.

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string Shell(const std::string& command) {
  std::string out;
  if (std::FILE* pipe = popen(command.c_str(), "r")) {
    std::array<char, 4096> buf{};
    while (std::size_t n = std::fread(buf.data(), 1, buf.size(), pipe)) {
      out.append(buf.data(), n);
    }
    pclose(pipe);
  }
  return out;
}

// One cell of a captured pane: its text and its colours as terminal colour
// numbers (-1 for the terminal's default).
struct PaneCell {
  std::string text;
  int fg = -1;
  int bg = -1;
  bool bold = false;
};

// Splits `capture-pane -p -e` output into rows of cells, following SGR codes.
std::vector<std::vector<PaneCell>> ParsePane(const std::string& capture) {
  std::vector<std::vector<PaneCell>> rows(1);
  PaneCell pen;
  for (std::size_t i = 0; i < capture.size();) {
    const char c = capture[i];
    if (c == '\n') {
      rows.emplace_back();
      ++i;
    } else if (c == '\x1b' && i + 1 < capture.size() && capture[i + 1] == '[') {
      const std::size_t end = capture.find_first_of("ABCDEFGHJKSTfmnsu", i + 2);
      if (capture[end] == 'm') {
        std::vector<int> params;
        std::stringstream ss(capture.substr(i + 2, end - i - 2));
        for (std::string p; std::getline(ss, p, ';');) {
          params.push_back(p.empty() ? 0 : std::stoi(p));
        }
        if (params.empty()) {
          params.push_back(0);
        }
        for (std::size_t k = 0; k < params.size(); ++k) {
          const int p = params[k];
          if (p == 0) {
            pen = PaneCell{};
          } else if (p == 1) {
            pen.bold = true;
          } else if (p == 22) {
            pen.bold = false;
          } else if (p >= 30 && p <= 37) {
            pen.fg = p - 30;
          } else if (p >= 90 && p <= 97) {
            pen.fg = p - 90 + 8;
          } else if (p >= 40 && p <= 47) {
            pen.bg = p - 40;
          } else if (p >= 100 && p <= 107) {
            pen.bg = p - 100 + 8;
          } else if (p == 39) {
            pen.fg = -1;
          } else if (p == 49) {
            pen.bg = -1;
          } else if ((p == 38 || p == 48) && k + 2 < params.size() && params[k + 1] == 5) {
            (p == 38 ? pen.fg : pen.bg) = params[k + 2];
            k += 2;
          }
        }
      }
      i = end + 1;
    } else {
      std::size_t len = 1;
      const auto lead = static_cast<unsigned char>(c);
      len = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
      PaneCell cell = pen;
      cell.text = capture.substr(i, len);
      rows.back().push_back(cell);
      i += len;
    }
  }
  return rows;
}

class Tmux {
 public:
  Tmux() : socket_("vh-dialogs-" + std::to_string(getpid())) {}
  ~Tmux() { Run("kill-server"); }

  std::string Run(const std::string& args) {
    return Shell("tmux -L " + socket_ + " -f /dev/null " + args + " 2>/dev/null");
  }
  void Start(const std::string& command) {
    Run("new-session -d -x 80 -y 25 \"env TERM=tmux-256color " + command + "\"");
  }
  std::string Capture() { return Run("capture-pane -p -e -N -t 0"); }
  std::string Text() { return Run("capture-pane -p -N -t 0"); }
  // Waits up to five seconds for the pane to show `what`.
  bool WaitFor(const std::string& what) {
    for (int i = 0; i < 100; ++i) {
      if (Text().find(what) != std::string::npos) {
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  // Sends bytes as raw input, e.g. an xterm mouse report.
  void SendBytes(const std::string& bytes) {
    std::string hex;
    char buf[4];
    for (unsigned char b : bytes) {
      std::snprintf(buf, sizeof buf, "%02x ", b);
      hex += buf;
    }
    Run("send-keys -t 0 -H " + hex);
  }

 private:
  std::string socket_;
};

std::string Line(const std::string& text, int row) {
  std::stringstream ss(text);
  std::string line;
  for (int r = 1; r <= row && std::getline(ss, line); ++r) {
  }
  return line;
}

// Light grey in the terminal's colour numbers, and yellow (bright, or brown
// drawn bold) for the highlight.
bool IsYellow(const PaneCell& c) {
  return c.fg == 11 || (c.fg == 3 && c.bold);
}

TEST(DialogTerminalTest, PickByKeysAndMouseThenEditAField) {
  if (Shell("command -v tmux").empty()) {
    GTEST_SKIP() << "tmux is not installed";
  }
  const std::string result_file =
      ::testing::TempDir() + "dialog_demo_" + std::to_string(getpid()) + ".txt";
  std::remove(result_file.c_str());
  Tmux tmux;
  tmux.Start(std::string(DIALOG_DEMO) + " " + result_file);
  ASSERT_TRUE(tmux.WaitFor("PickList")) << tmux.Text();

  // Five items: window at column 22, items at columns 27 to 38, buttons at 44.
  const std::string text = tmux.Text();
  EXPECT_EQ(Line(text, 5).substr(0, 21), std::string(21, ' '));
  EXPECT_EQ(Line(text, 5).find("┌───────────── PickList ───────────┐"), 21u) << text;
  EXPECT_NE(Line(text, 11).find("│ SECOND       █   │   OK   │"), std::string::npos) << text;
  EXPECT_NE(Line(text, 17).find("│ Cancel │"), std::string::npos) << text;

  auto pane = ParsePane(tmux.Capture());
  ASSERT_GE(pane.size(), 13u);
  EXPECT_TRUE(IsYellow(pane[9][26])) << "the bar on the first item";
  EXPECT_EQ(pane[9][26].text, "F");
  EXPECT_EQ(pane[10][26].bg, 7) << "the other items in black on light grey";
  EXPECT_EQ(pane[10][26].fg, 0);

  tmux.Run("send-keys -t 0 Down");
  ASSERT_TRUE(tmux.WaitFor("SECOND"));
  for (int i = 0; i < 50 && !IsYellow(ParsePane(tmux.Capture())[10][26]); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  pane = ParsePane(tmux.Capture());
  EXPECT_TRUE(IsYellow(pane[10][26])) << "Down moves the bar to SECOND";
  EXPECT_FALSE(IsYellow(pane[9][26]));

  // A click on THIRD (row 12) moves the bar there; a second click picks it.
  tmux.SendBytes("\x1b[<0;30;12M\x1b[<0;30;12m");
  for (int i = 0; i < 50 && !IsYellow(ParsePane(tmux.Capture())[11][26]); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  pane = ParsePane(tmux.Capture());
  EXPECT_TRUE(IsYellow(pane[11][26])) << "the click moved the bar to THIRD";
  EXPECT_FALSE(IsYellow(pane[10][26]));
  tmux.SendBytes("\x1b[<0;30;12M\x1b[<0;30;12m");

  // The entry field on row 22: End, a few letters, Backspace, Enter.
  ASSERT_TRUE(tmux.WaitFor("NOW I NEED THE NAME")) << tmux.Text();
  ASSERT_TRUE(tmux.WaitFor("Gullmere"));
  tmux.Run("send-keys -t 0 End");
  tmux.Run("send-keys -t 0 -l ' BBSX'");
  tmux.Run("send-keys -t 0 BSpace");
  ASSERT_TRUE(tmux.WaitFor("Gullmere BBS ")) << tmux.Text();
  pane = ParsePane(tmux.Capture());
  EXPECT_EQ(pane[21][0].bg, 7) << "the field in black on light grey";
  EXPECT_EQ(pane[21][79].bg, 7) << "all 80 columns of it";
  tmux.Run("send-keys -t 0 Enter");

  std::string result;
  for (int i = 0; i < 100 && result.empty(); ++i) {
    std::ifstream in(result_file);
    std::getline(in, result);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(result, "picked 2 mouse -1 exit 0 text [Gullmere BBS]");
  std::remove(result_file.c_str());
}

}  // namespace
