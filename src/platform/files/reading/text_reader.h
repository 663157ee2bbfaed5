#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/byte_text.h"

namespace vh::files {

using str::Text;

class FileWindows;

/// Where a reader's bytes come from. Read() fills up to cap bytes and returns
/// how many it gave, 0 at the physical end. It throws RunError(kIoFailed) on a
/// failed read. Called once per block, never per byte.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual std::size_t Read(char* buffer, std::size_t cap) = 0;
  /// Lends the next bytes in place instead of copying them: a view valid
  /// until the next call of Lend() or Read() or the source's destruction,
  /// empty at the physical end. A source that cannot returns std::nullopt
  /// (the default) and is then read with Read() only. A source that wraps
  /// another and hands its bytes on unchanged can pass its Lend() on.
  virtual std::optional<std::string_view> Lend() { return std::nullopt; }
  /// What the bytes are, for error messages (`activity log "x"`); empty when
  /// the source has no name.
  virtual std::string Description() const { return {}; }
};

/// Bytes held in memory (tests, fuzzing). The bytes are not copied: Lend()
/// hands them all out at once.
class MemorySource : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
  std::size_t Read(char* buffer, std::size_t cap) override;
  std::optional<std::string_view> Lend() override;

 private:
  std::string_view bytes_;
};

/// A file descriptor; the source closes it when destroyed when `owns` is set.
/// A regular file is lent window by window, mapped into memory
/// (FileWindows: window_size bytes resident at most); a pipe, a terminal or
/// anything that cannot be mapped lends nothing and is read with read().
class FdSource : public ByteSource {
 public:
  /// The window of a file lent at a time: large enough that mapping and
  /// handing windows to the helper cost little per byte (2 MB read a large
  /// log 7 to 10 % faster than 1 MB), small enough that the two or three
  /// windows resident keep a run's peak memory under 10 MB (4 MB took it
  /// to 12.8 MB) and fit a 32-bit address space many times over.
  static constexpr std::size_t kDefaultWindowSize = 2 * 1024 * 1024;

  FdSource(int fd,
           bool owns,
           std::string description,
           std::size_t window_size = kDefaultWindowSize);
  ~FdSource() override;
  FdSource(const FdSource&) = delete;
  FdSource& operator=(const FdSource&) = delete;
  std::size_t Read(char* buffer, std::size_t cap) override;
  std::optional<std::string_view> Lend() override;
  std::string Description() const override { return description_; }

 private:
  int fd_;
  bool owns_;
  std::string description_;  // for the error message: `activity log "x"`
  std::size_t window_size_;
  std::unique_ptr<FileWindows> windows_;  // made at the first Lend()
};

/// Sequential text reading by the line and item rules below, over large
/// block reads. Memory use is one block plus the longest line or item (and
/// what a lending source keeps resident).
///
/// The data ends at the physical end of the source or at the first byte 1Ah
/// (Ctrl-Z); NUL bytes are dropped wherever they stand.
///
/// A source that lends its bytes is read in place, in blocks of up to
/// block_size bytes that are never copied; the NUL and Ctrl-Z rules are
/// applied as the readers reach the bytes, and a block that holds a NUL or
/// a Ctrl-Z is copied from there on, with the rules applied as for a source
/// that is read.
class TextReader {
 public:
  /// A reader that copies blocks of kDefaultBlockSize bytes from a source
  /// that is read, and reads lent bytes in place as they come, however many.
  explicit TextReader(std::unique_ptr<ByteSource> source);
  /// A reader whose every block, copied or lent, holds at most block_size
  /// bytes (tests try the block edges with it).
  TextReader(std::unique_ptr<ByteSource> source, std::size_t block_size);

  /// The block size of a reader made without one: big enough that a scan
  /// of a large log costs few reads, small enough that the block stays in
  /// the processor's cache between the kernel's copy and the scan, and that
  /// a day-sized log faults in few pages.
  static constexpr std::size_t kDefaultBlockSize = 64 * 1024;
  /// The most of a line that ReadLine keeps: far more than any line of a
  /// log or a hide list needs (every field and mark of an activity log's
  /// line stands in its first few hundred bytes), far less than a line
  /// planted to exhaust memory.
  static constexpr std::size_t kLineHeadSize = 16 * 1024;

  /// What the bytes are, as the source describes them (`activity log "x"`),
  /// empty when the source has no name.
  std::string Description() const { return source_->Description(); }

  /// True when no data is left (no byte, or the next byte is 1Ah).
  /// Consumes nothing.
  bool AtEnd();

  /// The line reader: the bytes up to the next CR (not stored); an LF right
  /// after that CR is skipped. An LF that does not follow a CR stays in the
  /// line as data, and a CR right after such an LF stays too and does not end
  /// the line. A last line without CR is returned whole. A line longer
  /// than kLineHeadSize bytes gives its first kLineHeadSize bytes and the
  /// rest of it, up to its line end, is read past without being kept: a
  /// line of any length costs no more memory than that.
  /// Throws RunError(kReadPastEnd) when no data is left.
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
  /// Throws RunError(kReadPastEnd) when no data is left.
  Text ReadItem();

  /// The data bytes already read and not yet consumed (Ctrl-Z cut-off and
  /// NULs already applied), without reading more; empty when the current
  /// block is used up. Valid until the next call of any other member. Lets a
  /// caller scan whole lines in place and Consume() them.
  std::string_view Buffered() const { return std::string_view(data_ + pos_, end_ - pos_); }
  /// Buffered() and the rest of the current block after it, to which the
  /// NUL and Ctrl-Z rules have not been applied yet, without reading more.
  /// Valid until the next call of any other member. For a caller that scans
  /// whole lines in place and looks for NUL and 1Ah bytes on the way: it
  /// Consume()s only bytes before the first of them and leaves that to the
  /// readers.
  std::string_view Unfiltered() const { return std::string_view(data_ + pos_, raw_end_ - pos_); }
  /// Where the next byte not yet consumed stands among the bytes the source
  /// gave (NULs and all, counted from the first byte this reader took), so
  /// that a caller can find the place again; empty past the first
  /// kMaxDroppedRuns runs of NULs dropped in the current block.
  std::optional<std::uint64_t> SourceOffset() const;

  /// Consumes the first count bytes of Unfiltered() (count <= its size, no
  /// NUL or 1Ah among them).
  void Consume(std::size_t count) {
    pos_ += count;
    if (pos_ > end_) {
      end_ = pos_;
      check_ahead_ = 0;
    }
  }

 private:
  TextReader(std::unique_ptr<ByteSource> source, std::size_t block_size, std::size_t lent_block);
  // Makes at least one data byte available unless the data has ended. A
  // block that is read has its 1Ah cut-off and its NULs removed at once; a
  // lent one is looked at a stretch at a time (CheckAhead), so the readers
  // see only data bytes either way.
  bool Fill() { return pos_ < end_ || Advance(); }
  bool Advance();
  void CheckAhead();
  bool ReadBlock();
  // The steps of ReadBlock: asks the source to lend more when the lent
  // bytes are used up (false when it says the data has ended); takes the
  // next lent block where it lies; copies the next block into the buffer
  // (0 at the data's end); keeps the data bytes of a copied block.
  bool LendMore();
  void ReadLentInPlace();
  std::size_t CopyBlock();
  std::size_t KeepData(char* data, std::size_t count);
  void SkipLineEnd();
  [[noreturn]] void ThrowPastEnd() const;
  // Drops the NULs of data[first, count), noting where; returns the count
  // of bytes left.
  std::size_t DropNuls(char* data, std::size_t first, std::size_t count);
  // Next data byte, or -1 when the data has ended.
  int Peek() { return Fill() ? static_cast<unsigned char>(data_[pos_]) : -1; }
  void Skip() { ++pos_; }

  std::unique_ptr<ByteSource> source_;
  // Left uninitialised: a page of it costs a fault only once a read fills
  // it, so a short file read with a large block touches one page, and one
  // read in place none.
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_;
  std::size_t lent_block_;  // the most lent bytes in one block
  // The current block: buffer_, or lent bytes read in place. [pos_, end_)
  // are data bytes not yet consumed; [end_, raw_end_) lent bytes not yet
  // looked at for NUL and 1Ah (none in a block that was read).
  const char* data_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  std::size_t raw_end_ = 0;
  // Where the current block's first byte, and the lent bytes after it,
  // stand among the source's bytes (taken_ of them handed out so far).
  // Positions up to exact_end_ are known: a copied block's bytes moved up
  // by the NULs dropped before them, a run at a time.
  struct DroppedRun {
    std::size_t at;      // the position of the byte after the run, once closed up
    std::uint64_t gone;  // the NULs dropped in the block up to the run's end
  };
  static constexpr std::size_t kMaxDroppedRuns = 64;
  std::uint64_t block_origin_ = 0;
  std::uint64_t lent_origin_ = 0;
  std::uint64_t taken_ = 0;
  std::size_t exact_end_ = 0;
  std::vector<DroppedRun> dropped_;
  // Lent bytes after the current block, and whether the source lends.
  std::string_view lent_;
  bool lending_ = true;
  // How far CheckAhead looks next: short after a block starts or a caller
  // consumed in place, twice as far each time the readers go on.
  std::size_t check_ahead_ = 0;
  bool data_end_ = false;  // the source is exhausted or a 1Ah was met
};

}  // namespace vh::files
