#include "board/log_skim.h"

#include <string.h>  // memrchr

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "board/log_scan_bytes.h"
#include "board/log_words.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace vh::board {

namespace {

// The widest path, asked once.
const SearchPath kFastest = FastestSearchPath();

// The start of the line that holds bytes[at], or for at == bytes.size() of
// the line still open at their end: after the last CR before it that has a
// byte after it in bytes (and after that byte when it is an LF), or pos.
std::size_t LineStart(std::string_view bytes, std::size_t pos, std::size_t at) {
  std::size_t search_end = at;
  while (search_end > pos) {
    const void* found = ::memrchr(bytes.data() + pos, '\r', search_end - pos);
    if (found == nullptr) {
      return pos;
    }
    const auto cr = static_cast<std::size_t>(static_cast<const char*>(found) - bytes.data());
    if (cr + 1 < bytes.size()) {
      return cr + 1 + (bytes[cr + 1] == '\n' ? 1 : 0);
    }
    search_end = cr;  // the CR ends the bytes: its LF may come after them
  }
  return pos;
}

// Whether the skim may pass over the line of an event whose line end, or
// first NUL or 1Ah, is at end (npos or the size when the bytes hold none):
// true at a CR with a byte after it; otherwise false, with stop saying why
// the line is left to the line reader (a CR as the last byte may have its
// LF after the bytes).
inline bool PassableLineEnd(std::string_view bytes, std::size_t end, SkimStop& stop) {
  if (end >= bytes.size()) {
    stop = SkimStop::kViewEnd;
    return false;
  }
  switch (bytes[end]) {
    case '\r':
      if (end + 1 < bytes.size()) {
        return true;
      }
      stop = SkimStop::kViewEnd;
      return false;
    case '\n':
      stop = SkimStop::kDataLf;
      return false;
    default:
      stop = SkimStop::kNulOrCtrlZ;
      return false;
  }
}

// The first CR, LF, NUL or 1Ah at or after from, or npos: where the line of
// an event ends, or why the skim must stop before it.
std::size_t FindLineStop(std::string_view bytes, std::size_t from) {
  const std::size_t end = FindCrOrLf(bytes, from);
  const std::size_t limit = end == std::string_view::npos ? bytes.size() : end;
  for (std::size_t k = from; k < limit; ++k) {
    if (bytes[k] == '\0' || bytes[k] == kCtrlZ) {
      return k;
    }
  }
  return end;
}

// A dated line end at date, whose line the skim has found whole: whether
// the line is a header of the scan's days.
bool IsDayHeaderEnd(const char* date, ScanDays& days) {
  return IsHeaderOfScanDays(std::string_view(date, kLogDateSize), days);
}

// The skim from pos (a line start) with the search at from (no event in
// [pos, from)) and crs the CRs before from, one search call per event: the
// whole skim on the scalar and SSE2 paths, the last bytes of it on AVX2's.
Skim SkimFrom(SearchPath path,
              std::string_view bytes,
              std::size_t pos,
              std::size_t from,
              std::size_t crs,
              LogEventWanted wanted,
              ScanDays& days) {
  for (;;) {
    const LogEvent event = FindLogEvent(path, bytes, from, wanted, crs);
    SkimStop stop = SkimStop::kViewEnd;
    switch (event.kind) {
      case LogEventKind::kNone: {
        // Up to the line still open at the end; a CR as the last byte is
        // left with it, since its LF may follow.
        const std::size_t open = LineStart(bytes, pos, bytes.size());
        const bool cr_last = !bytes.empty() && bytes.back() == '\r' && bytes.size() - 1 >= open;
        return {open, crs - (cr_last ? 1 : 0), wanted, SkimStop::kViewEnd};
      }
      case LogEventKind::kDataLf:
        return {LineStart(bytes, pos, event.at), crs, wanted, SkimStop::kDataLf};
      case LogEventKind::kNulOrCtrlZ:
        return {LineStart(bytes, pos, event.at), crs, wanted, SkimStop::kNulOrCtrlZ};
      default:
        break;
    }
    // A date's pattern holds its CR.
    const std::size_t end = event.kind == LogEventKind::kDate
                                ? event.at + kLogDateSize
                                : FindLineStop(bytes, event.at + (event.kind == LogEventKind::kReady
                                                                      ? kReadyForCalls.size()
                                                                      : kRecordSeparator.size()));
    if (!PassableLineEnd(bytes, end, stop)) {
      return {LineStart(bytes, pos, event.at), crs, wanted, stop};
    }
    if (event.kind == LogEventKind::kDate && IsDayHeaderEnd(bytes.data() + event.at, days)) {
      return {LineStart(bytes, pos, event.at), crs, wanted, SkimStop::kDayHeader};
    }
    if (event.kind == LogEventKind::kSeparator) {
      wanted = LogEventWanted::kReadyOrDate;
    } else if (event.kind == LogEventKind::kReady) {
      wanted = LogEventWanted::kSeparator;
    }
    crs += 1;
    pos = end + 1 + (bytes[end + 1] == '\n' ? 1 : 0);
    from = pos;
  }
}

#if defined(__x86_64__)
std::uint64_t Load8(const char* p) {
  std::uint64_t v = 0;
  std::memcpy(&v, p, 8);
  return v;
}

constexpr std::uint64_t Pack8(std::string_view bytes) {
  std::uint64_t v = 0;
  for (std::size_t k = 8; k-- > 0;) {
    v = v << 8 | static_cast<unsigned char>(bytes[k]);
  }
  return v;
}

// A separator line with its CR LF.
constexpr std::size_t kSeparatorLineSize = kRecordSeparator.size() + 2;
static_assert(kRecordSeparator.size() == 40, "IsSeparatorLine reads five words and an overlap");

// True when a whole separator line, 40 hyphens and CR LF, starts at p: the
// line that mostly follows READY FOR CALLS, taken at once.
bool IsSeparatorLine(const char* p) {
  constexpr std::uint64_t kDashes = Pack8("--------");
  return ((Load8(p) ^ kDashes) | (Load8(p + 8) ^ kDashes) | (Load8(p + 16) ^ kDashes) |
          (Load8(p + 24) ^ kDashes) | (Load8(p + 32) ^ kDashes) |
          (Load8(p + 34) ^ Pack8("------\r\n"))) == 0;
}

__attribute__((target("avx2"))) inline __m256i Eq(__m256i bytes, char c) {
  return _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(c));
}

// FindLineStop in 32-byte steps, so that the skim's vector code does not
// call into code of another instruction set (which costs a state change on
// some processors).
__attribute__((target("avx2"))) inline std::size_t FindLineStopWide(std::string_view bytes,
                                                                    std::size_t from) {
  const char* p = bytes.data();
  const std::size_t n = bytes.size();
  std::size_t k = from;
  for (; k + 32 <= n; k += 32) {
    const __m256i x = Load32(p + k);
    const auto stops = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_or_si256(
        _mm256_or_si256(Eq(x, '\r'), Eq(x, '\n')), _mm256_or_si256(Eq(x, '\0'), Eq(x, kCtrlZ)))));
    if (stops != 0) {
      return k + static_cast<std::size_t>(__builtin_ctz(stops));
    }
  }
  for (; k < n; ++k) {
    if (p[k] == '\r' || p[k] == '\n' || p[k] == '\0' || p[k] == kCtrlZ) {
      return k;
    }
  }
  return std::string_view::npos;
}

// FindLineStopWide for the line of a pattern that ends at from: mostly its
// CR stands right there.
__attribute__((target("avx2"))) inline std::size_t LineStopAfter(std::string_view bytes,
                                                                 std::size_t from) {
  return from < bytes.size() && bytes[from] == '\r' ? from : FindLineStopWide(bytes, from);
}

// The masks of one round of 64 positions at r: its CRs, and the positions
// the skim must look at: LFs after no CR, NULs, 1Ah bytes and the
// candidates of the awaited patterns, pre-selected by three of their bytes
// at 0, 2 and 8 (the separator by three hyphens; READY FOR CALLS by R, A and
// R; a dated line end by its first slash and the CR after it).
struct RoundMasks {
  std::uint64_t crs;
  std::uint64_t looks;
};

__attribute__((target("avx2"))) inline std::uint64_t Mask64(__m256i low, __m256i high) {
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(low)) |
         static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(high))) << 32;
}

template <LogEventWanted kWanted>
__attribute__((target("avx2"))) inline __m256i Looks(__m256i x, __m256i b, __m256i c) {
  // NUL and 1Ah in one compare: each byte against the one of the two with
  // its low four bits (0xFF, which no byte below 80h is, for the others;
  // bytes from 80h on look up 0, which they are not).
  const __m256i rare =
      _mm256_setr_epi8(0, -1, -1, -1, -1, -1, -1, -1, -1, -1, kCtrlZ, -1, -1, -1, -1, -1, 0, -1, -1,
                       -1, -1, -1, -1, -1, -1, -1, kCtrlZ, -1, -1, -1, -1, -1);
  const __m256i odd = _mm256_cmpeq_epi8(x, _mm256_shuffle_epi8(rare, x));
  if constexpr (kWanted == LogEventWanted::kSeparator) {
    return _mm256_or_si256(odd,
                           _mm256_and_si256(_mm256_and_si256(Eq(x, '-'), Eq(b, '-')), Eq(c, '-')));
  } else {
    return _mm256_or_si256(
        odd,
        _mm256_or_si256(_mm256_and_si256(Eq(b, '/'), Eq(c, '\r')),
                        _mm256_and_si256(_mm256_and_si256(Eq(x, 'R'), Eq(b, 'A')), Eq(c, 'R'))));
  }
}

template <LogEventWanted kWanted>
__attribute__((target("avx2"))) inline RoundMasks MasksAt(const char* r, std::uint64_t cr_before) {
  const __m256i x0 = Load32(r);
  const __m256i x1 = Load32(r + 32);
  const std::uint64_t crs = Mask64(Eq(x0, '\r'), Eq(x1, '\r'));
  const std::uint64_t lfs = Mask64(Eq(x0, '\n'), Eq(x1, '\n'));
  const std::uint64_t looks = Mask64(Looks<kWanted>(x0, Load32(r + 2), Load32(r + 8)),
                                     Looks<kWanted>(x1, Load32(r + 34), Load32(r + 40)));
  return {crs, looks | (lfs & ~((crs << 1) | cr_before))};
}

constexpr std::size_t kRoundReach = 8 + 64;  // the bytes a round reads

// Moves i on by whole rounds, adding their CRs to crs, to the first round
// with something to look at, whose masks go to round; false when too few
// bytes are left for a round. A loop without calls, so the compares' bytes
// stay in registers.
template <LogEventWanted kWanted>
__attribute__((target("avx2,popcnt"))) inline bool NextLooks(const char* p,
                                                             std::size_t n,
                                                             std::size_t& i,
                                                             std::size_t& crs,
                                                             std::uint64_t& cr_before,
                                                             RoundMasks& round) {
  std::size_t at = i;
  std::size_t counted = crs;
  std::uint64_t before = cr_before;
  bool found = false;
  for (; at + kRoundReach <= n; at += 64) {
    round = MasksAt<kWanted>(p + at, before);
    if (round.looks != 0) {
      found = true;
      break;
    }
    counted += static_cast<std::size_t>(__builtin_popcountll(round.crs));
    before = round.crs >> 63;
  }
  i = at;
  crs = counted;
  cr_before = before;
  return found;
}

// What a position that a round's masks picked out turns out to be: nothing
// (a byte that only looked like an event, or the LF of a CR LF), a reason
// to stop, or an event whose line ends at the CR at `end`, after which
// `next` is awaited.
struct LookedAt {
  enum class Kind { kNothing, kStop, kEvent };
  Kind kind = Kind::kNothing;
  SkimStop stop = SkimStop::kViewEnd;
  std::size_t end = 0;
  LogEventWanted next = LogEventWanted::kSeparator;
};

inline LookedAt StopAt(SkimStop stop) {
  return {.kind = LookedAt::Kind::kStop, .stop = stop, .end = 0, .next = {}};
}

// An event whose pattern ends at from: passed over with its line, unless
// the line's end says the skim must stop.
__attribute__((target("avx2"))) inline LookedAt EventLine(std::string_view bytes,
                                                          std::size_t from,
                                                          LogEventWanted next) {
  LookedAt event{.kind = LookedAt::Kind::kEvent,
                 .stop = SkimStop::kViewEnd,
                 .end = LineStopAfter(bytes, from),
                 .next = next};
  if (!PassableLineEnd(bytes, event.end, event.stop)) {
    event.kind = LookedAt::Kind::kStop;
  }
  return event;
}

__attribute__((target("avx2"))) inline LookedAt LookAt(std::string_view bytes,
                                                       std::size_t s,
                                                       LogEventWanted wanted,
                                                       ScanDays& days) {
  const char* p = bytes.data();
  const std::size_t n = bytes.size();
  const char c = p[s];
  if (c == '\n') {
    if (s > 0 && p[s - 1] == '\r') {
      return {};  // the LF of a CR LF, caught by a pattern's pre-selection
    }
    return StopAt(SkimStop::kDataLf);
  }
  if (c == '\0' || c == kCtrlZ) {
    return StopAt(SkimStop::kNulOrCtrlZ);
  }
  if (wanted == LogEventWanted::kSeparator) {
    // One cut off by the end of the bytes is left for the search of the
    // last bytes, which finds the line not whole.
    if (n - s < kRecordSeparator.size() || !StartsWith(p + s, kRecordSeparator)) {
      return {};
    }
    return EventLine(bytes, s + kRecordSeparator.size(), LogEventWanted::kReadyOrDate);
  }
  if (c == 'R') {
    if (n - s < kReadyForCalls.size() || !StartsWith(p + s, kReadyForCalls)) {
      return {};
    }
    return EventLine(bytes, s + kReadyForCalls.size(), LogEventWanted::kSeparator);
  }
  if (!IsLogDate(p + s)) {
    return {};
  }
  const std::size_t end = s + kLogDateSize;  // the CR the pre-selection found
  if (end + 1 >= n) {
    return StopAt(SkimStop::kViewEnd);
  }
  if (IsDayHeaderEnd(p + s, days)) {
    return StopAt(SkimStop::kDayHeader);
  }
  return {.kind = LookedAt::Kind::kEvent, .stop = SkimStop::kViewEnd, .end = end, .next = wanted};
}

// The skim in rounds of 64 positions, events taken from the rounds' masks
// in place; the last bytes, too few for a round, by SkimFrom. A round is
// searched again from an event's next line only when what is awaited
// changes; other events leave the rest of the round's masks valid.
__attribute__((target("avx2,popcnt"))) Skim SkimWide(std::string_view bytes,
                                                     LogEventWanted wanted,
                                                     ScanDays& days) {
  const char* p = bytes.data();
  const std::size_t n = bytes.size();
  std::size_t pos = 0;  // the next line's start: every line before it passed over
  std::size_t i = 0;    // the next round's start: no event in [pos, i)
  std::size_t crs = 0;  // CRs before i
  // Whether the byte before the round is a CR, for its first LF. Bytes
  // start a line, so an LF first is data.
  std::uint64_t cr_before = 0;
  for (;;) {
    RoundMasks round{};
    if (!(wanted == LogEventWanted::kSeparator
              ? NextLooks<LogEventWanted::kSeparator>(p, n, i, crs, cr_before, round)
              : NextLooks<LogEventWanted::kReadyOrDate>(p, n, i, crs, cr_before, round))) {
      break;
    }
    // Positions before pos lie in a line already passed over.
    std::uint64_t looks = pos <= i       ? round.looks
                          : pos - i < 64 ? round.looks & (~0ull << (pos - i))
                                         : 0;
    bool again = false;
    while (looks != 0) {
      const auto bit = static_cast<unsigned>(__builtin_ctzll(looks));
      looks &= looks - 1;
      const std::size_t s = i + bit;
      const LookedAt seen = LookAt(bytes, s, wanted, days);
      if (seen.kind == LookedAt::Kind::kNothing) {
        continue;
      }
      // CRs before s, each the end of a line passed over.
      const std::size_t lines =
          crs + static_cast<std::size_t>(__builtin_popcountll(round.crs & ((1ull << bit) - 1)));
      if (seen.kind == LookedAt::Kind::kStop) {
        return {LineStart(bytes, pos, s), lines, wanted, seen.stop};
      }
      const LogEventWanted before = wanted;
      wanted = seen.next;
      pos = seen.end + 1 + (p[seen.end + 1] == '\n' ? 1 : 0);
      if (wanted == LogEventWanted::kSeparator && pos + kSeparatorLineSize <= n &&
          IsSeparatorLine(p + pos)) {
        pos += kSeparatorLineSize;
        wanted = LogEventWanted::kReadyOrDate;
      }
      if (wanted != before) {
        // Another pattern is awaited: search again from the next line.
        crs = lines + 1;
        i = pos;
        cr_before = p[pos - 1] == '\r' ? 1 : 0;
        again = true;
        break;
      }
      looks = pos - i < 64 ? looks & (~0ull << (pos - i)) : 0;
    }
    if (!again) {
      crs += static_cast<std::size_t>(__builtin_popcountll(round.crs));
      cr_before = round.crs >> 63;
      i += 64;
    }
  }
  // The line last passed over may reach past i: its CRs are counted here,
  // and the search goes on after it.
  for (; i < pos; ++i) {
    crs += p[i] == '\r' ? 1 : 0;
  }
  _mm256_zeroupper();
  return SkimFrom(SearchPath::kAvx2, bytes, pos, i, crs, wanted, days);
}
#endif

}  // namespace

Skim SkimLines(std::string_view bytes, LogEventWanted wanted, ScanDays& days) {
  return SkimLines(kFastest, bytes, wanted, days);
}

Skim SkimLines(SearchPath path, std::string_view bytes, LogEventWanted wanted, ScanDays& days) {
  path = TakenPath(path);
#if defined(__x86_64__)
  if (path == SearchPath::kAvx2) {
    return SkimWide(bytes, wanted, days);
  }
#endif
  return SkimFrom(path, bytes, 0, 0, 0, wanted, days);
}

}  // namespace vh::board
