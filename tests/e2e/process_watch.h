#pragma once

#include <string>
#include <vector>

namespace vh::testing {

/// The unnamed temporary files (opened with O_TMPFILE) in directory `dir`
/// that a process holds open, one size in bytes for each descriptor: those
/// of process `pid`, or of every process the test may look at when pid is 0.
std::vector<long long> UnnamedFilesOpenIn(const std::string& dir, int pid = 0);

/// True when process `pid` is waiting inside an open() (of a FIFO that has
/// no other end yet, say).
bool BlockedInOpen(int pid);

}  // namespace vh::testing
