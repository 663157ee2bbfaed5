#include "vespholo/log_event_search.h"

#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vh::app {
namespace {

constexpr std::string_view kSeparator = "----------------------------------------";
constexpr std::string_view kReady = "READY FOR CALLS";

// 16 bytes 0xFF then 16 bytes 0: loaded at 16 - k, a mask of the first k
// bytes of a vector.
alignas(32) constexpr char kFirstBytes[32] = {-1, -1, -1, -1, -1, -1, -1, -1,
                                              -1, -1, -1, -1, -1, -1, -1, -1};

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// True when the bytes at p begin with pattern (8 bytes or more). Eight
// bytes a step, the last step overlapping: called at every candidate, so
// no call into the C library.
bool StartsWith(const char* p, std::string_view pattern) {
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

// The event that starts at s, given what is wanted, checked in full.
template <LogEventWanted kWanted>
LogEventKind EventAt(const char* p, std::size_t n, std::size_t s) {
  if (p[s] == '\n' && (s == 0 || p[s - 1] != '\r')) {
    return LogEventKind::kDataLf;
  }
  if constexpr (kWanted == LogEventWanted::kSeparator) {
    if (p[s] == '-' && n - s >= kSeparator.size() &&
        StartsWith(p + s, kSeparator)) {
      return LogEventKind::kSeparator;
    }
  } else {
    if (p[s] == 'R' && n - s >= kReady.size() &&
        StartsWith(p + s, kReady)) {
      return LogEventKind::kReady;
    }
    if (n - s > 8 && p[s + 8] == '\r' && IsDigit(p[s]) && IsDigit(p[s + 1]) && p[s + 2] == '/' &&
        IsDigit(p[s + 3]) && IsDigit(p[s + 4]) && p[s + 5] == '/' && IsDigit(p[s + 6]) &&
        IsDigit(p[s + 7])) {
      return LogEventKind::kDate;
    }
  }
  return LogEventKind::kNone;
}

#if defined(__x86_64__)
// The same search, 32 positions a round, for processors with AVX2 (asked
// at run time). Returns true with the event, or false with i at the first
// position it has not searched and counted holding the CRs before it.
__attribute__((target("avx2"))) inline __m256i Load32(const char* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

template <LogEventWanted kWanted>
__attribute__((target("avx2,popcnt"))) bool FindWide(const char* p,
                                                     std::size_t n,
                                                     std::size_t& from,
                                                     std::size_t& crs,
                                                     LogEvent& event) {
  // Kept in registers: stores through the references would be reloaded.
  std::size_t i = from;
  std::size_t counted = 0;
  constexpr std::size_t kReach = 14 + 32;
  const __m256i cr = _mm256_set1_epi8('\r');
  const __m256i lf = _mm256_set1_epi8('\n');
  // Whether the byte before the round is a CR: an LF there is no data. The
  // round's own CRs, shifted by one, say it for the rest.
  unsigned cr_before = i > 0 && p[i - 1] == '\r' ? 1u : 0u;
  for (; i + kReach <= n; i += 32) {
    const char* round = p + i;
    const __m256i here = Load32(round);
    const auto crs_here = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(here, cr)));
    const auto lfs_here = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(here, lf)));
    __m256i hits;
    if constexpr (kWanted == LogEventWanted::kSeparator) {
      const __m256i dash = _mm256_set1_epi8('-');
      hits = _mm256_and_si256(_mm256_and_si256(_mm256_cmpeq_epi8(here, dash),
                                               _mm256_cmpeq_epi8(Load32(round + 8), dash)),
                              _mm256_cmpeq_epi8(Load32(round + 14), dash));
    } else {
      // Two loads beside the round's own bytes pre-select both patterns:
      // "dd/dd/dd" CR by its first slash and the CR, "READY FOR CALLS" by
      // the R, A and R at 0, 2 and 8; the rare near misses are checked in full.
      const __m256i at2 = Load32(round + 2);
      const __m256i at8 = Load32(round + 8);
      const __m256i date =
          _mm256_and_si256(_mm256_cmpeq_epi8(at2, _mm256_set1_epi8('/')), _mm256_cmpeq_epi8(at8, cr));
      const __m256i r = _mm256_set1_epi8('R');
      const __m256i ready =
          _mm256_and_si256(_mm256_and_si256(_mm256_cmpeq_epi8(here, r), _mm256_cmpeq_epi8(at8, r)),
                           _mm256_cmpeq_epi8(at2, _mm256_set1_epi8('A')));
      hits = _mm256_or_si256(date, ready);
    }
    auto mask = static_cast<unsigned>(_mm256_movemask_epi8(hits)) |
                (lfs_here & ~((crs_here << 1) | cr_before));
    cr_before = crs_here >> 31;
    while (mask != 0) {
      const auto bit = static_cast<unsigned>(__builtin_ctz(mask));
      const LogEventKind kind = EventAt<kWanted>(p, n, i + bit);
      if (kind != LogEventKind::kNone) {
        const unsigned below = bit == 0 ? 0u : crs_here & (~0u >> (32 - bit));
        crs += counted + static_cast<std::size_t>(__builtin_popcount(below));
        event = {kind, i + bit};
        return true;
      }
      mask &= mask - 1;
    }
    counted += static_cast<std::size_t>(__builtin_popcount(crs_here));
  }
  from = i;
  crs += counted;
  return false;
}

const bool kHasAvx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
#endif

template <LogEventWanted kWanted>
LogEvent Find(std::string_view bytes, std::size_t from, std::size_t& crs) {
  const char* p = bytes.data();
  const std::size_t n = bytes.size();
  std::size_t i = from;
  std::size_t counted = 0;
  // The first position on its own: the first byte has no byte before it in
  // view, and the separator mostly stands right where the search starts.
  if (i < n) {
    if (const LogEventKind kind = EventAt<kWanted>(p, n, i); kind != LogEventKind::kNone) {
      return {kind, i};
    }
    counted += p[i] == '\r' ? 1 : 0;
    ++i;
  }
#if defined(__x86_64__)
  if (kHasAvx2) {
    if (LogEvent event; FindWide<kWanted>(p, n, i, counted, event)) {
      crs += counted;
      return event;
    }
  }
#endif
#if defined(__SSE2__)
  // Sixteen positions at a time. Each pattern is pre-selected by three of
  // its bytes, which also lie at the offsets of the others' bytes, so six
  // loads serve every test: CRs (counted per byte lane, folded every 255
  // rounds), LFs after no CR, and the wanted patterns' candidates, checked in
  // full only where all three bytes match.
  constexpr std::size_t kReach = 14 + 16;  // the farthest byte a round reads
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  while (i + kReach <= n) {
    __m128i lanes = _mm_setzero_si128();
    int round = 0;
    for (; round < 255 && i + kReach <= n; ++round, i += 16) {
      const auto at = [&](std::size_t offset) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + offset));
      };
      const __m128i here = at(0);
      const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i - 1));
      const __m128i crs_here = _mm_cmpeq_epi8(here, cr);
      __m128i hits = _mm_andnot_si128(_mm_cmpeq_epi8(before, cr), _mm_cmpeq_epi8(here, lf));
      if constexpr (kWanted == LogEventWanted::kSeparator) {
        const __m128i dash = _mm_set1_epi8('-');
        hits = _mm_or_si128(
            hits, _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(here, dash),
                                              _mm_cmpeq_epi8(at(8), dash)),
                                _mm_cmpeq_epi8(at(14), dash)));
      } else {
        const __m128i at2 = at(2);
        const __m128i at8 = at(8);
        const __m128i slash = _mm_set1_epi8('/');
        const __m128i date = _mm_and_si128(
            _mm_and_si128(_mm_cmpeq_epi8(at2, slash), _mm_cmpeq_epi8(at(5), slash)),
            _mm_cmpeq_epi8(at8, cr));
        const __m128i ready = _mm_and_si128(
            _mm_and_si128(_mm_cmpeq_epi8(at2, _mm_set1_epi8('A')),
                          _mm_cmpeq_epi8(at8, _mm_set1_epi8('R'))),
            _mm_cmpeq_epi8(at(14), _mm_set1_epi8('S')));
        hits = _mm_or_si128(hits, _mm_or_si128(date, ready));
      }
      auto mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
      while (mask != 0) {
        const auto bit = static_cast<unsigned>(__builtin_ctz(mask));
        const LogEventKind kind = EventAt<kWanted>(p, n, i + bit);
        if (kind != LogEventKind::kNone) {
          const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
          // The CRs of this round that stand before the event.
          const __m128i below = _mm_and_si128(
              crs_here, _mm_loadu_si128(reinterpret_cast<const __m128i*>(kFirstBytes + 16 - bit)));
          const __m128i last = _mm_sad_epu8(_mm_sub_epi8(_mm_setzero_si128(), below),
                                            _mm_setzero_si128());
          crs += counted + static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
                 static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8))) +
                 static_cast<std::size_t>(_mm_cvtsi128_si32(last)) +
                 static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(last, 8)));
          return {kind, i + bit};
        }
        mask &= mask - 1;
      }
      lanes = _mm_sub_epi8(lanes, crs_here);
    }
    const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
    counted += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
               static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
  }
#endif
  for (; i < n; ++i) {
    if (const LogEventKind kind = EventAt<kWanted>(p, n, i); kind != LogEventKind::kNone) {
      crs += counted;
      return {kind, i};
    }
    counted += p[i] == '\r' ? 1 : 0;
  }
  crs += counted;
  return {};
}

}  // namespace

LogEvent FindLogEvent(std::string_view bytes,
                      std::size_t from,
                      LogEventWanted wanted,
                      std::size_t& crs) {
  return wanted == LogEventWanted::kSeparator ? Find<LogEventWanted::kSeparator>(bytes, from, crs)
                                              : Find<LogEventWanted::kReadyOrDate>(bytes, from, crs);
}

std::size_t FindCrOrLf(std::string_view bytes, std::size_t from) {
  const char* p = bytes.data();
  const std::size_t n = bytes.size();
  std::size_t i = from;
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  for (; i + 16 <= n; i += 16) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const auto mask = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(here, cr), _mm_cmpeq_epi8(here, lf))));
    if (mask != 0) {
      return i + static_cast<std::size_t>(__builtin_ctz(mask));
    }
  }
#endif
  for (; i < n; ++i) {
    if (p[i] == '\r' || p[i] == '\n') {
      return i;
    }
  }
  return std::string_view::npos;
}

}  // namespace vh::app
