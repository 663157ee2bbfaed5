#pragma once

#include <cstddef>

namespace vh::system {

/// How many processors this process may run on: its CPU affinity
/// (taskset, a unit's CPUAffinity=), not the machine's count; 1 when that
/// cannot be told.
int ProcessorsToRunOn();

/// How many more file descriptors this process may open: its RLIMIT_NOFILE
/// (ulimit -n) less those open now.
std::size_t DescriptorsLeft();

}  // namespace vh::system
