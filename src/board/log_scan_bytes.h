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

// NEON: on arm64 every processor has it; a build for 32-bit ARM makes the
// functions marked VESPHOLO_NEON_TARGET for it too, and they are called only
// where the processor has it (CanTake).
#if defined(__aarch64__)
#include <arm_neon.h>
#define VESPHOLO_NEON_TARGET
#elif defined(__arm__) && defined(__ARM_FP)
#include <arm_neon.h>
#define VESPHOLO_NEON_TARGET __attribute__((target("fpu=neon")))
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

#if defined(VESPHOLO_NEON_TARGET)
/// 16 bytes at p.
VESPHOLO_NEON_TARGET inline uint8x16_t Load16(const char* p) {
  return vld1q_u8(reinterpret_cast<const std::uint8_t*>(p));
}

/// Each byte lane of v compared with c: FFh where equal, else 0.
VESPHOLO_NEON_TARGET inline uint8x16_t Eq(uint8x16_t v, char c) {
  return vceqq_u8(v, vdupq_n_u8(static_cast<std::uint8_t>(c)));
}

/// The 16 lanes of a compare (each 0 or FFh) as four bits each of a word,
/// lane k in bits 4k to 4k + 3: NEON's way to a mask of the lanes.
VESPHOLO_NEON_TARGET inline std::uint64_t NibbleMask(uint8x16_t lanes) {
  return vget_lane_u64(vreinterpret_u64_u8(vshrn_n_u16(vreinterpretq_u16_u8(lanes), 4)), 0);
}

/// One bit of each lane of a NibbleMask: its lowest set bit, divided by
/// 4, is the first lane set.
inline constexpr std::uint64_t kOneBitALane = 0x8888888888888888ull;
#endif

#if defined(__x86_64__)
/// 32 bytes at p, for processors with AVX2.
__attribute__((target("avx2"))) inline __m256i Load32(const char* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
#endif

}  // namespace vh::board
