// What systemd calls a board's units and what a unit file can name.
#include "units/unit_names.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace vh::units {
namespace {

// What systemd-escape --path prints for `path`, or "" when it cannot be
// run here.
std::string SystemdEscape(const std::string& path) {
  std::string command = "systemd-escape --path -- '";
  for (const char c : path) {
    command += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  FILE* pipe = ::popen((command + "' 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) {
    return "";
  }
  std::string out;
  char buffer[256];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    out.append(buffer, n);
  }
  const int status = ::pclose(pipe);
  if (status != 0 || out.empty() || out.back() != '\n') {
    return "";
  }
  out.pop_back();
  return out;
}

// A board's instance is its directory as systemd-escape --path gives it,
// checked against systemd's own where it is installed.
TEST(UnitNamesTest, EscapesAPathAsSystemdDoes) {
  const struct {
    const char* path;
    const char* instance;
  } kCases[] = {
      {"/srv/bbs", "srv-bbs"},
      {"/", "-"},
      {"//srv//bbs/", "srv-bbs"},
      {"/srv/my bbs", "srv-my\\x20bbs"},
      {"/srv/bbs-2", "srv-bbs\\x2d2"},
      {"/srv/-x", "srv-\\x2dx"},
      {"/srv/x-", "srv-x\\x2d"},
      {"/.hidden/x", "\\x2ehidden-x"},
      {"/srv/.x", "srv-.x"},
      {"/srv/a.b/c_d:e", "srv-a.b-c_d:e"},
      {"/srv/\xC3\xBC", "srv-\\xc3\\xbc"},
      {"/srv/100%", "srv-100\\x25"},
      {"/srv/it's", "srv-it\\x27s"},
      {"/srv/$HOME~", "srv-\\x24HOME\\x7e"},
      {"/srv/a\x1F"
       "b",
       "srv-a\\x1fb"},
  };
  const bool systemd = !SystemdEscape("/srv/bbs").empty();
  for (const auto& c : kCases) {
    EXPECT_EQ(EscapeUnitPath(c.path), c.instance) << c.path;
    if (systemd) {
      EXPECT_EQ(SystemdEscape(c.path), c.instance) << c.path << ": systemd-escape disagrees";
    }
  }
}

// A path a unit file cannot hold as the runs need it: the first problem
// found, or "" for none.
TEST(UnitNamesTest, APathAUnitFileCannotNameIsToldWhy) {
  const struct {
    const char* path;
    const char* problem;
  } kCases[] = {
      {"/srv/bbs/a\nb", "holds a control byte"},
      {"/srv/bbs/a\x01", "holds a control byte"},
      {"/srv/bbs/a\x1F", "holds a control byte"},
      {"/srv/bbs/a\x7F", "holds a control byte"},
      {"/srv/bbs/\x81", "is not UTF-8"},
      {"/srv/bbs/a\"b", "holds a double quote"},
      {"/srv/bbs/a\\b", "holds a backslash"},
      {"/srv/bbs/a ", "ends in a blank"},
      {"/srv/my bbs", ""},
      {"/srv/bbs/\xC3\xBC ok~", ""},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(UnitPathProblem(c.path), c.problem) << c.path;
  }
}

TEST(UnitNamesTest, OnlyOurDropInsNameTheirConfiguration) {
  EXPECT_EQ(InstalledConfig("# vespholo --install-units /srv/my bbs/x.cfg\n[Service]\n"),
            "/srv/my bbs/x.cfg");
  EXPECT_EQ(InstalledConfig("[Service]\nUser=sysop\n"), "");
  EXPECT_EQ(InstalledConfig(""), "");
}

}  // namespace
}  // namespace vh::units
