#include "board/search_path.h"

#include <initializer_list>

#if defined(__arm__)
#include <asm/hwcap.h>
#include <sys/auxv.h>
#endif

namespace vh::board {
namespace {

// Whether the processor has what path needs, in a build that has the path.
bool ProcessorTakes(SearchPath path) {
  switch (path) {
    case SearchPath::kScalar:
      return true;
    case SearchPath::kSse2:
#if defined(__SSE2__)
      return true;
#else
      return false;
#endif
    case SearchPath::kAvx2:
#if defined(__x86_64__)
      return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
#else
      return false;
#endif
    case SearchPath::kNeon:
#if defined(__aarch64__)
      return true;  // every arm64 processor has it
#elif defined(__arm__) && defined(__ARM_FP)
      // 32-bit ARM: most processors of a hard-float system have it, not all.
      return (getauxval(AT_HWCAP) & HWCAP_NEON) != 0;
#else
      return false;
#endif
  }
  return false;
}

// The widest path this build and processor take.
SearchPath Fastest() {
  for (const SearchPath path : {SearchPath::kAvx2, SearchPath::kNeon, SearchPath::kSse2}) {
    if (ProcessorTakes(path)) {
      return path;
    }
  }
  return SearchPath::kScalar;
}

}  // namespace

bool CanTake(SearchPath path) {
  // Asked once for each path, on first use: the search and the skim ask
  // while their own files' constants are made.
  static const bool takes[] = {ProcessorTakes(SearchPath::kScalar),
                               ProcessorTakes(SearchPath::kSse2), ProcessorTakes(SearchPath::kAvx2),
                               ProcessorTakes(SearchPath::kNeon)};
  const auto index = static_cast<unsigned>(path);
  return index < sizeof takes / sizeof takes[0] && takes[index];
}

SearchPath FastestSearchPath() {
  static const SearchPath fastest = Fastest();
  return fastest;
}

SearchPath TakenPath(SearchPath path) {
  return CanTake(path) ? path : FastestSearchPath();
}

}  // namespace vh::board
