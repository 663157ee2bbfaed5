/*
 * Turns a board's facts into lines of a key, a blank and a value, and reads them back strictly.
 * Reading splits the text at each LF, checks the key against those already seen, and lets a Line
 * consume the value field by field. Any mismatch throws UnitsError with the line's number. The
 * result is gathered in a separate BoardFacts and reaches the caller's only after the whole text
 * has passed. A second, one-line format carries just the bulletin's directory and shares the same
 * field reader.
 */
#include "units/facts_text.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <set>
#include <vector>

#include "units/trust_rules.h"
#include "units/unit_texts.h"

namespace vh::units {
namespace {

constexpr std::string_view kFirstLine = "vespholo-board-facts 1";
constexpr std::string_view kRunUserKey = "bulletin-dir-of-run-user ";
constexpr std::string_view kLastLine = "end";
// The largest 32-bit value is what -1 becomes as an id, which calls such as chown take as "leave
// unchanged", so the highest id accepted is 4294967294.
constexpr unsigned kMaxId = std::numeric_limits<std::uint32_t>::max() - 1;  // -1 is no id

// The path goes last because it may hold blanks: the reader takes the five fields before it by
// their blanks and the rest as the path.
std::string Found(const FoundFile& file) {
  return std::to_string(file.id.device) + " " + std::to_string(file.id.inode) + " " +
         std::to_string(file.uid) + " " + std::to_string(file.gid) + " " + ModeText(file.mode) +
         " " + file.path;
}

// A place with nothing there is marked by "- ", which cannot be mistaken for a found file, whose
// line starts with a digit. For a found one only the file's own path is written.
std::string Watched(const WatchedPlace& place) {
  return place.file ? Found(*place.file) : "- " + place.path;
}

// One line of a facts text being read, taken apart word by word.
class Line {
 public:
  Line(std::size_t number, std::string_view rest) : number_(number), rest_(rest) {}

  [[noreturn]] void Fail(const std::string& why) const {
    throw UnitsError("the board's facts, as its user's reading gave them back, do not hold: line " +
                     std::to_string(number_) + " " + why);
  }

  // Takes the text up to the next blank and drops both. A field must be followed by a blank and
  // may not be empty, so two blanks in a row fail. The view points into the caller's text.
  std::string_view Word() {
    const std::size_t blank = rest_.find(' ');
    if (blank == std::string_view::npos || blank == 0) {
      Fail("lacks a field");
    }
    const std::string_view word = rest_.substr(0, blank);
    rest_.remove_prefix(blank + 1);
    return word;
  }

  // Reads digits only, so a sign fails; leading zeros pass. The bound is tested before
  // multiplying, so value cannot overflow. With max 4294967294, "4294967295" reaches 429496729
  // before its last digit 5, and (max - 5) / 10 is 429496728, so it is refused.
  std::uint64_t Number(std::uint64_t max, int base = 10) {
    const std::string_view word = Word();
    std::uint64_t value = 0;
    for (const char c : word) {
      const unsigned digit = static_cast<unsigned>(c - '0');
      if (c < '0' || digit >= static_cast<unsigned>(base) ||
          value > (max - digit) / static_cast<std::uint64_t>(base)) {
        Fail("holds a number out of range");
      }
      value = value * static_cast<std::uint64_t>(base) + digit;
    }
    return value;
  }

  // The rest of the line: a path, absolute and plain.
  std::string Path() {
    const std::string_view path = rest_;
    rest_ = {};
    if (path.empty() || path.size() > kMaxFactsPath || path.front() != '/') {
      Fail("holds a path that is not absolute");
    }
    if (std::any_of(path.begin(), path.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; })) {
      Fail("holds a path with a control byte");
    }
    if (path.size() > 1) {
      std::size_t at = 1;
      // Running to at == size catches a trailing slash: "/a/" ends with an empty part at 3 and is
      // refused. The root "/" alone skips this loop.
      while (at <= path.size()) {
        const std::size_t slash = std::min(path.find('/', at), path.size());
        const std::string_view part = path.substr(at, slash - at);
        if (part.empty() || part == "." || part == "..") {
          Fail("holds a path with an empty, \".\" or \"..\" part");
        }
        at = slash + 1;
      }
    }
    return std::string(path);
  }

  FoundFile Found() {
    FoundFile file;
    file.id.device = Number(std::numeric_limits<std::uint64_t>::max());
    file.id.inode = Number(std::numeric_limits<std::uint64_t>::max());
    file.uid = static_cast<unsigned>(Number(kMaxId));
    file.gid = static_cast<unsigned>(Number(kMaxId));
    // The width is checked first because Number takes any count of digits. "1777" in base 8 gives
    // 1023, and an 8 or 9 is refused.
    const std::string_view mode = rest_.substr(0, rest_.find(' '));
    if (mode.size() != 4) {
      Fail("holds a mode that is not four octal digits");
    }
    file.mode = static_cast<unsigned>(Number(07777, 8));
    file.path = Path();
    return file;
  }

  WatchedPlace Watched() {
    if (rest_.starts_with("- ")) {
      rest_.remove_prefix(2);
      return {.path = Path(), .file = std::nullopt};
    }
    FoundFile file = Found();
    // The path is copied before the file is moved from; the members are initialized in this order.
    return {.path = file.path, .file = std::move(file)};
  }

  bool YesNo() {
    // The whole rest must match, so "yes" with a trailing blank fails.
    const std::string_view word = rest_;
    rest_ = {};
    if (word != "yes" && word != "no") {
      Fail("holds neither yes nor no");
    }
    return word == "yes";
  }

 private:
  std::size_t number_;
  std::string_view rest_;
};

}  // namespace

// Absent optional facts get no line. The page's line must come before its "page-" lines, as
// CheckKey refuses them otherwise.
std::string WriteFactsText(const BoardFacts& facts) {
  std::string text = std::string(kFirstLine) + "\n";
  const auto add = [&](std::string_view key, const std::string& value) {
    text += std::string(key) + " " + value + "\n";
  };
  add("config", Found(facts.config));
  add("board-dir", Found(facts.board_dir));
  add("bulletin-path", facts.bulletin_path);
  if (facts.bulletin) {
    add("bulletin", Found(*facts.bulletin));
  }
  add("bulletin-dir", Found(facts.bulletin_dir));
  if (facts.hide_list) {
    add("hide-list", Found(*facts.hide_list));
  }
  add("log-pattern", facts.log_pattern ? "yes" : "no");
  for (const WatchedPlace& log : facts.logs) {
    add("log", Watched(log));
  }
  for (const WatchedPlace& dir : facts.log_dirs) {
    add("log-dir", Watched(dir));
  }
  if (facts.page) {
    add("page", facts.page->path);
    if (facts.page->dir) {
      add("page-dir", Found(*facts.page->dir));
    }
    if (facts.page->existing) {
      add("page-existing", Found(*facts.page->existing));
    }
    add("page-dir-writable", facts.page->dir_writable ? "yes" : "no");
  }
  if (!facts.made_page_dir.empty()) {
    add("made-page-dir", facts.made_page_dir);
  }
  return text + std::string(kLastLine) + "\n";
}

namespace {

// A field's key and line after the first: each key but a log's or a log
// directory's at most once, and the page's own after the page.
void CheckKey(std::string_view key,
              const Line& line,
              const BoardFacts& read,
              std::set<std::string, std::less<>>& seen) {
  const bool repeatable = key == "log" || key == "log-dir";
  // insert reports false when the key was already there, so this one call both tests and records
  // it.
  if (!repeatable && !seen.insert(std::string(key)).second) {
    line.Fail("gives " + std::string(key) + " a second time");
  }
  if (key.starts_with("page-") && !read.page) {
    line.Fail("gives " + std::string(key) + " before the page");
  }
}

// A field's value, the rest of its line, into the facts being read.
void TakeField(std::string_view key, const Line& line, Line& fields, BoardFacts& read) {
  // Each branch consumes the rest of the line through `fields`; `line` serves only to report
  // failures. The "page-" branches dereference read.page, which CheckKey has made sure is set, so
  // it must run first.
  if (key == "config") {
    read.config = fields.Found();
  } else if (key == "board-dir") {
    read.board_dir = fields.Found();
  } else if (key == "bulletin-path") {
    read.bulletin_path = fields.Path();
  } else if (key == "bulletin") {
    read.bulletin = fields.Found();
  } else if (key == "bulletin-dir") {
    read.bulletin_dir = fields.Found();
  } else if (key == "hide-list") {
    read.hide_list = fields.Found();
  } else if (key == "log-pattern") {
    read.log_pattern = fields.YesNo();
  } else if (key == "log" || key == "log-dir") {
    // Tested before adding, with both lists counted together: the 4096th place is taken and the
    // next refused.
    if (read.logs.size() + read.log_dirs.size() >= kMaxWatchedPlaces) {
      line.Fail("is past the bound of " + std::to_string(kMaxWatchedPlaces) +
                " logs and log directories");
    }
    (key == "log" ? read.logs : read.log_dirs).push_back(fields.Watched());
  } else if (key == "page") {
    read.page = PageFacts{.path = fields.Path()};
  } else if (key == "page-dir") {
    read.page->dir = fields.Found();
  } else if (key == "page-existing") {
    read.page->existing = fields.Found();
  } else if (key == "page-dir-writable") {
    read.page->dir_writable = fields.YesNo();
  } else if (key == "made-page-dir") {
    read.made_page_dir = fields.Path();
  } else {
    line.Fail("gives a field it does not know");
  }
}

// The facts the text gives, from `read` into `facts`; the others stay as
// the caller has them.
void KeepRead(BoardFacts& read, BoardFacts& facts) {
  // Fields not named here, such as installed_for and stats, keep the caller's values; a new field
  // in the text needs a line here too.
  facts.config = std::move(read.config);
  facts.board_dir = std::move(read.board_dir);
  facts.bulletin_path = std::move(read.bulletin_path);
  facts.bulletin = std::move(read.bulletin);
  facts.bulletin_dir = std::move(read.bulletin_dir);
  facts.hide_list = std::move(read.hide_list);
  facts.log_pattern = read.log_pattern;
  facts.logs = std::move(read.logs);
  facts.log_dirs = std::move(read.log_dirs);
  facts.page = std::move(read.page);
  facts.made_page_dir = std::move(read.made_page_dir);
}

}  // namespace

void ReadFactsText(std::string_view text, BoardFacts& facts) {
  if (text.size() > kMaxFactsText) {
    Line(0, {}).Fail("is past the bound: the text is over " + std::to_string(kMaxFactsText) +
                     " bytes");
  }
  BoardFacts read;
  std::set<std::string, std::less<>> seen;
  std::size_t number = 0;
  bool ended = false;
  while (!text.empty()) {
    ++number;
    const std::size_t end = text.find('\n');
    // Even the last line needs its LF, so a text cut off midway is refused.
    if (end == std::string_view::npos) {
      Line(number, {}).Fail("has no end");
    }
    const std::string_view whole = text.substr(0, end);
    text.remove_prefix(end + 1);
    const Line line(number, whole);
    if (whole.size() > kMaxFactsLine) {
      line.Fail("is over " + std::to_string(kMaxFactsLine) + " bytes");
    }
    // Checked before anything else is made of the line, so even a second "end" fails.
    if (ended) {
      line.Fail("follows the end");
    }
    if (number == 1) {
      if (whole != kFirstLine) {
        line.Fail("is not \"" + std::string(kFirstLine) + "\"");
      }
      continue;
    }
    if (whole == kLastLine) {
      ended = true;
      continue;
    }
    const std::string_view key = whole.substr(0, whole.find(' '));
    // A line that is only a key, such as "log", has no blank to skip. The min keeps substr within
    // bounds and leaves an empty rest, which the field reader then refuses.
    Line fields(number, whole.substr(std::min(whole.size(), key.size() + 1)));
    CheckKey(key, line, read, seen);
    TakeField(key, line, fields, read);
  }
  if (!ended) {
    Line(number, {}).Fail("is the last, and no end came");
  }
  // The other keys may be missing: a board can lack a bulletin, a hide list, logs or a page.
  for (const char* key : {"config", "board-dir", "bulletin-path", "bulletin-dir", "log-pattern"}) {
    if (seen.count(key) == 0) {
      Line(number, {}).Fail("ends the text, which gives no " + std::string(key));
    }
  }
  // Reached only when every check has passed, so a refused text leaves the caller's facts
  // untouched.
  KeepRead(read, facts);
}

std::string WriteRunUserText(const FoundFile& bulletin_dir) {
  return std::string(kRunUserKey) + Found(bulletin_dir) + "\n";
}

FoundFile ReadRunUserText(std::string_view text) {
  // The text must end with an LF that is also its first, which makes it exactly one line. Here the
  // size bound counts the key and the LF too.
  if (text.size() > kMaxFactsLine || !text.starts_with(kRunUserKey) || !text.ends_with('\n') ||
      text.find('\n') != text.size() - 1) {
    Line(1, {}).Fail("is not the one line of whom the runs run as");
  }
  text.remove_prefix(kRunUserKey.size());
  text.remove_suffix(1);
  // Found ends with Path, which takes all that is left, so no trailing text goes unchecked.
  return Line(1, text).Found();
}

}  // namespace vh::units
