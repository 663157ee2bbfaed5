/*
 * Turns paths into the facts that the trust rules judge, read from the file system and the user
 * and group databases. WalkToFile and WalkToDirectory have the files layer trace a path, then turn
 * each traced step into a PathStep with its owner, mode and ACL. CountWhole can then raise a
 * directory among the steps to kWhole, and AccountsOf looks up the names and group members for the
 * ids found in them. An ACL or path that cannot be read ends in UnitsError, so that it never
 * passes for one that grants nothing.
 */
#include "units/trust_facts.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>

#include "platform/files/place/file_identity.h"
#include "platform/files/place/file_place.h"
#include "units/unit_texts.h"

namespace vh::units {
namespace {

constexpr const char* kAclAttribute = "system.posix_acl_access";
// Far more entries than any ACL a board's directory holds.
constexpr std::size_t kMaxAclBytes = 4 + 8 * 1024;
constexpr std::size_t kNameBuffer = 16384;

FoundFile FoundOf(const std::string& path, const struct stat& info) {
  return {.path = path,
          .id = files::IdentityOf(info),
          .uid = info.st_uid,
          .gid = info.st_gid,
          .mode = static_cast<unsigned>(info.st_mode & 07777)};
}

// The ACL of the directory or file at `path` beyond what its mode says.
std::vector<AclEntry> AclOf(const std::string& path) {
  std::string bytes(kMaxAclBytes, '\0');
  // The l form reads the entry itself and follows no link, so the ACL belongs to the same object
  // whose owner and mode the trace recorded. A value larger than the buffer fails and is thrown
  // below.
  const ssize_t size = ::lgetxattr(path.c_str(), kAclAttribute, bytes.data(), bytes.size());
  if (size < 0) {
    // No ACL on this entry, or a file system without ACLs: in both cases the mode says it all,
    // which an empty list stands for.
    if (errno == ENODATA || errno == ENOTSUP) {
      return {};
    }
    throw UnitsError("cannot read the ACL of " + path + ": " + std::strerror(errno));
  }
  // Cut to the length read: the zero bytes left behind a shorter value would reach ParsePosixAcl
  // as entries with tag 0, and it would refuse the whole ACL.
  bytes.resize(static_cast<std::size_t>(size));
  std::optional<std::vector<AclEntry>> acl = ParsePosixAcl(bytes);
  if (!acl) {
    throw UnitsError("the ACL of " + path + " is not one this program can read");
  }
  return std::move(*acl);
}

PathStep StepOf(const std::string& path, const struct stat& info, PathStep::Role role) {
  PathStep step{.role = role,
                .path = path,
                .directory = S_ISDIR(info.st_mode),
                .uid = info.st_uid,
                .gid = info.st_gid,
                .mode = static_cast<unsigned>(info.st_mode & 07777),
                .acl = {}};
  // A link is judged by its owner alone (ChangersOf returns before it looks at an ACL), so none is
  // read for it.
  if (role != PathStep::Role::kLink) {
    step.acl = AclOf(path);
  }
  return step;
}

Walk WalkOf(const files::PathTrace& trace) {
  Walk walk;
  walk.resolved = trace.resolved;
  for (const files::WalkStep& step : trace.steps) {
    walk.steps.push_back(StepOf(step.path, step.info,
                                step.link ? PathStep::Role::kLink : PathStep::Role::kOnTheWay));
    // Each directory overwrites the one before, so the last one wins: for the steps directory A,
    // link, directory B, dir ends as B, where the link led.
    if (!step.link) {
      walk.dir = step.path;
    }
  }
  return walk;
}

// A refusal from the files layer says more than an error number, so it takes the place of the
// strerror text when there is one.
[[noreturn]] void ThrowNoWay(const std::string& what,
                             const std::string& path,
                             int error,
                             const std::string& refusal) {
  throw UnitsError(what + " \"" + path + "\" " +
                   (refusal.empty() ? std::string("cannot be followed: ") + std::strerror(error)
                                    : "cannot be followed: " + refusal));
}

// Collects uids in a set, since a user may be both listed in the group and have it as primary
// group; the result is sorted and without duplicates. Listed names that have no account are left
// out.
std::vector<unsigned> MembersOf(unsigned gid) {
  std::set<unsigned> members;
  std::vector<char> buffer(kNameBuffer);
  group entry{};
  group* found = nullptr;
  if (::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found) {
    for (char** name = found->gr_mem; name && *name; ++name) {
      // A second buffer is needed: the member names being walked still point into the first one.
      std::vector<char> user_buffer(kNameBuffer);
      passwd user{};
      passwd* user_found = nullptr;
      if (::getpwnam_r(*name, &user, user_buffer.data(), user_buffer.size(), &user_found) == 0 &&
          user_found) {
        members.insert(user_found->pw_uid);
      }
    }
  }
  // Those whose primary group it is are in it too, listed or not.
  ::setpwent();
  while (const passwd* user = ::getpwent()) {
    if (user->pw_gid == gid) {
      members.insert(user->pw_uid);
    }
  }
  ::endpwent();
  return {members.begin(), members.end()};
}

}  // namespace

std::optional<Walk> WalkToFile(const std::string& path, const std::string& what) {
  files::PathTrace trace;
  const files::FilePlaceResult located = files::LocateFile(path, trace);
  // The refusal must be empty too, so that a refused link is reported with its cause and not taken
  // for a missing directory.
  if (!located.place && located.refusal.empty() && located.error == ENOENT) {
    return std::nullopt;
  }
  // A located place is still refused when it carries an object or the trace has no resolved path;
  // EINVAL then serves as the error, as locating itself did not fail.
  if (!located.place || located.place->object.valid() || trace.resolved.empty()) {
    ThrowNoWay(what, path, located.place ? EINVAL : located.error, located.refusal);
  }
  Walk walk = WalkOf(trace);
  if (located.place->exists) {
    walk.found = FoundOf(trace.resolved, located.place->info);
    walk.regular = S_ISREG(located.place->info.st_mode);
    // Added after the steps of the way, so an existing file is the last step and counts whole.
    walk.steps.push_back(StepOf(trace.resolved, located.place->info, PathStep::Role::kWhole));
  }
  return walk;
}

std::optional<Walk> WalkToDirectory(const std::string& path, const std::string& what) {
  files::PathTrace trace;
  std::string refusal;
  const int error = files::TraceDirectory(path, trace, &refusal);
  if (error == ENOENT) {
    return std::nullopt;
  }
  if (error != 0 || trace.resolved.empty() || trace.steps.empty()) {
    ThrowNoWay(what, path, error != 0 ? error : EINVAL, refusal);
  }
  Walk walk = WalkOf(trace);
  // WalkOf gave this step the role kOnTheWay, under which a sticky bit would hide group and world
  // write access. The check above ensures that there is a last step.
  walk.steps.back().role = PathStep::Role::kWhole;
  walk.found = FoundOf(trace.resolved, trace.steps.back().info);
  return walk;
}

void CountWhole(std::vector<PathStep>& steps, const std::string& dir) {
  for (PathStep& step : steps) {
    // The comparison is by exact text, so `dir` must be spelled as the trace spells it, with links
    // resolved; when nothing matches, the steps stay as they are.
    if (step.directory && step.path == dir) {
      step.role = PathStep::Role::kWhole;
    }
  }
}

Accounts AccountsOf(const std::vector<PathStep>& steps, const std::vector<unsigned>& more) {
  std::set<unsigned> uids(more.begin(), more.end());
  std::set<unsigned> gids;
  for (const PathStep& step : steps) {
    uids.insert(step.uid);
    gids.insert(step.gid);
    for (const AclEntry& entry : step.acl) {
      if (entry.tag == AclEntry::Tag::kUser) {
        uids.insert(entry.id);
      } else if (entry.tag == AclEntry::Tag::kGroup) {
        gids.insert(entry.id);
      }
    }
  }
  Accounts accounts;
  for (const unsigned uid : uids) {
    if (const std::optional<Account> account = AccountOf(uid)) {
      accounts.user_names[uid] = account->name;
    }
  }
  for (const unsigned gid : gids) {
    const std::string name = GroupNameOf(gid);
    // GroupNameOf answers an unknown gid with its number. Leaving that out of the map lets
    // Accounts::GroupName say "group id N" instead of a bare number.
    if (name != std::to_string(gid)) {
      accounts.group_names[gid] = name;
    }
    // Stored even when empty.
    accounts.group_members[gid] = MembersOf(gid);
  }
  return accounts;
}

std::optional<Account> AccountOf(unsigned uid) {
  std::vector<char> buffer(kNameBuffer);
  passwd entry{};
  passwd* result = nullptr;
  // An unknown uid is a return of 0 with a null result, so both must be tested.
  if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &result) != 0 || !result) {
    return std::nullopt;
  }
  Account account{.name = entry.pw_name, .uid = uid, .gid = entry.pw_gid, .groups = {}};
  int count = 64;
  std::vector<gid_t> groups(static_cast<std::size_t>(count));
  // When the array is too small the call fails and sets count to the number needed. The array
  // grows to that plus 64, and count must be set to the new size before the next try.
  while (::getgrouplist(entry.pw_name, entry.pw_gid, groups.data(), &count) < 0) {
    groups.resize(static_cast<std::size_t>(count) + 64);
    count = static_cast<int>(groups.size());
  }
  account.groups.assign(groups.begin(), groups.begin() + count);
  return account;
}

std::string GroupNameOf(unsigned gid) {
  std::vector<char> buffer(kNameBuffer);
  group entry{};
  group* result = nullptr;
  if (::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &result) != 0 || !result) {
    return std::to_string(gid);
  }
  return entry.gr_name;
}

}  // namespace vh::units
