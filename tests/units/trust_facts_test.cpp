// What the trust rules look at, as found on a real file system.
#include "units/trust_facts.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "support/temp_dir.h"
#include "units/unit_texts.h"

namespace vh::units {
namespace {

constexpr unsigned kNobody = 65534;

TEST(TrustFactsTest, AWalkNamesEachStepAndWhatItLeadsTo) {
  testing::TempDir temp;
  const std::string top = std::filesystem::canonical(temp.path()).string();
  ASSERT_EQ(::mkdir((top + "/bbs").c_str(), 0755), 0);
  temp.Write("bbs/vespholo.cfg", "x");
  ASSERT_EQ(::symlink("bbs/vespholo.cfg", (top + "/cfg").c_str()), 0);
  const std::optional<Walk> walk = WalkToFile(top + "/cfg", "the configuration");
  ASSERT_TRUE(walk);
  EXPECT_EQ(walk->resolved, top + "/bbs/vespholo.cfg");
  EXPECT_EQ(walk->dir, top + "/bbs");
  ASSERT_TRUE(walk->found);
  EXPECT_TRUE(walk->regular);
  ASSERT_GE(walk->steps.size(), 4u);
  const auto end = walk->steps.end();
  EXPECT_EQ(end[-3].path, top + "/cfg");
  EXPECT_EQ(end[-3].role, PathStep::Role::kLink);
  EXPECT_EQ(end[-2].path, top + "/bbs");
  EXPECT_EQ(end[-2].role, PathStep::Role::kOnTheWay);
  EXPECT_EQ(end[-1].path, top + "/bbs/vespholo.cfg");
  EXPECT_EQ(end[-1].role, PathStep::Role::kWhole);
  EXPECT_FALSE(end[-1].directory);
  EXPECT_EQ(walk->steps.front().path, "/");

  // A missing last entry is a walk that found nothing; a missing directory
  // on the way is no walk; a file as a directory is refused.
  EXPECT_FALSE(WalkToFile(top + "/bbs/none.cfg", "the configuration")->found);
  EXPECT_FALSE(WalkToFile(top + "/none/vespholo.cfg", "the configuration"));
  EXPECT_FALSE(WalkToDirectory(top + "/none", "the page's directory"));
  try {
    WalkToDirectory(top + "/bbs/vespholo.cfg", "the page's directory");
    ADD_FAILURE() << "a file walked to as a directory";
  } catch (const UnitsError& error) {
    EXPECT_EQ(std::string(error.what()), "the page's directory \"" + top +
                                             "/bbs/vespholo.cfg\" cannot be followed: Not a "
                                             "directory");
  }
}

// An ACL entry that lets another user write is read from the file itself
// and counts as the mode's bits do.
TEST(TrustFactsTest, AnAclThatLetsAnotherUserWriteIsRefused) {
  testing::TempDir temp;
  const std::string config = temp.Write("vespholo.cfg", "x");
  // user::rw- user:OTHER:rw- group::r-- mask::rw- other::r--, OTHER another user than this.
  const unsigned other = ::getuid() == kNobody ? kNobody - 1 : kNobody;
  std::string acl("\x02\x00\x00\x00", 4);
  const auto entry = [&](unsigned tag, unsigned perms, unsigned id) {
    for (const unsigned value : {tag, perms}) {
      acl += static_cast<char>(value & 0xFF);
      acl += static_cast<char>(value >> 8);
    }
    for (int shift = 0; shift < 32; shift += 8) {
      acl += static_cast<char>((id >> shift) & 0xFF);
    }
  };
  entry(0x01, 6, ~0U);
  entry(0x02, 6, other);
  entry(0x04, 4, ~0U);
  entry(0x10, 6, ~0U);
  entry(0x20, 4, ~0U);
  if (::setxattr(config.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0) {
    GTEST_SKIP() << "this file system keeps no ACLs: " << std::strerror(errno);
  }
  const std::optional<Walk> walk = WalkToFile(config, "the configuration");
  ASSERT_TRUE(walk && walk->found);
  const PathStep& file = walk->steps.back();
  ASSERT_EQ(file.acl.size(), 5u);
  EXPECT_EQ(file.acl[1].tag, AclEntry::Tag::kUser);
  EXPECT_EQ(file.acl[1].id, other);
  const std::string refusal =
      TrustRefusal(walk->steps, ::getuid(), TrustRule::kConfiguration, AccountsOf(walk->steps));
  const passwd* account = ::getpwuid(other);
  const std::string who = account ? account->pw_name : "user id " + std::to_string(other);
  EXPECT_NE(refusal.find(walk->resolved + " belongs to "), std::string::npos) << refusal;
  EXPECT_NE(refusal.find(" with mode 0664 and an ACL that lets " + who + " write it; "),
            std::string::npos)
      << refusal;
}

// A group's members are those it lists and those whose primary group it
// is, who are often not listed.
TEST(TrustFactsTest, AGroupsMembersIncludeThoseWhosePrimaryGroupItIs) {
  const passwd* nobody = ::getpwuid(kNobody);
  if (!nobody) {
    GTEST_SKIP() << "no user 65534 on this machine";
  }
  const PathStep step{.role = PathStep::Role::kWhole,
                      .path = "/srv/bbs",
                      .directory = true,
                      .uid = 0,
                      .gid = nobody->pw_gid,
                      .mode = 0775,
                      .acl = {}};
  const Accounts accounts = AccountsOf({step});
  const std::vector<unsigned>& members = accounts.group_members.at(nobody->pw_gid);
  EXPECT_NE(std::find(members.begin(), members.end(), kNobody), members.end());
  EXPECT_EQ(accounts.UserName(0), "root");
}

}  // namespace
}  // namespace vh::units
