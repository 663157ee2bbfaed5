#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "e2e/binary_runner.h"

namespace vh::testing {

/// Ends a test that cannot run here: skipped, saying why, or failed under
/// CI (the environment variable CI set), which installs what it needs.
inline void SkipOrFail(const std::string& why) {
  if (std::getenv("CI") != nullptr) {
    ADD_FAILURE() << why << "; CI installs it";
  } else {
    GTEST_SKIP() << why;
  }
}

/// The program to run: the one `override_var` names when set, else `name`
/// on PATH. When there is none it skips the test, or fails it under CI,
/// naming the Debian package, and returns "": the caller returns then.
inline std::string RequireProgram(const std::string& name,
                                  const std::string& package,
                                  const char* override_var = nullptr) {
  const char* named = override_var != nullptr ? std::getenv(override_var) : nullptr;
  const std::string path = FindOnPath(named != nullptr && *named != '\0' ? named : name);
  if (path.empty()) {
    SkipOrFail(name + " is not installed (Debian package " + package + ")");
  }
  return path;
}

}  // namespace vh::testing
