#pragma once

// What the trust rules look at, gathered from the system: a board's paths
// followed as the kernel follows them, with the owner, mode and ACL of
// every directory and link on the way, and the users and groups that
// these name. A thin layer: trust_rules.h judges.

#include <optional>
#include <string>
#include <vector>

#include "units/board_facts.h"
#include "units/trust_rules.h"

namespace vh::units {

/// A path followed as the kernel follows it.
struct Walk {
  /// What it leads to: absolute, with no link and no "." or ".." in it.
  std::string resolved;
  /// The directories on the way and the links followed (PathStep::kOnTheWay
  /// and kLink), then what it leads to when that exists (kWhole).
  std::vector<PathStep> steps;
  /// What it leads to, named by `resolved`, when that exists.
  std::optional<FoundFile> found;
  /// The directory it is in: the last directory on the way.
  std::string dir;
  /// What it leads to is a regular file.
  bool regular = false;
};

/// Follows the path of a file (files::LocateFile, from the working
/// directory when relative); a last entry that does not exist is a walk
/// that found nothing, a directory on the way that does not exist gives
/// nullopt. Throws UnitsError, `<what> "<path>" cannot be followed: ` and
/// why, when a directory on the way cannot be searched, a link is refused
/// or loops, or the path names a directory.
std::optional<Walk> WalkToFile(const std::string& path, const std::string& what);

/// Follows the path of a directory (files::TraceDirectory); the directory
/// itself is the last step, kWhole. nullopt when it does not exist; throws
/// UnitsError as WalkToFile does for the rest.
std::optional<Walk> WalkToDirectory(const std::string& path, const std::string& what);

/// Makes the steps that are the directory `dir` kWhole: what is written in
/// it counts, not only its entries on the way.
void CountWhole(std::vector<PathStep>& steps, const std::string& dir);

/// The users and groups that the steps name (their owners and groups and
/// their ACLs' entries) and `more` users, with each group's members.
Accounts AccountsOf(const std::vector<PathStep>& steps, const std::vector<unsigned>& more = {});

/// A user of this system by its uid, with every group it is in; nullopt
/// when the user database has no such user.
std::optional<Account> AccountOf(unsigned uid);

/// A group's name, else its number as text.
std::string GroupNameOf(unsigned gid);

}  // namespace vh::units
