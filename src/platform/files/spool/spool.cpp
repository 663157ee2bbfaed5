#include "platform/files/spool/spool.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <queue>
#include <stdexcept>

#include "platform/failure/run_error.h"
#include "platform/files/place/file_names.h"
#include "platform/files/writing/write_all.h"
#include "platform/system/process.h"

namespace vh::files {
namespace {

// Each record in a run: the key's size and the record's (4 bytes each, in
// this machine's order: the file is this process's alone), then both.
constexpr std::size_t kFrameHead = 2 * sizeof(std::uint32_t);

// What a run reads from the file, and writes, at a time.
constexpr std::size_t kRunBlock = 64 * 1024;

bool UnnamedUnsupported(int error) {
  // Kernels and file systems without O_TMPFILE answer with one of these.
  return error == EOPNOTSUPP || error == EISDIR || error == EINVAL || error == ENOENT;
}

std::string Where(const std::string& dir) {
  return QuotedFileName("temporary file in", dir);
}

[[noreturn]] void ThrowMakeError(const std::string& dir, int error) {
  throw RunError(ErrorKind::kCannotAccess,
                 "cannot make " + Where(dir) + ": " + std::strerror(error));
}

[[noreturn]] void ThrowWriteError(const std::string& dir, int error) {
  throw RunError(WriteErrorKind(error), "cannot write " + Where(dir) + ": " + std::strerror(error));
}

// A file no other process can reach: unnamed, or named only until it is
// open. Throws the error of one that cannot be made.
UniqueFd MakeTemporaryFile(const std::string& dir) {
  UniqueFd fd(open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
  if (fd.valid()) {
    return fd;
  }
  if (!UnnamedUnsupported(errno)) {
    ThrowMakeError(dir, errno);
  }
  std::string name = dir + "/.vespholo-spool.XXXXXX";
  fd.Reset(mkostemp(name.data(), O_CLOEXEC));
  if (!fd.valid()) {
    ThrowMakeError(dir, errno);
  }
  unlink(name.c_str());
  return fd;
}

}  // namespace

std::string TemporaryDirectory() {
  const char* dir = std::getenv("TMPDIR");
  return dir != nullptr && *dir != '\0' ? std::string(dir) : std::string("/tmp");
}

// The temporary file the runs go to, written at its end through a buffer.
class Spool::RunFile {
 public:
  explicit RunFile(const std::string& dir) : dir_(dir), fd_(MakeTemporaryFile(dir)) {
    buffer_.reserve(kRunBlock);
  }

  void Put(std::string_view key, std::string_view record) {
    const std::uint32_t sizes[2] = {static_cast<std::uint32_t>(key.size()),
                                    static_cast<std::uint32_t>(record.size())};
    buffer_.append(reinterpret_cast<const char*>(sizes), sizeof sizes);
    buffer_.append(key);
    buffer_.append(record);
    if (buffer_.size() >= kRunBlock) {
      Flush();
    }
  }

  // The run of what was put since the last one ended.
  Run EndRun() {
    Flush();
    const Run run{.offset = run_start_, .size = size_ - run_start_};
    run_start_ = size_;
    return run;
  }

  // Reads up to `size` bytes at `offset`; fewer only at the file's end.
  std::size_t ReadAt(std::uint64_t offset, char* buffer, std::size_t size) const {
    std::size_t done = 0;
    while (done < size) {
      const ssize_t count =
          pread(fd_.get(), buffer + done, size - done, static_cast<off_t>(offset + done));
      if (count > 0) {
        done += static_cast<std::size_t>(count);
      } else if (count == 0) {
        break;
      } else if (errno == EINTR) {
        system::ThrowIfInterrupted();
      } else {
        throw RunError(ErrorKind::kIoFailed,
                       "cannot read " + Where(dir_) + ": " + std::strerror(errno));
      }
    }
    return done;
  }

  const std::string& dir() const { return dir_; }

 private:
  void Flush() {
    if (const int error = WriteAll(fd_.get(), buffer_, OnSignal::kStopWhenAsked); error != 0) {
      ThrowWriteError(dir_, error);
    }
    size_ += buffer_.size();
    buffer_.clear();
  }

  std::string dir_;
  UniqueFd fd_;
  std::string buffer_;
  std::uint64_t size_ = 0;
  std::uint64_t run_start_ = 0;
};

// One run read back record by record through a block of its own.
class Spool::RunReader {
 public:
  RunReader(const RunFile& file, Run run) : file_(file), next_(run.offset), left_(run.size) {
    block_.resize(kRunBlock);
  }

  // Moves to the run's next record; false at its end.
  bool Next() {
    pos_ += frame_;
    frame_ = 0;
    if (pos_ == end_ && left_ == 0) {
      return false;
    }
    std::uint32_t sizes[2];
    if (!Hold(sizeof sizes)) {
      ThrowCutShort();
    }
    std::memcpy(sizes, block_.data() + pos_, sizeof sizes);
    const std::size_t frame = kFrameHead + sizes[0] + sizes[1];
    if (!Hold(frame)) {
      ThrowCutShort();
    }
    key_ = std::string_view(block_.data() + pos_ + kFrameHead, sizes[0]);
    record_ = std::string_view(key_.data() + key_.size(), sizes[1]);
    frame_ = frame;
    return true;
  }

  std::string_view key() const { return key_; }
  std::string_view record() const { return record_; }

 private:
  // Makes `size` bytes from pos_ on stand in the block, reading more of
  // the run; false when the run has fewer left.
  bool Hold(std::size_t size) {
    if (end_ - pos_ >= size) {
      return true;
    }
    std::memmove(block_.data(), block_.data() + pos_, end_ - pos_);
    end_ -= pos_;
    pos_ = 0;
    if (size > block_.size()) {
      block_.resize(size);  // a record larger than a block
    }
    const auto want =
        static_cast<std::size_t>(std::min<std::uint64_t>(left_, block_.size() - end_));
    const std::size_t got = file_.ReadAt(next_, block_.data() + end_, want);
    if (got != want) {
      throw RunError(ErrorKind::kIoFailed,
                     "cannot read " + Where(file_.dir()) + ": the file is shorter than written");
    }
    next_ += got;
    left_ -= got;
    end_ += got;
    return end_ >= size;
  }

  [[noreturn]] void ThrowCutShort() const {
    throw RunError(ErrorKind::kIoFailed,
                   "cannot read " + Where(file_.dir()) + ": a run ends inside a record");
  }

  const RunFile& file_;
  std::vector<char> block_;
  std::size_t pos_ = 0;    // where the current record starts in block_
  std::size_t end_ = 0;    // how much of block_ holds the run's bytes
  std::size_t frame_ = 0;  // the current record's size with its head
  std::uint64_t next_;     // where the rest of the run starts in the file
  std::uint64_t left_;     // how much of the run is not yet in block_
  std::string_view key_;
  std::string_view record_;
};

Spool::Spool(SpoolOptions options) : options_(std::move(options)) {
  options_.merge_width = std::max<std::size_t>(2, options_.merge_width);
  if (options_.directory.empty()) {
    options_.directory = TemporaryDirectory();
  }
}

Spool::~Spool() = default;

void Spool::Guarded(const std::function<void()>& add) {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (failure_) {
    std::rethrow_exception(failure_);
  }
  try {
    add();
  } catch (...) {
    failure_ = std::current_exception();
    throw;
  }
}

void Spool::Add(std::string_view key, std::string_view record) {
  Guarded([&] { AddLocked(key, record); });
}

void Spool::Add(SpoolBatch& batch) {
  Guarded([&] {
    std::string_view bytes = batch.bytes_;
    for (const auto& [key_size, record_size] : batch.sizes_) {
      AddLocked(bytes.substr(0, key_size), bytes.substr(key_size, record_size));
      bytes.remove_prefix(key_size + record_size);
    }
  });
  batch.bytes_.clear();
  batch.sizes_.clear();
}

void SpoolBatch::Add(std::string_view key, std::string_view record) {
  if (key.size() > UINT32_MAX || record.size() > UINT32_MAX) {
    throw std::length_error("a spooled record of 4 GB or more");
  }
  bytes_.append(key);
  bytes_.append(record);
  sizes_.emplace_back(static_cast<std::uint32_t>(key.size()),
                      static_cast<std::uint32_t>(record.size()));
  if (bytes_.size() >= kSpoolBatch) {
    spool_->Add(*this);
  }
}

void SpoolBatch::Flush() {
  if (!sizes_.empty()) {
    spool_->Add(*this);
  }
  Clear();
}

void SpoolBatch::Clear() {
  bytes_ = std::string();
  sizes_ = {};
}

void Spool::AddLocked(std::string_view key, std::string_view record) {
  if (key.size() > UINT32_MAX || record.size() > UINT32_MAX) {
    throw std::length_error("a spooled record of 4 GB or more");
  }
  const std::size_t held = arena_.size() + entries_.size() * sizeof(Entry);
  const std::size_t need = key.size() + record.size() + sizeof(Entry);
  if (!entries_.empty() && held + need > options_.budget) {
    WriteRun();
  }
  if (arena_.capacity() == 0) {
    // Pages of it are only touched as records come: a quiet day costs
    // what its records take.
    arena_.reserve(options_.budget);
  }
  entries_.push_back({.offset = arena_.size(),
                      .key_size = static_cast<std::uint32_t>(key.size()),
                      .record_size = static_cast<std::uint32_t>(record.size())});
  arena_.append(key);
  arena_.append(record);
}

std::string_view Spool::KeyOf(const Entry& entry) const {
  return std::string_view(arena_).substr(entry.offset, entry.key_size);
}

std::string_view Spool::RecordOf(const Entry& entry) const {
  return std::string_view(arena_).substr(entry.offset + entry.key_size, entry.record_size);
}

void Spool::SortEntries() {
  // The arena holds records in the order they came: its offset orders
  // equal keys.
  std::sort(entries_.begin(), entries_.end(), [this](const Entry& a, const Entry& b) {
    const int order = KeyOf(a).compare(KeyOf(b));
    return order != 0 ? order < 0 : a.offset < b.offset;
  });
}

void Spool::WriteRun() {
  SortEntries();
  if (!file_) {
    file_ = std::make_unique<RunFile>(options_.directory);
  }
  for (const Entry& entry : entries_) {
    file_->Put(KeyOf(entry), RecordOf(entry));
  }
  runs_.push_back(file_->EndRun());
  ++runs_written_;
  arena_.clear();
  entries_.clear();
}

void Spool::MergeRuns(const RunFile& file,
                      const std::vector<Run>& runs,
                      const std::function<void(std::string_view, std::string_view)>& each) {
  std::vector<RunReader> readers;
  readers.reserve(runs.size());
  for (const Run& run : runs) {
    readers.emplace_back(file, run);
  }
  // The reader with the smallest key first; on equal keys the earlier
  // run, whose records came first.
  const auto later = [&](std::size_t a, std::size_t b) {
    const int order = readers[a].key().compare(readers[b].key());
    return order != 0 ? order > 0 : a > b;
  };
  std::priority_queue<std::size_t, std::vector<std::size_t>, decltype(later)> next(later);
  for (std::size_t i = 0; i < readers.size(); ++i) {
    if (readers[i].Next()) {
      next.push(i);
    }
  }
  while (!next.empty()) {
    const std::size_t i = next.top();
    next.pop();
    each(readers[i].key(), readers[i].record());
    if (readers[i].Next()) {
      next.push(i);
    }
  }
}

void Spool::MergePass() {
  auto merged = std::make_unique<RunFile>(options_.directory);
  std::vector<Run> runs;
  for (std::size_t first = 0; first < runs_.size(); first += options_.merge_width) {
    const std::size_t last = std::min(runs_.size(), first + options_.merge_width);
    const std::vector<Run> group(runs_.begin() + static_cast<std::ptrdiff_t>(first),
                                 runs_.begin() + static_cast<std::ptrdiff_t>(last));
    MergeRuns(*file_, group,
              [&](std::string_view key, std::string_view record) { merged->Put(key, record); });
    runs.push_back(merged->EndRun());
  }
  file_ = std::move(merged);
  runs_ = std::move(runs);
  ++merge_passes_;
}

void Spool::ForEach(const std::function<void(std::string_view, std::string_view)>& each) {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (failure_) {
    std::rethrow_exception(failure_);
  }
  if (runs_.empty()) {
    SortEntries();
    for (const Entry& entry : entries_) {
      each(KeyOf(entry), RecordOf(entry));
    }
    return;
  }
  if (!entries_.empty()) {
    WriteRun();
  }
  // The merge's blocks take the place of the records held.
  arena_ = std::string();
  entries_ = std::vector<Entry>();
  while (runs_.size() > options_.merge_width) {
    MergePass();
  }
  MergeRuns(*file_, runs_, each);
}

std::size_t Spool::runs_written() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return runs_written_;
}

std::size_t Spool::merge_passes() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return merge_passes_;
}

}  // namespace vh::files
