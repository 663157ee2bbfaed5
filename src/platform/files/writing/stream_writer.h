#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "platform/files/place/unique_fd.h"
#include "platform/files/writing/byte_sink.h"

namespace vh::files {

/// Writes to a descriptor in large blocks: one that stays open (standard
/// output), or one the writer owns and closes (a device or FIFO written
/// into). Failures are RunError with a cause naming `role`; a pipe whose
/// reader has gone is BrokenPipe (run_error.h).
class StreamWriter : public ByteSink {
 public:
  StreamWriter(int fd, std::string role) : fd_(fd), role_(std::move(role)) {}
  StreamWriter(UniqueFd owned, std::string role)
      : fd_(owned.get()), owned_(std::move(owned)), role_(std::move(role)) {}
  void Write(std::string_view bytes) override;
  /// Writes what is buffered.
  void Commit() override;

 private:
  void Flush();
  int fd_;
  UniqueFd owned_;
  std::string role_;
  std::string buffer_;
};

}  // namespace vh::files
