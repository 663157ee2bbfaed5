#include "vespholo/plain_lines.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vh::app {

bool CountPlainLineEnds(std::string_view bytes, std::size_t& line_ends) {
  const char* p = bytes.data();
  const std::size_t n = bytes.size();
  line_ends = 0;
  if (n == 0) {
    return true;
  }
  if (p[0] == '\n') {
    return false;
  }
  std::size_t crs = p[0] == '\r' ? 1 : 0;
  std::size_t i = 1;
#if defined(__SSE2__)
  // Sixteen bytes at a time, each compared with the byte before it: this
  // runs over most of a large log, so it must cost far less than reading
  // it. CRs are summed per byte lane and folded every 255 rounds.
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  while (i + 16 <= n) {
    __m128i lanes = _mm_setzero_si128();
    for (int round = 0; round < 255 && i + 16 <= n; ++round, i += 16) {
      const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i - 1));
      const __m128i data_lf = _mm_andnot_si128(_mm_cmpeq_epi8(before, cr), _mm_cmpeq_epi8(here, lf));
      if (_mm_movemask_epi8(data_lf) != 0) {
        return false;
      }
      lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(here, cr));
    }
    const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
    crs += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
           static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
  }
#endif
  for (; i < n; ++i) {
    if (p[i] == '\n' && p[i - 1] != '\r') {
      return false;
    }
    crs += p[i] == '\r' ? 1 : 0;
  }
  line_ends = crs;
  return true;
}

namespace {
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

std::size_t FindDateBeforeCr(std::string_view bytes, std::size_t from) {
  const char* p = bytes.data();
  const std::size_t n = bytes.size();
  // A date's first slash is its third byte; slashes are rare in a log, so
  // jumping from slash to slash skips almost everything.
  std::size_t search = from + 2;
  while (search < n) {
    const void* hit = std::memchr(p + search, '/', n - search);
    if (hit == nullptr) {
      return std::string_view::npos;
    }
    const auto slash = static_cast<std::size_t>(static_cast<const char*>(hit) - p);
    const std::size_t start = slash - 2;
    if (start + 8 < n && IsDigit(p[start]) && IsDigit(p[start + 1]) && IsDigit(p[start + 3]) &&
        IsDigit(p[start + 4]) && p[start + 5] == '/' && IsDigit(p[start + 6]) &&
        IsDigit(p[start + 7]) && p[start + 8] == '\r') {
      return start;
    }
    search = slash + 1;
  }
  return std::string_view::npos;
}

std::size_t FindPattern(std::string_view bytes, std::size_t from, std::string_view pattern) {
  const char* p = bytes.data();
  const std::size_t n = bytes.size();
  const std::size_t m = pattern.size();
  if (from > n || n - from < m) {
    return std::string_view::npos;
  }
  const std::size_t last_start = n - m;  // the last place a hit can start
  std::size_t i = from;
#if defined(__SSE2__)
  // Sixteen candidate starts at a time: those whose first and last bytes
  // both match are compared in full.
  const __m128i first = _mm_set1_epi8(pattern.front());
  const __m128i final = _mm_set1_epi8(pattern.back());
  for (; i + 15 <= last_start; i += 16) {
    const __m128i heads = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const __m128i tails = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + m - 1));
    auto mask = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_and_si128(_mm_cmpeq_epi8(heads, first), _mm_cmpeq_epi8(tails, final))));
    while (mask != 0) {
      const auto bit = static_cast<std::size_t>(__builtin_ctz(mask));
      if (std::memcmp(p + i + bit + 1, pattern.data() + 1, m - 2) == 0) {
        return i + bit;
      }
      mask &= mask - 1;
    }
  }
#endif
  for (; i <= last_start; ++i) {
    if (p[i] == pattern.front() && std::memcmp(p + i + 1, pattern.data() + 1, m - 1) == 0) {
      return i;
    }
  }
  return std::string_view::npos;
}

}  // namespace vh::app
