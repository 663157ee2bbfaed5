#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <system_error>

#include "platform/display/keys.h"
#include "platform/display/scroll_position.h"
#include "platform/failure/run_error.h"
#include "platform/files/reading/bounded_file.h"
#include "platform/kit/kit.h"
#include "platform/text/byte_text.h"
#include "platform/text/word_wrap.h"

namespace vh::kit {
namespace {

namespace fs = std::filesystem;

// The help window: rows 3..21, columns 8..71, framed in double lines, with
// a see-through shadow.
constexpr Line kFrame = Line::kDouble;
constexpr int kTop = 3;
constexpr int kLeft = 8;
constexpr int kHeight = 19;
constexpr int kWidth = 64;
constexpr int kBottom = kTop + kHeight - 1;
constexpr int kTextTop = kTop + 1;
constexpr int kTextLeft = kLeft + 2;
constexpr int kTextRows = kHeight - 2;
constexpr int kTextCols = kWidth - 4;
constexpr int kDefaultAttr = 0x1F;  // bright white on blue
constexpr std::string_view kDefaultTitle = "Help";
// A help text is a few screens: 64 KB is a thousand lines of the window's
// width, and a paragraph that is one line stays far below 4 KB.
constexpr files::FileBounds kHelpFileBounds = {.most_bytes = 64 * 1024, .longest_line = 4 * 1024};
constexpr std::string_view kExtension = ".HLP";

// The topic a directory entry names, or "" when it is no help file.
std::string TopicOf(const fs::directory_entry& entry) {
  // The error_code form does not throw; an entry whose status cannot be read counts as no help
  // file.
  std::error_code ec;
  if (!entry.is_regular_file(ec)) {
    return {};
  }
  const std::string name = str::UpperCaseAscii(entry.path().filename().string());
  // A file named just ".HLP" would give an empty topic, so it is passed over.
  if (name.size() <= kExtension.size() || !name.ends_with(kExtension)) {
    return {};
  }
  return name.substr(0, name.size() - kExtension.size());
}

// The path of the topic's file: the first directory that holds it, whatever
// the case of its name; empty when none does.
std::string FindTopicFile(const HelpDirs& dirs, const std::string& topic) {
  for (const std::string& dir : dirs.dirs) {
    std::error_code ec;
    // A directory that is missing or unreadable sets `ec`, which ends its loop and lets the search
    // go on to the next. `topic` must be in upper case, as TopicOf returns it.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
      if (TopicOf(*it) == topic) {
        return it->path().string();
      }
    }
  }
  return {};
}

std::vector<std::string> ListTopics(const HelpDirs& dirs) {
  // The set sorts the topics and drops a name found in several directories; FindTopicFile later
  // picks the first of those files.
  std::set<std::string> topics;
  for (const std::string& dir : dirs.dirs) {
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
      if (std::string topic = TopicOf(*it); !topic.empty()) {
        topics.insert(std::move(topic));
      }
    }
  }
  return {topics.begin(), topics.end()};
}

// Splits CP437 text into lines of the window's width: CR LF or LF ends a
// line, a Ctrl-Z ends the text, TABs go to the next multiple of eight and a
// long line is broken at its last blank.
std::vector<std::string> LayOut(std::string_view text) {
  std::vector<std::string> lines;
  std::string line;
  auto emit = [&] {
    for (std::string& piece : str::WrapAtBlanks(line, {.width = kTextCols})) {
      lines.push_back(std::move(piece));
    }
    line.clear();
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\x1A') {
      break;
    }
    if (c == '\n') {
      emit();
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      continue;
    } else if (c == '\t') {
      line.append(8 - line.size() % 8, ' ');
    } else {
      line += c;
    }
  }
  if (!line.empty()) {
    emit();
  }
  while (!lines.empty() && lines.back().empty()) {
    lines.pop_back();
  }
  return lines;
}

// The topic's text laid out, or why its file cannot be shown (a FIFO or
// device swapped in for it, a file past its bounds): the window says so.
std::vector<std::string> HelpText(const std::string& topic, const std::string& path) {
  try {
    return LayOut(files::ReadBoundedFile(path, "help file", kHelpFileBounds));
  } catch (const RunError& error) {
    if (error.kind() == ErrorKind::kInterrupted) {
      throw;
    }
    std::vector<std::string> lines = {"The help on \"" + topic + "\" cannot be shown:", ""};
    for (std::string& line : LayOut(error.what())) {
      lines.push_back(std::move(line));
    }
    return lines;
  }
}

// Cuts or fills to exactly `width` characters, so that printing a row also wipes what stood there
// before.
std::string Padded(std::string_view s, int width) {
  std::string out(s.substr(0, static_cast<std::size_t>(width)));
  out.resize(static_cast<std::size_t>(width), ' ');
  return out;
}

// Works in the window ShowHelp has opened and must not outlive the kit it refers to. The title is
// copied because each redraw of the border needs it.
class HelpWindow {
 public:
  HelpWindow(Kit& kit, int attr, std::string_view title) : kit_(kit), attr_(attr), title_(title) {}

  // Shows the lines until Escape, scrolling when they are more than fit.
  void ShowText(const std::vector<std::string>& lines) {
    // A page is 16 lines against 17 rows, so one line stays in view from page to page.
    display::ScrollPosition scroll(
        {.lines = static_cast<int>(lines.size()), .rows = kTextRows, .page = kTextRows - 1}, 0);
    DrawBorderTexts(scroll.last_top() > 0 ? " \x18\x19 PgUp PgDn: scroll   Esc: close "
                                          : " Esc: close ");
    for (;;) {
      DrawText(lines, scroll.top());
      const int key = kit_.ReadKey();
      if (key == keys::kEscape) {
        return;
      }
      scroll.Apply(key);
    }
  }

  // Lets the sysop pick a topic; its index, or -1 after Escape.
  int Choose(const std::vector<std::string>& topics, int current) {
    // `topics` must not be empty, since the End and Down keys go to count - 1; ShowHelp checks
    // this before calling.
    const int count = static_cast<int>(topics.size());
    // Swaps the two colours: 0x1F gives 0x71. The text's intensity bit is dropped, which keeps bit
    // 7 of the result clear.
    const int highlight = ((attr_ & 0x07) << 4) | ((attr_ >> 4) & 0x0F);
    DrawBorderTexts(" \x18\x19 choose   Enter: show   Esc: close ");
    kit_.PrintAt({.row = kTextTop, .col = kTextLeft}, Padded("Help topics:", kTextCols), attr_);
    constexpr int kListTop = kTextTop + 2;
    constexpr int kListRows = kTextRows - 2;
    // Opens with `current` in view, on the last row if it lies beyond the first 15: topic 20 gives
    // a top of 6.
    int top = std::max(0, current - kListRows + 1);
    for (;;) {
      for (int r = 0; r < kListRows; ++r) {
        const int i = top + r;
        // Each row is rewritten in the plain colour first, which removes the highlight of the
        // previous choice.
        kit_.PrintAt({.row = kListTop + r, .col = kTextLeft},
                     Padded(i < count ? topics[i] : "", kTextCols), attr_);
        if (i == current) {
          kit_.FillAttribute({.top = kListTop + r, .left = kTextLeft, .height = 1, .width = 12},
                             highlight);
        }
      }
      switch (kit_.ReadKey()) {
        case keys::kEscape:
          return -1;
        case keys::kEnter:
          return current;
        case keys::kUp:
          current = std::max(0, current - 1);
          break;
        case keys::kDown:
          current = std::min(count - 1, current + 1);
          break;
        case keys::kHome:
          current = 0;
          break;
        case keys::kEnd:
          current = count - 1;
          break;
        default:
          break;
      }
      // Scrolls just enough to keep `current` among the 15 rows: for 20, `top` may lie from 6 to
      // 20. It never goes below 0, as neither it nor `current` starts there.
      top = std::clamp(top, current - kListRows + 1, current);
    }
  }

  // The window's rows of text from line `top` on, blank below the last.
  void DrawText(const std::vector<std::string>& lines, int top) {
    for (int r = 0; r < kTextRows; ++r) {
      const auto i = static_cast<std::size_t>(top + r);
      kit_.PrintAt({.row = kTextTop + r, .col = kTextLeft},
                   Padded(i < lines.size() ? lines[i] : "", kTextCols), attr_);
    }
  }

  void DrawBorderTexts(std::string_view hint) {
    const std::string title = " " + title_ + " ";
    // The plain line is drawn first to erase a longer hint left by the previous view. It stops
    // short of the corners, which stay as OpenWindow drew them.
    const std::string line(kWidth - 2, static_cast<char>(GlyphsOf(kFrame).horizontal));
    kit_.PrintAt({.row = kTop, .col = kLeft + 1}, line, attr_);
    // Centres the text: " Help " has 6 characters, so it starts at 8 + (64 - 6) / 2 = 37.
    kit_.PrintAt({.row = kTop, .col = kLeft + (kWidth - static_cast<int>(title.size())) / 2}, title,
                 attr_);
    kit_.PrintAt({.row = kBottom, .col = kLeft + 1}, line, attr_);
    kit_.PrintAt({.row = kBottom, .col = kLeft + (kWidth - static_cast<int>(hint.size())) / 2},
                 hint, attr_);
  }

 private:
  Kit& kit_;
  int attr_;
  std::string title_;
};

std::vector<std::string> MissingTopicText(const std::string& topic, const HelpDirs& dirs) {
  std::vector<std::string> lines = {
      "There is no help on \"" + topic + "\" here.",
      "",
      "The help file " + topic + ".HLP was not found in:",
  };
  for (const std::string& dir : dirs.dirs) {
    lines.push_back("  " + dir);
  }
  return lines;
}

// A topic names a file in a help directory, nothing else.
bool UsableTopicName(std::string_view topic) {
  return !topic.empty() && topic.size() <= 8 && topic.find('/') == std::string_view::npos &&
         topic.find('\0') == std::string_view::npos && topic != "." && topic != "..";
}

}  // namespace

void Kit::ShowHelp(const HelpOptions& options) {
  const int attr = options.attr == 0 ? kDefaultAttr : (options.attr & 0xFF);
  const std::string window_title(options.title.empty() ? kDefaultTitle : options.title);
  const std::string_view topic = options.topic;
  PointerHidden hidden(*this);
  const display::Cursor cursor = screen_.cursor();
  console_.ShowCursor(false);
  OpenWindow(
      {.top = kTop, .left = kLeft, .height = kHeight, .width = kWidth},
      {.attr = attr, .frame = kFrame, .shadow = Shadow::kSeeThroughRight, .grow_delay_ms = 0});
  HelpWindow window(*this, attr, window_title);

  auto show_topic = [&](const std::string& name) {
    const std::string path = UsableTopicName(name) ? FindTopicFile(help_dirs_, name) : "";
    if (!path.empty()) {
      window.ShowText(HelpText(name, path));
    } else {
      window.ShowText(MissingTopicText(name, help_dirs_));
    }
  };

  if (options.direct && !topic.empty() && topic.size() <= 8) {
    show_topic(str::UpperCaseAscii(topic));
  } else {
    const std::vector<std::string> topics = ListTopics(help_dirs_);
    if (topics.empty()) {
      window.ShowText({"No help topics were found."});
    } else {
      // The list opens on the topic asked for, when there is one.
      const auto asked = std::find(topics.begin(), topics.end(), str::UpperCaseAscii(topic));
      int choice = asked == topics.end() ? 0 : static_cast<int>(asked - topics.begin());
      while ((choice = window.Choose(topics, choice)) >= 0) {
        show_topic(topics[static_cast<std::size_t>(choice)]);
        Blank({.top = kTextTop,
               .left = kLeft + 1,
               .bottom = kBottom - 1,
               .right = kLeft + kWidth - 2},
              attr);
      }
    }
  }
  CloseWindow(0);
  screen_.cursor() = cursor;
  screen_.MarkDirty();
}

}  // namespace vh::kit
