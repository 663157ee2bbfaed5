#pragma once

// Work done as another user, in a child process that has become that user
// for good: how code that runs as root reads and makes what another user
// controls, with no more than that user's rights.

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace vh::system {

/// A user to become, as runuser(1) or setpriv --init-groups set one.
struct UserCredentials {
  unsigned uid = 0;
  unsigned gid = 0;              // the primary group
  std::vector<unsigned> groups;  // every group the user is in, the primary one too
};

/// Makes this process the user for good: the supplementary groups, then the
/// real, effective and saved group ids, then the user ids, each call
/// checked; then checks that every id and group is the user's and, for a
/// user other than root, that root cannot be had back; and marks the
/// process not dumpable, so that the user cannot trace it or read its
/// memory. A process that is not root can become only itself (its groups
/// stay as they are). Throws std::runtime_error naming the step that
/// failed and why.
void BecomeUser(const UserCredentials& user);

/// Bounds on what a child may take and give back.
struct ChildLimits {
  std::size_t max_reply = 1 << 20;  // bytes
  std::chrono::milliseconds timeout{60'000};
};

/// How a child's work ended.
struct ChildReply {
  enum class End {
    kDone,      // `text` is what the work returned
    kRefused,   // `text` says why: the child could not become the user, or the work threw
    kTooLong,   // it gave back more than max_reply bytes
    kTimedOut,  // it took longer than the timeout
    kFailed,    // it ended otherwise: `text` says how ("was killed by signal 9")
  };
  End end = End::kFailed;
  std::string text;
};

/// Runs `work` in a child process that has become `user` (BecomeUser),
/// with standard input and output on /dev/null and no descriptor of ours
/// open but standard error and the pipe it answers through, and gives back
/// the text `work` returned (or the message of what it threw). A child
/// that gives back too much or takes too long is killed. The caller's
/// working directory and everything else of its own are left as they
/// were. A signal that asks the program to stop kills the child and
/// throws the interruption (ThrowIfInterrupted).
ChildReply RunAsUser(const UserCredentials& user,
                     const std::function<std::string()>& work,
                     const ChildLimits& limits = {});

}  // namespace vh::system
