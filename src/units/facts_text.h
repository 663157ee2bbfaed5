#pragma once

// What a child that read a board as its user hands back to root: the
// board's facts as a small line-based text, and root's reading of it,
// which takes nothing on trust. Every path is absolute, every number in
// range, every line and the whole text bounded.

#include <cstddef>
#include <string>
#include <string_view>

#include "units/board_facts.h"

namespace vh::units {

/// The most bytes of a facts text, and of one of its lines.
inline constexpr std::size_t kMaxFactsText = 1 << 20;
inline constexpr std::size_t kMaxFactsLine = 8192;
/// The most logs and log directories it may name together.
inline constexpr std::size_t kMaxWatchedPlaces = 4096;
/// The longest path it may hold (PATH_MAX less its terminating zero).
inline constexpr std::size_t kMaxFactsPath = 4095;

/// The facts a child found of the board: the configuration, the board's
/// and the bulletin's directories, the bulletin, the hide list, the logs
/// and their directories, the page and whether its directory was made.
/// The fields root fills in itself (the accounts and group names, the
/// program's and the units' directories, --stats) are left out.
std::string WriteFactsText(const BoardFacts& facts);

/// Reads a facts text back into `facts` (whose fields root fills in
/// itself stay as they are). Throws UnitsError naming the line and what is
/// wrong with it when the text is not one that WriteFactsText writes: a
/// line or the text too long, a key it does not know or twice, a number
/// out of range, a path that is not absolute or holds an empty, "." or
/// ".." part or a control byte, a missing field or end, anything after it.
void ReadFactsText(std::string_view text, BoardFacts& facts);

/// What the child that read the configuration answers: the directory the
/// bulletin is replaced in, whose owner the runs run as, as one line.
std::string WriteRunUserText(const FoundFile& bulletin_dir);
/// Reads that answer back as ReadFactsText reads its lines; throws
/// UnitsError when it is not one line that WriteRunUserText writes.
FoundFile ReadRunUserText(std::string_view text);

}  // namespace vh::units
