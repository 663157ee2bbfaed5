/*
 * Gathers bytes until kWriteBlock of them are buffered, then hands the whole buffer to WriteAll; a
 * shorter remainder reaches the descriptor only through Commit.
 */
#include "platform/files/writing/stream_writer.h"

#include <cerrno>
#include <cstring>

#include "platform/failure/run_error.h"
#include "platform/files/writing/write_all.h"
#include "platform/system/process.h"

namespace vh::files {

void StreamWriter::Write(std::string_view bytes) {
  buffer_.append(bytes);
  if (buffer_.size() >= kWriteBlock) {
    Flush();
  }
}

void StreamWriter::Commit() {
  Flush();
}

void StreamWriter::Flush() {
  system::ThrowIfInterrupted();
  const int error = WriteAll(fd_, buffer_, OnSignal::kStopWhenAsked);
  // Emptied even when WriteAll returns an error, so a later Flush does not send those bytes again.
  buffer_.clear();
  if (error == EPIPE) {
    throw vh::BrokenPipe{};
  }
  if (error != 0) {
    throw RunError(WriteErrorKind(error), "cannot write " + role_ + ": " + std::strerror(error));
  }
}

}  // namespace vh::files
