#include "platform/files/reading/text_reader.h"

#include <fcntl.h>
#include <unistd.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/failure/run_error.h"
#include "platform/files/reading/file_windows.h"
#include "platform/system/process.h"

namespace vh::files {
namespace {

constexpr char kCtrlZ = '\x1A';

// Position of the first NUL or Ctrl-Z in data, or count: one pass that
// mostly finds nothing, instead of one search for each byte.
#if defined(__x86_64__)
__attribute__((target("avx2"))) std::size_t FindNulOrCtrlZWide(const char* data,
                                                               std::size_t count) {
  const __m256i nul = _mm256_setzero_si256();
  const __m256i ctrl_z = _mm256_set1_epi8(kCtrlZ);
  std::size_t i = 0;
  for (; i + 64 <= count; i += 64) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i + 32));
    const __m256i hits =
        _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(a, nul), _mm256_cmpeq_epi8(a, ctrl_z)),
                        _mm256_or_si256(_mm256_cmpeq_epi8(b, nul), _mm256_cmpeq_epi8(b, ctrl_z)));
    if (!_mm256_testz_si256(hits, hits)) {
      break;  // the bytes of this round are looked at one by one below
    }
  }
  for (; i < count; ++i) {
    if (data[i] == '\0' || data[i] == kCtrlZ) {
      return i;
    }
  }
  return count;
}

const bool kHasAvx2 = __builtin_cpu_supports("avx2");
#endif

std::size_t FindNulOrCtrlZ(const char* data, std::size_t count) {
#if defined(__x86_64__)
  if (kHasAvx2) {
    return FindNulOrCtrlZWide(data, count);
  }
#endif
  const void* ctrl_z = std::memchr(data, kCtrlZ, count);
  if (ctrl_z != nullptr) {
    count = static_cast<std::size_t>(static_cast<const char*>(ctrl_z) - data);
  }
  const void* nul = std::memchr(data, '\0', count);
  return nul == nullptr ? count : static_cast<std::size_t>(static_cast<const char*>(nul) - data);
}

// How far ahead of the read position lent bytes are looked at for NUL and
// 1Ah first: a few lines, so a reader that needs a line or two of a block
// does not pass over all of it. Each further look goes twice as far, so the
// bytes looked at are at most twice the bytes the readers take.
constexpr std::size_t kFirstCheckAhead = 256;

}  // namespace

std::size_t MemorySource::Read(char* buffer, std::size_t cap) {
  const std::size_t count = std::min(cap, bytes_.size());
  std::memcpy(buffer, bytes_.data(), count);
  bytes_.remove_prefix(count);
  return count;
}

std::optional<std::string_view> MemorySource::Lend() {
  return std::exchange(bytes_, std::string_view());
}

FdSource::FdSource(int fd, bool owns, std::string description, std::size_t window_size)
    : fd_(fd), owns_(owns), description_(std::move(description)), window_size_(window_size) {
  // The log is read once from start to end: let the kernel read ahead.
  // Only a hint; a pipe or terminal refuses it, which does no harm.
  ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
}

FdSource::~FdSource() {
  windows_.reset();
  if (owns_ && fd_ >= 0) {
    ::close(fd_);
  }
}

std::optional<std::string_view> FdSource::Lend() {
  if (windows_ == nullptr) {
    windows_ = std::make_unique<FileWindows>(fd_, window_size_);
  }
  return windows_->Next();
}

std::size_t FdSource::Read(char* buffer, std::size_t cap) {
  for (;;) {
    const ssize_t count = ::read(fd_, buffer, cap);
    if (count >= 0) {
      return static_cast<std::size_t>(count);
    }
    if (errno == EINTR) {
      // A signal that asks us to stop ends the read; any other is retried.
      system::ThrowIfInterrupted();
      continue;
    }
    const int error = errno;
    throw RunError(ErrorKind::kIoFailed,
                   "cannot read " +
                       (description_.empty() ? std::string("the file") : description_) + ": " +
                       std::strerror(error));
  }
}

TextReader::TextReader(std::unique_ptr<ByteSource> source)
    : TextReader(std::move(source), kDefaultBlockSize, static_cast<std::size_t>(-1)) {}

TextReader::TextReader(std::unique_ptr<ByteSource> source, std::size_t block_size)
    : TextReader(std::move(source), block_size, block_size) {}

TextReader::TextReader(std::unique_ptr<ByteSource> source,
                       std::size_t block_size,
                       std::size_t lent_block)
    : source_(std::move(source)),
      capacity_(std::max<std::size_t>(block_size, 1)),
      lent_block_(std::max<std::size_t>(lent_block, 1)) {
  buffer_ = std::make_unique_for_overwrite<char[]>(capacity_);
  data_ = buffer_.get();
}

bool TextReader::Advance() {
  if (end_ < raw_end_) {
    CheckAhead();
    if (pos_ < end_) {
      return true;
    }
  }
  return ReadBlock();
}

void TextReader::CheckAhead() {
  check_ahead_ = check_ahead_ == 0 ? kFirstCheckAhead : check_ahead_ * 2;
  const std::size_t stop = end_ + std::min(raw_end_ - end_, check_ahead_);
  const std::size_t clean = FindNulOrCtrlZ(data_ + end_, stop - end_);
  if (clean > 0) {
    end_ += clean;
    return;
  }
  // A NUL or 1Ah is next: the rest of the block goes back to the lent bytes,
  // for ReadBlock to copy with the rules applied. It lies right before them.
  lent_ = std::string_view(data_ + end_, raw_end_ - end_ + lent_.size());
  lent_origin_ = block_origin_ + end_;
  raw_end_ = end_;
}

bool TextReader::ReadBlock() {
  while (!data_end_) {
    system::ThrowIfInterrupted();
    pos_ = 0;
    end_ = 0;
    raw_end_ = 0;
    data_ = buffer_.get();
    // An empty block stands where the source's next bytes do.
    block_origin_ = lent_.empty() ? taken_ : lent_origin_;
    exact_end_ = 0;
    dropped_.clear();
    if (!LendMore()) {
      break;
    }
    if (!lent_.empty() && lent_.front() != '\0' && lent_.front() != kCtrlZ) {
      ReadLentInPlace();
      return true;
    }
    const std::size_t count = CopyBlock();
    if (count == 0) {
      break;
    }
    end_ = KeepData(buffer_.get(), count);
    raw_end_ = end_;
    if (end_ > 0) {
      return true;
    }
  }
  return false;
}

bool TextReader::LendMore() {
  if (lent_.empty() && lending_) {
    const std::optional<std::string_view> lent = source_->Lend();
    if (!lent.has_value()) {
      lending_ = false;
    } else if (lent->empty()) {
      data_end_ = true;
      return false;
    } else {
      lent_ = *lent;
      lent_origin_ = taken_;
      taken_ += lent->size();
    }
  }
  return true;
}

void TextReader::ReadLentInPlace() {
  // CheckAhead applies the rules as the readers go.
  const std::size_t count = std::min(lent_.size(), lent_block_);
  data_ = lent_.data();
  raw_end_ = count;
  block_origin_ = lent_origin_;
  exact_end_ = count;
  lent_.remove_prefix(count);
  lent_origin_ += count;
  check_ahead_ = 0;
  CheckAhead();
}

std::size_t TextReader::CopyBlock() {
  char* data = buffer_.get();
  if (!lent_.empty()) {
    const std::size_t count = std::min(lent_.size(), capacity_);
    std::memcpy(data, lent_.data(), count);
    block_origin_ = lent_origin_;
    lent_.remove_prefix(count);
    lent_origin_ += count;
    return count;
  }
  const std::size_t count = source_->Read(data, capacity_);
  if (count == 0) {
    data_end_ = true;
  }
  block_origin_ = taken_;
  taken_ += count;
  return count;
}

std::size_t TextReader::KeepData(char* data, std::size_t count) {
  const std::size_t first = FindNulOrCtrlZ(data, count);
  // Nothing after a Ctrl-Z is data; the source is not read again.
  const void* ctrl_z = first == count ? nullptr : std::memchr(data + first, kCtrlZ, count - first);
  if (ctrl_z != nullptr) {
    count = static_cast<std::size_t>(static_cast<const char*>(ctrl_z) - data);
    data_end_ = true;
  }
  exact_end_ = count;
  dropped_.clear();
  if (first < count) {
    count = DropNuls(data, first, count);
  }
  return count;
}

void TextReader::ThrowPastEnd() const {
  const std::string description = source_->Description();
  throw RunError(ErrorKind::kReadPastEnd,
                 "read past the end of " + (description.empty() ? "the file" : description));
}

std::size_t TextReader::DropNuls(char* data, std::size_t first, std::size_t count) {
  // The data bytes after each run of NULs close up; where each run was, and
  // how many NULs had gone by its end, tells where a byte stood.
  std::size_t out = first;
  std::uint64_t gone = 0;
  for (std::size_t in = first; in < count;) {
    if (data[in] != '\0') {
      data[out++] = data[in++];
      continue;
    }
    const std::size_t run = in;
    while (in < count && data[in] == '\0') {
      ++in;
    }
    gone += in - run;
    if (dropped_.size() < kMaxDroppedRuns) {
      dropped_.push_back({.at = out, .gone = gone});
    } else if (exact_end_ == count) {
      exact_end_ = out;  // past the runs noted, no place is known
    }
  }
  if (exact_end_ == count) {
    exact_end_ = out;
  }
  return out;
}

std::optional<std::uint64_t> TextReader::SourceOffset() const {
  if (pos_ > exact_end_) {
    return std::nullopt;
  }
  // After the last run of NULs that stood at or before it.
  const auto after =
      std::upper_bound(dropped_.begin(), dropped_.end(), pos_,
                       [](std::size_t pos, const DroppedRun& run) { return pos < run.at; });
  return block_origin_ + pos_ + (after == dropped_.begin() ? 0 : std::prev(after)->gone);
}

bool TextReader::AtEnd() {
  return !Fill();
}

Text TextReader::ReadLine() {
  Text line;
  ReadLine(line);
  return line;
}

void TextReader::ReadLine(Text& line) {
  if (!Fill()) {
    ThrowPastEnd();
  }
  line.clear();
  char last = '\0';  // the line's last byte read so far, kept or not
  // Appends what the line's head still has room for.
  const auto keep = [&line](const char* from, const char* to) {
    const std::size_t room = kLineHeadSize - std::min(kLineHeadSize, line.size());
    line.append(from, std::min(room, static_cast<std::size_t>(to - from)));
  };
  for (;;) {
    const char* base = data_;
    const char* start = base + pos_;
    const char* stop = base + end_;
    const char* search = start;
    const char* cr = nullptr;
    for (;;) {
      cr = static_cast<const char*>(
          std::memchr(search, '\r', static_cast<std::size_t>(stop - search)));
      if (cr == nullptr) {
        break;
      }
      // A CR right after an LF of this line is data, not a line end.
      const char before = cr > start ? cr[-1] : last;
      if (before != '\n') {
        break;
      }
      search = cr + 1;
    }
    const char* taken = cr == nullptr ? stop : cr;
    keep(start, taken);
    last = taken > start ? taken[-1] : last;
    if (cr == nullptr) {
      pos_ = end_;
      if (!Fill()) {
        return;
      }
      continue;
    }
    pos_ = static_cast<std::size_t>(cr - base) + 1;
    if (Peek() == '\n') {
      Skip();
    }
    return;
  }
}

void TextReader::SkipLineEnd() {
  // CR LF, a lone CR, a lone LF or LF CR: each is one line end.
  const int first = Peek();
  Skip();
  if (Peek() == (first == '\r' ? '\n' : '\r')) {
    Skip();
  }
}

Text TextReader::ReadItem() {
  while (Peek() == ' ') {
    Skip();
  }
  int c = Peek();
  if (c < 0) {
    ThrowPastEnd();
  }
  Text item;
  if (c == '"') {
    Skip();
    bool closed = false;
    while (!closed && Fill()) {
      const char* start = data_ + pos_;
      const std::size_t available = end_ - pos_;
      const char* quote = static_cast<const char*>(std::memchr(start, '"', available));
      if (quote != nullptr) {
        item.append(start, quote);
        pos_ += static_cast<std::size_t>(quote - start) + 1;
        closed = true;
      } else {
        item.append(start, available);
        pos_ = end_;
      }
    }
    if (closed) {
      while (Peek() == ' ') {
        Skip();
      }
      c = Peek();
      if (c == ',') {
        Skip();
      } else if (c == '\r' || c == '\n') {
        SkipLineEnd();
      }
    }
    return item;
  }
  while ((c = Peek()) >= 0) {
    if (c == ',') {
      Skip();
      break;
    }
    if (c == '\r' || c == '\n') {
      SkipLineEnd();
      break;
    }
    item.push_back(static_cast<char>(c));
    Skip();
  }
  const std::size_t first = item.find_first_not_of(" \t\n");
  if (first == Text::npos) {
    return {};
  }
  const std::size_t last = item.find_last_not_of(' ');
  return item.substr(first, last - first + 1);
}

}  // namespace vh::files
