#pragma once

namespace vh::board {

/// How the search and the skim go over the bytes: one position at a time,
/// 16 positions a round with SSE2 or NEON, or 32 and 64 a round with AVX2.
/// Every path finds the same events. A build for x86-64 has the first three
/// (AVX2 where the processor has it), one for ARM the scalar path and NEON
/// (always on arm64, where the processor has it on 32-bit ARM).
enum class SearchPath { kScalar, kSse2, kAvx2, kNeon };

/// Whether this build and processor take path (kScalar always).
bool CanTake(SearchPath path);

/// The widest path this build and processor take: the one FindLogEvent and
/// SkimLines take when none is named.
SearchPath FastestSearchPath();

/// path when this build and processor take it, else FastestSearchPath().
SearchPath TakenPath(SearchPath path);

}  // namespace vh::board
