// vespholo-makelog: writes a made-up BBS activity log of a chosen size to
// standard output: a board to try before its BBS has written a log, and the
// logs of the benchmarks and of the tests of the log scan.
//
//   vespholo-makelog --size 100M --today MM/DD/YY [--seed N] [--days N] [--calls N]
//   vespholo-makelog --nodes N DIR --size 100M --today MM/DD/YY [...]
//
// The log holds many days of call records in the shapes the BBS writes
// (remote and local calls, uploads, downloads, messages, new users, dropped
// carriers, "READY FOR CALLS" lines, records left unfinished), dates rising
// to today, and today's calls (20 to 200 of them, or --calls N) at the end.
// Each day's calls come as a board's do: few in the small hours, most in
// the evening.
// The same arguments always give the same bytes. Output is streamed: memory
// use does not depend on the size.
//
// With --nodes N DIR it writes a multi-node board's logs instead: the files
// ACTIVITY.001 to ACTIVITY.00N in DIR, each of the given size, node n's
// made with the seed plus n - 1, so every node has its own callers and its
// own calls of today, spread over the day as on the other nodes.
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace {

constexpr std::string_view kUsage =
    "usage: vespholo-makelog [--nodes N DIR] --size N[K|M|G] --today MM/DD/YY [--seed N]"
    " [--days N] [--calls N]\n";
constexpr std::string_view kHelp =
    "Writes a made-up BBS activity log: a board to try before its BBS has written\n"
    "one, or a large log to see what a run does with it. One log goes to standard\n"
    "output; the same arguments always give the same bytes.\n"
    "\n"
    "  --size N[K|M|G]   about how large the log is: bytes, or K, M, G of them\n"
    "  --today MM/DD/YY  the day whose calls come last; today's date for a board\n"
    "                    to try: --today \"$(date +%m/%d/%y)\"\n"
    "  --calls N         how many calls that day holds (default: 20 to 200)\n"
    "  --days N          how many days the log covers, that day the last (default:\n"
    "                    from the size, about 40 KB a day)\n"
    "  --seed N          another board's callers and calls (default 1)\n"
    "  --nodes N DIR     a board of N nodes instead: ACTIVITY.001 to ACTIVITY.00N\n"
    "                    in DIR (made when it is not there), each of the size\n"
    "                    given, each with callers and calls of its own\n"
    "  -h, --help        show this text\n"
    "      --version     show the version\n"
    "\n"
    "Each day's calls come as a board's do: few in the small hours, most in the\n"
    "evening. Exit status: 0 written, 1 a file could not be written, 2 a bad\n"
    "command line.\n"
    "\n"
    "Example:\n"
    "  vespholo-makelog --size 1M --today \"$(date +%m/%d/%y)\" > /srv/bbs/ACTIVITY.001\n";

// A small deterministic generator (splitmix64): the same seed gives the same
// log on every machine and library.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  /// A number from lo to hi, both included.
  long Between(long lo, long hi) {
    return lo + static_cast<long>(Next() % static_cast<std::uint64_t>(hi - lo + 1));
  }
  /// True with the given chance in percent.
  bool Percent(int chance) { return Between(1, 100) <= chance; }
  template <typename T, std::size_t N>
  const T& Pick(const std::array<T, N>& items) {
    return items[static_cast<std::size_t>(Between(0, static_cast<long>(N) - 1))];
  }

 private:
  std::uint64_t state_;
};

constexpr std::array<std::string_view, 24> kFirstNames = {
    "JOHN",  "MARY",  "ROBERT", "LINDA", "MICHAEL", "SUSAN", "DAVID", "KAREN",
    "JAMES", "NANCY", "STEVE",  "DONNA", "PAUL",    "LISA",  "MARK",  "SANDRA",
    "GARY",  "BETTY", "LARRY",  "HELEN", "DENNIS",  "RUTH",  "WALT",  "ALEXANDRA"};
constexpr std::array<std::string_view, 20> kLastNames = {"SMITH",
                                                         "JOHNSON",
                                                         "WILLIAMS",
                                                         "BROWN",
                                                         "JONES",
                                                         "MILLER",
                                                         "DAVIS",
                                                         "GARCIA",
                                                         "WILSON",
                                                         "MOORE",
                                                         "TAYLOR",
                                                         "ANDERSON",
                                                         "THOMAS",
                                                         "JACKSON",
                                                         "WHITE",
                                                         "HARRIS",
                                                         "MARTIN",
                                                         "THOMPSON",
                                                         "KONSTANTINOPOULOS",
                                                         "O'BRIEN"};
constexpr std::array<std::string_view, 16> kPlaces = {
    "ANYTOWN, FL",     "SPRINGFIELD, IL", "NORTH LITTLE ROCK, AR",
    "PORTLAND, OR",    "AUSTIN, TX",      "BANGOR, ME",
    "FARGO, ND",       "RENO, NV",        "Tulsa, OK",
    "Boise, ID",       "TOLEDO, OH",      "ALBANY, NY",
    "KANSAS CITY, MO", "MOBILE, AL",      "Duluth, MN",
    "TACOMA, WA"};
constexpr std::array<std::string_view, 7> kSpeeds = {"300",   "1200",  "2400", "9600",
                                                     "14400", "19200", "28800"};
constexpr std::array<std::string_view, 12> kFiles = {
    "VESPH200.ZIP", "TDRAW463.ZIP", "PKZ204G.EXE",  "QMODEM45.ZIP", "DOOM19S.ZIP", "NEWFILES.LST",
    "GIFVU12.ZIP",  "ARJ241.EXE",   "TELIX322.ZIP", "LHA213.EXE",   "WCPRO30.ZIP", "FD202.ZIP"};
constexpr std::array<std::string_view, 6> kConferences = {"GENERAL", "MAIN",     "SYSOP",
                                                          "TECH",    "FOR SALE", "ECHO"};
constexpr std::array<std::string_view, 5> kDoors = {"TRADEWARS", "LORD", "BRE", "USURPER",
                                                    "SOLAR REALMS"};

struct Date {
  int year = 0;  // e.g. 1993
  int month = 0;
  int day = 0;
};

// Days since 1970-01-01 of a civil date, and back (H. Hinnant's algorithms).
long DaysFromCivil(Date d) {
  const int y = d.year - (d.month <= 2 ? 1 : 0);
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  const long doy = (153 * (d.month + (d.month > 2 ? -3 : 9)) + 2) / 5 + d.day - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

Date CivilFromDays(long z) {
  z += 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const long doe = z - era * 146097;
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long mp = (5 * doy + 2) / 153;
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return {static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0)), month, day};
}

std::string TwoDigits(long n) {
  char text[8];
  std::snprintf(text, sizeof text, "%02ld", n % 100);
  return text;
}

std::string DateText(Date d) {
  return TwoDigits(d.month) + "/" + TwoDigits(d.day) + "/" + TwoDigits(d.year);
}

// A file in large writes.
class Output {
 public:
  explicit Output(std::FILE* file) : file_(file) {}
  ~Output() { Flush(); }
  void Line(std::string_view text) {
    buffer_.append(text);
    buffer_.append("\r\n");
    written_ += text.size() + 2;
    if (buffer_.size() >= kChunk) {
      Flush();
    }
  }
  void Flush() {
    if (!buffer_.empty() &&
        std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) {
      std::fprintf(stderr, "vespholo-makelog: cannot write: %s\n", std::strerror(errno));
      std::exit(1);
    }
    buffer_.clear();
  }
  std::uint64_t written() const { return written_; }

 private:
  static constexpr std::size_t kChunk = 1 << 20;
  std::FILE* file_;
  std::string buffer_;
  std::uint64_t written_ = 0;
};

std::string Clock(int minute_of_day) {
  return TwoDigits(minute_of_day / 60) + ":" + TwoDigits(minute_of_day % 60);
}

std::string CallerName(Random& random) {
  std::string name =
      std::string(random.Pick(kFirstNames)) + " " + std::string(random.Pick(kLastNames));
  if (random.Percent(10)) {
    // Some callers type their names in mixed case.
    for (std::size_t i = 1; i < name.size(); ++i) {
      if (name[i - 1] != ' ' && name[i] >= 'A' && name[i] <= 'Z') {
        name[i] = static_cast<char>(name[i] - 'A' + 'a');
      }
    }
  }
  return name;
}

// What a caller does during a call, as its log line says it after the time.
std::string EventText(Random& random) {
  switch (random.Between(0, 6)) {
    case 0:
      return "UPLOADED " + std::string(random.Pick(kFiles));
    case 1:
      return "Batch download of " + std::string(random.Pick(kFiles));
    case 2:
      return std::string(random.Pick(kFiles)) + " download completed";
    case 3:
      return std::to_string(random.Between(1, 3)) + " message left in " +
             std::string(random.Pick(kConferences));
    case 4:
      return "Read " + std::to_string(random.Between(1, 90)) + " messages in " +
             std::string(random.Pick(kConferences));
    case 5:
      return "Opened door " + std::string(random.Pick(kDoors));
    default:
      return "Paged the sysop";
  }
}

// One call record, from its separator to the "READY FOR CALLS" after it.
// `minute` is when the caller logs on, `latest_end` the minute by which the
// call is over (a minute later for a call that cannot be shorter); returns
// the minute the BBS is free again (at most 23:59).
int WriteCall(Output& out,
              Random& random,
              const std::string& date,
              int minute,
              int latest_end,
              bool allow_unfinished) {
  out.Line("----------------------------------------");
  if (random.Percent(3)) {
    // The BBS recycled before anyone logged on.
    out.Line(Clock(minute) + " READY FOR CALLS");
    return minute;
  }
  const std::string name = random.Percent(4) ? "SYSOP" : CallerName(random);
  const int level = random.Percent(5) ? 255 : static_cast<int>(random.Between(1, 20));
  const std::string level_text = "[" + std::to_string(level) + "]";
  if (name == "SYSOP") {
    out.Line(Clock(minute) + " SYSOP [255] x Logged on locally on " + date);
  } else {
    out.Line(Clock(minute) + " " + name + " " + level_text + " x " +
             std::string(random.Pick(kPlaces)) + " at " + std::string(random.Pick(kSpeeds)) +
             " bps on " + date);
  }
  const int budget = static_cast<int>(random.Between(2, 60));
  int now = minute;
  latest_end = std::clamp(latest_end, minute, 1439);
  auto tick = [&] { now = std::min(now + static_cast<int>(random.Between(0, 3)), latest_end); };
  if (random.Percent(6)) {
    tick();
    out.Line(Clock(now) + " New user added: " + name);
  }
  const long events = random.Between(0, 8);
  for (long e = 0; e < events; ++e) {
    tick();
    out.Line(Clock(now) + " " + EventText(random));
  }
  if (allow_unfinished && random.Percent(2)) {
    // The line dropped and the BBS wrote no sign-off for this caller.
    return now;
  }
  const int logged = std::max(
      1, std::min(now - minute + static_cast<int>(random.Between(0, 5)), latest_end - minute));
  const int left = std::max(0, budget + 10 - logged);
  now = std::min(minute + logged, 1439);
  const char* how = random.Percent(15) ? "Off by DROPPING CARRIER" : "Signed off NORMALLY";
  out.Line(Clock(now) + " " + how + ". Time Logged: " + std::to_string(logged) + " with " +
           std::to_string(left) + " left");
  out.Line(Clock(now) + " READY FOR CALLS");
  return now;
}

// How a board's calls come over a day, hour by hour from midnight: few in
// the small hours, more through the day, most in the evening.
constexpr std::array<int, 24> kHourWeights = {3, 2, 1, 1, 1, 1, 1,  2,  3,  4,  4,  4,
                                              5, 5, 5, 6, 7, 8, 10, 12, 13, 13, 11, 7};
// What a call record takes on average, with the READY FOR CALLS after it.
constexpr std::uint64_t kCallBytes = 330;

// The minute of the day below which the share q (0 to 1) of its calls log
// on, by kHourWeights.
int MinuteAtShare(double q) {
  int total = 0;
  for (const int weight : kHourWeights) {
    total += weight;
  }
  double left = q * total;
  for (int hour = 0; hour < 24; ++hour) {
    const int weight = kHourWeights[static_cast<std::size_t>(hour)];
    if (left < weight) {
      return std::min(hour * 60 + static_cast<int>(left / weight * 60), 1439);
    }
    left -= weight;
  }
  return 1439;
}

// One day of `calls` calls, their log-on minutes spread by kHourWeights:
// the k-th at a random point of the k-th of `calls` equal shares, so they
// rise through the day. One line takes a call at a time, each over before
// the next is due; a busy multi-line board shares minutes between calls.
void WriteDay(Output& out, Random& random, const std::string& date, long calls) {
  const bool one_line = calls < 700;
  const auto share_minute = [&](long k) {
    const double u = static_cast<double>(random.Between(0, 999)) / 1000;
    return MinuteAtShare((static_cast<double>(k) + u) / static_cast<double>(calls));
  };
  int due = share_minute(0);
  int free_at = 0;
  for (long k = 0; k < calls; ++k) {
    const int next_due = k + 1 < calls ? share_minute(k + 1) : 1439;
    const int minute = one_line ? std::max(due, free_at) : due;
    const int end = WriteCall(out, random, date, minute, one_line ? next_due - 1 : 1439, true);
    free_at = end + 1;
    due = next_due;
  }
}

bool ParseSize(std::string_view text, std::uint64_t& size) {
  if (text.empty()) {
    return false;
  }
  std::uint64_t unit = 1;
  switch (text.back()) {
    case 'K':
    case 'k':
      unit = 1ULL << 10;
      break;
    case 'M':
    case 'm':
      unit = 1ULL << 20;
      break;
    case 'G':
    case 'g':
      unit = 1ULL << 30;
      break;
    default:
      break;
  }
  if (unit != 1) {
    text.remove_suffix(1);
  }
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) {
    return false;
  }
  size = std::strtoull(std::string(text).c_str(), nullptr, 10) * unit;
  return size > 0;
}

bool ParseDate(std::string_view text, Date& date) {
  if (text.size() != 8 || text[2] != '/' || text[5] != '/') {
    return false;
  }
  for (std::size_t i : {0, 1, 3, 4, 6, 7}) {
    if (text[i] < '0' || text[i] > '9') {
      return false;
    }
  }
  const int month = (text[0] - '0') * 10 + (text[1] - '0');
  const int day = (text[3] - '0') * 10 + (text[4] - '0');
  const int year = (text[6] - '0') * 10 + (text[7] - '0');
  date = {year < 70 ? 2000 + year : 1900 + year, month, day};
  // A date that does not survive the round trip (02/30/93) is no date.
  const Date back = CivilFromDays(DaysFromCivil(date));
  return month >= 1 && month <= 12 && back.month == month && back.day == day;
}

int Usage(const std::string& problem) {
  std::fprintf(stderr, "vespholo-makelog: %s\n%.*sTry 'vespholo-makelog --help'.\n",
               problem.c_str(), static_cast<int>(kUsage.size()), kUsage.data());
  return 2;
}

// What one log is made of.
struct LogShape {
  std::uint64_t size = 0;
  Date today;
  std::uint64_t seed = 1;
  long days = 0;   // 0: from the size
  long calls = 0;  // today's; 0: drawn
};

// Writes one log to file; false when it cannot be written.
bool WriteLog(std::FILE* file, const LogShape& shape) {
  // A busy board writes some 40 KB a day. Dates go back no more than 99
  // years so that no earlier day can carry today's two-digit date.
  constexpr long kMaxDays = 36000;
  long days = shape.days;
  if (days == 0) {
    days = static_cast<long>(std::clamp<std::uint64_t>(shape.size / 40000, 1, 3650));
  }
  days = std::min(days, kMaxDays);

  Random random(shape.seed);
  // Drawn even when --calls gives the number, so the days before stay the same.
  const long drawn_calls = random.Between(20, 200);
  const long today_calls = shape.calls > 0 ? shape.calls : drawn_calls;
  // Today's calls take about kCallBytes each; the days before share the rest.
  const std::uint64_t today_bytes = static_cast<std::uint64_t>(today_calls) * kCallBytes;
  const std::uint64_t earlier_bytes = shape.size > today_bytes ? shape.size - today_bytes : 0;
  const long today_number = DaysFromCivil(shape.today);

  Output out(file);
  const long earlier_days = days - 1;
  for (long d = 0; d < earlier_days; ++d) {
    // Each day fills up to its share of the total, so rounding never adds up.
    const std::uint64_t goal = earlier_bytes * static_cast<std::uint64_t>(d + 1) /
                               static_cast<std::uint64_t>(earlier_days);
    const std::uint64_t day_bytes = goal > out.written() ? goal - out.written() : 0;
    const auto day_calls = static_cast<long>((day_bytes + kCallBytes / 2) / kCallBytes);
    if (day_calls > 0) {
      WriteDay(out, random, DateText(CivilFromDays(today_number - earlier_days + d)), day_calls);
    }
  }
  WriteDay(out, random, DateText(shape.today), today_calls);
  out.Flush();
  return std::fflush(file) == 0;
}

// ACTIVITY.001 to ACTIVITY.00N in dir, node n's with the seed plus n - 1.
int WriteNodeLogs(const std::string& dir, long nodes, LogShape shape) {
  // The board's directory is made when it is not there yet.
  std::error_code made;
  std::filesystem::create_directories(dir, made);
  if (made) {
    std::fprintf(stderr, "vespholo-makelog: cannot make the directory %s: %s\n", dir.c_str(),
                 made.message().c_str());
    return 1;
  }
  const std::uint64_t first_seed = shape.seed;
  for (long node = 1; node <= nodes; ++node) {
    char name[32];
    std::snprintf(name, sizeof name, "/ACTIVITY.%03ld", node);
    const std::string path = dir + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
      std::fprintf(stderr, "vespholo-makelog: cannot write %s: %s\n", path.c_str(),
                   std::strerror(errno));
      return 1;
    }
    shape.seed = first_seed + static_cast<std::uint64_t>(node - 1);
    const bool written = WriteLog(file, shape);
    if (std::fclose(file) != 0 || !written) {
      std::fprintf(stderr, "vespholo-makelog: cannot write %s: %s\n", path.c_str(),
                   std::strerror(errno));
      return 1;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  LogShape shape;
  bool have_today = false;
  long nodes = 0;
  std::string node_dir;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs((std::string(kUsage) + "\n" + std::string(kHelp)).c_str(), stdout);
      return 0;
    }
    if (arg == "--version") {
      std::printf("vespholo-makelog %s\n", VESPHOLO_VERSION);
      return 0;
    }
    if (i + 1 >= argc) {
      return Usage("missing value after " + std::string(arg));
    }
    const std::string_view value = argv[++i];
    if (arg == "--size") {
      if (!ParseSize(value, shape.size)) {
        return Usage("--size wants a number of bytes, with K, M or G");
      }
    } else if (arg == "--today") {
      if (!ParseDate(value, shape.today)) {
        return Usage("--today wants a date MM/DD/YY");
      }
      have_today = true;
    } else if (arg == "--seed") {
      shape.seed = std::strtoull(std::string(value).c_str(), nullptr, 10);
    } else if (arg == "--days") {
      shape.days = std::strtol(std::string(value).c_str(), nullptr, 10);
      if (shape.days < 1) {
        return Usage("--days wants a number of 1 or more");
      }
    } else if (arg == "--calls") {
      shape.calls = std::strtol(std::string(value).c_str(), nullptr, 10);
      if (shape.calls < 1) {
        return Usage("--calls wants a number of 1 or more");
      }
    } else if (arg == "--nodes") {
      nodes = std::strtol(std::string(value).c_str(), nullptr, 10);
      if (nodes < 1 || nodes > 999 || i + 1 >= argc) {
        return Usage("--nodes wants a number from 1 to 999 and a directory");
      }
      node_dir = argv[++i];
    } else {
      return Usage("unknown option '" + std::string(arg) + "'");
    }
  }
  if (shape.size == 0 || !have_today) {
    return Usage("--size and --today are needed");
  }
  if (nodes > 0) {
    return WriteNodeLogs(node_dir, nodes, shape);
  }
  if (!WriteLog(stdout, shape)) {
    std::fprintf(stderr, "vespholo-makelog: cannot write: %s\n", std::strerror(errno));
    return 1;
  }
  return 0;
}
