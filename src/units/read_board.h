#pragma once

// A board read as its own user: what `--install-units` does in a child
// that has become the user whose reading counts (system/run_as_user.h),
// so that root never opens, makes or changes a file where another user
// may swap it. Each reading answers root with a small text that root
// checks before it believes a word of it.

#include <optional>
#include <string>

#include "units/board_facts.h"
#include "units/trust_facts.h"

namespace vh::units {

/// A board as the path of its configuration names it.
struct BoardPlace {
  std::string dir;          // the board's directory, after its links: where a run works
  std::string config_path;  // dir and the configuration's name: what the units are installed for
};

/// The board of the configuration at `config_path`, from the working
/// directory as the kernel would follow it ("board/../b.cfg" after a link
/// is where the link led).
BoardPlace PlaceOfBoard(const std::string& config_path);

/// The path from the root that `path` names from the working directory,
/// as the kernel follows it: the working directory's path before it, not
/// normalised.
std::string FromWorkingDir(const std::string& path);

/// The way to the board's configuration and the file itself, as the trust
/// rules judge them: the configuration's directory and the board's (where a
/// run works and finds the hide list) count whole. Throws UnitsError,
/// `cannot open configuration file "..."`, when there is none.
Walk ConfigWalk(const BoardPlace& board);

/// What a reading of the board needs besides the board itself.
struct BoardReading {
  BoardPlace board;
  std::optional<std::string> page_path;  // --html, from the root (FromWorkingDir)
  bool stats = false;
  std::string bin_dir;   // where this vespholo is
  std::string unit_dir;  // where the drop-ins go
};

/// Whom the runs run as: the owner of the directory the bulletin is
/// replaced in, as this process finds it reading the configuration in the
/// board's directory (which it makes the working one). The answer is that
/// directory as WriteRunUserText writes it (facts_text.h). Throws
/// UnitsError or RunError with the cause when the configuration cannot be
/// read or the bulletin's directory does not exist.
std::string ReadRunUser(const BoardPlace& board);

/// The board as this process, its runs' user, finds it in the board's
/// directory (made the working one): the configuration and its way, which
/// no user but this one and root may change, the bulletin and the way to
/// its directory, the hide list, the logs and their directories and the
/// page, each path followed as the kernel follows it and named with no
/// link and no "." or ".." in it. For a board that runs as root, every
/// directory of it and the way to each must be root's alone, checked
/// before anything in it is read. Once the units can be planned from what
/// was found (PlanUnits, on the facts as CompleteFacts completes them),
/// the page's directory is made when missing, if this user may make it
/// (else it is left to root). The answer is the facts
/// text (facts_text.h). Throws UnitsError or RunError with the cause of a
/// refusal.
std::string ReadBoardAsItsUser(const BoardReading& reading);

/// Makes the page's directory `dir` and those missing above it, each
/// beneath the last by descriptor so that no link swapped in on the way is
/// followed, and gives the page's own directory to `uid` and `gid` (mode
/// 0755). Throws UnitsError when one cannot be made, or when `dir` turns
/// out to be another user's.
void MakePageDir(const std::string& dir, unsigned uid, unsigned gid);

/// The nearest directory at or above `dir` (from the root) that exists.
std::string NearestDirectory(std::string dir);

/// Completes facts read back from a child with what root knows itself:
/// what the units are installed for, the programs' and the units'
/// directories, --stats, who owns the bulletin's directory and the names
/// of the groups the runs may run in.
void CompleteFacts(BoardFacts& facts,
                   const BoardReading& reading,
                   const std::optional<Account>& bulletin_dir_owner);

}  // namespace vh::units
