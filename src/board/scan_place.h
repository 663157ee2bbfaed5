#pragma once

#include <cstdint>

namespace vh::board {

/// A place in a log where a scan can start: the start of a line, how many
/// lines come before it, and what the scan looks for there. A scan that
/// starts at a place its own days' scan passed, with no header of those
/// days before it, meets every record of them that a scan from the log's
/// start meets.
struct ScanPlace {
  std::uint64_t offset = 0;      // the log's bytes before it
  long long lines = 0;           // the lines before it (a log may pass 2^31)
  bool after_separator = false;  // looking for a header of the days (else for a separator)

  bool operator==(const ScanPlace&) const = default;
};

}  // namespace vh::board
