/*
 * Decides from gathered facts alone who may change a board's paths and whether that is too many.
 * ChangersOf lists, for one step, each way in which a user other than root may change it.
 * TrustRefusal and SoleChangerOf walk the steps in order and stop at the first changer that breaks
 * their rule, one against a known user, the other to find out which user it is. Accounts must
 * cover the groups that the steps name, as AccountsOf fills it, because group access counts only
 * through the members listed there.
 */
#include "units/trust_rules.h"

#include <algorithm>
#include <cstdint>

namespace vh::units {
namespace {

// The write bit of an ACL entry's permissions; the two constants after it are write bits of a file
// mode.
constexpr unsigned kWrite = 2;
constexpr unsigned kGroupWrite = 0020;
constexpr unsigned kOthersWrite = 0002;
constexpr unsigned kSticky = 01000;
constexpr std::size_t kAclHeader = 4;
constexpr std::size_t kAclEntry = 8;
constexpr std::uint32_t kAclVersion = 2;

// Reads from the highest byte down, so the bytes 02 00 00 00 give 2. The caller must make sure
// that at + size lies within the bytes.
std::uint32_t LittleEndian(std::string_view bytes, std::size_t at, std::size_t size) {
  std::uint32_t value = 0;
  for (std::size_t i = size; i-- > 0;) {
    value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  }
  return value;
}

std::optional<AclEntry::Tag> TagOf(std::uint32_t tag) {
  switch (tag) {
    case 0x01:
      return AclEntry::Tag::kUserObj;
    case 0x02:
      return AclEntry::Tag::kUser;
    case 0x04:
      return AclEntry::Tag::kGroupObj;
    case 0x08:
      return AclEntry::Tag::kGroup;
    case 0x10:
      return AclEntry::Tag::kMask;
    case 0x20:
      return AclEntry::Tag::kOther;
    default:
      return std::nullopt;
  }
}

// A way a user other than root may change a step, in the words that
// follow the step's path.
struct Changer {
  bool everyone = false;
  unsigned uid = 0;
  std::string how;
};

// The pointer goes into `acl`, so it holds only while that vector lives unchanged. Null means that
// no entry has the tag.
const AclEntry* FindEntry(const std::vector<AclEntry>& acl, AclEntry::Tag tag) {
  const auto found =
      std::find_if(acl.begin(), acl.end(), [&](const AclEntry& e) { return e.tag == tag; });
  return found == acl.end() ? nullptr : &*found;
}

void AddMembers(unsigned gid,
                const std::string& how,
                const Accounts& accounts,
                std::vector<Changer>& changers) {
  // A gid missing from the map adds no one, just as a group without members does.
  const auto members = accounts.group_members.find(gid);
  if (members == accounts.group_members.end()) {
    return;
  }
  for (const unsigned member : members->second) {
    // Root may change everything anyway, so root's membership is never a reason to refuse.
    if (member != 0) {
      changers.push_back({.everyone = false, .uid = member, .how = how});
    }
  }
}

// Everyone but root who may change the step: its owner, and for what
// counts as written (not the entries of a sticky directory on the way,
// which stay their owners') the group, everyone and the ACL's entries that
// may write.
std::vector<Changer> ChangersOf(const PathStep& step, const Accounts& accounts) {
  std::vector<Changer> changers;
  const std::string owner = accounts.UserName(step.uid);
  const std::string mode = ModeText(step.mode);
  // Only the owner of a link counts: the mode of a symbolic link grants nothing, so group and
  // other bits are not looked at.
  if (step.role == PathStep::Role::kLink) {
    if (step.uid != 0) {
      changers.push_back({.everyone = false,
                          .uid = step.uid,
                          .how = "the symbolic link " + step.path + " belongs to " + owner});
    }
    return changers;
  }
  if (step.uid != 0) {
    changers.push_back({.everyone = false,
                        .uid = step.uid,
                        .how = step.path + " belongs to " + owner + " (mode " + mode + ")"});
  }
  // A root-owned directory of mode 1777 that is merely passed through yields no changer here. The
  // same directory as kWhole goes on and yields "everyone", since new files written in it count.
  if (step.role == PathStep::Role::kOnTheWay && (step.mode & kSticky) != 0) {
    return changers;
  }
  const std::string with_mode = step.path + " belongs to " + owner;
  const AclEntry* mask = FindEntry(step.acl, AclEntry::Tag::kMask);
  // The mask caps what named users and groups and the owning group may do: an entry with
  // permissions 6 under a mask of 4 may not write. Without a mask the entry's own bits decide.
  const auto within_mask = [&](unsigned perms) {
    return (perms & kWrite) != 0 && (mask == nullptr || (mask->perms & kWrite) != 0);
  };
  const AclEntry* group_obj = FindEntry(step.acl, AclEntry::Tag::kGroupObj);
  // On a file with an ACL mask, the group bits of the mode show the mask and not the owning
  // group's rights. With mode 0775, a group entry of 5 and a mask of 7, the mode alone would
  // wrongly count the group as writing.
  const bool group_writes = step.acl.empty() || group_obj == nullptr
                                ? (step.mode & kGroupWrite) != 0
                                : within_mask(group_obj->perms);
  if (group_writes) {
    const std::string group = accounts.GroupName(step.gid);
    AddMembers(step.gid,
               with_mode + ":" + group + " with mode " + mode + ", which lets the group " + group +
                   " write it",
               accounts, changers);
  }
  if ((step.mode & kOthersWrite) != 0) {
    // The uid stays 0 here, which would pass for root, so whoever reads a Changer must test
    // `everyone` first.
    changers.push_back(
        {.everyone = true,
         .uid = 0,
         .how = with_mode + " with mode " + mode + ", which lets every user write it"});
  }
  for (const AclEntry& entry : step.acl) {
    if (!within_mask(entry.perms)) {
      continue;
    }
    const std::string acl = with_mode + " with mode " + mode + " and an ACL that lets ";
    // Owner and other entries need no branch, as the owner and mode checks above cover them; the
    // mask is no grant of its own.
    if (entry.tag == AclEntry::Tag::kUser && entry.id != 0) {
      changers.push_back({.everyone = false,
                          .uid = entry.id,
                          .how = acl + accounts.UserName(entry.id) + " write it"});
    } else if (entry.tag == AclEntry::Tag::kGroup) {
      AddMembers(entry.id, acl + "the group " + accounts.GroupName(entry.id) + " write it",
                 accounts, changers);
    }
  }
  return changers;
}

std::string RuleWords(TrustRule rule,
                      const PathStep& step,
                      unsigned run_uid,
                      const Accounts& accounts) {
  const bool file = !step.directory && step.role == PathStep::Role::kWhole;
  // Must come before the test for uid 0 and the texts below: this rule allows root alone, yet its
  // words name the runs' user, so TrustRefusal passes the real run_uid.
  if (rule == TrustRule::kRootMakes) {
    return "root makes the page's directory only where no one else may change the directories "
           "above it: make it as " +
           accounts.UserName(run_uid) + ", or choose another --html";
  }
  if (run_uid == 0 || rule == TrustRule::kRootBoard) {
    return file ? "the configuration of a board that runs as root must be changeable by root alone"
                : "a board that runs as root must sit under directories that only root may change";
  }
  const std::string user = accounts.UserName(run_uid);
  const std::string but = "no user but " + user + " and root may change";
  if (rule == TrustRule::kBulletinWay) {
    return "the bulletin of a board that runs as " + user +
           " must be reached through directories that " + but;
  }
  return file ? "the configuration of a board that runs as " + user +
                    " must be changeable by no user but " + user + " and root"
              : "the configuration of a board that runs as " + user +
                    " must sit in directories that " + but;
}

}  // namespace

std::optional<std::vector<AclEntry>> ParsePosixAcl(std::string_view bytes) {
  // The length must be the header plus whole entries: 28 bytes make three, 30 are refused. The
  // size test comes first, so the subtraction cannot wrap and the version can be read. A bare
  // header gives an empty list, not nullopt.
  if (bytes.size() < kAclHeader || (bytes.size() - kAclHeader) % kAclEntry != 0 ||
      LittleEndian(bytes, 0, 4) != kAclVersion) {
    return std::nullopt;
  }
  std::vector<AclEntry> entries;
  for (std::size_t at = kAclHeader; at < bytes.size(); at += kAclEntry) {
    const std::optional<AclEntry::Tag> tag = TagOf(LittleEndian(bytes, at, 2));
    // One unknown tag voids the whole ACL, since skipping it could hide a grant.
    if (!tag) {
      return std::nullopt;
    }
    entries.push_back({.tag = *tag,
                       .id = LittleEndian(bytes, at + 4, 4),
                       .perms = LittleEndian(bytes, at + 2, 2)});
  }
  return entries;
}

std::string ModeText(unsigned mode) {
  std::string digits;
  // Takes three bits at a time from the top: 01777 gives 1, 7, 7, 7, and 0755 gives 0, 7, 5, 5.
  // Bits above these twelve are dropped.
  for (int shift = 9; shift >= 0; shift -= 3) {
    digits += static_cast<char>('0' + ((mode >> shift) & 7));
  }
  return digits;
}

std::string Accounts::UserName(unsigned uid) const {
  const auto found = user_names.find(uid);
  return found != user_names.end() ? found->second : "user id " + std::to_string(uid);
}

std::string Accounts::GroupName(unsigned gid) const {
  const auto found = group_names.find(gid);
  return found != group_names.end() ? found->second : "group id " + std::to_string(gid);
}

std::string TrustRefusal(const std::vector<PathStep>& steps,
                         unsigned run_uid,
                         TrustRule rule,
                         const Accounts& accounts) {
  // The one uid besides root that may change a step. With 0, any changer at all leads to a
  // refusal, because ChangersOf never lists root by uid.
  const unsigned allowed =
      rule == TrustRule::kRootBoard || rule == TrustRule::kRootMakes ? 0 : run_uid;
  for (const PathStep& step : steps) {
    for (const Changer& changer : ChangersOf(step, accounts)) {
      if (changer.everyone || changer.uid != allowed) {
        return changer.how + "; " +
               RuleWords(rule, step, rule == TrustRule::kRootMakes ? run_uid : allowed, accounts);
      }
    }
  }
  return {};
}

// Steps changeable by root, 1000 and 1000 give uid 1000; a further step that 1001 may change gives
// a refusal. The uid then still holds the earlier 1000, or 0, so the refusal must be looked at
// before the uid.
SoleChanger SoleChangerOf(const std::vector<PathStep>& steps, const Accounts& accounts) {
  SoleChanger sole;
  bool found = false;
  for (const PathStep& step : steps) {
    for (const Changer& changer : ChangersOf(step, accounts)) {
      // `found` is needed because uid starts as 0: without it the first changer would already
      // count as a second user.
      if (changer.everyone || (found && changer.uid != sole.uid)) {
        sole.refusal = changer.how +
                       "; the configuration of a board must be changeable by no user but the one "
                       "its runs run as and root";
        return sole;
      }
      sole.uid = changer.uid;
      found = true;
    }
  }
  return sole;
}

}  // namespace vh::units
