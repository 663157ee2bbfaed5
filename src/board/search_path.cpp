#include "board/search_path.h"

namespace vh::board {
namespace {

// The widest path this build and processor take.
SearchPath Fastest() {
#if defined(__x86_64__)
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt")) {
    return SearchPath::kAvx2;
  }
#endif
#if defined(__SSE2__)
  return SearchPath::kSse2;
#else
  return SearchPath::kScalar;
#endif
}

}  // namespace

bool CanTake(SearchPath path) {
  return path <= FastestSearchPath();
}

SearchPath FastestSearchPath() {
  // Asked once, on first use: the search and the skim ask while their own
  // files' constants are made.
  static const SearchPath fastest = Fastest();
  return fastest;
}

}  // namespace vh::board
