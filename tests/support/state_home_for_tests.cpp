// Linked into every test program: the process keeps the programs' state in
// a directory of its own, made when it starts and removed when it ends, so
// that no test meets a state from the developer's home or from another
// test, and the runs of one test carry theirs over from one to the next.
// A test that wants another sets XDG_STATE_HOME or STATE_DIRECTORY itself.
#include <stdlib.h>

#include "support/temp_dir.h"

namespace {

struct StateHomeForTests {
  StateHomeForTests() {
    ::setenv("XDG_STATE_HOME", dir.path().c_str(), 1);
    ::unsetenv("STATE_DIRECTORY");
  }
  vh::testing::TempDir dir;
};

const StateHomeForTests kStateHomeForTests;

}  // namespace
