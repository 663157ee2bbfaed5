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
  // runs over most of a large log, so it must cost less than reading it.
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  for (; i + 16 <= n; i += 16) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i - 1));
    const auto lfs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(here, lf)));
    const auto crs_before = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(before, cr)));
    if ((lfs & ~crs_before) != 0) {
      return false;
    }
    crs += static_cast<std::size_t>(
        __builtin_popcount(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(here, cr)))));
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

}  // namespace vh::app
