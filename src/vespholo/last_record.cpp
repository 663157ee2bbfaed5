#include "vespholo/last_record.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <string_view>

#include "board/log_words.h"
#include "platform/failure/run_error.h"
#include "platform/files/place/file_names.h"
#include "platform/files/reading/open_for_reading.h"
#include "platform/files/reading/text_reader.h"
#include "platform/system/process.h"
#include "platform/text/byte_text.h"

namespace vh::app {
namespace {

// The most of the log's end read to find its last record.
constexpr std::size_t kFirstTail = 64 * 1024;
constexpr std::size_t kMaxTail = 16 * 1024 * 1024;

// The date of the last call record in the lines: that of the first dated
// line after a separator, before "READY FOR CALLS".
std::optional<std::string> LastRecordDateIn(files::TextReader& reader) {
  std::optional<std::string> date;
  bool after_separator = false;
  str::Text line;
  while (!reader.AtEnd()) {
    reader.ReadLine(line);
    if (str::Contains(line, board::kRecordSeparator)) {
      after_separator = true;
    } else if (after_separator && str::Contains(line, board::kReadyForCalls)) {
      after_separator = false;
    } else if (after_separator && board::EndsWithLogDate(line)) {
      date = line.substr(line.size() - board::kLogDateSize);
      after_separator = false;
    }
  }
  return date;
}

// Reads count bytes at offset; fewer only at the end of the file.
std::string ReadAt(int fd, off_t offset, std::size_t count, const std::string& path) {
  std::string bytes(count, '\0');
  std::size_t done = 0;
  while (done < count) {
    const ssize_t got =
        ::pread(fd, bytes.data() + done, count - done, offset + static_cast<off_t>(done));
    if (got == 0) {
      break;
    }
    if (got < 0) {
      if (errno == EINTR) {
        system::ThrowIfInterrupted();
        continue;
      }
      const int error = errno;
      throw RunError(ErrorKind::kIoFailed, "cannot read " +
                                               files::QuotedFileName("activity log", path) + ": " +
                                               std::strerror(error));
    }
    done += static_cast<std::size_t>(got);
  }
  bytes.resize(done);
  return bytes;
}

// How many bytes at the start of a tail that begins at `first` (one byte
// before the tail proper, and the one after it) belong to a line end, so
// that the tail starts a line; 0 when it may begin inside one.
std::size_t LineEndAtStart(std::string_view first, board::LogLineEnds line_ends) {
  if (first.empty()) {
    return 0;
  }
  if (first[0] == '\r') {
    return first.size() > 1 && first[1] == '\n' ? 2 : 1;
  }
  return line_ends == board::LogLineEnds::kLf && first[0] == '\n' ? 1 : 0;
}

}  // namespace

std::optional<std::string> LastRecordDate(const std::string& path,
                                          std::uint64_t size,
                                          board::LogLineEnds line_ends) {
  const int fd = files::OpenReadableFile(path, "activity log", files::FileKinds::kRegularOnly);
  struct CloseAtEnd {
    int fd;
    ~CloseAtEnd() { ::close(fd); }
  } close_at_end{fd};
  for (std::size_t tail = kFirstTail;; tail *= 4) {
    // One byte more than the tail, to see whether it starts a line.
    const std::uint64_t start = size > tail ? size - tail - 1 : 0;
    const bool whole = start == 0;
    const std::size_t skip =
        whole ? 0 : LineEndAtStart(ReadAt(fd, static_cast<off_t>(start), 2, path), line_ends);
    if (::lseek(fd, static_cast<off_t>(start + skip), SEEK_SET) < 0) {
      const int error = errno;
      throw RunError(ErrorKind::kIoFailed, "cannot read " +
                                               files::QuotedFileName("activity log", path) + ": " +
                                               std::strerror(error));
    }
    std::unique_ptr<files::ByteSource> source =
        std::make_unique<files::FdSource>(fd, false, files::QuotedFileName("activity log", path));
    if (line_ends == board::LogLineEnds::kLf) {
      source = std::make_unique<board::LfAsCrLfSource>(std::move(source));
    }
    files::TextReader reader(std::move(source));
    if (!whole && skip == 0 && !reader.AtEnd()) {
      reader.ReadLine();  // the end of a line cut by the tail's start
    }
    const std::optional<std::string> date = LastRecordDateIn(reader);
    if (date || whole || tail >= kMaxTail) {
      return date;
    }
  }
}

std::optional<long> DaysBefore(const std::string& log_date, const system::Date& today) {
  const auto number = [&](std::size_t at) {
    return (log_date[at] - '0') * 10 + (log_date[at + 1] - '0');
  };
  if (log_date.size() != board::kLogDateSize || !board::IsLogDate(log_date.data())) {
    return std::nullopt;
  }
  int year = today.year - today.year % 100 + number(6);
  if (year > today.year + 50) {
    year -= 100;
  } else if (year <= today.year - 50) {
    year += 100;
  }
  using namespace std::chrono;
  const year_month_day date{std::chrono::year(year), month(static_cast<unsigned>(number(0))),
                            day(static_cast<unsigned>(number(3)))};
  const year_month_day now{std::chrono::year(today.year), month(static_cast<unsigned>(today.month)),
                           day(static_cast<unsigned>(today.day))};
  if (!date.ok() || !now.ok()) {
    return std::nullopt;
  }
  return static_cast<long>((sys_days(now) - sys_days(date)).count());
}

}  // namespace vh::app
