#pragma once

// The byte tests the event search (log_event_search.cpp) and the skim
// (log_skim.cpp) share, inlined into their loops: no call at a candidate.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace vh::board {

/// The byte that ends a log's data (Ctrl-Z).
inline constexpr char kCtrlZ = '\x1A';

/// True when the bytes at p begin with pattern (8 bytes or more). Eight
/// bytes a step, the last step overlapping: called at every candidate, so
/// no call into the C library.
inline bool StartsWith(const char* p, std::string_view pattern) {
  const std::size_t m = pattern.size();
  std::uint64_t diff = 0;
  for (std::size_t k = 0;; k += 8) {
    const std::size_t at = k + 8 <= m ? k : m - 8;
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    std::memcpy(&a, p + at, 8);
    std::memcpy(&b, pattern.data() + at, 8);
    diff |= a ^ b;
    if (at + 8 == m) {
      return diff == 0;
    }
  }
}

#if defined(__x86_64__)
/// 32 bytes at p, for processors with AVX2.
__attribute__((target("avx2"))) inline __m256i Load32(const char* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
#endif

}  // namespace vh::board
