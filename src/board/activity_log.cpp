#include "board/activity_log.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>

#include "board/log_pattern.h"
#include "platform/failure/run_error.h"
#include "platform/files/place/file_names.h"
#include "platform/files/reading/open_for_reading.h"
#include "platform/system/process.h"

namespace vh::board {
namespace {

constexpr char kCtrlZ = '\x1A';
// A CR LF log shows its first CR within its first line: a small first look
// is all such a log costs. An LF log is then looked through in large steps.
constexpr std::size_t kFirstLook = 4096;
constexpr std::size_t kLaterLook = std::size_t{256} * 1024;

// What the bytes tell: a CR before any 1Ah, the end of the data (a 1Ah)
// before any CR, or nothing yet.
std::optional<LogLineEnds> LineEndsIn(std::string_view bytes) {
  const void* cr = std::memchr(bytes.data(), '\r', bytes.size());
  const std::size_t cr_at =
      cr == nullptr ? bytes.size()
                    : static_cast<std::size_t>(static_cast<const char*>(cr) - bytes.data());
  if (std::memchr(bytes.data(), kCtrlZ, cr_at) != nullptr) {
    return LogLineEnds::kLf;  // the data ends before any CR
  }
  if (cr != nullptr) {
    return LogLineEnds::kCrLf;
  }
  return std::nullopt;
}

// Looks at a regular file from `from` on (its start) without moving its
// offset; no answer when the descriptor cannot be read at an offset (a
// pipe).
std::optional<LogLineEnds> LookInPlace(int fd, const std::string& description, off_t from = 0) {
  std::vector<char> block(kFirstLook);
  off_t offset = from;
  for (;;) {
    const ssize_t count = ::pread(fd, block.data(), block.size(), offset);
    if (count < 0) {
      if (errno == EINTR) {
        system::ThrowIfInterrupted();
        continue;
      }
      if (errno == ESPIPE) {
        return std::nullopt;
      }
      const int error = errno;
      throw RunError(ErrorKind::kIoFailed,
                     "cannot read " + description + ": " + std::strerror(error));
    }
    if (count == 0) {
      return LogLineEnds::kLf;
    }
    if (const auto found = LineEndsIn({block.data(), static_cast<std::size_t>(count)})) {
      return found;
    }
    offset += count;
    system::ThrowIfInterrupted();
    if (block.size() < kLaterLook) {
      block.resize(kLaterLook);
    }
  }
}

// Gives the bytes read ahead from a stream, then the rest of the stream.
class ReplaySource : public files::ByteSource {
 public:
  ReplaySource(std::string held, std::unique_ptr<files::ByteSource> rest)
      : held_(std::move(held)), rest_(std::move(rest)) {}
  std::size_t Read(char* buffer, std::size_t cap) override {
    if (given_ < held_.size()) {
      const std::size_t count = std::min(cap, held_.size() - given_);
      std::memcpy(buffer, held_.data() + given_, count);
      given_ += count;
      if (given_ == held_.size()) {
        std::string().swap(held_);  // give the memory back for the long scan
        given_ = 0;
      }
      return count;
    }
    return rest_->Read(buffer, cap);
  }
  std::string Description() const override { return rest_->Description(); }

 private:
  std::string held_;
  std::size_t given_ = 0;
  std::unique_ptr<files::ByteSource> rest_;
};

// Reads a stream ahead up to its first CR, the end of its data or the limit.
LogLineEnds LookAhead(files::ByteSource& stream, std::string& held) {
  std::vector<char> block(kFirstLook);
  while (held.size() < kMaxLineEndLookAhead) {
    const std::size_t count =
        stream.Read(block.data(), std::min(block.size(), kMaxLineEndLookAhead - held.size()));
    if (count == 0) {
      return LogLineEnds::kLf;
    }
    held.append(block.data(), count);
    if (const auto found = LineEndsIn({block.data(), count})) {
      return *found;
    }
    block.resize(kLaterLook);
  }
  // No CR LF log goes this far without one: read as LF, whose adapter
  // leaves a CR LF that comes later as it stands.
  return LogLineEnds::kLf;
}

// The bytes of `inner`, copied: it lends none.
class CopiedSource : public files::ByteSource {
 public:
  explicit CopiedSource(std::unique_ptr<files::ByteSource> inner) : inner_(std::move(inner)) {}
  std::size_t Read(char* buffer, std::size_t cap) override { return inner_->Read(buffer, cap); }
  std::string Description() const override { return inner_->Description(); }

 private:
  std::unique_ptr<files::ByteSource> inner_;
};

// Opens the log, or says which file is there when its name differs only
// in case: a board moved from DOS often has its names in upper case.
int OpenLogFile(const std::string& path, files::FileKinds kinds) {
  try {
    return files::OpenReadableFile(path, "activity log", kinds);
  } catch (const RunError& error) {
    if (error.kind() == ErrorKind::kFileNotFound) {
      ThrowIfLogInOtherCase(path, false);
    }
    throw;
  }
}

// True when an LF in the bytes has no CR right before it (`before` is the
// byte before them). Looked at in steps of a fixed size whose compares the
// compiler makes vector compares: a log of CR LF lines has an LF every few
// dozen bytes, too many for a search per LF.
bool LfWithoutCrIn(std::string_view bytes, char before) {
  if (bytes.empty()) {
    return false;
  }
  if (bytes[0] == '\n' && before != '\r') {
    return true;
  }
  constexpr std::size_t kStep = 64;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  std::size_t at = 1;
  for (; at + kStep <= size; at += kStep) {
    unsigned found = 0;
    for (std::size_t i = at; i < at + kStep; ++i) {
      found |= static_cast<unsigned>(p[i] == '\n') & static_cast<unsigned>(p[i - 1] != '\r');
    }
    if (found != 0) {
      return true;
    }
  }
  for (; at < size; ++at) {
    if (p[at] == '\n' && p[at - 1] != '\r') {
      return true;
    }
  }
  return false;
}

// True when an LF stands in the data (before any 1Ah) without a CR right
// before it. Only then can a line reader keep an LF as data: an LF after a
// CR is data only when that CR is, and a CR is data only right after an
// LF that is.
bool HoldsLfWithoutCr(files::ByteSource& source) {
  std::vector<char> block;
  bool lends = true;
  char before = '\0';  // an LF that starts the file has no CR before it
  for (;;) {
    std::string_view bytes;
    if (lends) {
      const std::optional<std::string_view> lent = source.Lend();
      lends = lent.has_value();
      bytes = lent.value_or(std::string_view());
    }
    if (!lends) {
      block.resize(kLaterLook);
      bytes = std::string_view(block.data(), source.Read(block.data(), block.size()));
    }
    if (bytes.empty()) {
      return false;
    }
    const auto* ctrl_z = static_cast<const char*>(std::memchr(bytes.data(), kCtrlZ, bytes.size()));
    if (ctrl_z != nullptr) {
      bytes = bytes.substr(0, static_cast<std::size_t>(ctrl_z - bytes.data()));
    }
    if (LfWithoutCrIn(bytes, before)) {
      return true;
    }
    if (ctrl_z != nullptr) {
      return false;
    }
    if (!bytes.empty()) {
      before = bytes.back();
    }
    system::ThrowIfInterrupted();
  }
}

// The LFs the line reader keeps as data, the bytes taken as it takes them:
// NULs dropped wherever they stand, the data ended at the first 1Ah, a CR
// right after a kept LF itself data, an LF right after a line-ending CR
// part of that line end. Whatever the length of the lines.
long long CountLfsAsData(files::ByteSource& source) {
  enum class Last { kOther, kLineEndCr, kDataLf };
  Last last = Last::kOther;
  long long count = 0;
  std::vector<char> block(kLaterLook);
  for (;;) {
    const std::size_t size = source.Read(block.data(), block.size());
    if (size == 0) {
      return count;
    }
    for (std::size_t i = 0; i < size; ++i) {
      switch (block[i]) {
        case '\0':
          break;
        case kCtrlZ:
          return count;
        case '\r':
          last = last == Last::kDataLf ? Last::kOther : Last::kLineEndCr;
          break;
        case '\n':
          if (last == Last::kLineEndCr) {
            last = Last::kOther;
          } else {
            ++count;
            last = Last::kDataLf;
          }
          break;
        default:
          last = Last::kOther;
      }
    }
    system::ThrowIfInterrupted();
  }
}

}  // namespace

std::size_t LfAsCrLfSource::Read(char* buffer, std::size_t cap) {
  std::size_t out = 0;
  if (pending_lf_ && cap > 0) {
    buffer[out++] = '\n';
    pending_lf_ = false;
  }
  if (out == cap || (out > 0 && cap - out < 2)) {
    return out;
  }
  // Each byte read may become two.
  const std::size_t want = std::max<std::size_t>((cap - out) / 2, 1);
  if (scratch_.size() < want) {
    scratch_.resize(want);
  }
  const std::size_t count = inner_->Read(scratch_.data(), want);
  const char* from = scratch_.data();
  const char* const end = from + count;
  passed_cr_ = passed_cr_ || std::memchr(from, '\r', count) != nullptr;
  while (from < end) {
    const auto* lf =
        static_cast<const char*>(std::memchr(from, '\n', static_cast<std::size_t>(end - from)));
    const char* run_end = lf == nullptr ? end : lf;
    std::memcpy(buffer + out, from, static_cast<std::size_t>(run_end - from));
    out += static_cast<std::size_t>(run_end - from);
    if (run_end > from) {
      after_cr_ = run_end[-1] == '\r';
    }
    if (lf == nullptr) {
      break;
    }
    from = lf + 1;
    if (after_cr_) {
      buffer[out++] = '\n';  // a CR LF already
      after_cr_ = false;
      continue;
    }
    buffer[out++] = '\r';
    if (out < cap) {
      buffer[out++] = '\n';
    } else {
      pending_lf_ = true;
    }
  }
  return out;
}

namespace {

// Where the scan of the regular log open at fd starts, with its line
// ends: the place `resume` gives when the log's line ends are still those
// it was found with there, else the log's start.
LogLineEnds ChooseStart(int fd,
                        const struct stat& info,
                        const std::string& description,
                        const ResumeChooser& resume,
                        ScanPlace& start) {
  if (resume) {
    if (const std::optional<LogResume> place = resume(fd, info)) {
      // An LF log holds no CR before the place (its scan found none);
      // only the bytes after it may have brought one.
      const auto from =
          static_cast<off_t>(place->line_ends == LogLineEnds::kLf ? place->place.offset : 0);
      const std::optional<LogLineEnds> found = LookInPlace(fd, description, from);
      if (found == place->line_ends &&
          ::lseek(fd, static_cast<off_t>(place->place.offset), SEEK_SET) >= 0) {
        start = place->place;
        return *found;
      }
    }
  }
  return LookInPlace(fd, description).value_or(LogLineEnds::kCrLf);
}

}  // namespace

ActivityLog OpenActivityLog(const std::string& path,
                            LogReading reading,
                            files::FileKinds kinds,
                            const ResumeChooser& resume) {
  const std::string description = files::QuotedFileName("activity log", path);
  const int fd =
      OpenLogFile(path, reading == LogReading::kCopied ? files::FileKinds::kRegularOnly : kinds);
  std::unique_ptr<files::ByteSource> file =
      std::make_unique<files::FdSource>(fd, true, description);
  if (reading == LogReading::kCopied) {
    file = std::make_unique<CopiedSource>(std::move(file));
  }
  ActivityLog log;
  std::unique_ptr<files::ByteSource> source;
  if (::fstat(fd, &log.info) == 0 && S_ISREG(log.info.st_mode)) {
    log.fd = fd;
    log.line_ends = ChooseStart(fd, log.info, description, resume, log.start);
    source = std::move(file);
  } else if (const auto found = LookInPlace(fd, description)) {
    log.line_ends = *found;
    source = std::move(file);
  } else {
    std::string held;
    log.line_ends = LookAhead(*file, held);
    source = std::make_unique<ReplaySource>(std::move(held), std::move(file));
  }
  if (log.line_ends == LogLineEnds::kLf) {
    auto lf_source = std::make_unique<LfAsCrLfSource>(std::move(source));
    log.lf_source = lf_source.get();
    source = std::move(lf_source);
  }
  log.reader = std::make_unique<files::TextReader>(std::move(source));
  return log;
}

long long CountLfsReadAsData(const std::string& path) {
  const std::string description = files::QuotedFileName("activity log", path);
  files::FdSource quick_look(
      files::OpenReadableFile(path, "activity log", files::FileKinds::kRegularOnly), true,
      description);
  if (!HoldsLfWithoutCr(quick_look)) {
    return 0;
  }
  files::FdSource again(
      files::OpenReadableFile(path, "activity log", files::FileKinds::kRegularOnly), true,
      description);
  return CountLfsAsData(again);
}

}  // namespace vh::board
