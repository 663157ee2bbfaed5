// The line and item readers over arbitrary bytes. The same bytes read one
// byte a block, in blocks of a size the input picks, through a source that
// hands out short reads, and read in place from a source that lends them in
// pieces must give the same lines, items and end-of-data answers: block
// edges never show in what is read. Every read that succeeds takes at least
// one byte, so the data runs out. An LF log read through the LF adapter
// reads as its CR LF form.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/activity_log.h"
#include "fuzz_checks.h"
#include "platform/failure/run_error.h"
#include "platform/files/reading/text_reader.h"

namespace {

using vh::ErrorKind;
using vh::RunError;
using vh::files::ByteSource;
using vh::files::MemorySource;
using vh::files::TextReader;

// Hands out the bytes in pieces of the given sizes (in turn), never more
// than asked for.
class ChoppedSource : public ByteSource {
 public:
  ChoppedSource(std::string_view bytes, std::vector<std::size_t> pieces)
      : bytes_(bytes), pieces_(std::move(pieces)) {}
  std::size_t Read(char* buffer, std::size_t cap) override {
    std::size_t size = pieces_.empty() ? cap : pieces_[next_++ % pieces_.size()];
    size = std::min({size, cap, bytes_.size()});
    std::copy_n(bytes_.data(), size, buffer);
    bytes_.remove_prefix(size);
    return size;
  }

 private:
  std::string_view bytes_;
  std::vector<std::size_t> pieces_;
  std::size_t next_ = 0;
};

// Lends the bytes in pieces of the given sizes (in turn), in place.
class LentPieces : public ByteSource {
 public:
  LentPieces(std::string_view bytes, std::vector<std::size_t> pieces)
      : bytes_(bytes), pieces_(std::move(pieces)) {}
  std::size_t Read(char*, std::size_t) override {
    vh::fuzz::Fail("a lending source was read");
    return 0;
  }
  std::optional<std::string_view> Lend() override {
    const std::size_t size = std::min(
        pieces_.empty() ? bytes_.size() : pieces_[next_++ % pieces_.size()], bytes_.size());
    const std::string_view piece = bytes_.substr(0, size);
    bytes_.remove_prefix(size);
    return piece;
  }

 private:
  std::string_view bytes_;
  std::vector<std::size_t> pieces_;
  std::size_t next_ = 0;
};

// What one reader call gave: the text, or the error it threw, or the
// end-of-data answer.
struct Step {
  std::string text;
  int error = -1;  // ErrorKind, or -1 when none
  bool operator==(const Step&) const = default;
};

Step Apply(TextReader& reader, std::uint8_t op) {
  Step step;
  try {
    switch (op % 3) {
      case 0:
        step.text = reader.ReadLine();
        break;
      case 1:
        step.text = reader.ReadItem();
        break;
      default:
        step.text = reader.AtEnd() ? "<end>" : "<more>";
        break;
    }
  } catch (const RunError& error) {
    step.error = static_cast<int>(error.kind());
  }
  return step;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  FuzzedDataProvider data(bytes, size);
  const std::size_t block = data.ConsumeIntegralInRange<std::size_t>(1, 5000);
  std::string ops = data.ConsumeBytesAsString(data.ConsumeIntegralInRange(1, 16));
  if (ops.empty()) {
    ops = "0";
  }
  std::vector<std::size_t> pieces;
  for (int i = data.ConsumeIntegralInRange(0, 8); i > 0; --i) {
    pieces.push_back(data.ConsumeIntegralInRange<std::size_t>(1, 300));
  }
  const std::string text = data.ConsumeRemainingBytesAsString();

  TextReader by_byte(std::make_unique<MemorySource>(text), 1);
  TextReader by_block(std::make_unique<MemorySource>(text), block);
  TextReader chopped(std::make_unique<ChoppedSource>(text, pieces), block);
  TextReader lent(std::make_unique<LentPieces>(text, pieces), block);

  // Every read that does not fail takes at least one byte, so no more
  // than size reads succeed and the data runs out within size + 1 reads
  // (with the end-of-data questions between them); a few more show that it
  // stays out.
  const auto is_read = [](char op) { return static_cast<std::uint8_t>(op) % 3 != 2; };
  const auto reads_in_ops =
      static_cast<std::size_t>(std::count_if(ops.begin(), ops.end(), is_read));
  const std::size_t limit = reads_in_ops == 0
                                ? ops.size() + 4
                                : (text.size() + 4) * ops.size() / reads_in_ops + ops.size();
  std::size_t reads_done = 0;
  int reads_past_end = 0;
  for (std::size_t i = 0; i < limit; ++i) {
    const std::uint8_t op = static_cast<std::uint8_t>(ops[i % ops.size()]);
    const Step expected = Apply(by_byte, op);
    if (Apply(by_block, op) != expected || Apply(chopped, op) != expected ||
        Apply(lent, op) != expected) {
      vh::fuzz::Fail("a read gave a different result in another block size");
    }
    if (expected.text.find('\0') != std::string::npos ||
        expected.text.find('\x1a') != std::string::npos) {
      vh::fuzz::Fail("a NUL or Ctrl-Z reached the data");
    }
    if (expected.error != -1 && expected.error != static_cast<int>(ErrorKind::kReadPastEnd)) {
      vh::fuzz::Fail("a reader failed with something other than input past end");
    }
    if (op % 3 != 2 && expected.error == -1 && ++reads_done > text.size()) {
      vh::fuzz::Fail("more reads succeeded than there are bytes: one took none");
    }
    if (expected.error != -1 && ++reads_past_end == 3) {
      break;
    }
  }

  // The same text with its CRs taken out, as a log converted to LF line
  // ends, read through the LF adapter however its reads are cut, reads as
  // its CR LF form.
  std::string lf_only = text;
  std::erase(lf_only, '\r');
  std::string cr_lf;
  for (const char c : lf_only) {
    cr_lf += c == '\n' ? std::string_view("\r\n") : std::string_view(&c, 1);
  }
  TextReader adapted(
      std::make_unique<vh::board::LfAsCrLfSource>(std::make_unique<ChoppedSource>(lf_only, pieces)),
      block);
  TextReader direct(std::make_unique<MemorySource>(cr_lf), block);
  reads_past_end = 0;
  for (std::size_t i = 0; i < cr_lf.size() + 4; ++i) {
    const std::uint8_t op = static_cast<std::uint8_t>(ops[i % ops.size()]);
    const Step expected = Apply(direct, op);
    if (Apply(adapted, op) != expected) {
      vh::fuzz::Fail("an LF log read otherwise than its CR LF form");
    }
    if (expected.error != -1 && ++reads_past_end == 3) {
      break;
    }
  }
  return 0;
}
