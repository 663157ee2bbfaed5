#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/basic_text.h"

namespace vh::dos {

using str::Text;

/// Where a reader's bytes come from. Read() fills up to cap bytes and returns
/// how many it gave, 0 at the physical end. It throws RunError(kDeviceIo) on a
/// failed read. Called once per block, never per byte.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual std::size_t Read(char* buffer, std::size_t cap) = 0;
  /// What the bytes are, for error messages (`activity log "x"`); empty when
  /// the source has no name.
  virtual std::string Description() const { return {}; }
};

/// Bytes held in memory (tests, fuzzing). The bytes are not copied.
class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
  std::size_t Read(char* buffer, std::size_t cap) override;

 private:
  std::string_view bytes_;
};

/// A file descriptor; the source closes it when destroyed when `owns` is set.
class FdSource : public ByteSource {
 public:
  FdSource(int fd, bool owns, std::string description);
  ~FdSource() override;
  FdSource(const FdSource&) = delete;
  FdSource& operator=(const FdSource&) = delete;
  std::size_t Read(char* buffer, std::size_t cap) override;
  std::string Description() const override { return description_; }

 private:
  int fd_;
  bool owns_;
  std::string description_;  // for the error message: `activity log "x"`
};

/// Sequential text reading by the line and item rules below, over large
/// block reads. Memory use is one block plus the longest line or item.
///
/// The data ends at the physical end of the source or at the first byte 1Ah
/// (Ctrl-Z); NUL bytes are dropped wherever they stand.
class TextReader {
 public:
  explicit TextReader(std::unique_ptr<ByteSource> source,
                      std::size_t block_size = kDefaultBlockSize);

  /// The block size of a reader made without one: big enough that a scan
  /// of a large log costs few reads, small enough that the block stays in
  /// the processor's cache between the kernel's copy and the scan, and that
  /// a day-sized log faults in few pages.
  static constexpr std::size_t kDefaultBlockSize = 64 * 1024;

  /// True when no data is left (no byte, or the next byte is 1Ah).
  /// Consumes nothing.
  bool AtEnd();

  /// The line reader: the bytes up to the next CR (not stored); an LF right
  /// after that CR is skipped. An LF that does not follow a CR stays in the
  /// line as data, and a CR right after such an LF stays too and does not end
  /// the line. A last line without CR is returned whole. No length limit.
  /// Throws RunError(kInputPastEnd) when no data is left.
  Text ReadLine();
  /// ReadLine into `line`, reusing its storage (the scan of a large log
  /// reads millions of lines; this spares an allocation for each).
  void ReadLine(Text& line);

  /// The comma-separated item reader (configuration file). Blanks before the
  /// item are skipped. A quoted item runs to the next double quote (commas and
  /// line ends included) or the end of data, unquoted and untrimmed; after the
  /// closing quote blanks are skipped and one comma, or one line end, is
  /// consumed. An unquoted item runs to the first comma or line end or the
  /// end of data; the comma or line end is consumed; it is trimmed of blanks,
  /// TABs and LFs at its left and blanks at its right. A line end is CR
  /// (with an LF right after it) or a lone LF (with a CR right after it).
  /// Throws RunError(kInputPastEnd) when no data is left.
  Text ReadItem();

  /// The data bytes already read and not yet consumed (Ctrl-Z cut-off and
  /// NULs already applied), without reading more; empty when the current
  /// block is used up. Valid until the next call of any other member. Lets a
  /// caller scan whole lines in place and Consume() them.
  std::string_view Buffered() const {
    return std::string_view(buffer_.get() + pos_, end_ - pos_);
  }
  /// Consumes the first count bytes of Buffered() (count <= its size).
  void Consume(std::size_t count) { pos_ += count; }

  /// Bytes consumed so far (for progress and tests).
  std::size_t Consumed() const;

 private:
  // Makes at least one data byte available unless the data has ended. Each
  // block has its 1Ah cut-off and its NULs removed as it is read, so the
  // scanning code sees only data bytes.
  bool Fill() { return pos_ < end_ || ReadBlock(); }
  bool ReadBlock();
  void SkipLineEnd();
  [[noreturn]] void ThrowPastEnd() const;
  // Next data byte, or -1 when the data has ended.
  int Peek() { return Fill() ? static_cast<unsigned char>(buffer_[pos_]) : -1; }
  void Skip() { ++pos_; }

  std::unique_ptr<ByteSource> source_;
  // Left uninitialised: a page of it costs a fault only once a read fills
  // it, so a short file read with a large block touches one page.
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  // Source bytes before the current block, and the raw length of that block.
  std::size_t block_start_ = 0;
  std::size_t block_raw_size_ = 0;
  // Positions in the compacted block before which NULs were dropped (one
  // entry per NUL), to count consumed source bytes exactly.
  std::vector<std::size_t> dropped_nuls_;
  bool data_end_ = false;  // the source is exhausted or a 1Ah was met
};

}  // namespace vh::dos
