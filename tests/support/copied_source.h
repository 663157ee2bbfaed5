#pragma once

#include <cstddef>
#include <string>
#include <utility>

#include "platform/files/reading/text_reader.h"

namespace vh::testing {

/// Bytes that a reader must copy: handed out through Read() only, never
/// lent, so the reader takes its block-by-block road (and drops NULs as it
/// copies). Keeps its own copy, so a reader may outlive the text.
class CopiedSource : public files::ByteSource {
 public:
  explicit CopiedSource(std::string bytes) : bytes_(std::move(bytes)), source_(bytes_) {}
  std::size_t Read(char* buffer, std::size_t cap) override { return source_.Read(buffer, cap); }

 private:
  std::string bytes_;
  files::MemorySource source_;
};

}  // namespace vh::testing
