#pragma once

namespace vh::app {

/// How the search and the skim go over the bytes: one position at a time,
/// 16 positions a round with SSE2, or 32 and 64 a round with AVX2. Every
/// path finds the same events; ordered from the narrowest to the widest.
enum class SearchPath { kScalar, kSse2, kAvx2 };

/// Whether this build and processor take path (kScalar always).
bool CanTake(SearchPath path);

/// The widest path this build and processor take: the one FindLogEvent and
/// SkimLines take when none is named.
SearchPath FastestSearchPath();

}  // namespace vh::app
