// vespholo --install-units and --remove-units, run where they must refuse:
// their whole work is tried in a booted systemd (scripts/test-systemd.sh).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "e2e/binary_runner.h"
#include "support/sample_log.h"

namespace vh::testing {
namespace {

// Systemd creates this directory early in boot, so its presence tells a machine booted with
// systemd from one that merely has it installed.
bool SystemdRunning() {
  struct stat info {};
  return ::stat("/run/systemd/system", &info) == 0;
}

TEST(InstallUnitsCliTest, RefusesWithoutRootOrSystemdAndWritesNothing) {
  TempDir dir;
  dir.Write("vespholo.cfg", PaddedConfig("HELLO1.BBS", "ACTIVITY.001", "Gullmere"));
  const std::string config = dir / "vespholo.cfg";
  // A bad command line first: status 2, whoever runs it.
  BinaryResult result = RunVespholo({"--install-units"}, dir.path());
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err,
            "vespholo: no configuration file given\n"
            "Try 'vespholo --help'.\n");

  // As a user other than root.
  std::vector<std::string> as_user;
  if (::geteuid() == 0) {
    // Root would pass the check under test, so setpriv first drops to an unprivileged id; it
    // refuses --regid without a choice about supplementary groups. For any other user the list
    // stays empty and the program is run directly.
    as_user = {"--reuid=65534", "--regid=65534", "--clear-groups"};
    for (const std::string& word : ProgramWords(VESPHOLO_BINARY_PATH)) {
      as_user.push_back(word);
    }
  }
  for (const char* verb : {"--install-units", "--remove-units"}) {
    // A fresh copy for each verb, or the second run would still carry the first one's verb and
    // path.
    std::vector<std::string> args = as_user;
    args.insert(args.end(), {verb, config});
    result = as_user.empty() ? RunVespholo({verb, config}, dir.path())
                             : RunBinary(FindOnPath("setpriv"), args, dir.path());
    EXPECT_EQ(result.status, 1) << verb;
    EXPECT_EQ(result.err, std::string("vespholo: ") + verb +
                              " changes the system's units and needs root: run it with sudo; "
                              "nothing was written\n");
    EXPECT_EQ(result.out, "");
  }

  // As root with systemd running, the command below would meet neither refusal and could change
  // this machine's own units.
  if (::geteuid() != 0 || SystemdRunning()) {
    GTEST_SKIP() << "the refusal without systemd needs root on a machine where systemd is not "
                    "running";
  }
  result = RunVespholo({"--install-units", config, "--html", dir / "callers.html"}, dir.path());
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "vespholo: systemd is not running on this machine (no /run/systemd/system), so there "
            "are no units to install; nothing was written (a crontab line runs the bulletin "
            "instead: man vespholo)\n");
  // The listing is compared whole, so callers.html or any other file left in the directory by one
  // of the runs above fails here too.
  EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{"vespholo.cfg"});
}

}  // namespace
}  // namespace vh::testing
