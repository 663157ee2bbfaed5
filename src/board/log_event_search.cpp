#include "board/log_event_search.h"

#include "board/log_scan_bytes.h"
#include "board/log_words.h"

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vh::board {
namespace {

// The event that starts at s, given what is wanted, checked in full. Inlined
// into every path's loop: a call for each candidate would cost about as much
// as the check.
template <LogEventWanted kWanted>
[[gnu::always_inline]] inline LogEventKind EventAt(const char* p, std::size_t n, std::size_t s) {
  if (p[s] == '\n' && (s == 0 || p[s - 1] != '\r')) {
    return LogEventKind::kDataLf;
  }
  if (p[s] == '\0' || p[s] == kCtrlZ) {
    return LogEventKind::kNulOrCtrlZ;
  }
  if constexpr (kWanted == LogEventWanted::kSeparator) {
    if (p[s] == '-' && n - s >= kRecordSeparator.size() && StartsWith(p + s, kRecordSeparator)) {
      return LogEventKind::kSeparator;
    }
  } else {
    if (p[s] == 'R' && n - s >= kReadyForCalls.size() && StartsWith(p + s, kReadyForCalls)) {
      return LogEventKind::kReady;
    }
    if (n - s > kLogDateSize && p[s + kLogDateSize] == '\r' && IsLogDate(p + s)) {
      return LogEventKind::kDate;
    }
  }
  return LogEventKind::kNone;
}

// The search one position at a time from from to the end of p[0, n),
// adding to crs the CRs it passes: the event, or kNone at the end.
template <LogEventWanted kWanted>
LogEvent OneByOne(const char* p, std::size_t n, std::size_t from, std::size_t& crs) {
  std::size_t counted = 0;
  for (std::size_t at = from; at < n; ++at) {
    if (const LogEventKind kind = EventAt<kWanted>(p, n, at); kind != LogEventKind::kNone) {
      crs += counted;
      return {kind, at};
    }
    counted += p[at] == '\r' ? 1 : 0;
  }
  crs += counted;
  return {};
}

// The vector paths below search from i in rounds while a whole round's
// bytes lie in p[0, n). Each returns true with the event, or false with i
// at the first position it has not searched; either way it adds to crs the
// CRs it passed. The bytes too few for a round are left to a narrower path.

#if defined(__SSE2__)
// 16 bytes 0xFF then 16 bytes 0: loaded at 16 - k, a mask of the first k
// bytes of a vector.
alignas(32) constexpr unsigned char kFirstBytes[32] = {
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// The sum of the 16 byte lanes of v, each 0 to 255.
inline std::size_t SumOfLanes(__m128i v) {
  const __m128i sums = _mm_sad_epu8(v, _mm_setzero_si128());
  return static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
         static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
}

// Sixteen positions a round. Each pattern is pre-selected by three of its
// bytes, which also lie at the offsets of the others' bytes, so six loads
// serve every test: CRs (counted per byte lane, folded every 255 rounds),
// LFs after no CR, NULs and 1Ah bytes, and the wanted patterns'
// candidates, checked in full only where all three bytes match. Needs
// i > 0: a round reads the byte before it.
template <LogEventWanted kWanted>
bool SixteenARound(const char* p,
                   std::size_t n,
                   std::size_t& i,
                   std::size_t& crs,
                   LogEvent& event) {
  // Kept in registers: stores through the references would be reloaded.
  std::size_t at = i;
  std::size_t counted = 0;
  constexpr std::size_t kReach = 14 + 16;  // the farthest byte a round reads
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  while (at + kReach <= n) {
    __m128i lanes = _mm_setzero_si128();
    int round = 0;
    for (; round < 255 && at + kReach <= n; ++round, at += 16) {
      const auto load = [&](std::size_t offset) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at + offset));
      };
      const __m128i here = load(0);
      const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at - 1));
      const __m128i crs_here = _mm_cmpeq_epi8(here, cr);
      __m128i hits =
          _mm_or_si128(_mm_andnot_si128(_mm_cmpeq_epi8(before, cr), _mm_cmpeq_epi8(here, lf)),
                       _mm_or_si128(_mm_cmpeq_epi8(here, _mm_setzero_si128()),
                                    _mm_cmpeq_epi8(here, _mm_set1_epi8(kCtrlZ))));
      if constexpr (kWanted == LogEventWanted::kSeparator) {
        const __m128i dash = _mm_set1_epi8('-');
        hits = _mm_or_si128(hits, _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(here, dash),
                                                              _mm_cmpeq_epi8(load(8), dash)),
                                                _mm_cmpeq_epi8(load(14), dash)));
      } else {
        const __m128i at2 = load(2);
        const __m128i at8 = load(8);
        const __m128i slash = _mm_set1_epi8('/');
        const __m128i date =
            _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(at2, slash), _mm_cmpeq_epi8(load(5), slash)),
                          _mm_cmpeq_epi8(at8, cr));
        const __m128i ready = _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(at2, _mm_set1_epi8('A')),
                                                          _mm_cmpeq_epi8(at8, _mm_set1_epi8('R'))),
                                            _mm_cmpeq_epi8(load(14), _mm_set1_epi8('S')));
        hits = _mm_or_si128(hits, _mm_or_si128(date, ready));
      }
      auto mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
      while (mask != 0) {
        const auto bit = static_cast<unsigned>(__builtin_ctz(mask));
        const LogEventKind kind = EventAt<kWanted>(p, n, at + bit);
        if (kind != LogEventKind::kNone) {
          // The CRs of this round that stand before the event.
          const __m128i below = _mm_and_si128(
              crs_here, _mm_loadu_si128(reinterpret_cast<const __m128i*>(kFirstBytes + 16 - bit)));
          crs += counted + SumOfLanes(lanes) + SumOfLanes(_mm_sub_epi8(_mm_setzero_si128(), below));
          event = {kind, at + bit};
          return true;
        }
        mask &= mask - 1;
      }
      lanes = _mm_sub_epi8(lanes, crs_here);
    }
    counted += SumOfLanes(lanes);
  }
  i = at;
  crs += counted;
  return false;
}
#endif

#if defined(VESPHOLO_NEON_TARGET)
// The sum of the 16 byte lanes of v, each 0 to 255.
VESPHOLO_NEON_TARGET inline std::size_t SumOfLanes(uint8x16_t v) {
#if defined(__aarch64__)
  return vaddlvq_u8(v);
#else
  const uint64x2_t sums = vpaddlq_u32(vpaddlq_u16(vpaddlq_u8(v)));
  return static_cast<std::size_t>(vgetq_lane_u64(sums, 0) + vgetq_lane_u64(sums, 1));
#endif
}

// Sixteen positions a round with NEON: the loads and the pre-selection of
// SixteenARound, the hits taken from a mask of four bits a lane. Needs
// i > 0: a round reads the byte before it.
template <LogEventWanted kWanted>
VESPHOLO_NEON_TARGET bool SixteenANeonRound(const char* p,
                                            std::size_t n,
                                            std::size_t& i,
                                            std::size_t& crs,
                                            LogEvent& event) {
  // Kept in registers: stores through the references would be reloaded.
  std::size_t at = i;
  std::size_t counted = 0;
  constexpr std::size_t kReach = 14 + 16;  // the farthest byte a round reads
  while (at + kReach <= n) {
    uint8x16_t lanes = vdupq_n_u8(0);
    int round = 0;
    for (; round < 255 && at + kReach <= n; ++round, at += 16) {
      const char* r = p + at;
      const uint8x16_t here = Load16(r);
      const uint8x16_t crs_here = Eq(here, '\r');
      uint8x16_t hits = vorrq_u8(vbicq_u8(Eq(here, '\n'), Eq(Load16(r - 1), '\r')),
                                 vorrq_u8(Eq(here, '\0'), Eq(here, kCtrlZ)));
      if constexpr (kWanted == LogEventWanted::kSeparator) {
        hits = vorrq_u8(hits, vandq_u8(vandq_u8(Eq(here, '-'), Eq(Load16(r + 8), '-')),
                                       Eq(Load16(r + 14), '-')));
      } else {
        const uint8x16_t at2 = Load16(r + 2);
        const uint8x16_t at8 = Load16(r + 8);
        const uint8x16_t date =
            vandq_u8(vandq_u8(Eq(at2, '/'), Eq(Load16(r + 5), '/')), Eq(at8, '\r'));
        const uint8x16_t ready =
            vandq_u8(vandq_u8(Eq(at2, 'A'), Eq(at8, 'R')), Eq(Load16(r + 14), 'S'));
        hits = vorrq_u8(hits, vorrq_u8(date, ready));
      }
      std::uint64_t mask = NibbleMask(hits) & kOneBitALane;
      while (mask != 0) {
        const auto lane = static_cast<unsigned>(__builtin_ctzll(mask)) / 4;
        const LogEventKind kind = EventAt<kWanted>(p, n, at + lane);
        if (kind != LogEventKind::kNone) {
          // The CRs of this round that stand before the event.
          const std::uint64_t below =
              NibbleMask(crs_here) & kOneBitALane & ((std::uint64_t{1} << (4 * lane)) - 1);
          crs +=
              counted + SumOfLanes(lanes) + static_cast<std::size_t>(__builtin_popcountll(below));
          event = {kind, at + lane};
          return true;
        }
        mask &= mask - 1;
      }
      // A CR's lane is FFh: taking it away counts one.
      lanes = vsubq_u8(lanes, crs_here);
    }
    counted += SumOfLanes(lanes);
  }
  i = at;
  crs += counted;
  return false;
}

// The first CR or LF in 16-byte steps from i while a step's bytes lie in
// p[0, n); npos, with i at the first position not looked at, when none is.
VESPHOLO_NEON_TARGET std::size_t CrOrLfNeon(const char* p, std::size_t n, std::size_t& i) {
  for (; i + 16 <= n; i += 16) {
    const uint8x16_t here = Load16(p + i);
    const std::uint64_t mask = NibbleMask(vorrq_u8(Eq(here, '\r'), Eq(here, '\n'))) & kOneBitALane;
    if (mask != 0) {
      return i + static_cast<std::size_t>(__builtin_ctzll(mask)) / 4;
    }
  }
  return std::string_view::npos;
}
#endif

#if defined(__x86_64__)

// Thirty-two positions a round, for processors with AVX2 (asked at run
// time): the same pre-selection as SixteenARound, with the round's own CRs,
// shifted by one, saying which LFs follow a CR.
template <LogEventWanted kWanted>
__attribute__((target("avx2,popcnt"))) bool ThirtyTwoARound(const char* p,
                                                            std::size_t n,
                                                            std::size_t& i,
                                                            std::size_t& crs,
                                                            LogEvent& event) {
  // Kept in registers: stores through the references would be reloaded.
  std::size_t at = i;
  std::size_t counted = 0;
  constexpr std::size_t kReach = 14 + 32;  // the farthest byte a round reads
  const __m256i cr = _mm256_set1_epi8('\r');
  const __m256i lf = _mm256_set1_epi8('\n');
  // Whether the byte before the round is a CR: an LF there is no data.
  unsigned cr_before = at > 0 && p[at - 1] == '\r' ? 1u : 0u;
  for (; at + kReach <= n; at += 32) {
    const char* round = p + at;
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
      const __m256i date = _mm256_and_si256(_mm256_cmpeq_epi8(at2, _mm256_set1_epi8('/')),
                                            _mm256_cmpeq_epi8(at8, cr));
      const __m256i r = _mm256_set1_epi8('R');
      const __m256i ready =
          _mm256_and_si256(_mm256_and_si256(_mm256_cmpeq_epi8(here, r), _mm256_cmpeq_epi8(at8, r)),
                           _mm256_cmpeq_epi8(at2, _mm256_set1_epi8('A')));
      hits = _mm256_or_si256(date, ready);
    }
    hits =
        _mm256_or_si256(hits, _mm256_or_si256(_mm256_cmpeq_epi8(here, _mm256_setzero_si256()),
                                              _mm256_cmpeq_epi8(here, _mm256_set1_epi8(kCtrlZ))));
    auto mask = static_cast<unsigned>(_mm256_movemask_epi8(hits)) |
                (lfs_here & ~((crs_here << 1) | cr_before));
    cr_before = crs_here >> 31;
    while (mask != 0) {
      const auto bit = static_cast<unsigned>(__builtin_ctz(mask));
      const LogEventKind kind = EventAt<kWanted>(p, n, at + bit);
      if (kind != LogEventKind::kNone) {
        const unsigned below = bit == 0 ? 0u : crs_here & (~0u >> (32 - bit));
        crs += counted + static_cast<std::size_t>(__builtin_popcount(below));
        event = {kind, at + bit};
        return true;
      }
      mask &= mask - 1;
    }
    counted += static_cast<std::size_t>(__builtin_popcount(crs_here));
  }
  i = at;
  crs += counted;
  return false;
}

#endif

// The widest path, asked once.
const SearchPath kFastest = FastestSearchPath();

// The search on path, which this processor takes: the rounds of the path,
// then those of each narrower one on the bytes too few for a wider round.
template <LogEventWanted kWanted>
LogEvent Find(SearchPath path, std::string_view bytes, std::size_t from, std::size_t& crs) {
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
  LogEvent event;
#if defined(VESPHOLO_NEON_TARGET)
  if (path == SearchPath::kNeon && SixteenANeonRound<kWanted>(p, n, i, counted, event)) {
    crs += counted;
    return event;
  }
#endif
#if defined(__x86_64__)
  if (path == SearchPath::kAvx2 && ThirtyTwoARound<kWanted>(p, n, i, counted, event)) {
    crs += counted;
    return event;
  }
#endif
#if defined(__SSE2__)
  if ((path == SearchPath::kSse2 || path == SearchPath::kAvx2) &&
      SixteenARound<kWanted>(p, n, i, counted, event)) {
    crs += counted;
    return event;
  }
#endif
  crs += counted;
  return OneByOne<kWanted>(p, n, i, crs);
}

}  // namespace

LogEvent FindLogEvent(std::string_view bytes,
                      std::size_t from,
                      LogEventWanted wanted,
                      std::size_t& crs) {
  return FindLogEvent(kFastest, bytes, from, wanted, crs);
}

LogEvent FindLogEvent(SearchPath path,
                      std::string_view bytes,
                      std::size_t from,
                      LogEventWanted wanted,
                      std::size_t& crs) {
  path = TakenPath(path);
  return wanted == LogEventWanted::kSeparator
             ? Find<LogEventWanted::kSeparator>(path, bytes, from, crs)
             : Find<LogEventWanted::kReadyOrDate>(path, bytes, from, crs);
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
#if defined(VESPHOLO_NEON_TARGET)
  if (kFastest == SearchPath::kNeon) {
    if (const std::size_t found = CrOrLfNeon(p, n, i); found != std::string_view::npos) {
      return found;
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

}  // namespace vh::board
