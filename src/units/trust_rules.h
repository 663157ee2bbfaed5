#pragma once

// Who may change the files and directories that decide what a board's runs
// read and write and as whom, and the rules for when that is too many:
// root must not act on what another user may swap under it, and one user
// must not decide what is done as another. Nothing here touches the
// system: trust_facts.h gathers what the rules look at.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vh::units {

/// One entry of a POSIX access ACL.
struct AclEntry {
  enum class Tag { kUserObj, kUser, kGroupObj, kGroup, kMask, kOther };
  Tag tag = Tag::kOther;
  unsigned id = 0;     // the user of a kUser entry, the group of a kGroup one
  unsigned perms = 0;  // 4 read, 2 write, 1 search or execute
};

/// The entries of a `system.posix_acl_access` value as the kernel stores
/// it (a 4-byte header of version 2, then 8 bytes an entry: tag,
/// permissions and id, little-endian); nullopt when the bytes are not one.
std::optional<std::vector<AclEntry>> ParsePosixAcl(std::string_view bytes);

/// A mode's permission bits and sticky bit as four octal digits: "0755".
std::string ModeText(unsigned mode);

/// A directory, link or file as the rules see it, and what it is to the
/// path it stands on.
struct PathStep {
  enum class Role {
    kOnTheWay,  // a directory the path goes through: what matters is who may swap its entry
                // on the way, which a sticky directory keeps to that entry's owner
    kLink,      // a symbolic link followed: whoever owns it may swap it
    kWhole,     // what the path leads to, or the directory it is in: anything written there counts
  };
  Role role = Role::kOnTheWay;
  std::string path;
  bool directory = true;
  unsigned uid = 0;
  unsigned gid = 0;
  unsigned mode = 0;          // the permission bits and the sticky bit (07777)
  std::vector<AclEntry> acl;  // its access ACL; empty when the mode says it all
};

/// The users and groups the rules count and name.
struct Accounts {
  std::map<unsigned, std::string> user_names;
  std::map<unsigned, std::string> group_names;
  /// Each group's members: those the group database lists and those whose
  /// primary group it is.
  std::map<unsigned, std::vector<unsigned>> group_members;
  /// The user's name, else "user id N".
  std::string UserName(unsigned uid) const;
  /// The group's name, else "group id N".
  std::string GroupName(unsigned gid) const;
};

/// What a walk is checked for, which decides the words of a refusal.
enum class TrustRule {
  kConfiguration,  // the configuration, its directory and the way to them
  kBulletinWay,    // the way to the bulletin's directory, whose owner the runs run as
  kRootBoard,      // a board that runs as root: the way to each of its directories, and those
  kRootMakes,      // where root makes the page's directory for the runs' user
};

/// Why the steps cannot be trusted for a board whose runs run as
/// `run_uid`: the first step that a user other than `run_uid` and root may
/// change, named with its owner and mode and how that user may change it,
/// then the rule: `/srv/sysop belongs to sysop (mode 0755); a board that
/// runs as root must sit under directories that only root may change`.
/// Empty when no such step is there. A group counts only by its members
/// (a group that only `run_uid` is in is as good as `run_uid`); an ACL
/// entry that grants write (within the ACL's mask) counts as the mode does.
std::string TrustRefusal(const std::vector<PathStep>& steps,
                         unsigned run_uid,
                         TrustRule rule,
                         const Accounts& accounts);

/// The one user besides root who may change what the steps lead to.
struct SoleChanger {
  unsigned uid = 0;     // 0 when only root may
  std::string refusal;  // when more than one user may: the step by which another does
};

/// Who, besides root, may change the configuration whose walk the steps
/// are: the user whose reading of it is the same as anyone's who may.
SoleChanger SoleChangerOf(const std::vector<PathStep>& steps, const Accounts& accounts);

}  // namespace vh::units
