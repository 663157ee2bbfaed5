/*
 * Fingerprints ranges of a log file and turns a LogState into checked text and back.
 * FormatLogState writes the lines in one fixed order and ends with a hash of everything before it.
 * ParseLogState checks size, format line and hash first, then walks the lines with a step counter
 * and hands those of each scan to a ScanReader, which keeps a step counter of its own. Each word
 * is accepted only in the spelling the writer gives it, so a change to a writing helper needs the
 * same change in its reading twin.
 */
#include "board/log_state.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <set>

#include "board/log_words.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace vh::board {
namespace {

// Must begin with kFormatName: ParseLogState tests the name first and the whole line second, which
// is how it tells another version's file from one that is no state file.
constexpr std::string_view kFormatLine = "vespholo log state 1";
constexpr std::string_view kFormatName = "vespholo log state ";

// Serves both the log prints and the check line. Its values are kept in state files, so another
// hash function here would make existing files read as damaged.
std::uint64_t Hash(std::string_view bytes) {
  return XXH3_64bits(bytes.data(), bytes.size());
}

// The hash of [begin, end) of fd, or nothing when it cannot be read whole.
std::optional<std::uint64_t> HashRange(int fd, std::uint64_t begin, std::uint64_t end) {
  // The whole range is held in memory, so callers keep it small (at most kNearPrintSize here).
  // Needs begin <= end; an empty range reads nothing and gives the hash of no bytes.
  std::string bytes(static_cast<std::size_t>(end - begin), '\0');
  std::size_t done = 0;
  while (done < bytes.size()) {
    // pread may return fewer bytes than asked for, so each turn goes on from what is done so far.
    const ssize_t got =
        ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(begin + done));
    if (got < 0 && errno == EINTR) {
      continue;
    }
    // Zero means the file ends before the range does; a partial range must not pass for a whole
    // one.
    if (got <= 0) {
      return std::nullopt;
    }
    done += static_cast<std::size_t>(got);
  }
  return Hash(bytes);
}

std::optional<std::uint64_t> HashBefore(int fd, std::uint64_t end, std::uint64_t length) {
  // The min keeps the subtraction from wrapping near the log's start: with end 1000 and length
  // 65536 the range is 0 to 1000.
  return HashRange(fd, end - std::min(end, length), end);
}

std::string Hex(std::uint64_t value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  // Filled from the last digit back, so leading zeros stay: 0x2f becomes "000000000000002f".
  // Escaped and ReadHash both count on the fixed 16 digits.
  std::string text(16, '0');
  for (std::size_t k = 16; k-- > 0; value >>= 4) {
    text[k] = kDigits[value & 15];
  }
  return text;
}

// True for a byte written as it stands.
bool Plain(unsigned char byte) {
  // Blanks and line ends must be escaped because they separate words and lines, and '%' because it
  // opens an escape.
  return byte > ' ' && byte < 0x7F && byte != '%';
}

// Lower-case hex digits alone, as Hex writes them.
bool IsHex(std::string_view word) {
  // An empty word passes, so callers check the length themselves.
  return word.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// A path's bytes as one word of the file: printable ASCII as it stands,
// every other byte and '%' as %XX.
std::string Escaped(std::string_view bytes) {
  std::string text;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (Plain(byte)) {
      text += c;
    } else {
      text += '%';
      // The last two of the 16 digits are the byte: a blank (0x20) becomes "%20".
      text += Hex(byte).substr(14);
    }
  }
  return text;
}

// The bytes of a word Escaped wrote; nothing for any other spelling.
std::optional<std::string> Unescaped(std::string_view word) {
  std::string bytes;
  for (std::size_t k = 0; k < word.size(); ++k) {
    if (word[k] != '%') {
      if (!Plain(static_cast<unsigned char>(word[k]))) {
        return std::nullopt;
      }
      bytes += word[k];
      continue;
    }
    unsigned value = 0;
    // Both digits must lie inside the word: in "ab%2", k is 2 and k + 2 reaches the size 4, so it
    // is refused. IsHex also turns away upper-case digits, which from_chars would take.
    if (k + 2 >= word.size() || !IsHex(word.substr(k + 1, 2))) {
      return std::nullopt;
    }
    const auto [end, error] = std::from_chars(word.data() + k + 1, word.data() + k + 3, value, 16);
    // An escape for a byte that needs none, such as "%41" for 'A', is refused, so each path has
    // just one spelling.
    if (error != std::errc() || end != word.data() + k + 3 ||
        Plain(static_cast<unsigned char>(value))) {
      return std::nullopt;
    }
    bytes += static_cast<char>(value);
    k += 2;
  }
  return bytes;
}

std::string PlaceWords(const ScanPlace& place) {
  return std::to_string(place.offset) + " " + std::to_string(place.lines);
}

// The words of one line, split at single blanks.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t from = 0;
  for (;;) {
    const std::size_t blank = line.find(' ', from);
    // For the last word blank is npos, and substr cuts the oversized count at the line's end. An
    // empty line still gives one empty word, so words[0] exists for every caller.
    words.push_back(line.substr(from, blank - from));
    if (blank == std::string_view::npos) {
      return words;
    }
    from = blank + 1;
  }
}

// A number the file wrote: decimal digits alone, or hex for a hash.
template <typename Number>
bool ReadNumber(std::string_view word, Number& value, int base = 10) {
  // Signs and needless leading zeros are refused: "0" passes, "007" does not. Hex is exempt from
  // the zero rule because Hex pads its values. A number too large for its type fails in from_chars
  // below.
  if (word.empty() || word[0] == '-' || word[0] == '+' ||
      (base == 10 && word.size() > 1 && word[0] == '0')) {
    return false;
  }
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value, base);
  return error == std::errc() && end == word.data() + word.size();
}

bool ReadHash(std::string_view word, std::uint64_t& value) {
  return word.size() == 16 && IsHex(word) && ReadNumber(word, value, 16);
}

// A place of `words` from `at`: the offset and the line count; a line holds
// at least its line end, so there are never more lines than bytes.
bool ReadPlace(const std::vector<std::string_view>& words, std::size_t at, ScanPlace& place) {
  return words.size() > at + 1 && ReadNumber(words[at], place.offset) &&
         ReadNumber(words[at + 1], place.lines) && place.lines >= 0 &&
         static_cast<std::uint64_t>(place.lines) <= place.offset;
}

// One scan's lines, from "scan" on; false at the first that is not as the
// format has it.
class ScanReader {
 public:
  // step_ may move on even when the line is then refused; that does no harm because ParseLogState
  // gives up the whole state at the first false.
  bool Line(const std::vector<std::string_view>& words) {
    const std::string_view key = words[0];
    if (key == "days" && step_ == 0) {
      return Days(words);
    }
    if (key == "read" && step_ == 1 && words.size() == 3) {
      step_ = 2;
      // Any word but "lf" is taken as CRLF for the moment; the return below refuses it unless it
      // is "crlf".
      scan_.line_ends = words[2] == "lf" ? LogLineEnds::kLf : LogLineEnds::kCrLf;
      return ReadNumber(words[1], scan_.size) && (words[2] == "lf" || words[2] == "crlf");
    }
    if (key == "day" && step_ == 2 && words.size() == 4) {
      std::size_t day = 0;
      ScanPlace place{.offset = 0, .lines = 0, .after_separator = true};
      // A day line does not carry after_separator, so it is set above. The index is checked before
      // day_starts is looked into, and a second line for the same day is refused.
      if (!ReadNumber(words[1], day) || day >= scan_.days.size() || scan_.day_starts[day] ||
          !ReadPlace(words, 2, place) || place.offset > scan_.size) {
        return false;
      }
      scan_.day_starts[day] = place;
      return true;
    }
    if (key == "place" && step_ == 2 && words.size() == 4 && !scan_.last_place) {
      ScanPlace place;
      place.after_separator = words[3] == "header";
      scan_.last_place = place;
      return ReadPlace(words, 1, *scan_.last_place) && scan_.last_place->offset <= scan_.size &&
             (words[3] == "header" || words[3] == "separator");
    }
    if (key == "prints" && step_ == 2 && words.size() == 4) {
      step_ = 3;
      // A scan with neither a day start nor a last place is refused, since it would give the next
      // scan nowhere to start.
      const bool started = scan_.last_place.has_value() ||
                           std::any_of(scan_.day_starts.begin(), scan_.day_starts.end(),
                                       [](const auto& start) { return start.has_value(); });
      // A last place stands only where no day has a start.
      const bool one_kind =
          !scan_.last_place || std::none_of(scan_.day_starts.begin(), scan_.day_starts.end(),
                                            [](const auto& start) { return start.has_value(); });
      return started && one_kind && ReadHash(words[1], scan_.prints.head) &&
             ReadHash(words[2], scan_.prints.before) && ReadHash(words[3], scan_.prints.tail);
    }
    return false;
  }
  bool whole() const { return step_ == 3; }
  // Moves the scan out, so the reader is spent afterwards; ParseLogState calls it only once
  // whole() holds.
  DaysScan Take() { return std::move(scan_); }

 private:
  bool Days(const std::vector<std::string_view>& words) {
    step_ = 1;
    if (words.size() < 2 || words.size() - 1 > kMaxDays) {
      return false;
    }
    std::set<std::string_view> seen;
    for (std::size_t k = 1; k < words.size(); ++k) {
      // The size is tested first because IsLogDate reads kLogDateSize bytes whatever the word's
      // length. A repeated date is refused, so each index stands for a different day.
      if (words[k].size() != kLogDateSize || !IsLogDate(words[k].data()) ||
          !seen.insert(words[k]).second) {
        return false;
      }
      scan_.days.emplace_back(words[k]);
    }
    // Same length as days, which lets the day line check its index against days alone.
    scan_.day_starts.assign(scan_.days.size(), std::nullopt);
    return true;
  }

  static constexpr std::size_t kMaxDays = 366;
  DaysScan scan_;
  int step_ = 0;  // days, read, day starts or the last place, prints
};

}  // namespace

std::optional<LogPrints> TakeLogPrints(int fd, std::uint64_t size, std::uint64_t start) {
  // In a short log the ranges overlap: with size 1000 and start 400 they are 0 to 1000, 0 to 400
  // and 0 to 1000 again.
  const std::optional<std::uint64_t> head = HashRange(fd, 0, std::min(size, kHeadPrintSize));
  const std::optional<std::uint64_t> before = HashBefore(fd, start, kNearPrintSize);
  const std::optional<std::uint64_t> tail = HashBefore(fd, size, kNearPrintSize);
  if (!head || !before || !tail) {
    return std::nullopt;
  }
  return LogPrints{.head = *head, .before = *before, .tail = *tail};
}

ScanPlace DaysScan::Start() const {
  const int day = StartDay();
  // With neither a day start nor a last place, this is a default ScanPlace.
  return day >= 0 ? *day_starts[static_cast<std::size_t>(day)] : last_place.value_or(ScanPlace{});
}

int DaysScan::StartDay() const {
  int first = -1;
  for (std::size_t k = 0; k < day_starts.size(); ++k) {
    // Days without a start are passed over, and on equal offsets the lower index stays. Starts of
    // none, 900 and 300 give index 2.
    if (day_starts[k] && (first < 0 || day_starts[k]->offset <
                                           day_starts[static_cast<std::size_t>(first)]->offset)) {
      first = static_cast<int>(k);
    }
  }
  return first;
}

// The order of the lines is the one the step counters in ParseLogState and ScanReader demand. The
// limits on scans and bytes are not applied here; a caller that exceeds them gets text
// ParseLogState refuses.
std::string FormatLogState(const LogState& state) {
  std::string text = std::string(kFormatLine) + "\n";
  text += "log " + Escaped(state.log_path) + "\n";
  text +=
      "file " + std::to_string(state.file.device) + " " + std::to_string(state.file.inode) + "\n";
  for (const DaysScan& scan : state.scans) {
    text += "scan\ndays";
    for (const std::string& day : scan.days) {
      text += " " + day;
    }
    text += "\nread " + std::to_string(scan.size) +
            (scan.line_ends == LogLineEnds::kLf ? " lf\n" : " crlf\n");
    for (std::size_t k = 0; k < scan.day_starts.size(); ++k) {
      // Days without a start get no line, so each line carries its day's index.
      if (scan.day_starts[k]) {
        text += "day " + std::to_string(k) + " " + PlaceWords(*scan.day_starts[k]) + "\n";
      }
    }
    if (scan.last_place) {
      text += "place " + PlaceWords(*scan.last_place) +
              (scan.last_place->after_separator ? " header\n" : " separator\n");
    }
    text += "prints " + Hex(scan.prints.head) + " " + Hex(scan.prints.before) + " " +
            Hex(scan.prints.tail) + "\n";
  }
  // The hash is taken before this line is appended, so it covers the text up to and including the
  // line end before "check".
  text += "check " + Hex(Hash(text)) + "\n";
  return text;
}

LogStateRead ParseLogState(std::string_view bytes) {
  const auto damaged = [] { return LogStateRead{.state = std::nullopt, .why_not = "damaged"}; };
  if (bytes.size() > kMaxStateBytes) {
    return {.state = std::nullopt, .why_not = "larger than a state file can be"};
  }
  if (!bytes.starts_with(kFormatName)) {
    return {.state = std::nullopt, .why_not = "not a state file"};
  }
  if (!bytes.starts_with(std::string(kFormatLine) + "\n")) {
    return {.state = std::nullopt, .why_not = "written by another version"};
  }
  // The hash line is the last; it covers every byte before it.
  const std::size_t check = bytes.rfind("\ncheck ");
  std::uint64_t hash = 0;
  // check is the index of the line end before "check ", 7 bytes with it, and the final line end
  // makes 8. With check at 100 in 124 bytes, the hash word is the 16 bytes from 107. Testing the
  // final line end first keeps the subtraction from wrapping.
  if (check == std::string_view::npos || !bytes.ends_with("\n") ||
      !ReadHash(bytes.substr(check + 7, bytes.size() - check - 8), hash) ||
      hash != Hash(bytes.substr(0, check + 1))) {
    return damaged();
  }
  LogState state;
  std::optional<ScanReader> scan;
  int step = 0;  // the format line, the log, its file, its scans
  // The byte at check is itself a line end, so find succeeds on every turn, and the loop stops
  // just before the check line.
  for (std::size_t from = 0; from <= check;) {
    const std::size_t end = bytes.find('\n', from);
    const std::vector<std::string_view> words = Words(bytes.substr(from, end - from));
    from = end + 1;
    if (step == 0) {
      step = 1;
      continue;
    }
    if (step == 1) {
      std::optional<std::string> path;
      if (words.size() != 2 || words[0] != "log" || !(path = Unescaped(words[1])) ||
          !path->starts_with('/')) {
        return damaged();
      }
      state.log_path = std::move(*path);
      step = 2;
    } else if (step == 2) {
      if (words.size() != 3 || words[0] != "file" || !ReadNumber(words[1], state.file.device) ||
          !ReadNumber(words[2], state.file.inode)) {
        return damaged();
      }
      step = 3;
    } else if (words.size() == 1 && words[0] == "scan") {
      // A new "scan" line closes the scan before it, which must have reached its prints line.
      if (scan && !scan->whole()) {
        return damaged();
      }
      if (scan) {
        state.scans.push_back(scan->Take());
      }
      // Tested after the previous scan is stored: the fifth "scan" line finds four kept and is
      // refused.
      if (state.scans.size() == kMaxStateScans) {
        return damaged();
      }
      scan.emplace();
    } else if (!scan || !scan->Line(words)) {
      return damaged();
    }
  }
  // The last scan has no following "scan" line to close it, so it is checked and stored here. A
  // state with no scans at all is accepted, but one lacking its log or file line is not.
  if (step != 3 || (scan && !scan->whole())) {
    return damaged();
  }
  if (scan) {
    state.scans.push_back(scan->Take());
  }
  return {.state = std::move(state), .why_not = {}};
}

}  // namespace vh::board
