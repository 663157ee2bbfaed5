// Who may change what decides a board's runs, and when that is refused.
#include "units/trust_rules.h"

#include <gtest/gtest.h>

namespace vh::units {
namespace {

// The same numbers serve as users and as groups: 1000 is the sysop as a uid and the sysop's own
// group as a gid. The helpers below take uid first and gid second, and swapping them compiles.
constexpr unsigned kSysop = 1000;
constexpr unsigned kAlice = 1001;
// Also passed as a gid, for bob's directory and bob's file. TheAccounts knows no group 1002, but
// modes 0755 and 0644 give the group no write, so the refusals there name the owner alone.
constexpr unsigned kBob = 1002;
// Groups: sysop's own, alice's own, one of sysop and bob, one nobody is in.
constexpr unsigned kSysopGroup = 1000;
constexpr unsigned kAliceGroup = 1001;
constexpr unsigned kStaff = 50;
// Known by name and with a member list that is empty, so its write bit gives the right to no one.
constexpr unsigned kEmpty = 51;

// Replaces a lookup of real accounts, so the verdicts do not depend on the machine the tests run
// on. A group that may write is judged by its members, so each group used with a write bit needs
// its list here. User 4242 has no entry, which is why the last case of the first table expects
// "user id 4242".
Accounts TheAccounts() {
  return {.user_names = {{0, "root"}, {kSysop, "sysop"}, {kAlice, "alice"}, {kBob, "bob"}},
          .group_names = {{0, "root"},
                          {kSysopGroup, "sysop"},
                          {kAliceGroup, "alice"},
                          {kStaff, "staff"},
                          {kEmpty, "empty"}},
          .group_members = {{0, {0}},
                            {kSysopGroup, {kSysop}},
                            {kAliceGroup, {kAlice}},
                            {kStaff, {kSysop, kBob}},
                            {kEmpty, {}}}};
}

using Role = PathStep::Role;
using Tag = AclEntry::Tag;

// A directory step without an ACL, so its mode alone is judged. The mode carries permission bits
// and the sticky bit but no file type, which the directory flag tells instead. The role matters to
// the verdict: the two /tmp cases below differ in nothing else, and one is allowed while the other
// is refused.
PathStep Dir(std::string path,
             unsigned uid,
             unsigned gid,
             unsigned mode,
             Role role = Role::kOnTheWay) {
  return {.role = role,
          .path = std::move(path),
          .directory = true,
          .uid = uid,
          .gid = gid,
          .mode = mode,
          .acl = {}};
}

// A file here is what the walk was for, so the role is fixed at kWhole and there is no argument
// for it.
PathStep File(std::string path, unsigned uid, unsigned gid, unsigned mode) {
  return {.role = Role::kWhole,
          .path = std::move(path),
          .directory = false,
          .uid = uid,
          .gid = gid,
          .mode = mode,
          .acl = {}};
}

// Sets the ACL and leaves the mode as given. On Linux the group bits of a mode show the ACL's mask
// once there is one, so a case has to keep the two equal: 0775 goes with mask 7, 0755 with mask 5.
// A named user's rights are cut by the mask: bob's 7 & 7 keeps the write bit 2 and is refused,
// while 7 & 5 = 5 has lost it and is allowed.
PathStep WithAcl(PathStep step, std::vector<AclEntry> acl) {
  step.acl = std::move(acl);
  return step;
}

// One step at a time after a root-owned "/" (always allowed), for the run
// user, under the rule: allowed (empty) or the refusal word for word.
TEST(TrustRulesTest, EachStepIsJudgedByWhoMayChangeIt) {
  // Linux gives symbolic links mode 0777 whatever they point to, so the bits must not count as a
  // right to write. Only the owner decides: the same link is refused for root's board and allowed
  // for the sysop's, and the refusal prints no mode.
  const PathStep link{.role = Role::kLink,
                      .path = "/srv/bbs/disp",
                      .directory = false,
                      .uid = kSysop,
                      .gid = kSysopGroup,
                      .mode = 0777,
                      .acl = {}};
  // A step fails by its owner or by a writer the mode or ACL adds. For /srv/bbs of root:staff with
  // 0775, the members are 1000 and 1002; with run user 1000, bob is left over and the step is
  // refused. With kEmpty nobody is left over, so the same mode passes.
  const struct {
    const char* what;
    PathStep step;
    // Root may always change a step as well, so 0 here leaves root as the only one allowed.
    unsigned run_uid;
    // Chooses the demand after the semicolon. Under kConfiguration that text also depends on the
    // step: a directory has to be one the file may "sit in", the file itself has to be "changeable
    // by" no one else.
    TrustRule rule;
    // Compared as a whole, so a change of wording in the rules has to be made here too.
    const char* refusal;  // empty: allowed
  } kCases[] = {
      {"root's directory, root's board", Dir("/srv", 0, 0, 0755), 0, TrustRule::kRootBoard, ""},
      {"the sysop's directory above a root board", Dir("/srv/sysop", kSysop, kSysopGroup, 0755), 0,
       TrustRule::kRootBoard,
       "/srv/sysop belongs to sysop (mode 0755); a board that runs as root must sit under "
       "directories that only root may change"},
      {"the sysop's directory above the sysop's board",
       Dir("/srv/sysop", kSysop, kSysopGroup, 0755), kSysop, TrustRule::kConfiguration, ""},
      {"another user's directory above the sysop's configuration",
       Dir("/srv/alice", kAlice, kAliceGroup, 0755), kSysop, TrustRule::kConfiguration,
       "/srv/alice belongs to alice (mode 0755); the configuration of a board that runs as "
       "sysop must sit in directories that no user but sysop and root may change"},
      {"a group of the run user alone may write", Dir("/srv/bbs", 0, kSysopGroup, 0775), kSysop,
       TrustRule::kConfiguration, ""},
      {"a group with another member may write", Dir("/srv/bbs", 0, kStaff, 0775), kSysop,
       TrustRule::kConfiguration,
       "/srv/bbs belongs to root:staff with mode 0775, which lets the group staff write it; the "
       "configuration of a board that runs as sysop must sit in directories that no user but "
       "sysop and root may change"},
      {"a group of nobody may write", Dir("/srv/bbs", 0, kEmpty, 0775), kSysop,
       TrustRule::kConfiguration, ""},
      {"a group the run user is not in", File("/srv/bbs/vespholo.cfg", 0, kSysopGroup, 0664),
       kAlice, TrustRule::kConfiguration,
       "/srv/bbs/vespholo.cfg belongs to root:sysop with mode 0664, which lets the group sysop "
       "write it; the configuration of a board that runs as alice must be changeable by no user "
       "but alice and root"},
      {"a configuration every user may write",
       File("/srv/bbs/vespholo.cfg", kSysop, kSysopGroup, 0646), kSysop, TrustRule::kConfiguration,
       "/srv/bbs/vespholo.cfg belongs to sysop with mode 0646, which lets every user write it; "
       "the configuration of a board that runs as sysop must be changeable by no user but sysop "
       "and root"},
      {"a root configuration the sysop owns", File("/srv/bbs/vespholo.cfg", kSysop, 0, 0644), 0,
       TrustRule::kConfiguration,
       "/srv/bbs/vespholo.cfg belongs to sysop (mode 0644); the configuration of a board that "
       "runs as root must be changeable by root alone"},
      {"a sticky directory on the way", Dir("/tmp", 0, 0, 01777), 0, TrustRule::kRootBoard, ""},
      {"a sticky directory that is the board's", Dir("/tmp", 0, 0, 01777, Role::kWhole), 0,
       TrustRule::kRootBoard,
       "/tmp belongs to root with mode 1777, which lets every user write it; a board that runs as "
       "root must sit under directories that only root may change"},
      {"the sysop's link", link, 0, TrustRule::kRootBoard,
       "the symbolic link /srv/bbs/disp belongs to sysop; a board that runs as root must sit "
       "under directories that only root may change"},
      {"the run user's link", link, kSysop, TrustRule::kBulletinWay, ""},
      {"a way to the bulletin through another's directory", Dir("/srv/shared", kBob, kBob, 0755),
       kAlice, TrustRule::kBulletinWay,
       "/srv/shared belongs to bob (mode 0755); the bulletin of a board that runs as alice must "
       "be reached through directories that no user but alice and root may change"},
      {"an ACL that lets another user write",
       WithAcl(Dir("/srv/bbs", kSysop, kSysopGroup, 0775), {{Tag::kUserObj, 0, 7},
                                                            {Tag::kUser, kBob, 7},
                                                            {Tag::kGroupObj, 0, 5},
                                                            {Tag::kMask, 0, 7},
                                                            {Tag::kOther, 0, 5}}),
       kSysop, TrustRule::kConfiguration,
       "/srv/bbs belongs to sysop with mode 0775 and an ACL that lets bob write it; the "
       "configuration of a board that runs as sysop must sit in directories that no user but "
       "sysop and root may change"},
      {"an ACL whose mask takes the write away",
       WithAcl(Dir("/srv/bbs", kSysop, kSysopGroup, 0755), {{Tag::kUserObj, 0, 7},
                                                            {Tag::kUser, kBob, 7},
                                                            {Tag::kGroupObj, 0, 5},
                                                            {Tag::kMask, 0, 5},
                                                            {Tag::kOther, 0, 5}}),
       kSysop, TrustRule::kConfiguration, ""},
      {"an ACL that lets a group with another member write",
       WithAcl(File("/srv/bbs/vespholo.cfg", kSysop, kSysopGroup, 0664), {{Tag::kUserObj, 0, 6},
                                                                          {Tag::kGroupObj, 0, 4},
                                                                          {Tag::kGroup, kStaff, 6},
                                                                          {Tag::kMask, 0, 6},
                                                                          {Tag::kOther, 0, 4}}),
       kSysop, TrustRule::kConfiguration,
       "/srv/bbs/vespholo.cfg belongs to sysop with mode 0664 and an ACL that lets the group "
       "staff write it; the configuration of a board that runs as sysop must be changeable by no "
       "user but sysop and root"},
      {"an ACL whose owning group may not write, though the mask may",
       WithAcl(File("/srv/bbs/vespholo.cfg", kSysop, kStaff, 0664), {{Tag::kUserObj, 0, 6},
                                                                     {Tag::kGroupObj, 0, 4},
                                                                     {Tag::kUser, kSysop, 6},
                                                                     {Tag::kMask, 0, 6},
                                                                     {Tag::kOther, 0, 4}}),
       kSysop, TrustRule::kConfiguration, ""},
      {"a user without a name", Dir("/srv/x", 4242, 4242, 0755), 0, TrustRule::kRootBoard,
       "/srv/x belongs to user id 4242 (mode 0755); a board that runs as root must sit under "
       "directories that only root may change"},
  };
  const Accounts accounts = TheAccounts();
  for (const auto& c : kCases) {
    const std::vector<PathStep> steps = {Dir("/", 0, 0, 0755), c.step};
    // The label is what tells a failing row apart, as several rows share a path and an expected
    // empty refusal.
    EXPECT_EQ(TrustRefusal(steps, c.run_uid, c.rule, accounts), c.refusal) << c.what;
  }
}

// The configuration's walk tells whose reading of it counts: root's when
// only root may change it, else the one user who may; two are refused.
TEST(TrustRulesTest, TheConfigurationHasOneChangerBesidesRootAtMost) {
  const Accounts accounts = TheAccounts();
  // Shared by the walks below, which are given in full: the answer is gathered over all steps, and
  // a single step could not show two changers meeting.
  const PathStep root = Dir("/", 0, 0, 0755);
  const PathStep srv = Dir("/srv", 0, 0, 0755);
  // No run user is given here, since finding one is the point. In the fourth case the directory
  // makes 1000 the changer, then the file brings in 1002, so the refusal falls on the file and not
  // on the directory before it.
  const struct {
    const char* what;
    std::vector<PathStep> steps;
    // Compared only where the walk is accepted; in the two refused rows the value has no effect.
    // In the third case root owns every step, yet 1000 is expected, because the file's group may
    // write and the sysop is its one member.
    unsigned uid;
    const char* refusal;
  } kCases[] = {
      {"root's alone",
       {root, srv, Dir("/srv/bbs", 0, 0, 0755, Role::kWhole),
        File("/srv/bbs/vespholo.cfg", 0, 0, 0644)},
       0,
       ""},
      {"the sysop's",
       {root, srv, Dir("/srv/bbs", kSysop, kSysopGroup, 0755, Role::kWhole),
        File("/srv/bbs/vespholo.cfg", kSysop, kSysopGroup, 0644)},
       kSysop,
       ""},
      {"root's file that the sysop's group may write",
       {root, srv, Dir("/srv/bbs", 0, 0, 0755, Role::kWhole),
        File("/srv/bbs/vespholo.cfg", 0, kSysopGroup, 0664)},
       kSysop,
       ""},
      {"the sysop's directory, bob's file",
       {root, srv, Dir("/srv/bbs", kSysop, kSysopGroup, 0755, Role::kWhole),
        File("/srv/bbs/vespholo.cfg", kBob, kBob, 0644)},
       kSysop,
       "/srv/bbs/vespholo.cfg belongs to bob (mode 0644); the configuration of a board must be "
       "changeable by no user but the one its runs run as and root"},
      {"every user's",
       {root, Dir("/srv", 0, 0, 0777)},
       0,
       "/srv belongs to root with mode 0777, which lets every user write it; the configuration "
       "of a board must be changeable by no user but the one its runs run as and root"},
  };
  for (const auto& c : kCases) {
    const SoleChanger sole = SoleChangerOf(c.steps, accounts);
    EXPECT_EQ(sole.refusal, c.refusal) << c.what;
    // After a refusal there is no single changer to speak of, so the uid is left unread.
    if (sole.refusal.empty()) {
      EXPECT_EQ(sole.uid, c.uid) << c.what;
    }
  }
}

// The text is binary and full of zero bytes, so its length is passed along; without the 44 the
// string would end at the first zero. That length is a 4-byte start and five entries of 8 bytes: 4
// + 5 * 8 = 44.
TEST(TrustRulesTest, PosixAclsAreReadAsTheKernelStoresThem) {
  // user::rwx user:1002:rw- group::r-x mask::rwx other::r-x
  const std::string acl(
      "\x02\x00\x00\x00"
      "\x01\x00\x07\x00\xff\xff\xff\xff"
      "\x02\x00\x06\x00\xea\x03\x00\x00"
      "\x04\x00\x05\x00\xff\xff\xff\xff"
      "\x10\x00\x07\x00\xff\xff\xff\xff"
      "\x20\x00\x05\x00\xff\xff\xff\xff",
      44);
  const std::optional<std::vector<AclEntry>> entries = ParsePosixAcl(acl);
  // Stops the test here, since the lines below read through the optional and index into the list.
  ASSERT_TRUE(entries);
  ASSERT_EQ(entries->size(), 5u);
  EXPECT_EQ((*entries)[1].tag, Tag::kUser);
  // The id is stored low byte first: 0xea + 0x03 * 256 = 234 + 768 = 1002.
  EXPECT_EQ((*entries)[1].id, kBob);
  // Read 4 and write 2, as in "rw-".
  EXPECT_EQ((*entries)[1].perms, 6u);
  EXPECT_EQ((*entries)[3].tag, Tag::kMask);
  // Each of these must give no list at all rather than a partial one: nothing, a last entry one
  // byte short, a start with 1 where the good text has 2, and a complete entry whose tag 0x40 is
  // none of those above.
  for (const std::string& bad :
       {std::string(), acl.substr(0, 43), std::string("\x01\x00\x00\x00", 4),
        std::string("\x02\x00\x00\x00\x40\x00\x07\x00\x00\x00\x00\x00", 12)}) {
    // The texts are not printable, so the size names the failing one: 0, 43, 4 or 12.
    EXPECT_FALSE(ParsePosixAcl(bad)) << bad.size() << " bytes";
  }
}

}  // namespace
}  // namespace vh::units
